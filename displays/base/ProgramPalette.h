#pragma once
// The program palette every display window realises and every screen surface draws with: one
// object for the process, made on first use. GUI thread only.
class Palette_class;

Palette_class* ProgrammPalette();
