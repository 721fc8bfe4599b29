#pragma once
// Operations on the open database windows and the main window as a whole. GUI thread only.

// Closes every open database and opens each again by its path, so that it follows the viewing
// mode now in force (read-only or writable); with `ankuendigen` a notice comes first, also when
// none is open. More than one database: the windows are cascaded. A database whose opening
// fails is missing afterwards.
void AlleDatenbankFensterWiederOeffnen(int ankuendigen);
// Brings the main window to the front; a maximised window stays maximised.
void HauptfensterNachVorne();
