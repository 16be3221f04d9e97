#pragma once
// Arcs as chords and line types as dashes, for writers whose plotters draw straight moves only.
#include <cstdint>
#include <vector>

#include "drawing/work_files.h"

using DrawLine = int (*)(const SegmentRecord& record);

struct PatternStep {
    uint8_t pen_state;  // pen_is_down, pen_is_up, or 0 at the end
    uint8_t percent;
    int32_t length;     // micrometres, filled in by the writer
};
// Lists for line types 0 to 7, each ended by a step with pen state 0.
extern PatternStep line_patterns[8][8];

struct PatternState {
    PatternStep* list = nullptr;
    int step = 0;
    int32_t remaining = 0;
    // The squared length of the last line drawn whole within the step, not yet taken off
    // remaining: its square root is needed only when the pattern goes on after it.
    double untaken_square = 0;
};
extern PatternState pattern_state;

// Fills the step lengths of every list from a pattern length in micrometres.
void set_pattern_lengths(int32_t pattern_length);
// Prepares the walk of a segment's line type: the list of |line type| (127 and the types
// without a list draw solid) at its first step. The pattern length is cut to the writer's
// longest move, and a pattern shorter than one output unit, which the device cannot show
// and which would never advance along the line, draws solid.
void set_line_pattern(int16_t line_type, uint16_t pattern_length, int32_t maximum_length);
// When the pattern's current step draws while the pen is up, puts the pen down at the device
// pen position, so that a line whose pattern starts afresh begins with its dash.
int align_pen_with_pattern();
int vectorize_arc(const SegmentRecord& record, DrawLine draw_line);

// The cosines and sines of count chord ends from start on, kept for a few arcs: they follow
// from these alone, so every circle of a chord angle shares them whatever its centre and
// radius. The angles are added up step by step (stepped, as the vectorizer walks an arc) or
// taken as start + step i (as the HP plotters cut one); either way bit for bit as computed.
struct ChordAngles {
    double start = 0;
    double step = 0;
    int32_t count = -1;
    bool stepped = false;
    std::vector<double> cosines;
    std::vector<double> sines;
};
const ChordAngles& chord_angles(double start, double step, int32_t count, bool stepped);
int draw_pattern_line(const SegmentRecord& record, DrawLine draw_line);
// A straight segment in the pattern of its line type: the set-up, the pen aligned with it and
// the line drawn, in one call.
int draw_line_in_pattern(const SegmentRecord& record, int32_t maximum_length, DrawLine draw_line);
