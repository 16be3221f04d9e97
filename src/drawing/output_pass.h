#pragma once
// Walks the work files pen by pen and hands placed, clipped strokes to the output format.
#include <cstdint>

#include "drawing/format_driver.h"
#include "drawing/work_files.h"
#include "files/file_services.h"

struct OutputPassState {
    bool first_file_pending = true;
    uint8_t segment_state = segment_line;  // corrected for backward drawing and mirroring
    bool first_segment = false;
    bool last_segment = false;
    Point element_start_as_read;  // before placement; the label vectorizer draws from it
};
extern OutputPassState output_pass_state;
// Segment records of one path, shared with the optimizer.
extern BlockSlot segment_buffer;

// The row of operations the pass calls: the output format's row of the driver table, or the
// row a test installs here.
extern const FormatDriver* output_driver_override;
const FormatDriver& output_pass_driver();

// Walks the drawing as the output pass would, writing nothing, up to the first stroke, point
// or text that would be drawn: 1 when there is one; 0 when the output would hold nothing (the
// run says so, and no output file is touched) or after a reported failure.
int check_output_draws();
int output_pass();
int start_stroke(const Point& point);
int end_stroke();
void set_segment_state();
