#pragma once
// The toolkit's own texts (the standard dialogs and buttons of Qt: the file dialog, the colour
// and font dialogs, the standard buttons "Open", "Cancel" ...) in the program's language: the
// translations the distribution installs with Qt (Debian: qt6-translations-l10n).
//
// The program sets it once at its start, after it chose its language; a plug-in never does (the
// translations are the whole application's). GUI thread only.

// Puts the toolkit's texts of the language in use: German for a Windows language id whose low
// byte is 7, the toolkit's own English for every other. True when the language's texts were
// found (always for English); without them the toolkit keeps its English. (Sizes and dates in
// the file dialog keep the form of the desktop's own language settings.)
bool ToolkitSpracheSetzen(int languageId);
