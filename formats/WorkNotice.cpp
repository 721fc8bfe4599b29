/*
 * Ties a wait cursor and a notice box to the lifetime of objects: constructors put them up,
 * destructors take them down, and a new text goes through Show.
 */
#include "formats/WorkNotice.h"

namespace {
WorkNotice_class::Observer& TheObserver()
{
    static WorkNotice_class::Observer observer;
    return observer;
}
}  // namespace

WaitCursor_class::WaitCursor_class() : set_(NoticeService_class::BeginWaitCursor()) {}

WaitCursor_class::~WaitCursor_class()
{
    // Only an object whose BeginWaitCursor call returned true ends the cursor.
    if (set_)
        NoticeService_class::EndWaitCursor();
}

WorkNotice_class::WorkNotice_class(int captionId, const String_class& text)
    : box_(NoticeService_class::OpenBox()), text_(text)
{
    caption_.LoadText(captionId);
    box_->PositionOverMainWindow();
    Show();
}

WorkNotice_class::~WorkNotice_class()
{
    box_->Hide(0);
}

void WorkNotice_class::SetText(const String_class& text)
{
    text_ = text;
    Show();
}

void WorkNotice_class::SetObserver(Observer observer)
{
    TheObserver() = std::move(observer);
}

void WorkNotice_class::Show()
{
    // The observer, when set, gets caption and text before the box does.
    if (TheObserver())
        TheObserver()(caption_, text_);
    box_->Show(caption_, text_);
    // The operation keeps the event loop waiting: the new text is painted now.
    box_->Repaint();
}
