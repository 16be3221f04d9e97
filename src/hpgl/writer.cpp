#include "drawing/arithmetic.h"
#include "hpgl/writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "config/configuration.h"
#include "drawing/clipping.h"
#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/placement.h"
#include "files/file_services.h"
#include "files/output_sink.h"
#include "hpgl/lexer.h"
#include "hpgl/reader.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"

HpglWriterState hpgl_writer;

namespace {

// The pending output waits in a block: one of its own at first, then those the writing thread
// gives back for the ones it takes.
constexpr std::size_t pending_capacity = 65536;
static_assert(pending_capacity <= transfer_block_size);
alignas(64) uint8_t first_pending_block[transfer_block_size];
uint8_t* pending_block = first_pending_block;

char* pending_text() { return reinterpret_cast<char*>(pending_block); }

constexpr double two_pi = 6.283185307179586;
constexpr double pi = 3.14159265358979323846;

bool is_hp74xx() { return run_formats.output_format == format_hp74xx; }

int write_text(const char* text, std::size_t length) {
    HpglWriterState& writer = hpgl_writer;
    if (writer.pending_length + length > pending_capacity) {
        if (!flush_hpgl_output()) return 0;
        if (length > pending_capacity) return write_output(text, length);
    }
    std::memcpy(pending_text() + writer.pending_length, text, length);
    writer.pending_length += length;
    return 1;
}

// Pads the current record with spaces to its last two bytes and ends it with CR LF.
int end_record(int32_t padding) {
    static const char spaces[64] = "                                                               ";
    while (padding > 0) {
        int32_t part = padding < 63 ? padding : 63;
        if (!write_text(spaces, static_cast<std::size_t>(part))) return 0;
        padding -= part;
    }
    return write_text("\r\n", 2);
}

// round_quotient by the output unit, written out: the integer part of the quotient, one away
// from zero from a half on. The quotient of a 32-bit value always fits 64 bits, so the cast
// truncates toward zero as the rounding rule needs.
int32_t divided_by_output_unit(int32_t micrometres) {
    double quotient = micrometres / hpgl_writer.output_unit;
    auto whole = static_cast<int64_t>(quotient);
    double fraction = quotient - static_cast<double>(whole);
    whole += static_cast<int64_t>(fraction >= 0.5) - static_cast<int64_t>(fraction <= -0.5);
    return static_cast<int32_t>(whole);
}

// The same for the HP-GL unit of 24.88 um without the slow division: 24.88 is 622 / 25, so the
// quotient is 25 v / 622 with a remainder in 622ths. Its fraction is then either exactly a half,
// where the division's own rounding decides, or at least 1/622 away from one, far beyond the
// division's error, and both round alike (for every 32-bit value).
inline int32_t to_plotter_units(int32_t micrometres) {
    if (hpgl_writer.output_unit != 24.88) return divided_by_output_unit(micrometres);
    // On the magnitude, in 64 bits, without branches on the sign: the fractions of a drawing's
    // points are as good as random.
    uint32_t negative = static_cast<uint32_t>(micrometres >> 31);  // all ones for a negative value
    uint32_t magnitude = (static_cast<uint32_t>(micrometres) ^ negative) - negative;
    uint64_t scaled = static_cast<uint64_t>(magnitude) * 25;
    uint64_t whole = scaled / 622;
    auto rest = static_cast<uint32_t>(scaled - whole * 622);
    if (rest == 311) return divided_by_output_unit(micrometres);
    uint32_t rounded = static_cast<uint32_t>(whole) + static_cast<uint32_t>(rest > 311);
    return static_cast<int32_t>((rounded ^ negative) - negative);
}

// Characters of "%li" for a 32-bit value. (Counting in a loop costs less here than any
// branch-free count: most numbers of a drawing have the same few digits.)
std::size_t decimal_length(int32_t value) {
    uint32_t magnitude = static_cast<uint32_t>(value);
    std::size_t length = 1;
    if (value < 0) {
        magnitude = 0u - magnitude;
        ++length;
    }
    for (uint32_t bound = 10; magnitude >= bound; bound *= 10) {
        ++length;
        if (bound == 1000000000u) break;
    }
    return length;
}

// "%li" of a 32-bit value of the given decimal_length, without the cost of a format string:
// moves are most of the output. The digits are written in place, from the last one back.
char* put_decimal(char* out, int32_t value, std::size_t length) {
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* end = out + length;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *out = '-';
        magnitude = 0u - magnitude;
    }
    char* last = end;
    while (magnitude >= 100) {
        const char* pair = pairs + 2 * (magnitude % 100);
        magnitude /= 100;
        *--last = pair[1];
        *--last = pair[0];
    }
    if (magnitude >= 10) {
        const char* pair = pairs + 2 * magnitude;
        *--last = pair[1];
        *--last = pair[0];
    } else {
        *--last = static_cast<char>('0' + magnitude);
    }
    return end;
}

char* command_space(std::size_t length);
int write_command(const char* text, std::size_t length);

int write_new_line_type(const SegmentRecord& record);

int write_line_type(const SegmentRecord& record) {
    HpglWriterState& writer = hpgl_writer;
    if (record.line_type == writer.line_type && record.pattern_length == writer.pattern_length) return 1;
    return write_new_line_type(record);
}

// Apart from the common road, where the line type stays.
[[gnu::noinline]] int write_new_line_type(const SegmentRecord& record) {
    HpglWriterState& writer = hpgl_writer;
    writer.line_type = record.line_type;
    writer.pattern_length = record.pattern_length;
    if (record.line_type == line_type_solid) return write_hpgl_command("LT;");
    if (record.line_type == 0) return write_hpgl_command("LT0;");
    double span_x = static_cast<double>(writer.p2.x) - writer.p1.x;
    double span_y = static_cast<double>(writer.p2.y) - writer.p1.y;
    double distance = std::sqrt(span_x * span_x + span_y * span_y);
    double percent = distance > 0 ? record.pattern_length / distance * 100 : 0;
    char command[48];
    // No ";": the letters of the next command end the parameters.
    std::snprintf(command, sizeof command, "LT%i,%.2f", static_cast<int>(record.line_type), percent);
    return write_hpgl_command(command);
}

[[gnu::noinline]] int write_arc(const SegmentRecord& record, uint8_t state) {
    double sweep = segment_direction(record.centre, record.end) -
                   segment_direction(record.centre, emission.current_point);
    if (sweep == 0) {
        sweep = two_pi;  // a full circle, always counter-clockwise
    } else {
        if (sweep < 0) sweep += two_pi;
        if (state == segment_clockwise) sweep -= two_pi;
    }
    double degrees = sweep * 180 / pi;
    int32_t whole_degrees = round_half_away(degrees);
    // A sweep written as 0 is a whole circle to the plotter: an arc too short for the sweep's
    // precision goes to its end as a straight move.
    bool written_as_zero = is_hp74xx() ? whole_degrees == 0 : std::fabs(degrees) < 0.005;
    if (written_as_zero) return write_hpgl_move(record.end);

    Point centre{to_plotter_units(record.centre.x), to_plotter_units(record.centre.y)};
    bool incremental = live_configuration.output_coordinates == coordinates_incremental &&
                       !hpgl_writer.position_unknown;
    hpgl_writer.position_unknown = false;
    int32_t first = incremental ? wrapping_subtract(centre.x, plotter_position.x) : centre.x;
    int32_t second = incremental ? wrapping_subtract(centre.y, plotter_position.y) : centre.y;
    plotter_position = Point{to_plotter_units(record.end.x), to_plotter_units(record.end.y)};

    int32_t magnitude = whole_degrees < 0 ? -whole_degrees : whole_degrees;
    int32_t chord = record.chord_angle;
    if (magnitude <= chord) chord = magnitude - 1;
    if (chord < 0) chord = 0;

    // "AA" or "AR", the centre, the sweep (whole degrees on HP 74xx; on HP 75xx hundredths,
    // as "%.2f" writes them, without ".00"), the chord angle, ";".
    char command[96];
    char* out = command;
    *out++ = 'A';
    *out++ = incremental ? 'R' : 'A';
    out = put_decimal(out, first, decimal_length(first));
    *out++ = ',';
    out = put_decimal(out, second, decimal_length(second));
    *out++ = ',';
    if (is_hp74xx()) {
        out = put_decimal(out, whole_degrees, decimal_length(whole_degrees));
    } else {
        char* sweep_end = std::to_chars(out, command + 64, degrees, std::chars_format::fixed, 2).ptr;
        if (sweep_end - out >= 3 && std::memcmp(sweep_end - 3, ".00", 3) == 0) sweep_end -= 3;
        out = sweep_end;
    }
    *out++ = ',';
    out = put_decimal(out, chord, decimal_length(chord));
    *out++ = ';';
    return write_command(command, static_cast<std::size_t>(out - command));
}

}  // namespace

namespace {

// Disk output in records: a command that does not fit on the current record ends it first
// (commands are never split). 0 after a reported failure.
[[gnu::always_inline]] inline int start_command(std::size_t length) {
    switch (live_configuration.output_device) {
    case device_disk: {
        int32_t record_length = live_configuration.output_record_length;
        int32_t& used = hpgl_writer.line_length;
        if (record_length != 0 && used != 0 && record_length - used - 2 < static_cast<int32_t>(length)) {
            if (!end_record(record_length - used - 2)) return 0;
            used = 0;
        }
        used += static_cast<int32_t>(length);
        return 1;
    }
    default:
        // Server and plotter output have no records: the commands follow each other.
        return 1;
    }
}

// Room in the pending output for a command of length bytes, which the caller puts there.
// Null after a reported failure. (In its callers: a move is most of the output.)
[[gnu::always_inline]] inline char* command_space(std::size_t length) {
    HpglWriterState& writer = hpgl_writer;
    if (!start_command(length)) return nullptr;
    if (writer.pending_length + length > pending_capacity && !flush_hpgl_output()) return nullptr;
    return pending_text() + writer.pending_length;
}

int write_command(const char* text, std::size_t length) {
    // A command longer than the pending output goes straight to the stream after the rest.
    if (length > pending_capacity)
        return start_command(length) && flush_hpgl_output() && write_output(text, length);
    char* space = command_space(length);
    if (!space) return 0;
    std::memcpy(space, text, length);
    hpgl_writer.pending_length += length;
    return 1;
}

// The move itself, in write_hpgl_move and in the straight line's road, which writes one per
// segment.
[[gnu::always_inline]] inline int put_move(const Point& point) {
    int32_t x = to_plotter_units(point.x);
    int32_t y = to_plotter_units(point.y);
    bool incremental = live_configuration.output_coordinates == coordinates_incremental &&
                       !hpgl_writer.position_unknown;
    hpgl_writer.position_unknown = false;
    int32_t first = incremental ? wrapping_subtract(x, plotter_position.x) : x;
    int32_t second = incremental ? wrapping_subtract(y, plotter_position.y) : y;
    plotter_position = Point{x, y};
    // Formatted straight into the pending output: "PA" or "PR", the pair, ";".
    std::size_t first_length = decimal_length(first);
    std::size_t second_length = decimal_length(second);
    std::size_t length = 4 + first_length + second_length;
    char* out = command_space(length);
    if (!out) return 0;
    *out++ = 'P';
    *out++ = incremental ? 'R' : 'A';
    out = put_decimal(out, first, first_length);
    *out++ = ',';
    out = put_decimal(out, second, second_length);
    *out = ';';
    hpgl_writer.pending_length += length;
    return 1;
}

}  // namespace

int write_hpgl_command(const char* text) { return write_command(text, std::strlen(text)); }

int write_hpgl_move(const Point& point) { return put_move(point); }

int flush_hpgl_output() {
    HpglWriterState& writer = hpgl_writer;
    std::size_t length = writer.pending_length;
    writer.pending_length = 0;
    return length == 0 || write_output_block(pending_block, length);
}

double hpgl_output_unit() { return hpgl_writer.output_unit; }

int hpgl_begin_output() {
    hpgl_writer.output_unit = 24.88;
    hpgl_writer.line_length = 0;
    hpgl_writer.pending_length = 0;
    hpgl_writer.position_unknown = false;
    // Device control: buffer size 1024, mode 3.
    if (!write_hpgl_command("\x1b.@1024;3:;") || !write_hpgl_command("IN;")) return 0;
    if (is_hp74xx()) {
        int16_t paper = live_configuration.paper_size;
        if (!write_hpgl_command(paper == paper_a4 || paper == paper_a ? "PS4;" : "PS0;")) return 0;
    }
    if (!write_hpgl_command("PA0,0;")) return 0;
    // A window the input declared is declared again, as the placed output window.
    if (emission.input_window.in_force) {
        const OutputWindow& window = placement.output_window;
        char command[80];
        std::snprintf(command, sizeof command, "%s%li,%li,%li,%li;", "IW",
                      static_cast<long>(to_plotter_units(window.xl)), static_cast<long>(to_plotter_units(window.yb)),
                      static_cast<long>(to_plotter_units(window.xr)), static_cast<long>(to_plotter_units(window.yt)));
        if (!write_hpgl_command(command)) return 0;
    }
    // The plotter after IN: P1 and P2 of its paper, LT solid in the default pattern length,
    // the characters of DF.
    HpglWriterState& writer = hpgl_writer;
    default_scaling_points(run_formats.output_format, live_configuration.paper_size, writer.p1, writer.p2);
    Point span{wrapping_subtract(writer.p2.x, writer.p1.x), wrapping_subtract(writer.p2.y, writer.p1.y)};
    writer.line_type = line_type_solid;
    writer.pattern_length = pattern_length_of(span, default_pattern_percent);
    writer.label = LabelAttributes{};
    emission.pen_state = pen_is_up;
    return 1;
}

int hpgl_begin_pen(int16_t pen) {
    int carousel = is_hp74xx() ? 6 : 24;
    int number = 1;
    if (!run_formats.output_separate) {
        number = pen % carousel;
        if (number == 0) number = carousel;
    }
    char command[48];
    std::snprintf(command, sizeof command, "SP%i;", number);
    if (!write_hpgl_command(command)) return 0;

    const PenParameters& parameters = current_pen_parameters;
    if (parameters.pen_size != 0) {
        std::snprintf(command, sizeof command, "PT%.3f;", parameters.pen_size / 1000.0);
        if (!write_hpgl_command(command)) return 0;
    }
    if (parameters.pen_speed != 0) {
        double speed;
        if (is_hp74xx()) {
            speed = parameters.pen_speed * 38.1 / 100;
            if (speed < 0.38) speed = 0.38;
        } else {
            speed = parameters.pen_speed * 60 / 100.0;
            if (speed < 1) speed = 1;
        }
        std::snprintf(command, sizeof command, "VS%.2f,%i;", speed, number);
        if (!write_hpgl_command(command)) return 0;
    }
    if (is_hp74xx()) return 1;
    if (parameters.pen_acceleration != 0) {
        int acceleration = parameters.pen_acceleration * 4 / 100;
        if (acceleration < 1) acceleration = 1;
        std::snprintf(command, sizeof command, "AS%i,%i;", acceleration, number);
        if (!write_hpgl_command(command)) return 0;
    }
    if (parameters.pen_force != 0) {
        int force = parameters.pen_force * 8 / 100;
        if (force < 1) force = 1;
        std::snprintf(command, sizeof command, "FS%i,%i;", force, number);
        if (!write_hpgl_command(command)) return 0;
    }
    return 1;
}

int hpgl_write_point() {
    const WorkElement& element = emission.element_being_built;
    if (!write_hpgl_move(element.start) || !write_hpgl_command("PD;")) return 0;
    for (uint32_t stroke = 1; stroke < element.segment_count; ++stroke) {
        if (!write_hpgl_command("PU;") || !write_hpgl_command("PD;")) return 0;
    }
    return write_hpgl_command("PU;");
}

int hpgl_move_pen_down(const Point& point) {
    if (!write_hpgl_move(point) || !write_hpgl_command("PD;")) return 0;
    return check_progress();
}

int hpgl_pen_up() { return write_hpgl_command("PU;"); }

int hpgl_draw_segment(const SegmentRecord& record) {
    uint8_t state = output_pass_state.segment_state;
    if (state != segment_clockwise && state != segment_counter_clockwise) return hpgl_draw_line(record);
    if (!write_line_type(record)) return 0;
    return write_arc(record, state);
}

int hpgl_draw_line(const SegmentRecord& record) {
    if (!write_line_type(record)) return 0;
    return put_move(record.end);
}

int hpgl_end_output() {
    if (!write_hpgl_command("SP;") || !write_hpgl_command("IW;") || !write_hpgl_command("PA0,0;")) return 0;
    // A plot for the plotter is spooled as a disk file is written, CR LF and all, so the
    // plotter gets exactly the bytes of the same output to disk.
    return write_text("\r\n", 2) && flush_hpgl_output();
}
