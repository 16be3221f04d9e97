// The line patterns of HP-GL line types 0 to 7 for the plotters that draw straight moves only.
// Each step is a pen state and its share of the pattern length in percent; a share of 0 is a
// dot. The lengths are filled in when a writer sets a pattern up.
#include "drawing/vectorizers.h"

namespace {
constexpr uint8_t down = pen_is_down;
constexpr uint8_t up = pen_is_up;
}  // namespace

PatternStep line_patterns[8][8] = {
    /* 0 */ {{up, 100, 0}},
    /* 1 */ {{down, 0, 0}, {up, 100, 0}},
    /* 2 */ {{down, 50, 0}, {up, 50, 0}},
    /* 3 */ {{down, 70, 0}, {up, 30, 0}},
    /* 4 */ {{down, 80, 0}, {up, 10, 0}, {down, 0, 0}, {up, 10, 0}},
    /* 5 */ {{down, 70, 0}, {up, 10, 0}, {down, 10, 0}, {up, 10, 0}},
    /* 6 */ {{down, 50, 0}, {up, 10, 0}, {down, 10, 0}, {up, 10, 0}, {down, 10, 0}, {up, 10, 0}},
    /* 7 */ {{down, 100, 0}},
};
