/*
 * Runs an open or save dialog on top of QFileDialog, set up from a filter and flags held for the
 * whole process. The static setters fill these, Setup applies them to the new dialog, and the
 * destructor clears them. InitDialog makes the dialog the current one when it shows, and only the
 * current dialog asks its OK and Cancel handlers. User actions pass through accept, reject and
 * closeEvent, where a handler can veto; with a script installed, DoModal asks the same handlers in
 * its own loop and shows no window.
 */
#include "ui/FileDialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QPointer>
#include <QStringList>
#include <QTreeView>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/QtPath.h"
#include "ui/DialogRun.h"
#include "ui/DialogScript.h"
#include "ui/FormTexts.h"
#include "ui/MessageDialog.h"
#include "ui/SystemModalBox.h"

namespace {
uint32_t g_flags = 0;
String_class g_filter;
// The two message hooks of the Windows dialog, one pair for the process: the first dialog
// holds them, and the first dialog destroyed drops them.
bool g_callWindowHook = false;
bool g_messageFilterHook = false;
// Set by InitDialog, so still null right after construction.
FileDialog_class* g_current = nullptr;

std::vector<std::string> SplitAtBars(const std::string& text)
{
    // Each bar ends a piece, and what follows the last bar is one too: "A|*.a||" gives "A", "*.a",
    // "" and "".
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : text) {
        if (c == '|') {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    pieces.push_back(piece);
    return pieces;
}

// The filter text as the toolkit's name filters: "Description (pattern pattern)".
QStringList NameFilters(const std::string& filter)
{
    QStringList filters;
    const std::vector<std::string> pieces = SplitAtBars(filter);
    // Pieces go in pairs of description and pattern; the empty piece left by the closing "||" ends
    // the list.
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i].empty() || pieces[i + 1].empty())
            break;
        QString description = WindowText(pieces[i]).trimmed();
        const QString pattern = WindowText(pieces[i + 1]);
        // A description that already names its pattern would show it twice, so "CSV (*.csv)" is
        // first cut to "CSV". The comparison needs the pattern's semicolons still in place; they
        // become blanks only afterwards, as the toolkit separates patterns by blanks.
        const QString own = QStringLiteral("(") + pattern + QStringLiteral(")");
        if (description.endsWith(own))
            description.chop(own.size());
        QString patterns = pattern;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << description.trimmed() + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return filters;
}
}  // namespace

FileDialog_class::FileDialog_class(int open, const String_class& defaultExtension,
                                   const String_class& fileName, QWidget* parent)
    : QFileDialog(parent), CommonWindow_class(this)
{
    Setup(open, defaultExtension, fileName);
}

FileDialog_class::FileDialog_class(int open, const String_class& defaultExtension,
                                   const String_class& fileName, uint32_t flags, const String_class& filter,
                                   QWidget* parent)
    : QFileDialog(parent), CommonWindow_class(this)
{
    // Stored before Setup, which takes both values from the globals.
    g_flags = flags;
    g_filter = filter;
    Setup(open, defaultExtension, fileName);
}

FileDialog_class::~FileDialog_class()
{
    // Whichever dialog is destroyed clears these, so filter and flags for the next one must be set
    // after this point.
    g_filter.clear();
    g_flags = 0;
    g_callWindowHook = false;
    g_messageFilterHook = false;
    g_current = nullptr;
}

void FileDialog_class::Setup(int open, const String_class& defaultExtension, const String_class& fileName)
{
    // A snapshot: later calls of the static setters no longer reach this dialog.
    flags_ = g_flags;
    setOption(QFileDialog::DontUseNativeDialog, true);
    if (open) {
        setAcceptMode(QFileDialog::AcceptOpen);
        // Multiple selection takes precedence over kFileMustExist.
        if (flags_ & kAllowMultiSelect)
            setFileMode(QFileDialog::ExistingFiles);
        else
            setFileMode(flags_ & kFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // The question before a file is replaced is ours, through the dialog runner: the toolkit's
        // own would run a loop of its own that no close from outside ends.
        setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    if (!defaultExtension.empty())
        setDefaultSuffix(WindowText(defaultExtension));
    const QStringList filters = NameFilters(g_filter);
    if (!filters.isEmpty())
        setNameFilters(filters);
    if (!fileName.empty())
        selectFile(WindowText(fileName));
    // The detail view's size, type and date columns take the width of what they show, in
    // either language; the name column takes the rest.
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* kopf = details->header();
        kopf->setStretchLastSection(false);
        kopf->setSectionResizeMode(QHeaderView::ResizeToContents);
        kopf->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    InstallHooks();
}

void FileDialog_class::InstallHooks()
{
    // The two marks belong to the process, so a second dialog finds both taken and shows both
    // boxes; its construction still completes.
    if (!g_callWindowHook)
        g_callWindowHook = true;
    else
        ShowSystemModalBox("Velmorin", "Error: Multiple instantiation of file dialogs (1)");
    if (!g_messageFilterHook)
        g_messageFilterHook = true;
    else
        ShowSystemModalBox("Velmorin", "Error: Multiple instantiation of file dialogs (2)");
}

void FileDialog_class::InitDialog()
{
    // Show events can repeat and DoModal may call this as well, but the set-up happens once; a
    // Title set later is not applied.
    if (initDone_)
        return;
    initDone_ = 1;
    // Tested before g_current changes below: while another dialog is current, this one gets
    // neither the caption nor its handlers' say.
    if (!Title.empty() && !g_current)
        setWindowTitle(WindowText(Title));
    if (g_callWindowHook && g_messageFilterHook && !g_current)
        g_current = this;
}

int FileDialog_class::IsCurrent() const
{
    return g_current == this ? 1 : 0;
}

void FileDialog_class::AddFilter(const String_class& pattern, const String_class& description)
{
    // One closing bar goes so that the next pair joins on: "A|*.a||" becomes "A|*.a|", then
    // "A|*.a|B|*.b||".
    if (!g_filter.empty())
        g_filter.pop_back();
    g_filter += description;
    g_filter += "|";
    g_filter += pattern;
    g_filter += "||";
}

void FileDialog_class::SetHideReadOnly(int on)
{
    if (on)
        g_flags |= kHideReadOnly;
    else
        g_flags &= ~static_cast<uint32_t>(kHideReadOnly);
}

void FileDialog_class::SetOverwritePrompt(int on)
{
    if (on)
        g_flags |= kOverwritePrompt;
    else
        g_flags &= ~static_cast<uint32_t>(kOverwritePrompt);
}

uint32_t FileDialog_class::ClassFlags()
{
    return g_flags;
}

const String_class& FileDialog_class::ClassFilter()
{
    return g_filter;
}

String_class FileDialog_class::FilterMuster(int extensionOnly)
{
    if (!g_current)
        return String_class();
    // Counted from 1; a file type that is not in the list gives 0 and so an empty result.
    const int index = static_cast<int>(g_current->nameFilters().indexOf(g_current->selectedNameFilter())) + 1;
    if (index < 1)
        return String_class();
    const std::vector<std::string> pieces = SplitAtBars(g_filter);
    // Patterns stand at the odd places: the second file type has index 2 and its pattern is piece
    // 3.
    const std::size_t piece = static_cast<std::size_t>(2 * index - 1);
    if (piece >= pieces.size())
        return String_class();
    String_class pattern(pieces[piece]);
    // Drops the leading "*.", so "*.csv" gives "csv"; a pattern of two characters or fewer gives
    // an empty text.
    if (extensionOnly)
        pattern = String_class(pattern.size() > 2 ? pattern.substr(2) : std::string());
    return pattern;
}

HandlerLink_class FileDialog_class::SetOkHandler(const HandlerLink_class& handler)
{
    return std::exchange(okHandler_, handler);
}

HandlerLink_class FileDialog_class::SetCancelHandler(const HandlerLink_class& handler)
{
    return std::exchange(cancelHandler_, handler);
}

int FileDialog_class::OkAbfragen()
{
    return okHandler_.IsSet() ? okHandler_.Call(this) : 0;
}

int FileDialog_class::AbbruchAbfragen()
{
    return cancelHandler_.IsSet() ? cancelHandler_.Call(this) : 0;
}

int FileDialog_class::DoModal()
{
    flags_ |= kEnableHook;
    if (DialogScript* script = DialogScript::Installed()) {
        // No show event comes on this path; without this call the dialog would not be current and
        // its handlers would not be asked.
        InitDialog();
        DialogRequest request;
        request.kind = DialogRequest::Kind::FileDialog;
        request.caption = Title;
        request.text = TextOfWindow(selectedFiles().value(0));
        request.buttons = {"OK", "Cancel"};
        for (;;) {
            // Read before Take can use up an answer. With none queued the run ends without asking
            // the handlers, as one that keeps vetoing would otherwise hold the loop forever.
            const bool answered = script->Pending() > 0;
            const int result = script->Take(request, kCancel, true);
            if (!answered)
                return AntwortPruefen(result, kCancel);
            // Selected before the OK handler runs, so the handler already finds the scripted file
            // through GetPathName.
            if (result == kOk && !script->TakenText().empty())
                selectFile(WindowText(String_class(script->TakenText())));
            if (result == kOk && IsCurrent() && OkAbfragen() != 0)
                continue;
            if (result == kCancel && IsCurrent() && AbbruchAbfragen() != 0)
                continue;
            return AntwortPruefen(result, kCancel);
        }
    }
    return DialogAusfuehren(*this, QDialog::Rejected) == QDialog::Accepted ? kOk : kCancel;
}

void FileDialog_class::Beenden(int result)
{
    // Goes past the accept and reject overrides, so the replace question is skipped too.
    QFileDialog::done(result == kOk ? QDialog::Accepted : QDialog::Rejected);
}

String_class FileDialog_class::GetPathName() const
{
    // A path the program's code page cannot hold comes back "" (and is told), never a near name.
    return String_class(platform::PathFromQt(selectedFiles().value(0)));
}

void FileDialog_class::accept()
{
    // The handler comes before the replace question, so after a veto the user is not asked.
    if (IsCurrent() && OkAbfragen() != 0)
        return;
    if (acceptMode() == QFileDialog::AcceptSave && (flags_ & kOverwritePrompt) &&
        !selectedFiles().isEmpty()) {
        const std::string pfad = platform::PathFromQt(selectedFiles().value(0));
        if (platform::Exists(pfad) && !platform::IsFolder(pfad)) {
            const String_class name(TextOfWindow(selectedFiles().value(0)));
            // The question can run an event loop in which this dialog is deleted; lebt is then
            // null and is tested before any member is used again.
            const QPointer<FileDialog_class> lebt(this);
            const int antwort = MessageDialog_class::Question(
                0, name + " already exists.\nDo you want to replace it?", 1, 0, 0, "");
            if (!lebt || antwort != kDialogYes)
                return;
        }
    }
    QFileDialog::accept();
}

void FileDialog_class::reject()
{
    if (!closing_ && IsCurrent() && AbbruchAbfragen() != 0)
        return;
    QFileDialog::reject();
}

void FileDialog_class::showEvent(QShowEvent* e)
{
    InitDialog();
    QFileDialog::showEvent(e);
}

void FileDialog_class::closeEvent(QCloseEvent* e)
{
    if (IsCurrent() && AbbruchAbfragen() == 2) {
        e->ignore();
        return;
    }
    // The toolkit's closeEvent calls reject() on a visible dialog, and the mark keeps that from
    // asking again. A handler answering 1 lets the window close here, while the same 1 in reject()
    // would keep it open.
    closing_ = 1;
    QFileDialog::closeEvent(e);
    closing_ = 0;
}
