#pragma once
// The pictures a drawing surface loads by id: point symbols, grey-level patterns and the logo.
//
// They are drawn here, by our own code, rather than read from a bundle, so that every picture
// is documented where it is made:
//   - probability legend symbols 0..4 (8 x 8) and 5..9 (the same, 16 x 16): 0 solid black,
//     1 black with a white dot lattice, 2 checkerboard, 3 sparse black dots, 4 one dot;
//   - numbered symbols 1..5 (8 x 8) and 6..10 (16 x 16): n black dots in a row pattern;
//   - the three symbol pairs (small 8 x 8, large 16 x 16): a cross (mark), a filled disc and an
//     open square;
//   - grey-level patterns 1..10 (8 x 8, one bit per pixel): an ordered dither whose share of
//     0-bits (drawn in the text colour) rises from none (class 1) to nearly all (class 10);
//   - the logo (96 x 32): a field outline with rings beside three bars.
// The screen and printer ids of the same picture give the same picture.
#include <QImage>

// The picture of a resource id; a null image for an id that is not one of ours.
QImage SurfaceBitmap(int id);
