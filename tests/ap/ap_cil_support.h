#pragma once
// Shared by the AP and CIL tests: the work elements a reader left for a pen as text, and the
// writers driven as the output pass drives them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ap/reader.h"
#include "ap/writer.h"
#include "cil/reader.h"
#include "cil/writer.h"
#include "drawing/drawing_support.h"
#include "drawing/run_hooks.h"
#include "drawing/vectorizers.h"
#include "support/ap_stream.h"
#include "support/memory_input.h"
#include "support/pen_files.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace ap_cil_test {

// An element as text: "path 10000,20000 > 30000,20000 > 30000,15000" or "point 0,0".
inline std::string element_text(const ReadElement& read) {
    if (read.element.kind == element_point) return "point " + point_text(read.element.start);
    std::string text = "path " + point_text(read.element.start);
    for (const SegmentRecord& segment : read.segments) text += " > " + point_text(segment.end);
    return text;
}

inline std::vector<std::string> pen_element_texts(int16_t pen) {
    std::vector<std::string> texts;
    for (const ReadElement& read : pen_elements(pen)) texts.push_back(element_text(read));
    return texts;
}

// The output stream writing into OUT in the current directory; closing it writes out what
// the AP and CIL writers hold.
inline bool open_output() { return open_file(output_stream, "OUT", "wb") == 1; }
inline std::string close_output() {
    ap_flush_output();
    cil_flush_output();
    close_file(output_stream);
    return read_file("OUT");
}

// What the output pass does for a path wholly inside the window, with the given row.
inline int draw_path(const FormatDriver& driver, const Point& start, const std::vector<SegmentRecord>& records) {
    if (!driver.move_pen_down(start)) return 0;
    emission.pen_state = pen_is_down;
    emission.current_point = start;
    for (const SegmentRecord& record : records) {
        output_pass_state.segment_state = record.kind;
        clipping.device_pen_position = emission.current_point;
        if (!driver.draw_segment(record)) return 0;
        emission.current_point = record.end;
    }
    if (emission.pen_state == pen_is_down) {
        emission.pen_state = pen_is_up;
        return driver.pen_up();
    }
    return 1;
}

// A long path of small steps (from -3 to 3 units across, from -120 to 129 up): its records,
// and for each step that moves (one of 0,0 draws nothing) the step and where it ends, in units.
struct WanderingPath {
    std::vector<SegmentRecord> records;
    std::vector<Point> steps;
    std::vector<Point> ends;
};
inline WanderingPath wandering_path(int count, int32_t unit) {
    WanderingPath path;
    Point at{0, 0};
    for (int i = 0; i < count; ++i) {
        int32_t dx = i % 7 - 3;
        int32_t dy = (i * 37) % 250 - 120;
        at = Point{at.x + dx * unit, at.y + dy * unit};
        path.records.push_back(line_to(at.x, at.y));
        if (dx == 0 && dy == 0) continue;
        path.steps.push_back(Point{dx, dy});
        path.ends.push_back(Point{at.x / unit, at.y / unit});
    }
    return path;
}

// A long zigzag path drawn while a stop is asked for at the second progress check: what
// draw_path returned, and how many checks were made.
struct StoppedDraw {
    int drawn = 0;
    int checks = 0;
};
inline StoppedDraw draw_long_path_stopped_at_second_check(const FormatDriver& driver) {
    std::vector<SegmentRecord> path;
    for (int i = 1; i <= 200; ++i) path.push_back(line_to(i * 1000, (i % 2) * 1000));
    int (*check_before)() = run_hooks.check_progress;
    static int checks;
    checks = 0;
    run_hooks.check_progress = [] { return ++checks > 1 ? 0 : 1; };
    StoppedDraw stopped;
    stopped.drawn = draw_path(driver, Point{0, 0}, path);
    run_hooks.check_progress = check_before;
    stopped.checks = checks;
    return stopped;
}

}  // namespace ap_cil_test
