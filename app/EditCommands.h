#pragma once
// The edit commands of the menus and the tool bar on the active test list: cut, copy and paste
// of exams through the program's clipboard object (database/Clipboard.h). A display container
// or no child as the active window: nothing. GUI thread only.

// 1 when the command is one of these (57635 cut, 57634 copy, 57637 paste, 32827 patient data)
// and was carried out.
int BearbeitenBefehl(int commandId);

// Cut (`ausschneiden` 1) or delete: the selected exams of the active test list, copied to the
// clipboard first when cutting.
void BearbeitenAusschneidenHandler(int ausschneiden);
void BearbeitenKopierenHandler();
void BearbeitenEinfuegenHandler();
// The patient data of the selected exams of the active test list in the patient-data dialog
// (a write-protected database gets a warning instead).
void BearbeitenPatientenDatenHandler();
