// Clipping of each placed segment to the output window. The pen goes down where a segment
// enters the window and up where it leaves; only the visible pieces reach draw_segment.
#include "drawing/clipping.h"

#include <algorithm>
#include <cmath>

#include "drawing/output_pass.h"
#include "drawing/placement.h"
#include "files/file_services.h"
#include "run/driver_table.h"

ClippingState clipping;

namespace {

constexpr double full_turn = 6.2831852;
constexpr double angle_tolerance = 0.0001;

struct Crossing {
    Point point;
    double angle = 0.0;
};

struct CrossingList {
    Crossing entries[8];
    int count = 0;
    void add(const Point& point, double angle) {
        if (count < 8) entries[count++] = Crossing{point, angle};
    }
};

const FormatDriver& driver() { return output_pass_driver(); }

bool strictly_between(int64_t value, int64_t a, int64_t b) {
    return (a < value && value < b) || (b < value && value < a);
}

// Passes a crossing at angle theta (about the centre) when it lies on the arc from a0 to a1,
// more than the tolerance away from either end; theta becomes relative to a0.
bool angle_test(double& theta, double a0, double a1, uint8_t state) {
    double diff = a1 - a0;
    theta -= a0;
    if (theta < 0) theta += full_turn;
    if (diff == 0) return true;  // a full circle: ordered from its start point
    if (diff < 0) diff += full_turn;
    if (state == segment_counter_clockwise)
        return theta >= angle_tolerance && theta - diff <= -angle_tolerance;
    return theta <= full_turn - angle_tolerance && theta - diff >= angle_tolerance;
}

Point clamp_to_window(const Point& p) {
    const OutputWindow& w = placement.output_window;
    return Point{std::clamp(p.x, std::min(w.xl, w.xr), std::max(w.xl, w.xr)),
                 std::clamp(p.y, std::min(w.yb, w.yt), std::max(w.yb, w.yt))};
}

// Where a straight line from a to b enters (first) and leaves (second) the window, found by
// parameter intervals; used when the crossing search finds no crossing on a border or corner.
bool visible_interval(const Point& a, const Point& b, Point& entry, Point& exit) {
    const OutputWindow& w = placement.output_window;
    double dx = static_cast<double>(b.x) - a.x;
    double dy = static_cast<double>(b.y) - a.y;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {static_cast<double>(a.x) - w.xl, static_cast<double>(w.xr) - a.x,
                         static_cast<double>(a.y) - w.yb, static_cast<double>(w.yt) - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    entry = clamp_to_window(Point{static_cast<int32_t>(std::lround(a.x + t0 * dx)),
                                  static_cast<int32_t>(std::lround(a.y + t0 * dy))});
    exit = clamp_to_window(Point{static_cast<int32_t>(std::lround(a.x + t1 * dx)),
                                 static_cast<int32_t>(std::lround(a.y + t1 * dy))});
    return true;
}

int enter_window(const Point& p) {
    output_pass_state.first_segment = true;
    if (!driver().move_pen_down(p)) return 0;
    emission.current_point = p;
    clipping.device_pen_position = p;
    clipping.current_outcode = 0;
    emission.pen_state = pen_is_down;
    return 1;
}

int leave_window(const SegmentRecord& copy_template, const Point& p) {
    SegmentRecord copy = copy_template;
    copy.end = p;
    if (!driver().draw_segment(copy)) return 0;
    emission.current_point = p;
    if (emission.pen_state == pen_is_down) {
        if (!driver().pen_up()) return 0;
    }
    clipping.current_outcode = 1;
    emission.pen_state = pen_is_up;
    return 1;
}

void straight_crossings(const SegmentRecord& record, CrossingList& list) {
    const OutputWindow& w = placement.output_window;
    const Point& cur = emission.current_point;
    const Point& end = record.end;
    int64_t dx = static_cast<int64_t>(end.x) - cur.x;
    double m = dx == 0 ? 1000000.0 : static_cast<double>(static_cast<int64_t>(end.y) - cur.y) / dx;
    double k = m == 0 ? 1000000.0 : 1.0 / m;
    for (int32_t x : {w.xr, w.xl}) {
        int32_t y = truncate_to_int32((static_cast<double>(x) - cur.x) * m + cur.y);
        if (w.yb < y && y < w.yt && strictly_between(x, cur.x, end.x)) list.add(Point{x, y}, 0.0);
    }
    for (int32_t y : {w.yt, w.yb}) {
        int32_t x = truncate_to_int32((static_cast<double>(y) - cur.y) * k + cur.x);
        if (w.xl < x && x < w.xr && strictly_between(y, cur.y, end.y)) list.add(Point{x, y}, 0.0);
    }
}

// Returns false when the whole circle lies outside; true with the crossings otherwise.
bool arc_crossings(const SegmentRecord& record, bool& whole_inside, CrossingList& list) {
    const OutputWindow& w = placement.output_window;
    const Point& c = record.centre;
    int32_t r = point_distance(emission.current_point, c);
    int east = outcode(Point{truncate_to_int32(static_cast<double>(c.x) + r), c.y});
    int north = outcode(Point{c.x, truncate_to_int32(static_cast<double>(c.y) + r)});
    int west = outcode(Point{truncate_to_int32(static_cast<double>(c.x) - r), c.y});
    int south = outcode(Point{c.x, truncate_to_int32(static_cast<double>(c.y) - r)});
    whole_inside = (east | north | west | south) == 0;
    if (whole_inside) return true;
    if ((east & 1) || (north & 4) || (west & 2) || (south & 8)) return false;

    uint8_t state = output_pass_state.segment_state;
    double r2 = static_cast<double>(r) * r;
    double a0 = segment_direction(c, emission.current_point);
    double a1 = segment_direction(c, record.end);
    for (int32_t x : {w.xr, w.xl}) {
        double d = std::fabs(static_cast<double>(x) - c.x);
        if (!(d < r)) continue;
        int32_t h = truncate_to_int32(std::sqrt(r2 - d * d));
        for (int64_t y64 : {static_cast<int64_t>(c.y) + h, static_cast<int64_t>(c.y) - h}) {
            int32_t y = static_cast<int32_t>(y64);
            if (!(w.yb < y64 && y64 < w.yt)) continue;
            double theta = segment_direction(c, Point{x, y});
            if (angle_test(theta, a0, a1, state)) list.add(Point{x, y}, theta);
        }
    }
    for (int32_t y : {w.yt, w.yb}) {
        double d = std::fabs(static_cast<double>(y) - c.y);
        if (!(d < r)) continue;
        int32_t h = truncate_to_int32(std::sqrt(r2 - d * d));
        for (int64_t x64 : {static_cast<int64_t>(c.x) + h, static_cast<int64_t>(c.x) - h}) {
            int32_t x = static_cast<int32_t>(x64);
            if (!(w.xl < x64 && x64 < w.xr)) continue;
            double theta = segment_direction(c, Point{x, y});
            if (angle_test(theta, a0, a1, state)) list.add(Point{x, y}, theta);
        }
    }
    bool clockwise = state == segment_clockwise;
    std::stable_sort(list.entries, list.entries + list.count,
                     [clockwise](const Crossing& a, const Crossing& b) {
                         return clockwise ? a.angle > b.angle : a.angle < b.angle;
                     });
    return true;
}

}  // namespace

int outcode(const Point& point) {
    const OutputWindow& w = placement.output_window;
    int code = 0;
    if (point.x < w.xl) code |= 1;
    if (point.x > w.xr) code |= 2;
    if (point.y < w.yb) code |= 4;
    if (point.y > w.yt) code |= 8;
    return code;
}

int clip_segment(const SegmentRecord& record) {
    int end_code = outcode(record.end);
    clipping.device_pen_position = emission.current_point;
    bool straight = record.kind != segment_clockwise && record.kind != segment_counter_clockwise;
    // Most segments are straight and wholly inside: drawn as they are, with nothing to search.
    if (straight && clipping.current_outcode == 0 && end_code == 0) {
        if (!driver().draw_segment(record)) return 0;
        clipping.current_outcode = end_code;
        return 1;
    }
    CrossingList list;
    SegmentRecord copy = record;
    Point segment_start = emission.current_point;

    bool draw_all = false;
    bool entered_at_end = false;
    if (straight) {
        if (clipping.current_outcode == 0 && end_code == 0) draw_all = true;
        else if ((clipping.current_outcode & end_code) != 0) {
            clipping.current_outcode = end_code;
            return 1;
        } else straight_crossings(record, list);
    } else {
        bool whole_inside = false;
        if (!arc_crossings(record, whole_inside, list)) {
            clipping.current_outcode = end_code;
            return 1;
        }
        draw_all = whole_inside;
    }

    if (!draw_all) {
        for (int i = 0; i < list.count; ++i) {
            const Point& p = list.entries[i].point;
            if (clipping.current_outcode != 0) {
                if (!enter_window(p)) return 0;
            } else if (!leave_window(copy, p)) {
                return 0;
            }
        }
        // A segment that enters or leaves exactly through a corner, or ends or starts on the
        // border, has no crossing on the list; keep the pen in step with the end all the same.
        if (end_code == 0 && clipping.current_outcode != 0) {
            Point entry = record.end;
            Point exit;
            if (straight && !visible_interval(segment_start, record.end, entry, exit))
                entry = record.end;
            if (!enter_window(entry)) return 0;
            entered_at_end = entry == record.end;
        } else if (end_code != 0 && clipping.current_outcode == 0 &&
                   emission.pen_state == pen_is_down) {
            // Only a straight piece is drawn here: an arc to its own start would be a circle.
            Point entry;
            Point exit = emission.current_point;
            if (straight && visible_interval(emission.current_point, record.end, entry, exit) &&
                !(exit == emission.current_point)) {
                SegmentRecord piece = copy;
                piece.end = exit;
                if (!driver().draw_segment(piece)) return 0;
                emission.current_point = exit;
            }
            if (!driver().pen_up()) return 0;
            emission.pen_state = pen_is_up;
            clipping.current_outcode = end_code;
        }
    }

    if (end_code == 0 && !entered_at_end && !driver().draw_segment(record)) return 0;
    clipping.current_outcode = end_code;
    return 1;
}
