# The tests that may take longer than the default limit (VELMORIN_TEST_TIMEOUT, 120 s): programs
# started and killed many times, whole databases written, the demo database drawn in full, every command chosen. Their
# limit, VELMORIN_LONG_TEST_LIMIT, comes from tests/CMakeLists.txt. Read by ctest after the tests
# are discovered; a name that no longer exists is passed over.
foreach(_test IN ITEMS
        AgentProcess.KilledAtRandomMomentsTheAgentLosesAndDoublesNoExam
        AgentProcess.OneAgentReceivesAndTheMainProgramTakesOverWhenItEnds
        AgentProcess.TheMainProgramStartsTheAgentWhenTheOptionsSaySo
        ImportStream.KilledAtRandomMomentsTheProgramLosesNoExamAndFilesNoneTwice
        DemoDatabase.EveryExamShowsEveryAnalysis
        DemoReports.EveryPrintedTextStandsWholeInItsAreaInBothLanguages
        CommandTable.EveryEnabledCommandDoesSomethingOrIsAnOwnedNoOp
        CommandTable.EveryEnabledCommandOfADisplaysToolBarAndRightClickMenuDoesSomethingOrIsAnOwnedNoOp
        GdtFile.TheMasterDataRecordPadsOrLeavesOutThePatientId
        Exams.TheCapRefusesAndLeavesBothFilesAsTheyWere
        EndToEnd.AnExamDroppedForTheFileInterfaceEndsInTheOpenDatabase
        EndToEnd.AnExamSentOverTheSerialLineEndsInTheOpenDatabase
        EndToEnd.WithoutADatabaseTheExamsWaitAndTheSignalComesAtMostEveryThirtySeconds
        EndToEnd.ATakeoverWhoseSerialLineDoesNotOpenKeepsTheImportGoing
        EndToEnd.AfterATakeoverTheExamsAreFiledUnderAnUnansweredChangedByAnotherProgramNotice
        ReceivingFaults.EveryGoodFileIsConvertedOnceWithinThirtySecondsWhateverFailsOnTheWay
        SingleInstance.ASecondStartHandsItsCommandLineThenItsFileToTheRunningInstanceAndEnds
        SingleInstance.MultiAndRestartedInstancesStartFullyAndADeadInstanceStopsNoStart
        "SharesThatHang/ShareRow.EveryExamOnceAfterTheTrouble/ExchangeOnSmbnetfsServerHangs  # GetParam() = ExchangeOnSmbnetfsServerHangs"
        "TwoComputers/TwoComputerRow.NoExamLostOrDoubled/OneDatabaseExamsArriveAtBoth  # GetParam() = OneDatabaseExamsArriveAtBoth"
        "TwoComputers/TwoComputerRow.NoExamLostOrDoubled/OneFilesWhileTheOtherViews  # GetParam() = OneFilesWhileTheOtherViews"
        "TwoComputers/TwoComputerRow.NoExamLostOrDoubled/OneExchangeFolderOnTheShare  # GetParam() = OneExchangeFolderOnTheShare"
        "TwoComputers/TwoComputerRow.NoExamLostOrDoubled/WriterKilledWhileItFiles  # GetParam() = WriterKilledWhileItFiles"
        "TwoComputers/TwoComputerRow.NoExamLostOrDoubled/ReceiverKilledWhileItReceives  # GetParam() = ReceiverKilledWhileItReceives"
        "TwoComputers/TwoComputerRow.NoExamLostOrDoubled/ReceiverKilledWithADicomFileInWork  # GetParam() = ReceiverKilledWithADicomFileInWork"
        "TwoComputers/TwoComputerRow.NoExamLostOrDoubled/ReceiverWhoseMountHungStepsBack  # GetParam() = ReceiverWhoseMountHungStepsBack"
        "TwoComputers/TwoComputerRow.NoExamLostOrDoubled/ReceivingWriterRestartedWithinItsClaimsLimit  # GetParam() = ReceivingWriterRestartedWithinItsClaimsLimit"
        "TwoComputers/TwoComputerRow.NoExamLostOrDoubled/BinderWhoseShareStoodInItsBindingBindsNothing  # GetParam() = BinderWhoseShareStoodInItsBindingBindsNothing"
        "ShareReturn/ShareReturnRow.OneReceiverWithinTheBindingsLimitAndEveryExamOnce/ServerDownFor15Seconds  # GetParam() = ServerDownFor15Seconds"
        "ShareReturn/ShareReturnRow.OneReceiverWithinTheBindingsLimitAndEveryExamOnce/ServerDownFor110Seconds  # GetParam() = ServerDownFor110Seconds"
        "ShareReturn/ShareReturnRow.OneReceiverWithinTheBindingsLimitAndEveryExamOnce/OneDatabaseServerDownFor110Seconds  # GetParam() = OneDatabaseServerDownFor110Seconds"
        "Takers/TakersRow.NoExamLostNoCopyLeft/HeldAtTheRenameIntoWork  # GetParam() = HeldAtTheRenameIntoWork"
        "Takers/TakersRow.NoExamLostNoCopyLeft/HeldAtTheRemovalOfAFileWhoseExamIsWritten  # GetParam() = HeldAtTheRemovalOfAFileWhoseExamIsWritten"
        "Takers/TakersRow.NoExamLostNoCopyLeft/HeldAtItsClaimOfTheFileItRenamedIntoWork  # GetParam() = HeldAtItsClaimOfTheFileItRenamedIntoWork"
        "Claims/ClaimRowTest.EveryExamOnceOneWriterOneReceiver/KilledInABatchFiledAgainRepairedAndCompressed  # GetParam() = KilledInABatchFiledAgainRepairedAndCompressed"
        "Claims/ClaimRowTest.EveryExamOnceOneWriterOneReceiver/TwoComputersOfOneNameOnOneDatabase  # GetParam() = TwoComputersOfOneNameOnOneDatabase"
        "Claims/ClaimRowTest.EveryExamOnceOneWriterOneReceiver/TwoComputersOfOneNameOnOneExchangeFolder  # GetParam() = TwoComputersOfOneNameOnOneExchangeFolder"
        "Claims/ClaimRowTest.EveryExamOnceOneWriterOneReceiver/WritersMountStoppedWithItsJournalWritten  # GetParam() = WritersMountStoppedWithItsJournalWritten"
        "Claims/ClaimRowTest.EveryExamOnceOneWriterOneReceiver/WritersMountStoppedWithItsExamFileWritten  # GetParam() = WritersMountStoppedWithItsExamFileWritten"
        "Claims/ClaimRowTest.EveryExamOnceOneWriterOneReceiver/WritersMountStoppedWithItsDirectoryWritten  # GetParam() = WritersMountStoppedWithItsDirectoryWritten"
        "Claims/ClaimRowTest.EveryExamOnceOneWriterOneReceiver/WritersMountStoppedAtItsJournalsRemoval  # GetParam() = WritersMountStoppedAtItsJournalsRemoval"
        "Claims/ClaimRowTest.EveryExamOnceOneWriterOneReceiver/AnotherAccountsBindingLockDatedInTheFuture  # GetParam() = AnotherAccountsBindingLockDatedInTheFuture"
        "Claims/ClaimRowTest.EveryExamOnceOneWriterOneReceiver/AnotherAccountsStampDatedInTheFuture  # GetParam() = AnotherAccountsStampDatedInTheFuture")
  # Started before the short ones, so that none of them is left running alone at the end.
  set_tests_properties(${_test} PROPERTIES TIMEOUT ${VELMORIN_LONG_TEST_LIMIT} COST 1000)
endforeach()
