#pragma once
// The receiving of exams never waits for a user.
//
// Every entry of the receiving (a plug-in's poll and conversion, the polling stamp's refresh,
// the import pass, the binding of the ports and their takeover, the agent's polls) runs inside
// a receiving scope. While one is open on the thread, no modal loop may start: the message
// dialogs and the serious-error report stand instead (one of a kind, counted, ui/MessageDialog.h),
// and a modal run of any other dialog (ModalLaufErlaubt) is refused and told to the handler, which
// the test main makes a failure of the test that started it. A clinic with nobody at the computer
// thus keeps receiving whatever the receiving meets.
//
// The scope is kept per thread; each module (the program, every plug-in) has its own.
#include <string>

class ReceivingScope_klasse {
public:
    // Opens the scope for `eingang` (the entry's name, kept for the report of a refused run).
    explicit ReceivingScope_klasse(const char* eingang);
    ~ReceivingScope_klasse();
    ReceivingScope_klasse(const ReceivingScope_klasse&) = delete;
    ReceivingScope_klasse& operator=(const ReceivingScope_klasse&) = delete;

    // Whether a receiving scope is open on this thread.
    static bool Aktiv();
    // The innermost open entry; "" when none is open.
    static const char* Eingang();

    // Asked by every modal run before its loop starts (`was` names the dialog): true outside the
    // scope. Inside it the run must not start (false): the handler is told, or without one the
    // error output.
    static bool ModalLaufErlaubt(const std::string& was);
    // How many modal runs were refused on this thread so far (a wait that lets the window work
    // tells the user why the window asked for did not open).
    static int AbgelehnteLaeufe();
    // Told of a modal run refused inside the scope (dialog, entry); the test main fails the test.
    static void (*ModalImEmpfang)(const std::string& was, const std::string& eingang);

    // A dialog the user asked for in the options (the patient data of an exam without a name, the
    // choice of the target database) is the user's own work: the scope is lifted while it runs.
    class Benutzerdialog {
    public:
        Benutzerdialog();
        ~Benutzerdialog();
        Benutzerdialog(const Benutzerdialog&) = delete;
        Benutzerdialog& operator=(const Benutzerdialog&) = delete;

    private:
        int tiefe_;
        const char* eingang_;
    };

    // The import files received exams into an open database while any other window stands: a
    // message, the help, a question about something else. It pauses only while a database it may
    // file into is changed by a dialog or a piece of work that may wait for the user (the patient
    // data of exams, the deletion of exams, the choice of the target, the link's name check, the
    // opening, saving, inserting, compressing and repairing of a database, the options sheet):
    // each runs while an object of this class lives. GUI thread.
    class DatenbankArbeit {
    public:
        DatenbankArbeit();
        ~DatenbankArbeit();
        DatenbankArbeit(const DatenbankArbeit&) = delete;
        DatenbankArbeit& operator=(const DatenbankArbeit&) = delete;
        // Whether one is under way.
        static bool Laeuft();
    };

private:
    const char* vorher_;
};
