#pragma once
// Where a point lies with respect to the blind spot and the centre of the field.
//
// Each test takes the eye code (0 none, 1 left, 2 right, 3 both) and the whole-degree parts of
// the point's coordinates (X and Y divided by 256 and rounded down: the high byte as a signed
// 8-bit number); every bound is included. Eye 3 passes when either eye's area holds the point;
// eye 0 is never in a blind-spot area.
//   blind spot:         right 12 <= x <= 18, -5 <= y <= 3;   left -18 <= x <= -12, same y
//   wider blind spot:   right 7 <= x <= 23, -11 <= y <= 9;   left -23 <= x <= -7, same y
//   central area:       -4 <= x <= 4 and -4 <= y <= 4 for every eye
#include <cstdint>

int IstImBlindfleck(int auge, int16_t x, int16_t y);
int IstNaheBlindfleck(int auge, int16_t x, int16_t y);
int IstZentral(int auge, int16_t x, int16_t y);

// The whole-degree part of a coordinate in 1/256 degree (rounded down).
int16_t GanzeGrade(int16_t koordinate);
