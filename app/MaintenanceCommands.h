#pragma once
// The database maintenance commands of the menus on the active test list: repair (32818),
// compress (32819) and delete double exams (32821). A display container or no child as the
// active window: nothing. GUI thread only.

// 1 when the command is one of these and was carried out.
int PflegeBefehl(int commandId);
