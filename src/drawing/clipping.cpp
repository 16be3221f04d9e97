// Clipping of each placed segment to the output window. The pen goes down where a segment
// enters the window and up where it leaves; only the visible pieces reach draw_segment.
#include "drawing/clipping.h"

#include <algorithm>
#include <cmath>

#include "drawing/output_pass.h"
#include "drawing/placement.h"
#include "files/file_services.h"
#include "drawing/format_driver.h"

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

// Returns false when the whole circle lies outside, true otherwise (whole_inside when no
// point of it lies outside).
bool arc_circle_test(const SegmentRecord& record, bool& whole_inside) {
    const Point& c = record.centre;
    int32_t r = point_distance(emission.current_point, c);
    int east = outcode(Point{truncate_to_int32(static_cast<double>(c.x) + r), c.y});
    int north = outcode(Point{c.x, truncate_to_int32(static_cast<double>(c.y) + r)});
    int west = outcode(Point{truncate_to_int32(static_cast<double>(c.x) - r), c.y});
    int south = outcode(Point{c.x, truncate_to_int32(static_cast<double>(c.y) - r)});
    whole_inside = (east | north | west | south) == 0;
    if (whole_inside) return true;
    return !((east & 1) || (north & 4) || (west & 2) || (south & 8));
}

// An arc as the clipping walks it: its circle, its start angle, its direction and how far it
// turns; a travel is the angle turned from the start.
struct ArcWalk {
    Point centre;
    double radius = 0;
    double start_angle = 0;
    bool clockwise = false;
    double sweep = 0;
    // Crossings this close to an end are the end itself: half a micrometre along the arc,
    // never more than the angle tolerance (a fixed angle is metres on a large circle).
    double tolerance = angle_tolerance;

    // Whether the arc's point at a travel lies in the window, taken before any rounding: on a
    // circle of a few micrometres a truncated point can fall back inside.
    bool in_window_at(double travel) const {
        const OutputWindow& w = placement.output_window;
        double angle = clockwise ? start_angle - travel : start_angle + travel;
        double x = centre.x + radius * std::cos(angle);
        double y = centre.y + radius * std::sin(angle);
        return w.xl <= x && x <= w.xr && w.yb <= y && y <= w.yt;
    }
    double travel_to(double angle) const {
        double travel = clockwise ? start_angle - angle : angle - start_angle;
        travel = std::fmod(travel, full_turn);
        return travel < 0 ? travel + full_turn : travel;
    }
};

// Where the arc meets a border line of the window within the window's extent, corners and
// touching points included, in the order of the turn; the ends are left out. The point on the
// border keeps the border's own coordinate, the other one is truncated toward the centre.
struct ArcBoundary {
    double travel = 0;
    Point point;
};

int arc_boundaries(const ArcWalk& arc, ArcBoundary* boundaries) {
    const OutputWindow& w = placement.output_window;
    const double r = arc.radius;
    const Point& c = arc.centre;
    int count = 0;
    auto take = [&](double dx, double dy, const Point& point) {
        double travel = arc.travel_to(std::atan2(dy, dx));
        if (travel > arc.tolerance && travel < arc.sweep - arc.tolerance && count < 8)
            boundaries[count++] = ArcBoundary{travel, point};
    };
    for (int32_t x : {w.xl, w.xr}) {
        double d = static_cast<double>(x) - c.x;
        if (std::fabs(d) > r) continue;
        double h = std::sqrt(r * r - d * d);
        int32_t whole = truncate_to_int32(h);
        for (int sign : {1, -1}) {
            double y = c.y + sign * h;
            if (w.yb <= y && y <= w.yt)
                take(d, sign * h, Point{x, truncate_to_int32(static_cast<double>(c.y) + sign * whole)});
        }
    }
    for (int32_t y : {w.yb, w.yt}) {
        double d = static_cast<double>(y) - c.y;
        if (std::fabs(d) > r) continue;
        double h = std::sqrt(r * r - d * d);
        int32_t whole = truncate_to_int32(h);
        for (int sign : {1, -1}) {
            double x = c.x + sign * h;
            if (w.xl <= x && x <= w.xr)
                take(sign * h, d, Point{truncate_to_int32(static_cast<double>(c.x) + sign * whole), y});
        }
    }
    // Into the order of the turn. There are eight at most: an insertion sort, which keeps
    // meetings at the same travel in the order they were found.
    for (int i = 1; i < count; ++i) {
        ArcBoundary boundary = boundaries[i];
        int j = i;
        for (; j > 0 && boundary.travel < boundaries[j - 1].travel; --j) boundaries[j] = boundaries[j - 1];
        boundaries[j] = boundary;
    }
    return count;
}

// An arc partly outside the window. Its ends may lie on the border and it may touch the
// border without crossing it, so the outcode of an end tells nothing about the piece next
// to it: the arc is cut wherever it meets a border line, and each piece is drawn when its
// middle lies in the window.
int clip_arc(const SegmentRecord& record, int end_code) {
    ArcWalk arc;
    arc.centre = record.centre;
    arc.radius = point_distance(emission.current_point, record.centre);
    arc.start_angle = segment_direction(record.centre, emission.current_point);
    arc.clockwise = output_pass_state.segment_state == segment_clockwise;
    double diff = segment_direction(record.centre, record.end) - arc.start_angle;
    if (diff < 0) diff += full_turn;
    // An arc ending where it starts is a full circle.
    arc.sweep = diff == 0 ? full_turn : arc.clockwise ? full_turn - diff : diff;
    if (arc.radius > 0) arc.tolerance = std::min(angle_tolerance, 0.5 / arc.radius);

    ArcBoundary boundaries[8];
    int count = arc_boundaries(arc, boundaries);
    double from = 0;
    Point from_point = emission.current_point;
    bool moved = false;  // the pen has left or entered the window on this arc
    for (int i = 0; i <= count; ++i) {
        double to = i < count ? boundaries[i].travel : arc.sweep;
        if (to - from < arc.tolerance) continue;
        bool visible = arc.in_window_at((from + to) / 2);
        bool inside = clipping.current_outcode == 0;
        if (visible != inside) {
            const Point p = from_point;
            if (visible) {
                if (!enter_window(p)) return 0;
            } else if (from == 0 || p == emission.current_point) {
                // Leaving where the pen already is: nothing to draw, an arc to its own start
                // would be a whole circle.
                if (emission.pen_state == pen_is_down && !driver().pen_up()) return 0;
                emission.pen_state = pen_is_up;
                clipping.current_outcode = 1;
            } else if (!leave_window(record, p)) {
                return 0;
            }
            moved = true;
        }
        from = to;
        if (i < count) from_point = boundaries[i].point;
    }
    if (clipping.current_outcode == 0 && end_code != 0) {
        // The end lies outside although no crossing was met before it (an end rounded off its
        // circle): the arc stops at the border.
        Point p = clamp_to_window(record.end);
        if (p == emission.current_point) {
            if (emission.pen_state == pen_is_down && !driver().pen_up()) return 0;
            emission.pen_state = pen_is_up;
        } else if (!leave_window(record, p)) {
            return 0;
        }
    } else if (clipping.current_outcode == 0) {
        if ((!moved || !(emission.current_point == record.end)) && !driver().draw_segment(record)) return 0;
    } else if (end_code == 0) {
        // Ending on the border with the pen up: down there, as a straight segment does.
        if (!enter_window(record.end)) return 0;
    }
    clipping.current_outcode = end_code;
    return 1;
}

}  // namespace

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
        if (!arc_circle_test(record, whole_inside)) {
            clipping.current_outcode = end_code;
            return 1;
        }
        if (!whole_inside || clipping.current_outcode != 0) return clip_arc(record, end_code);
        draw_all = true;
    }

    if (!draw_all && straight && list.count == 0 && clipping.current_outcode != 0 && end_code != 0) {
        // From outside to outside without a crossing strictly inside a border: the line may
        // still run along a border or through two corners, and that piece is inside.
        Point entry;
        Point exit;
        if (visible_interval(segment_start, record.end, entry, exit) && !(entry == exit)) {
            if (!enter_window(entry) || !leave_window(copy, exit)) return 0;
        }
        clipping.current_outcode = end_code;
        return 1;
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
