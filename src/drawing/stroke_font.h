#pragma once
// The stroke font: glyphs for codes 32 to 255 of code page 866.
#include <cstdint>

// A glyph: a count of strokes, then per stroke a count of points and the (x, y) bytes.
// Returns nullptr for codes below 32.
const uint8_t* glyph_strokes(uint8_t code);
