// A clinic's troubles with the real programs: the main program (offscreen, nobody answering) and
// the agent run in an installation of their own, device files of the exams (Octopus, PDIF and
// DICOM, a table of kinds) arrive in the exchange folder and HFA records over a serial line (a
// pseudo terminal on COM1), and a trouble made through the file-call seam of
// the platform layer (the rule file that $VELMORIN_FILE_FAULTS names) lasts a while on the programs' sped-up
// clock. Each row of the table is one test; after the trouble, without a restart and after one, every exam is
// in the database once and in the backup once, nothing else is, no work is left behind, the exchange folder
// never held more than one waiting file per exam for longer than two import ticks, a trouble that lasts was
// told while it lasted, a notice of the backup folder's trouble is gone once it ended, and no modal window
// waited for an answer (one that closes itself within seconds, as the timed notices do, is let be; the
// agent's status window is its program).
//
// A row is one line of kRows; its rule text names the folders as {exchange}, {data} and {backup}.
#include <gtest/gtest.h>

#include "tests/clinic/ClinicHarness.h"

namespace {

using namespace clinic;

const Row kRows[] = {
    {"NoTrouble", "", 0, 0},
    {"BackupFolderMissing", "all ENOENT {backup}", 12, kTold},
    {"BackupFolderMissingOverARestart", "all ENOENT {backup}", 16, kTold | kRestart},
    {"BackupFolderMissingDoublesRefused", "all ENOENT {backup}", 12, kTold | kDoublesRefused},
    {"BackupCopyFailsOnce", "create,write ENOSPC count=1 {backup}", 6, 0},
    {"BackupCopyFailsForManyPolls", "create,write EIO {backup}", 12, kTold},
    {"ExchangeWriteFailsOnce", "create,write ENOSPC count=1 {exchange}", 6, 0},
    {"ExchangeWriteFailsForManyPolls", "create,write ENOSPC {exchange}", 12, 0},
    {"ExchangeRenameFailsForManyPolls", "rename EIO {exchange}", 12, 0},
    {"DataFolderFullOnce", "create ENOSPC count=1 {data}", 6, 0},
    {"DataFolderFull", "create ENOSPC {data}", 12, kTold},
    {"DataFolderFullOverARestart", "create ENOSPC {data}", 16, kTold | kRestart},
    {"DataFolderWritesFail", "create,write ENOSPC {data}", 12, kTold},
    // The database is changed in place, never renamed: renames that fail there hold nothing up.
    {"DataRenameFailsForManyPolls", "rename EIO {data}", 12, 0},
    {"DataDiskReallyFull", "", 12, kTold | kSmallDisk},
    {"DataFolderCannotBeOpened", "open ENOENT {data}", 10, kTold},
    {"DataFolderOpenFull", "open ENOSPC {data}", 10, kTold},
    {"RemovalsFailWithEio", "remove EIO {exchange}\nremove EIO {data}\nremove EIO {backup}", 12,
     kRemovalsFail},
    {"RemovalsFailWithEacces", "remove EACCES {exchange}\nremove EACCES {data}\nremove EACCES {backup}", 12,
     kRemovalsFail},
    {"AgentAndMainProgramTakeTurns", "all ENOENT {backup}", 16, kTold | kAgentFirst},
    // The exchange folder stops answering in the middle of an import pass (at the record of the
    // pass, which only the pass writes): the pass waits, the window goes on answering.
    {"APassWaitsForTheExchangeFolder", "all HANG {exchange}/RxDLL_Import_", 20, kTold | kWindowAsked},
};

class ClinicRow : public ClinicFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(ClinicRow, EveryExamOnceAfterTheTrouble)
{
    RunRow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Troubles, ClinicRow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
