// Arc chords and line patterns for the plotters that only draw straight moves. Both walk
// through the output format's own operations, so each writer decides what a piece is.
#include "drawing/vectorizers.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "drawing/clipping.h"
#include "drawing/output_pass.h"
#include "files/file_services.h"
#include "drawing/format_driver.h"

PatternState pattern_state;

namespace {

// The decimal constants the angle code has always used; results depend on them.
constexpr double half_turn = 3.1415926;
constexpr double full_turn = 6.2831852;
constexpr double nearly_full_turn = 6.283;
constexpr double angle_tolerance = 0.0001;

// A chord angle of 0 would divide the arc into infinitely many chords: the HP-GL default.
constexpr uint8_t default_chord_angle = 5;

constexpr int solid_list = 7;

const FormatDriver& driver() { return output_pass_driver(); }

double output_unit() { return clipping.output_unit > 0 ? clipping.output_unit : 1.0; }

// point_distance, here where every piece of a line asks for it, in its two halves: the square
// of the 32-bit differences, and the length that is its truncated root.
struct Differences {
    int32_t dx;
    int32_t dy;
};
inline Differences differences(const Point& a, const Point& b) {
    return Differences{static_cast<int32_t>(static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x)),
                       static_cast<int32_t>(static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y))};
}
inline double square_of(const Differences& d) {
    return static_cast<double>(d.dx) * d.dx + static_cast<double>(d.dy) * d.dy;
}
inline int32_t length_of_square(double square) {
    double distance = std::sqrt(square);
    if (distance >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(distance);
}
inline int32_t distance_between(const Point& a, const Point& b) {
    return length_of_square(square_of(differences(a, b)));
}

// The same square in integers, exact.
inline uint64_t exact_square_of(const Differences& d) {
    return static_cast<uint64_t>(static_cast<int64_t>(d.dx) * d.dx) +
           static_cast<uint64_t>(static_cast<int64_t>(d.dy) * d.dy);
}

// Below this bound a length compares with a whole number n as its exact square with n * n: the
// square of a difference is a whole number, exact in a double while it is below 2^53, and a
// square below n * n has a root at least 1/(2n) below n, far more than the rounding of the
// root, so the truncated length is below n exactly then.
constexpr int64_t exact_bound = int64_t{1} << 25;

void take_untaken_length() {
    PatternState& state = pattern_state;
    if (state.untaken_square == 0) return;
    state.remaining -= length_of_square(state.untaken_square);
    state.untaken_square = 0;
}

int put_pen_down_at(const Point& p) {
    if (!driver().move_pen_down(p)) return 0;
    emission.current_point = p;
    emission.pen_state = pen_is_down;
    return 1;
}

int lift_pen() {
    if (!driver().pen_up()) return 0;
    emission.pen_state = pen_is_up;
    return 1;
}

// Steps on until a step with length left; the pen follows each step's state.
int advance_pattern() {
    PatternState& state = pattern_state;
    for (int passed = 0; state.remaining <= 0; ++passed) {
        // A list without any length would never move on: finish the line in the pen state
        // it has (set_line_pattern does not let such a list through).
        if (passed > 8) {
            state.remaining = INT32_MAX;
            return 1;
        }
        ++state.step;
        if (state.list[state.step].pen_state == 0) state.step = 0;
        const PatternStep& step = state.list[state.step];
        state.remaining = step.length;
        if (step.pen_state == pen_is_down && emission.pen_state != pen_is_down) {
            if (!put_pen_down_at(clipping.device_pen_position)) return 0;
        } else if (step.pen_state == pen_is_up && emission.pen_state == pen_is_down) {
            if (!lift_pen()) return 0;
        }
    }
    return 1;
}

}  // namespace

namespace {
// The pattern length the step lengths were last filled from: every segment sets its pattern
// up, and most segments have the one of the segment before.
int64_t lengths_filled_for = -1;
}  // namespace

void set_pattern_lengths(int32_t pattern_length) {
    for (auto& list : line_patterns)
        for (PatternStep& step : list)
            step.length = static_cast<int32_t>(static_cast<int64_t>(pattern_length) * step.percent / 100);
    lengths_filled_for = pattern_length;
}

void set_line_pattern(int16_t line_type, uint16_t pattern_length, int32_t maximum_length) {
    int type = std::abs(static_cast<int>(line_type));
    int32_t length = pattern_length < maximum_length ? pattern_length : maximum_length;
    if (type > 7 || static_cast<double>(length) < output_unit()) {
        type = solid_list;
        length = maximum_length;
    }
    if (length != lengths_filled_for) set_pattern_lengths(length);
    pattern_state.list = line_patterns[type];
    pattern_state.step = 0;
    pattern_state.remaining = pattern_state.list[0].length;
    pattern_state.untaken_square = 0;
}

int align_pen_with_pattern() {
    if (pattern_state.list == nullptr) return 1;
    if (pattern_state.list[pattern_state.step].pen_state != pen_is_down) return 1;
    if (emission.pen_state == pen_is_down) return 1;
    return put_pen_down_at(clipping.device_pen_position);
}

namespace {

// A chord angle of 1 degree makes 360 chords at most: more are never kept.
constexpr int32_t most_chords = 400;

// The vertices of the last arc cut into chords. The figures of a plot cut each arc the way its
// writer does, just before the writer: the second cut of the same arc takes them from here.
struct ArcVertices {
    bool valid = false;
    Point centre;
    Point start;
    Point end;
    uint8_t chord_angle = 0;
    bool clockwise = false;
    int32_t count = 0;       // the vertices before the end
    Point points[most_chords] = {};
};
ArcVertices last_arc;

}  // namespace

int vectorize_arc(const SegmentRecord& record, DrawLine draw_line) {
    SegmentRecord chord = record;
    chord.kind = segment_line;
    const Point& centre = record.centre;
    const Point start = emission.current_point;
    uint8_t chord_angle = record.chord_angle != 0 ? record.chord_angle : default_chord_angle;
    bool clockwise = output_pass_state.segment_state == segment_clockwise;

    auto emit = [&](const Point& p) {
        if (record.line_type == 0) {
            // Line type 0 marks the vertices only.
            if (emission.pen_state == pen_is_down && !lift_pen()) return 0;
            return put_pen_down_at(p);
        }
        chord.end = p;
        return draw_line(chord);
    };

    ArcVertices& arc = last_arc;
    if (!(arc.valid && arc.centre == centre && arc.start == start && arc.end == record.end &&
          arc.chord_angle == chord_angle && arc.clockwise == clockwise)) {
        const double raw_start = segment_direction(centre, start);
        const double raw_end = segment_direction(centre, record.end);
        double a0 = raw_start;
        double a1 = raw_end;
        double r = point_distance(centre, start);
        double step = chord_angle * half_turn / 180.0;

        if (clockwise) {
            if (a0 < angle_tolerance) a0 = full_turn;
            if (a1 > nearly_full_turn) a1 = 0;
        } else {
            if (a0 > nearly_full_turn) a0 = 0;
            if (a1 < angle_tolerance) a1 = full_turn;
        }
        double sweep = a1 - a0;
        if (!clockwise && sweep < 0) sweep += full_turn;
        if (clockwise && sweep > 0) sweep = full_turn - sweep;
        double s = std::fabs(sweep);
        if (s < angle_tolerance) s = full_turn;  // end on start: a full circle
        if (!(start == record.end)) {
            // An arc whose ends differ is never a full circle: the adjustments near angle 0 and
            // a sweep too small to see would otherwise draw a whole circle for a tiny arc.
            double directed = clockwise ? raw_start - raw_end : raw_end - raw_start;
            if (directed < 0) directed += full_turn;
            if (std::fabs(s - directed) > 0.001) {
                s = directed;
                a0 = raw_start;
            }
        }

        auto n = static_cast<int32_t>(s / step);
        step = s / (n + 1);
        if (clockwise) step = -step;
        auto vertex = [&] {
            a0 += step;
            return Point{truncate_to_int32(r * std::cos(a0) + centre.x),
                         truncate_to_int32(r * std::sin(a0) + centre.y)};
        };
        if (n > most_chords) {
            // Not kept: more vertices than any chord angle makes.
            arc.valid = false;
            for (int32_t i = 0; i < n; ++i)
                if (!emit(vertex())) return 0;
            return emit(record.end);
        }
        const ChordAngles& angles = chord_angles(a0, step, n, true);
        for (int32_t i = 0; i < n; ++i)
            arc.points[i] = Point{truncate_to_int32(r * angles.cosines[i] + centre.x),
                                  truncate_to_int32(r * angles.sines[i] + centre.y)};
        arc.centre = centre;
        arc.start = start;
        arc.end = record.end;
        arc.chord_angle = chord_angle;
        arc.clockwise = clockwise;
        arc.count = n;
        arc.valid = true;
    }
    for (int32_t i = 0; i < arc.count; ++i)
        if (!emit(arc.points[i])) return 0;
    return emit(record.end);
}

namespace {

// A line that leaves the step it starts in: piece by piece, the pen following the steps.
[[gnu::noinline]] int walk_pattern_line(const SegmentRecord& record, DrawLine draw_line) {
    SegmentRecord piece_record = record;
    piece_record.line_type = line_type_solid;  // the writer draws each piece plainly
    Point& position = clipping.device_pen_position;
    const double unit = output_unit();
    int32_t nearest = INT32_MAX;
    int without_progress = 0;
    for (;;) {
        int32_t distance = distance_between(position, record.end);
        if (static_cast<double>(distance) < unit) break;
        // A step used up is left behind only while line remains: a pattern that runs out
        // exactly at a line's end does not put the pen down there for nothing.
        if (pattern_state.remaining <= 0 && !advance_pattern()) return 0;
        // Truncated pieces of a few micrometres can fail to move at all; never loop on them.
        if (distance < nearest) {
            nearest = distance;
            without_progress = 0;
        } else if (++without_progress > 64) {
            if (emission.pen_state == pen_is_down) {
                piece_record.end = record.end;
                if (!draw_line(piece_record)) return 0;
                emission.current_point = record.end;
            }
            position = record.end;
            break;
        }
        int32_t piece = distance < pattern_state.remaining ? distance : pattern_state.remaining;
        pattern_state.remaining -= piece;
        Point p;
        if (piece == distance) {
            p = record.end;  // the last piece lands on the line's end, not a truncation short
        } else {
            double angle = segment_direction(position, record.end);
            p = Point{truncate_to_int32(piece * std::cos(angle) + position.x),
                      truncate_to_int32(piece * std::sin(angle) + position.y)};
        }
        if (emission.pen_state == pen_is_down) {
            piece_record.end = p;
            if (!draw_line(piece_record)) return 0;
            emission.current_point = p;
        }
        position = p;
        // At the line's end the next turn would find no distance left.
        if (piece == distance) break;
    }
    return 1;
}

}  // namespace

int draw_pattern_line(const SegmentRecord& record, DrawLine draw_line) {
    if (pattern_state.list == nullptr) set_line_pattern(line_type_solid, 0, INT32_MAX);
    take_untaken_length();
    // Most lines end within the step they start in (a solid one unless it is longer than its
    // pattern length): one piece to the end. The length is left as its square while the
    // decisions can be taken on the square: most lines set a new pattern up next.
    Point& position = clipping.device_pen_position;
    const double unit = output_unit();
    const Differences d = differences(position, record.end);
    const int32_t remaining = pattern_state.remaining;
    auto whole_unit = static_cast<int64_t>(unit);  // the unit rounded up: lengths are whole
    if (static_cast<double>(whole_unit) < unit) ++whole_unit;
    bool within_step;
    if (whole_unit < exact_bound && remaining >= 0 && remaining < exact_bound) {
        const uint64_t square = exact_square_of(d);
        if (square < static_cast<uint64_t>(whole_unit * whole_unit)) return 1;
        const auto beyond = static_cast<int64_t>(remaining) + 1;
        within_step = square < static_cast<uint64_t>(beyond * beyond);
        if (within_step) pattern_state.untaken_square = square_of(d);
    } else {
        int32_t distance = length_of_square(square_of(d));
        if (static_cast<double>(distance) < unit) return 1;
        within_step = distance <= remaining;
        if (within_step) pattern_state.remaining -= distance;
    }
    if (!within_step) return walk_pattern_line(record, draw_line);
    if (emission.pen_state == pen_is_down) {
        SegmentRecord piece_record = record;
        piece_record.line_type = line_type_solid;
        if (!draw_line(piece_record)) return 0;
        emission.current_point = record.end;
    }
    position = record.end;
    return 1;
}

int draw_line_in_pattern(const SegmentRecord& record, int32_t maximum_length, DrawLine draw_line) {
    set_line_pattern(record.line_type, record.pattern_length, maximum_length);
    if (!align_pen_with_pattern()) return 0;
    return draw_pattern_line(record, draw_line);
}

namespace {

ChordAngles chord_angle_lists[4];
int next_chord_angles = 0;

bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace

const ChordAngles& chord_angles(double start, double step, int32_t count, bool stepped) {
    for (const ChordAngles& angles : chord_angle_lists)
        if (angles.count == count && angles.stepped == stepped && same_bits(angles.start, start) &&
            same_bits(angles.step, step))
            return angles;
    ChordAngles& angles = chord_angle_lists[next_chord_angles];
    next_chord_angles = (next_chord_angles + 1) % 4;
    angles.start = start;
    angles.step = step;
    angles.count = count;
    angles.stepped = stepped;
    angles.cosines.resize(static_cast<std::size_t>(count));
    angles.sines.resize(static_cast<std::size_t>(count));
    double angle = start;
    for (int32_t i = 0; i < count; ++i) {
        angle = stepped ? angle + step : start + step * (i + 1);
        angles.cosines[static_cast<std::size_t>(i)] = std::cos(angle);
        angles.sines[static_cast<std::size_t>(i)] = std::sin(angle);
    }
    return angles;
}
