#pragma once
// Records what the notice boxes of the database operations show: each text (with its caption),
// and whether the wait cursor stood while it did.
#include <QApplication>
#include <QLabel>
#include <string>
#include <vector>

#include "formats/WorkNotice.h"

namespace noticetest {

struct Gezeigt {
    std::string titel;
    std::string text;
    bool warteCursor = false;
    bool operator==(const Gezeigt&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Gezeigt& g)
{
    return os << "[" << g.titel << "|" << g.text << "|" << (g.warteCursor ? "wait" : "-") << "]";
}

class NotizRecorder {
public:
    NotizRecorder()
    {
        WorkNotice_class::SetObserver([this](const String_class& titel, const String_class& text) {
            const QCursor* cursor = QApplication::overrideCursor();
            gezeigt.push_back({titel, text, cursor && cursor->shape() == Qt::WaitCursor});
        });
    }
    ~NotizRecorder() { WorkNotice_class::SetObserver(nullptr); }
    NotizRecorder(const NotizRecorder&) = delete;
    NotizRecorder& operator=(const NotizRecorder&) = delete;

    std::vector<Gezeigt> gezeigt;

    // Notice boxes still on the screen.
    static int Sichtbar()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QLabel*>("messageText"))
                ++n;
        return n;
    }
};

}  // namespace noticetest
