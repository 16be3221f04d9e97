#pragma once
// The drawing model: work elements (23 bytes) and segment records (21 bytes) in the per-pen
// work files TR<pen>.$WF and SG<pen>.$WF, the emitters the readers call, and the extents.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "drawing/arithmetic.h"
#include "files/point.h"

constexpr std::size_t element_record_size = 23;
constexpr std::size_t segment_record_size = 21;

enum ElementKind : uint8_t {
    element_none = 0, element_path = 1, element_reversed_path = 2, element_point = 3,
    element_label = 5,
};
enum SegmentKind : uint8_t {
    segment_dropped = 0, segment_line = 1, segment_clockwise = 2, segment_counter_clockwise = 3,
};
constexpr int8_t line_type_solid = 127;

// Pen state bytes: pen down while an element is open.
constexpr uint8_t pen_is_down = 0x3F;  // "?"
constexpr uint8_t pen_is_up = 0x45;    // "E"

struct WorkElement {
    int32_t segment_offset = 0;
    Point start;
    Point end;
    uint16_t segment_count = 0;
    uint8_t kind = 0;
};

struct SegmentRecord {
    uint8_t kind = 0;
    Point end;
    Point centre;
    int8_t line_type = line_type_solid;
    uint8_t chord_angle = 0;
    uint16_t pattern_length = 0;
};

// Little-endian record layouts, byte by byte. Defined here so that the readers and the output
// pass, which code and decode a record per segment, have them inline.
namespace record_bytes {
inline void put_int32(uint8_t* bytes, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline int32_t get_int32(const uint8_t* bytes) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return static_cast<int32_t>(v);
}
inline void put_uint16(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}
inline uint16_t get_uint16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
inline void put_point(uint8_t* bytes, const Point& point) {
    put_int32(bytes, point.x);
    put_int32(bytes + 4, point.y);
}
inline Point get_point(const uint8_t* bytes) { return Point{get_int32(bytes), get_int32(bytes + 4)}; }
}  // namespace record_bytes

inline void encode_element(const WorkElement& element, uint8_t* bytes) {
    using namespace record_bytes;
    put_int32(bytes, element.segment_offset);
    put_point(bytes + 4, element.start);
    put_point(bytes + 12, element.end);
    put_uint16(bytes + 20, element.segment_count);
    bytes[22] = element.kind;
}

inline WorkElement decode_element(const uint8_t* bytes) {
    using namespace record_bytes;
    WorkElement element;
    element.segment_offset = get_int32(bytes);
    element.start = get_point(bytes + 4);
    element.end = get_point(bytes + 12);
    element.segment_count = get_uint16(bytes + 20);
    element.kind = bytes[22];
    return element;
}

inline void encode_segment(const SegmentRecord& record, uint8_t* bytes) {
    using namespace record_bytes;
    bytes[0] = record.kind;
    put_point(bytes + 1, record.end);
    put_point(bytes + 9, record.centre);
    bytes[17] = static_cast<uint8_t>(record.line_type);
    bytes[18] = record.chord_angle;
    put_uint16(bytes + 19, record.pattern_length);
}

// Into the record that is used next. On a little-endian machine the end and the centre are
// copied whole, eight bytes each, as the output pass reads them back at once; field by field
// elsewhere.
inline void decode_segment_into(const uint8_t* bytes, SegmentRecord& record) {
    using namespace record_bytes;
    record.kind = bytes[0];
    if constexpr (std::endian::native == std::endian::little && sizeof(Point) == 8) {
        std::memcpy(&record.end, bytes + 1, 8);
        std::memcpy(&record.centre, bytes + 9, 8);
    } else {
        record.end.x = get_int32(bytes + 1);
        record.end.y = get_int32(bytes + 5);
        record.centre.x = get_int32(bytes + 9);
        record.centre.y = get_int32(bytes + 13);
    }
    record.line_type = static_cast<int8_t>(bytes[17]);
    record.chord_angle = bytes[18];
    record.pattern_length = get_uint16(bytes + 19);
}

inline SegmentRecord decode_segment(const uint8_t* bytes) {
    SegmentRecord record;
    decode_segment_into(bytes, record);
    return record;
}

// The end point of a coded segment record.
inline Point decode_segment_end(const uint8_t* bytes) { return record_bytes::get_point(bytes + 1); }

struct Extents {
    int32_t xmin = 99999999;
    int32_t ymin = 99999999;
    int32_t xmax = -99999999;
    int32_t ymax = -99999999;
};

// The window the input declares (HP-GL's IW and PS): the drawing is cut to it, and placed
// as in the input it is the output window.
struct InputWindow {
    bool in_force = false;
    Point low;   // minima
    Point high;  // maxima
};

// Segment records and label blocks wait here on their way to the segment file, and work
// elements on theirs to the element file, so that they go out in blocks rather than one write
// each: 3072 records, about the stream's own buffer, and as many elements.
constexpr std::size_t pending_segment_capacity = 3072 * segment_record_size;
constexpr std::size_t pending_element_capacity = 3072 * element_record_size;

// The work files of pens drawn earlier in the reading stay open while another pen draws, so
// that a drawing changing pens often does not open and seek its files at every change: up to
// this many pairs (two descriptors each), the least recently drawn closed first.
constexpr int parked_pen_pairs = 8;
struct ParkedPenFiles {
    int16_t pen = -1;  // -1 an empty place
    std::FILE* element = nullptr;
    std::FILE* segment = nullptr;
    int64_t segment_length = 0;
    uint32_t last_drawn = 0;
};

struct EmissionState {
    Point current_point;
    uint8_t pen_state = pen_is_up;
    WorkElement element_being_built;
    SegmentRecord segment_being_built;
    int16_t current_line_type = line_type_solid;
    uint16_t current_pattern_length = 0;
    int16_t pending_input_pen = 0;
    bool pen_pending = false;
    int16_t current_output_pen = -1;
    bool pen_files_open = false;
    int16_t files_pen = -1;  // the pen whose pair of work files is open, -1 none
    ParkedPenFiles parked[parked_pen_pairs];
    uint32_t pen_changes = 0;
    int32_t pen_element_counts[25] = {};
    int32_t total_element_count = 0;
    Extents extents;
    InputWindow input_window;
    // The bytes written to the open segment file so far: with those still waiting, where the
    // next element's records begin.
    int64_t segment_file_length = 0;
    // Records and elements emitted but not yet written, and the streams they belong to. They
    // wait until their block is full or the pen's files are put aside or closed.
    std::size_t pending_segment_bytes = 0;
    std::FILE* pending_segment_stream = nullptr;
    std::size_t pending_element_bytes = 0;
    std::FILE* pending_element_stream = nullptr;
};
extern EmissionState emission;

// Shared by every plot-language reader and writer: micrometres per plotter unit of the input,
// and the pen position in plotter units (the writers' last output position).
extern double input_unit;
extern Point plotter_position;

int select_input_pen(int16_t pen);
int begin_element();
int emit_segment(int kind);
int end_element();
int write_element();
// Writes the waiting segment records and elements to their files; 0 after a reported write
// failure. Records whose stream was closed meanwhile are dropped. Called before the files are
// closed.
int write_pending_segments();
// Appends bytes of the open element's data (a label block) to the segment file, after the
// records waiting there. 0 after a reported write failure.
int write_segment_bytes(const void* bytes, std::size_t length);
void extend_extents();
// Writes the waiting records and closes the work files of every pen, the open pair and those
// kept open. 0 after a reported failure (each file is closed all the same).
int close_pen_files();
// Clears counts, extents, the input window and pen files open for a new reading.
void reset_emission_for_run();

double segment_direction(const Point& from, const Point& to);
