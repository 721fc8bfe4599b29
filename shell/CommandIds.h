#pragma once
// Command ids of the menus and the tool bar (the platform's standard ids kept as our own).
namespace cmd {
constexpr int kFileNew = 57600;
constexpr int kFileOpen = 57601;
constexpr int kFileSaveAs = 57604;
constexpr int kFilePrint = 57607;
constexpr int kFileMru1 = 57616;
constexpr int kEditCopy = 57634;
constexpr int kEditCut = 57635;
constexpr int kEditPaste = 57637;
constexpr int kEditPatient = 32827;
constexpr int kAppExit = 57665;
constexpr int kHelpIndex = 57666;
constexpr int kHelpFinder = 57667;
constexpr int kCancel = 32760;
constexpr int kNoRouting = 32768;
constexpr int kHelp = 40000;
constexpr int kHelpKey = 57670;  // F1
constexpr int kFileClose = 32844;
constexpr int kWindowCascade = 40012;
constexpr int kWindowTileVertical = 40013;
constexpr int kWindowTileHorizontal = 40014;
constexpr int kWindowListFirst = 65280;
constexpr int kWindowListLast = 65288;
constexpr int kWindowListMore = 65289;
constexpr int kDisplaySeriesButton = 32833;
constexpr int kDisplaySwitchButton = 32834;
}  // namespace cmd
