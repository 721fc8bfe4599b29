#pragma once
// The program's help window: it shows our own help pages (HTML), one set per language, by
// topic number. It stands where the HTML Help viewer stood, and HtmlHelp takes the same
// requests.
//
// A help file name ("<folder>/V_GERMAN.CHM" or "<folder>/V_ENGLIS.CHM", see HelpSystem_class)
// names the set of pages in "<folder>/help/de/" or "<folder>/help/en/" (every other stem:
// English). A set holds "index.html", the list of topics, and one page per topic named by the
// topic number ("131200.html"). The window shows the index beside the topic; a link in either
// opens in the topic pane.
//
// One window per process, top-level, made on the first request that finds a page. GUI thread
// only; without a widget application nothing is shown and HtmlHelp answers null.
#include <QPointer>
#include <QWidget>

#include "core/StringClass.h"

class QTextBrowser;
class QSplitter;

class HelpWindow_class : public QWidget {
public:
    // Requests, with the numbers of the HTML Help commands.
    static constexpr int kDisplayIndex = 2;  // data: 1 the index in the topic pane too
    static constexpr int kHelpContext = 15;  // data: the topic number
    static constexpr int kCloseAll = 18;     // data not used

    // Carries out a request on the pages of `helpFile`:
    // - kHelpContext: when the set has the topic's page, shows it in the window (made and shown
    //   when needed) and returns the window; a topic without a page changes nothing and
    //   returns null;
    // - kDisplayIndex: when the set has its index, shows the window with the index pane (the
    //   topic pane shows the index too while it has no topic, or always with data 1) and
    //   returns the window; null otherwise;
    // - kCloseAll: closes the window (it is made anew by the next request); null;
    // - any other command: nothing, null.
    static QWidget* HtmlHelp(const String_class& helpFile, int command, int data);

    // While one lives, help is shown beside the window that has the keyboard without taking it:
    // the help window shows without being activated, and the window and widget that had the
    // focus have it again when it ends (a picture's help asked for with a click).
    class FocusKept {
    public:
        FocusKept();
        ~FocusKept();
        FocusKept(const FocusKept&) = delete;
        FocusKept& operator=(const FocusKept&) = delete;

    private:
        QPointer<QWidget> active_;
        QPointer<QWidget> focus_;
    };

    // The window, or null while there is none.
    static HelpWindow_class* Instance();
    // The folder of the pages of a help file, with a trailing '/'.
    static String_class PagesFolder(const String_class& helpFile);

    // File name of the page in the topic pane ("131200.html", "index.html"); "" for none.
    String_class TopicPage() const;
    // The pages folder the window shows.
    const String_class& Folder() const { return folder_; }
    // True while the index pane is shown.
    bool IndexShown() const;

private:
    HelpWindow_class();
    ~HelpWindow_class() override;

    // Shows the index of `folder` in the index pane (loaded again for another folder).
    void UseFolder(const String_class& folder);
    void ShowTopic(const String_class& pagePath);
    void ShowIndex();
    void UpdateTitle();
    void Present();

    QSplitter* splitter_;
    QTextBrowser* index_;
    QTextBrowser* topic_;
    String_class folder_;
};
