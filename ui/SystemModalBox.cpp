#include "ui/SystemModalBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <cstdio>

#include "ui/DialogScript.h"

namespace {
constexpr int kOk = 1;

// Unicode of the 1252 bytes 0x80-0x9F; the five bytes 1252 leaves undefined keep their value,
// as Windows converts them. Every other byte is its own Unicode (Latin-1).
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString FromCp1252(const std::string& text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        result += QChar(byte >= 0x80 && byte <= 0x9F ? kHigh1252[byte - 0x80] : char16_t(byte));
    }
    return result;
}
}  // namespace

void ShowSystemModalBox(const std::string& caption, const std::string& text)
{
    if (DialogScript* script = DialogScript::Installed()) {
        DialogRequest request;
        request.kind = DialogRequest::Kind::SystemModal;
        request.caption = caption;
        request.text = text;
        request.buttons = {"OK"};
        script->Take(request, kOk, false);
        return;
    }
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
        return;
    }
    QMessageBox box(QMessageBox::Warning, FromCp1252(caption), FromCp1252(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
}
