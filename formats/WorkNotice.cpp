#include "formats/WorkNotice.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "ui/Application.h"
#include "ui/MessageBox.h"

namespace {
constexpr int kIconAsterisk = 32516;

WorkNotice_class::Observer& TheObserver()
{
    static WorkNotice_class::Observer observer;
    return observer;
}

bool HasWindowSystem()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
}  // namespace

WaitCursor_class::WaitCursor_class()
{
    if (!HasWindowSystem())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    set_ = true;
}

WaitCursor_class::~WaitCursor_class()
{
    if (set_)
        QApplication::restoreOverrideCursor();
}

WorkNotice_class::WorkNotice_class(int captionId, const String_class& text)
    : box_(std::make_unique<MessageBox_class>(nullptr, 1))
{
    box_->SetIcon(kIconAsterisk);
    box_->Caption.LoadText(captionId);
    box_->Text = text;
    Application_class* application = Application_class::Instance();
    box_->PositionOverWindow(application ? application->MainWindow() : nullptr);
    Show();
}

WorkNotice_class::~WorkNotice_class()
{
    box_->Hide(0);
}

void WorkNotice_class::SetText(const String_class& text)
{
    box_->Text = text;
    Show();
}

void WorkNotice_class::SetObserver(Observer observer)
{
    TheObserver() = std::move(observer);
}

void WorkNotice_class::Show()
{
    if (TheObserver())
        TheObserver()(box_->Caption, box_->Text);
    box_->Show(0);
    // The operation keeps the event loop waiting: the new text is painted now.
    if (QWidget* window = box_->Window())
        window->repaint();
}
