#pragma once
// What a long database operation shows while it keeps the event loop waiting: the wait cursor,
// and a notice box over the main window (core/NoticeService.h) with the information icon, a
// caption from the language texts and a text the operation may change as it goes (each change
// is painted at once). Without a window system neither appears. GUI thread only.
#include <functional>
#include <memory>

#include "core/NoticeService.h"
#include "core/StringClass.h"

// The wait cursor for the life of the object.
class WaitCursor_class {
public:
    WaitCursor_class();
    ~WaitCursor_class();
    WaitCursor_class(const WaitCursor_class&) = delete;
    WaitCursor_class& operator=(const WaitCursor_class&) = delete;

private:
    bool set_ = false;
};

// The notice box, shown by the constructor and taken down by the destructor.
class WorkNotice_class {
public:
    WorkNotice_class(int captionId, const String_class& text);
    ~WorkNotice_class();
    WorkNotice_class(const WorkNotice_class&) = delete;
    WorkNotice_class& operator=(const WorkNotice_class&) = delete;

    // Shows the box again with the new text.
    void SetText(const String_class& text);

    // Tests: called with the caption and the text each time a notice is shown; null removes it.
    using Observer = std::function<void(const String_class& caption, const String_class& text)>;
    static void SetObserver(Observer observer);

private:
    void Show();

    std::unique_ptr<NoticeService_class::Box> box_;
    String_class caption_;
    String_class text_;
};
