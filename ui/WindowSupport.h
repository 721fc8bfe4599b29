#pragma once
// Small window services the toolkit's dialogs share: whether windows can be shown at all, a
// wait that keeps the event loop running, the system icons and the icons of the language
// bundle.
#include <QIcon>
#include <vector>

// True when a widget application exists and this is its thread: only then can a dialog show.
bool HasWindowSystem();

// Waits `ms` milliseconds while the event loop goes on (timers tick, windows repaint); without
// a window system it simply sleeps.
void WaitWithEvents(int ms);

// The system icon of IDI_HAND (32513), IDI_QUESTION (32514), IDI_EXCLAMATION (32515) or
// IDI_ASTERISK (32516); a null icon for any other id.
QIcon SystemIcon(int iconId);

// Icon `id` of the language bundle in use (its file "icons/<id>.png"), or `fallback` when the
// bundle has none.
QIcon BundleIcon(int id, const QIcon& fallback);

// The button pictures of tool-bar bitmap `id` of the language bundle (its file
// "bitmaps/<id>.bmp": one 16 x 15 picture a button side by side, light grey see-through), in
// the order of the strip; an empty list when the bundle has none.
std::vector<QIcon> BundleToolBarPictures(int id);
