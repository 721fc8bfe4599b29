#pragma once
// The program's open and save dialog (exports to CSV and text files, database files).
//
// Its file types and option flags are class-wide values that a caller sets before it creates
// the dialog, in this order: AddFilter for each file type, SetHideReadOnly and
// SetOverwritePrompt, then construction, Title, DoModal, destruction. Destruction resets the
// class-wide filter and flags, so the next dialog starts from no filter and no flags.
//
// One file dialog at a time: a second one constructed while one exists shows "Error: Multiple
// instantiation of file dialogs (1)" and "(2)" and never asks its handlers.
//
// The OK and Cancel handlers may veto: OK (the OK button, Enter, a double-clicked file) asks
// OkAbfragen and Cancel (the Cancel button, Esc) asks AbbruchAbfragen; a non-zero answer keeps
// the dialog open. Closing the window asks AbbruchAbfragen too, and only the answer 2 keeps it
// open.
//
// While a DialogScript is installed (tests) DoModal records the dialog (kind FileDialog, the
// title as caption) and takes its result from the script: 1 OK, 2 Cancel; OK and Cancel still
// ask their handlers, and a vetoed answer takes the next one.
#include <QFileDialog>
#include <cstdint>

#include "core/HandlerLink.h"
#include "core/StringClass.h"
#include "ui/CommonWindow.h"

class FileDialog_class : public QFileDialog, public CommonWindow_class {
public:
    // Open-file-name flags (OFN_*).
    enum : uint32_t {
        kOverwritePrompt = 0x2,
        kHideReadOnly = 0x4,
        kEnableHook = 0x20,
        kAllowMultiSelect = 0x200,
        kPathMustExist = 0x800,
        kFileMustExist = 0x1000,
    };
    // DoModal's results.
    enum : int { kOk = 1, kCancel = 2 };

    // `open` set: an open dialog, else a save dialog. The class-wide flags and filter apply.
    FileDialog_class(int open, const String_class& defaultExtension, const String_class& fileName,
                     QWidget* parent = nullptr);
    // The same with the given flags and filter, which also become the class-wide values.
    FileDialog_class(int open, const String_class& defaultExtension, const String_class& fileName,
                     uint32_t flags, const String_class& filter, QWidget* parent = nullptr);
    ~FileDialog_class() override;

    // Appends one file type to the class-wide filter: "desc|pattern||".
    static void AddFilter(const String_class& pattern, const String_class& description);
    static void SetHideReadOnly(int on);
    static void SetOverwritePrompt(int on);
    static uint32_t ClassFlags();
    static const String_class& ClassFilter();
    // The pattern of the file type chosen in the current dialog ("*.csv"; "csv" with
    // `extensionOnly`); empty without a current dialog.
    static String_class FilterMuster(int extensionOnly);

    HandlerLink_class SetOkHandler(const HandlerLink_class& handler);
    HandlerLink_class SetCancelHandler(const HandlerLink_class& handler);
    // Each calls its handler with the dialog and returns its result (0 without a handler).
    virtual int OkAbfragen();
    virtual int AbbruchAbfragen();

    // Runs the dialog; 1 OK, 2 Cancel.
    int DoModal();
    // Ends the dialog with the result (1 OK, 2 Cancel) without asking the handlers.
    void Beenden(int result);
    // The chosen file (the first one), code page 1252.
    String_class GetPathName() const;
    // The dialog's flags (the class-wide flags at construction, plus kEnableHook after DoModal).
    uint32_t Flags() const { return flags_; }

    // The caption while the dialog shows; empty for the toolkit's own.
    String_class Title;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Setup(int open, const String_class& defaultExtension, const String_class& fileName);
    // Installs the "hooks": only the first dialog of the process gets them.
    void InstallHooks();
    // The dialog's set-up when it shows: caption, and the current dialog.
    void InitDialog();
    int IsCurrent() const;

    uint32_t flags_ = 0;
    int initDone_ = 0;
    int closing_ = 0;
    HandlerLink_class okHandler_;
    HandlerLink_class cancelHandler_;
};
