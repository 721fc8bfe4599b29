/*
 * Tracks per thread how deeply receiving scopes are nested and which entry is innermost, and
 * refuses modal runs while that depth is above zero. Scope and Benutzerdialog objects remember the
 * state they found and put it back, so they must end in the reverse order of their creation, as
 * local variables do. DatenbankArbeit keeps a count of its own.
 */
#include "core/ReceivingScope.h"

#include "platform/ErrorOutput.h"

namespace {
thread_local int t_tiefe = 0;
// Points at the caller's text without copying it, so that text must outlive the scope.
thread_local const char* t_eingang = "";
thread_local int t_abgelehnt = 0;
int g_datenbankArbeit = 0;
}  // namespace

void (*ReceivingScope_klasse::ModalImEmpfang)(const std::string& was, const std::string& eingang) = nullptr;

ReceivingScope_klasse::ReceivingScope_klasse(const char* eingang) : vorher_(t_eingang)
{
    ++t_tiefe;
    t_eingang = eingang ? eingang : "";
}

ReceivingScope_klasse::~ReceivingScope_klasse()
{
    --t_tiefe;
    t_eingang = vorher_;
}

bool ReceivingScope_klasse::Aktiv()
{
    return t_tiefe > 0;
}

const char* ReceivingScope_klasse::Eingang()
{
    return t_tiefe > 0 ? t_eingang : "";
}

int ReceivingScope_klasse::AbgelehnteLaeufe()
{
    return t_abgelehnt;
}

bool ReceivingScope_klasse::ModalLaufErlaubt(const std::string& was)
{
    if (t_tiefe == 0)
        return true;
    ++t_abgelehnt;
    if (ModalImEmpfang) {
        ModalImEmpfang(was, t_eingang);
    } else {
        const std::string zeile = "A dialog that waits for the user was not shown while receiving (" +
                                  std::string(t_eingang) + "): " + was;
        platform::WriteErrorLineRaw(zeile.c_str());
    }
    return false;
}

ReceivingScope_klasse::Benutzerdialog::Benutzerdialog() : tiefe_(t_tiefe), eingang_(t_eingang)
{
    // Set to zero, not lowered by one, so the dialog passes ModalLaufErlaubt even from nested
    // scopes: a depth of 2 becomes 0 and returns to 2.
    t_tiefe = 0;
    t_eingang = "";
}

ReceivingScope_klasse::Benutzerdialog::~Benutzerdialog()
{
    t_tiefe = tiefe_;
    t_eingang = eingang_;
}

ReceivingScope_klasse::DatenbankArbeit::DatenbankArbeit()
{
    ++g_datenbankArbeit;
}

ReceivingScope_klasse::DatenbankArbeit::~DatenbankArbeit()
{
    --g_datenbankArbeit;
}

bool ReceivingScope_klasse::DatenbankArbeit::Laeuft()
{
    return g_datenbankArbeit > 0;
}
