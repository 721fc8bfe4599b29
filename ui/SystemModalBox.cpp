/*
 * Sends a message to the first outlet that applies: an installed script, then standard error, then
 * a real warning box that blocks until it is answered.
 */
#include "ui/SystemModalBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QThread>
#include <cstdio>

#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"

namespace {
constexpr int kOk = 1;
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
    // The cast gives null without an application and also for a plain QCoreApplication; Qt allows
    // widgets only on the application's thread, so the box below needs both checks.
    if (!app || QThread::currentThread() != app->thread()) {
        std::fprintf(stderr, "%s\n%s\n", caption.c_str(), text.c_str());
        return;
    }
    QMessageBox box(QMessageBox::Warning, WindowText(caption), WindowText(text), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    MeldungAusfuehren(box);
}
