// The application layer's process-wide values, back to what they were after every test: the
// plug-in folder, the practice links' counters, what the import told the user last.
#include "app/GdtLink.h"
#include "app/ImportNotices.h"
#include "app/InterfaceManager.h"
#include "app/MessageLink.h"
#include "app/ReceiverInstance.h"
#include "tests/support/ProcessState.h"

namespace {
struct Noted {
    std::string pluginFolder = ReceiverInstanz_klasse::Pluginordner();
    uint32_t gdtFiles = GDT_InterfaceManager_klasse::GdtDateiZaehler;
    uint32_t messages = MSG_InterfaceManager_klasse::MeldungsZaehler;
    int linkDocument = InterfaceManager_klasse::LinkDokumentWirdErstellt;
    ImportMeldungen notices = ImportMeldungen::Programm();
};

const bool kApplication = testenv::KeepAcrossTests([] {
    return [noted = Noted()] {
        ReceiverInstanz_klasse::Pluginordner() = noted.pluginFolder;
        GDT_InterfaceManager_klasse::GdtDateiZaehler = noted.gdtFiles;
        MSG_InterfaceManager_klasse::MeldungsZaehler = noted.messages;
        InterfaceManager_klasse::LinkDokumentWirdErstellt = noted.linkDocument;
        ImportMeldungen::Programm() = noted.notices;
    };
});
}  // namespace
