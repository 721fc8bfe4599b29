#pragma once

class QStyle;

// The application's style with a short tool-tip delay. Qt asks the style of the widget under
// the mouse how long to wait, so a control given this style shows its tip after
// kKurzeTippVerzoegerungMs; the style is shared and lives as long as the application.
constexpr int kKurzeTippVerzoegerungMs = 200;
QStyle* KurzerTippStil();
