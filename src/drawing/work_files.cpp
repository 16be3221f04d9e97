// The emitters the readers call, the pending segment records, the extents, and the
// small geometric routines shared by the drawing modules.
#include "drawing/work_files.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "drawing/pen_mapping.h"
#include "files/file_services.h"

EmissionState emission;
double input_unit = 24.88;
Point plotter_position;

namespace {

// The blocks the pending records wait in: taken at the first record, and handed on to the
// writing thread when full (another comes back). They outlive the state of a run.
struct PendingBlocks {
    uint8_t* segments = nullptr;
    uint8_t* elements = nullptr;
};
PendingBlocks pending_blocks;

// A circle near the edge of the 32-bit plane reaches past it; its bounding square stops at
// the edge instead of wrapping round to the other side.
int32_t clamp_to_int32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int map_pending_pen() {
    if (!emission.pen_pending) return 1;
    return map_input_pen(emission.pending_input_pen);
}

// Elements of no selected pen (-1) would never reach the output: they are not written.
bool files_ready() {
    return emission.files_pen >= 0 && element_stream.is_open() && segment_stream.is_open();
}

// Puts the open pair aside, still open, for its pen to draw again; what waits for it is
// written first.
int park_open_files() {
    int16_t pen = emission.files_pen;
    if (!write_pending_segments()) return 0;
    emission.files_pen = -1;
    if (pen < 0 || !element_stream.is_open() || !segment_stream.is_open()) return 1;
    ParkedPenFiles* place = nullptr;
    for (ParkedPenFiles& parked : emission.parked)
        if (parked.pen < 0 || place == nullptr || (place->pen >= 0 && parked.last_drawn < place->last_drawn))
            place = &parked;
    int closed = 1;
    if (place->pen >= 0) {
        StreamSlot element{place->element};
        StreamSlot segment{place->segment};
        closed = close_file(element) & close_file(segment);
    }
    *place = ParkedPenFiles{pen, element_stream.stream, segment_stream.stream, emission.segment_file_length,
                            emission.pen_changes};
    element_stream.stream = nullptr;
    segment_stream.stream = nullptr;
    return closed;
}

bool unpark_files(int16_t pen) {
    for (ParkedPenFiles& parked : emission.parked) {
        if (parked.pen != pen) continue;
        element_stream.stream = parked.element;
        segment_stream.stream = parked.segment;
        emission.segment_file_length = parked.segment_length;
        parked = ParkedPenFiles{};
        return true;
    }
    return false;
}

// The files of a pen are created at its first element and appended to afterwards; a pen that
// drew not long ago finds its pair still open.
int open_current_pen_files() {
    int16_t pen = emission.current_output_pen;
    if (emission.files_pen == pen && files_ready()) return 1;
    ++emission.pen_changes;
    if (!park_open_files()) return 0;
    if (unpark_files(pen)) {
        emission.files_pen = pen;
        return 1;
    }
    if (emission.pen_element_counts[pen] == 0) {
        if (!open_pen_element_file(pen, "wb")) return 0;
        if (!open_pen_segment_file(pen, "wb")) return 0;
        emission.segment_file_length = 0;
    } else {
        if (!open_pen_element_file(pen, "rb+")) return 0;
        if (!seek_file(element_stream, 0, seek_end)) return 0;
        if (!open_pen_segment_file(pen, "rb+")) return 0;
        if (!seek_file(segment_stream, 0, seek_end)) return 0;
        long length = stream_position(segment_stream);
        emission.segment_file_length = length < 0 ? 0 : length;
    }
    // Written while the reading goes on.
    write_slot_in_background(element_stream);
    write_slot_in_background(segment_stream);
    emission.files_pen = pen;
    return 1;
}

}  // namespace

int select_input_pen(int16_t pen) {
    emission.pending_input_pen = pen;
    emission.pen_pending = true;
    emission.current_output_pen = -1;
    return 1;
}

int begin_element() {
    if (!map_pending_pen()) return 0;
    emission.pen_state = pen_is_down;
    int16_t pen = emission.current_output_pen;
    if (pen >= 0 && pen <= 24 && (!emission.pen_files_open || !files_ready())) {
        if (!open_current_pen_files()) return 0;
        emission.pen_files_open = true;
    }
    if (pen < 0 || pen > 24) {
        // No pen selected: the element is staged but goes nowhere.
        if (!park_open_files()) return 0;
        emission.pen_files_open = false;
    }
    extend_extents();
    WorkElement& element = emission.element_being_built;
    element.start = emission.current_point;
    // Behind the records of the elements before, written or waiting.
    int64_t position = files_ready() ? emission.segment_file_length + static_cast<int64_t>(emission.pending_segment_bytes) : 0;
    element.segment_offset = static_cast<int32_t>(position);
    element.segment_count = 0;
    element.kind = element_path;
    return 1;
}

namespace {

// A path counts its segments in 16 bits: a longer one goes on as a new path from the end of
// the full one, so that no stroke is lost to a wrapped count. (Apart from the common road, so
// that the current point, just stored coordinate by coordinate, is not read back whole there:
// such a read waits for the stores.)
[[gnu::noinline]] int continue_full_path() {
    Point next = emission.current_point;
    emission.current_point = emission.segment_being_built.end;
    int continued = write_element() && begin_element();
    emission.current_point = next;
    return continued;
}

// The whole circle's bounding square, whatever part of it the arc covers.
[[gnu::noinline]] void extend_extents_by_circle() {
    const Point& c = emission.segment_being_built.centre;
    int64_t r = point_distance(emission.current_point, c);
    Point saved = emission.current_point;
    emission.current_point = Point{clamp_to_int32(c.x - r), clamp_to_int32(c.y - r)};
    extend_extents();
    emission.current_point = Point{clamp_to_int32(c.x + r), clamp_to_int32(c.y + r)};
    extend_extents();
    emission.current_point = saved;
}

static_assert(pending_segment_capacity <= transfer_block_size && pending_element_capacity <= transfer_block_size);

// The waiting records are written, and their blocks are there.
int make_room_for_segments() {
    if (pending_blocks.segments == nullptr)
        return (pending_blocks.segments = take_transfer_block()) != nullptr;
    return write_pending_segments();
}

int make_room_for_elements() {
    if (pending_blocks.elements == nullptr)
        return (pending_blocks.elements = take_transfer_block()) != nullptr;
    return write_pending_segments();
}

}  // namespace

int emit_segment(int kind) {
    if (!map_pending_pen()) return 0;
    if (emission.element_being_built.segment_count == UINT16_MAX &&
        emission.element_being_built.kind == element_path && !continue_full_path())
        return 0;
    extend_extents();
    SegmentRecord& segment = emission.segment_being_built;
    segment.kind = static_cast<uint8_t>(kind);
    // Coordinate by coordinate, as the readers have just stored them.
    segment.end.x = emission.current_point.x;
    segment.end.y = emission.current_point.y;
    if (kind == segment_clockwise || kind == segment_counter_clockwise) extend_extents_by_circle();
    segment.line_type = static_cast<int8_t>(emission.current_line_type & 0xFF);
    segment.pattern_length = emission.current_pattern_length;
    if (files_ready()) {
        if (emission.pending_segment_bytes != 0 && emission.pending_segment_stream != segment_stream.stream &&
            !write_pending_segments())
            return 0;
        if ((emission.pending_segment_bytes + segment_record_size > pending_segment_capacity ||
             pending_blocks.segments == nullptr) &&
            !make_room_for_segments())
            return 0;
        encode_segment(segment, pending_blocks.segments + emission.pending_segment_bytes);
        emission.pending_segment_bytes += segment_record_size;
        emission.pending_segment_stream = segment_stream.stream;
    }
    emission.element_being_built.segment_count++;
    return 1;
}

int write_pending_segments() {
    int result = 1;
    std::size_t length = emission.pending_segment_bytes;
    emission.pending_segment_bytes = 0;
    if (length != 0 && segment_stream.is_open() && segment_stream.stream == emission.pending_segment_stream) {
        result = write_whole_block(pending_blocks.segments, length, segment_stream);
        emission.segment_file_length += static_cast<int64_t>(length);
    }
    length = emission.pending_element_bytes;
    emission.pending_element_bytes = 0;
    if (length != 0 && element_stream.is_open() && element_stream.stream == emission.pending_element_stream &&
        !write_whole_block(pending_blocks.elements, length, element_stream))
        result = 0;
    return result;
}

int write_segment_bytes(const void* bytes, std::size_t length) {
    if (emission.pending_segment_bytes != 0 && emission.pending_segment_stream != segment_stream.stream &&
        !write_pending_segments())
        return 0;
    if (emission.pending_segment_bytes + length > pending_segment_capacity || pending_blocks.segments == nullptr) {
        if (!make_room_for_segments()) return 0;
        if (length > pending_segment_capacity) {
            emission.segment_file_length += static_cast<int64_t>(length);
            return write_block(bytes, 1, length, segment_stream);
        }
    }
    std::memcpy(pending_blocks.segments + emission.pending_segment_bytes, bytes, length);
    emission.pending_segment_bytes += length;
    emission.pending_segment_stream = segment_stream.stream;
    return 1;
}

int end_element() {
    if (emission.pen_state != pen_is_down) return 1;
    emission.pen_state = pen_is_up;
    return write_element();
}

int write_element() {
    if (!map_pending_pen()) return 0;
    WorkElement& element = emission.element_being_built;
    element.end = emission.current_point;
    if (element.segment_count == 0 &&
        (element.kind == element_path || element.kind == element_reversed_path))
        return 1;
    // The element goes with its segment records: to the pen whose files are open.
    if (!files_ready()) return 1;
    if (emission.pending_element_bytes != 0 && emission.pending_element_stream != element_stream.stream &&
        !write_pending_segments())
        return 0;
    if ((emission.pending_element_bytes + element_record_size > pending_element_capacity ||
         pending_blocks.elements == nullptr) &&
        !make_room_for_elements())
        return 0;
    encode_element(element, pending_blocks.elements + emission.pending_element_bytes);
    emission.pending_element_bytes += element_record_size;
    emission.pending_element_stream = element_stream.stream;
    emission.pen_element_counts[emission.files_pen]++;
    emission.total_element_count++;
    return 1;
}

void extend_extents() {
    const Point& p = emission.current_point;
    Extents& e = emission.extents;
    if (p.x < e.xmin) e.xmin = p.x;
    if (p.x > e.xmax) e.xmax = p.x;
    if (p.y < e.ymin) e.ymin = p.y;
    if (p.y > e.ymax) e.ymax = p.y;
}

int close_pen_files() {
    int result = write_pending_segments();
    if (!close_file(element_stream)) result = 0;
    if (!close_file(segment_stream)) result = 0;
    emission.files_pen = -1;
    emission.pen_files_open = false;
    for (ParkedPenFiles& parked : emission.parked) {
        if (parked.pen < 0) continue;
        StreamSlot element{parked.element};
        StreamSlot segment{parked.segment};
        if (!close_file(element)) result = 0;
        if (!close_file(segment)) result = 0;
        parked = ParkedPenFiles{};
    }
    return result;
}

void reset_emission_for_run() {
    emission.pending_segment_bytes = 0;
    emission.pending_element_bytes = 0;
    zero_point(emission.current_point);
    emission.extents = Extents{};
    emission.input_window = InputWindow{};
    for (int32_t& count : emission.pen_element_counts) count = 0;
    emission.total_element_count = 0;
    emission.pen_files_open = false;
    emission.files_pen = -1;
    // Every run starts solid, whatever line type an earlier HP-GL run left in force.
    emission.current_line_type = line_type_solid;
    emission.current_pattern_length = 0;
}

double segment_direction(const Point& from, const Point& to) {
    int64_t dx = static_cast<int64_t>(to.x) - from.x;
    int64_t dy = static_cast<int64_t>(to.y) - from.y;
    // These decimal values, not full-precision multiples of pi: the optimizer compares
    // directions for exact equality.
    if (dx == 0) return dy > 0 ? 1.570796 : 4.7123889;
    if (dy == 0) return dx > 0 ? 0.0 : 3.1415926;
    double c = static_cast<double>(dx) / std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    double a = std::acos(c);
    return dy < 0 ? 6.2831852 - a : a;
}
