// The hard-clip area of the output device on the chosen paper, and the checks of the plot
// window limits and the scale factor against it.
#include "drawing/hard_clip.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "drawing/plotter_port.h"
#include "drawing/work_files.h"
#include "messages/message_table.h"
#include "messages/reporting.h"

// Works out the rectangle the output device can reach, in micrometres, and lets plot window limits
// narrow it. compute_hard_clip fills the three shared globals: hard_clip from a fixed range, the
// paper tables or the plotter's reply, origin_offset as the place of its lower-left corner on the
// sheet, and window_fields from both in millimetres or inches. The window checks then test a value
// against window_fields and move an edge of hard_clip, so compute_hard_clip must have succeeded
// first. On each axis the maximum has to be checked before the minimum.
HardClipArea hard_clip;
WindowFields window_fields;
Point origin_offset;

namespace {

// The plotter answers in its own units, whatever the input format of the run.
constexpr double hp_plotter_unit = 24.88;
constexpr int hard_clip_reply_size = 80;

// Keeps a paper number inside a table of the given size: with 4 rows, paper 7 reads row 3 and a
// negative paper reads row 0.
int paper_index(int16_t paper, int16_t sizes) {
    if (paper < 0) return 0;
    return paper < sizes ? paper : sizes - 1;
}

double unit_divisor() { return live_configuration.paper_system == paper_us ? 25400.0 : 1000.0; }

int32_t magnitude(int64_t value) {
    return static_cast<int32_t>(value < 0 ? -value : value);
}

// The subtraction is done in 64 bits, and the size comes out positive even when a plotter reports
// its corners in reverse order.
void set_area_size() {
    hard_clip.width = magnitude(static_cast<int64_t>(hard_clip.x1) - hard_clip.x0);
    hard_clip.height = magnitude(static_cast<int64_t>(hard_clip.y1) - hard_clip.y0);
}

void sheet_hard_clip(int16_t paper) {
    int i = paper_index(paper, 10);
    origin_offset = Point{0, 0};
    hard_clip.x0 = 0;
    hard_clip.y0 = 0;
    hard_clip.x1 = sheet_width[i];
    hard_clip.y1 = sheet_height[i];
}

int accept_window_value(double value, double minimum, double maximum) {
    // Both ends are accepted. A NaN fails both comparisons and is rejected with the same message.
    if (minimum <= value && value <= maximum) return 1;
    std::string text = text_format("%s %.3f...%.3f)", message_text(138), minimum, maximum);
    report_message(nullptr, text.c_str(), report_error);
    return 0;
}

// Micrometres from one window-field value to another, truncated.
int32_t window_distance(double value, double from) {
    return truncate_to_int32((value - from) * unit_divisor());
}

// Adds in 64 bits and keeps the low 32, so a result past the int32_t range wraps instead of being
// signed overflow.
int32_t add_wrapping(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a + b)));
}

}  // namespace

// A4 on an HP 74xx from the table, metric: x runs from 10460 / 1000 = 10.46 to (10460 + 274676) /
// 1000 = 285.136. When the plotter query fails, 0 is returned with origin_offset already changed
// but the sizes and window_fields still those of the previous call.
int compute_hard_clip(int16_t format, int16_t paper) {
    bool plotter = live_configuration.output_device == device_plotter;
    switch (format) {
    case format_sch:
        hard_clip.x0 = hard_clip.y0 = -3000000;
        hard_clip.x1 = hard_clip.y1 = 3000000;
        origin_offset = Point{0, 0};
        break;
    case format_hp74xx: {
        int i = paper_index(paper, 4);
        origin_offset = Point{hp74xx_origin_x[i], hp74xx_origin_y[i]};
        if (plotter) {
            const char* command = paper == paper_a4 || paper == paper_a ? "PS4;" : "PS0;";
            if (!query_hard_clip(command)) return 0;
        } else {
            table_hard_clip(format, paper);
        }
        break;
    }
    case format_hp75xx:
        origin_offset = Point{29000, 5000};
        if (plotter) {
            if (!query_hard_clip(nullptr)) return 0;
        } else {
            table_hard_clip(format, paper);
        }
        break;
    default:
        // AP-7252A, AP-7251, CIL-5000 and DMP-51 reach the whole sheet.
        sheet_hard_clip(paper);
        break;
    }
    set_area_size();
    double u = unit_divisor();
    // The fields count from the area's lower-left corner, not from device zero: the format_sch
    // area starts at -3000000, yet its window runs from 0 to 6000 mm.
    window_fields.minimum_x = origin_offset.x / u;
    window_fields.maximum_x = (static_cast<double>(origin_offset.x) + hard_clip.width) / u;
    window_fields.minimum_y = origin_offset.y / u;
    window_fields.maximum_y = (static_cast<double>(origin_offset.y) + hard_clip.height) / u;
    return 1;
}

// Sets only the four corners; the caller derives the size. Formats other than these two leave
// hard_clip as it was.
void table_hard_clip(int16_t format, int16_t paper) {
    if (format == format_hp74xx) {
        int i = paper_index(paper, 4);
        hard_clip.x0 = 0;
        hard_clip.y0 = 0;
        hard_clip.x1 = hp74xx_x1[i];
        hard_clip.y1 = hp74xx_y1[i];
    } else if (format == format_hp75xx) {
        int i = paper_index(paper, 10);
        hard_clip.x1 = hp75xx_half_width[i];
        // The HP 75xx area is symmetric about device zero, so the table needs only half sizes: A4
        // spans -135223 to 135223.
        hard_clip.x0 = -hard_clip.x1;
        hard_clip.y1 = hp75xx_half_height[i];
        hard_clip.y0 = -hard_clip.y1;
    }
}

int parse_hard_clip_reply(const char* reply) {
    // The numbers are gathered here first, so a reply with too few commas leaves hard_clip
    // untouched.
    int32_t values[4] = {};
    const char* p = reply;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            p = std::strchr(p, ',');
            if (!p) return report_message(reply, "invalid HardClip", report_error);
            ++p;
        }
        // A field without digits counts as 0. A reply of 100 gives 100 * 24.88 = 2488 micrometres.
        long plotter_units = std::strtol(p, nullptr, 10);
        values[i] = truncate_to_int32(static_cast<double>(plotter_units) * hp_plotter_unit);
    }
    hard_clip.x0 = values[0];
    hard_clip.y0 = values[1];
    hard_clip.x1 = values[2];
    hard_clip.y1 = values[3];
    return 1;
}

// paper_command may be null, and then the plotter keeps the paper it has. Each new attempt repeats
// the whole sequence, starting with the wait for the port.
int query_hard_clip(const char* paper_command) {
    for (;;) {
        if (!wait_plotter_ready(18)) return 0;
        // Device control (buffer size 1024, mode 3), initialise, the paper, then "output the
        // hard-clip limits": the plotter answers with one line of four numbers.
        if (!send_text("\x1b.@1024;3:;IN;")) return 0;
        if (paper_command && !send_text(paper_command)) return 0;
        if (!send_text("OH;")) return 0;
        char reply[hard_clip_reply_size];
        // 0 gives up, 1 means a full line is in reply, and anything else goes round the loop
        // again.
        int result = receive_line(reply, hard_clip_reply_size);
        if (result == 0) return 0;
        if (result == 1) return parse_hard_clip_reply(reply);
        // The operator asked to try again: what the plotter said meanwhile is not the reply.
        if (SerialPort* port = plotter_port()) discard_received(*port);
    }
}

int wait_plotter_ready(long ticks) {
    SerialPort* port = plotter_port();
    if (!port) {
        report_message(plotter_port_name(), message_text(219), report_error);
        return 0;
    }
    return wait_port_ready(*port, ticks);
}

// Shifts x0 by the distance from the old minimum, so x0 must still be as compute_hard_clip left
// it; a second accepted call would shift it again. window_fields does not change.
int check_minimum_x(double value) {
    if (!accept_window_value(value, window_fields.minimum_x, window_fields.maximum_x)) return 0;
    hard_clip.x0 = add_wrapping(hard_clip.x0, window_distance(value, window_fields.minimum_x));
    hard_clip.width = add_wrapping(hard_clip.x1, -static_cast<int64_t>(hard_clip.x0));
    return 1;
}

int check_minimum_y(double value) {
    if (!accept_window_value(value, window_fields.minimum_y, window_fields.maximum_y)) return 0;
    hard_clip.y0 = add_wrapping(hard_clip.y0, window_distance(value, window_fields.minimum_y));
    hard_clip.height = add_wrapping(hard_clip.y1, -static_cast<int64_t>(hard_clip.y0));
    return 1;
}

// Measures the new width from the old minimum and sets x1 from x0, which is right only while x0
// has not been moved by check_minimum_x. With the format_sch area in metric, a maximum of 100
// gives x1 = -2900000; a minimum of 20 after it gives x0 = -2980000 and width 80000.
int check_maximum_x(double value) {
    if (!accept_window_value(value, window_fields.minimum_x, window_fields.maximum_x)) return 0;
    hard_clip.width = window_distance(value, window_fields.minimum_x);
    hard_clip.x1 = add_wrapping(hard_clip.x0, hard_clip.width);
    return 1;
}

// Same rule as for x: this goes before check_minimum_y, which moves the y0 used here.
int check_maximum_y(double value) {
    if (!accept_window_value(value, window_fields.minimum_y, window_fields.maximum_y)) return 0;
    hard_clip.height = window_distance(value, window_fields.minimum_y);
    hard_clip.y1 = add_wrapping(hard_clip.y0, hard_clip.height);
    return 1;
}

int check_scale(double value) {
    if (0.001 <= value && value <= 1000) return 1;
    std::string text = text_format("%s 0.001...1000)", message_text(138));
    report_message(nullptr, text.c_str(), report_error);
    return 0;
}
