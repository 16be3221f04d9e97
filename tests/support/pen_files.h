#pragma once
// A pen's work files built record by record, as a reader would leave them, and read back
// record by record, as the reader, the optimizer or the output pass left them.
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/work_files.h"
#include "files/file_services.h"
#include "support/temp_dir.h"

inline std::string point_text(const Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

inline SegmentRecord line_to(int32_t x, int32_t y) {
    SegmentRecord record;
    record.kind = segment_line;
    record.end = Point{x, y};
    return record;
}

inline SegmentRecord arc_to(uint8_t kind, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    SegmentRecord record;
    record.kind = kind;
    record.end = Point{x, y};
    record.centre = Point{cx, cy};
    record.chord_angle = 5;
    return record;
}

inline std::string element_bytes(const WorkElement& element) {
    uint8_t bytes[element_record_size];
    encode_element(element, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), element_record_size);
}

inline std::string segment_bytes(const SegmentRecord& record) {
    uint8_t bytes[segment_record_size];
    encode_segment(record, bytes);
    return std::string(reinterpret_cast<const char*>(bytes), segment_record_size);
}

inline std::string element_file_name(int16_t pen) { return "TR" + std::to_string(pen) + ".$WF"; }
inline std::string segment_file_name(int16_t pen) { return "SG" + std::to_string(pen) + ".$WF"; }

// What a reader leaves for one pen: its elements, and the bytes of its segment file.
struct PenFiles {
    std::vector<WorkElement> elements;
    std::string segment_bytes;

    static SegmentRecord line(Point end, int8_t line_type = line_type_solid, uint16_t pattern = 0) {
        SegmentRecord record = line_to(end.x, end.y);
        record.line_type = line_type;
        record.pattern_length = pattern;
        return record;
    }
    static SegmentRecord arc(uint8_t kind, Point end, Point centre) {
        return arc_to(kind, end.x, end.y, centre.x, centre.y);
    }
    static std::string encode(const SegmentRecord& record) { return ::segment_bytes(record); }

    void add_path(Point start, const std::vector<SegmentRecord>& records, uint8_t kind = element_path) {
        WorkElement element;
        element.segment_offset = static_cast<int32_t>(segment_bytes.size());
        element.start = start;
        element.end = records.empty() ? start : records.back().end;
        element.segment_count = static_cast<uint16_t>(records.size());
        element.kind = kind;
        for (const SegmentRecord& record : records) segment_bytes += encode(record);
        elements.push_back(element);
    }
    void add_point(Point at, uint8_t kind = element_point) {
        WorkElement element;
        element.segment_offset = static_cast<int32_t>(segment_bytes.size());
        element.start = element.end = at;
        element.segment_count = 1;
        element.kind = kind;
        elements.push_back(element);
    }
    // A label: its 42 attribute bytes and its characters in the segment file.
    void add_label(Point start, Point end, const std::string& characters,
                   const std::string& attributes = std::string(42, '\x01')) {
        WorkElement element;
        element.segment_offset = static_cast<int32_t>(segment_bytes.size());
        element.start = start;
        element.end = end;
        element.segment_count = static_cast<uint16_t>(characters.size());
        element.kind = element_label;
        segment_bytes += attributes + characters;
        elements.push_back(element);
    }

    std::string element_bytes() const {
        std::string bytes;
        for (const WorkElement& element : elements) bytes += ::element_bytes(element);
        return bytes;
    }

    // Writes TR<pen>.$WF and SG<pen>.$WF and sets the pen's element count.
    void write(int16_t pen) const {
        write_file(element_file_name(pen), element_bytes());
        write_file(segment_file_name(pen), segment_bytes);
        emission.pen_element_counts[pen] = static_cast<int32_t>(elements.size());
    }
};

inline std::string bytes_of(const WorkElement& element) { return element_bytes(element); }

// The element and segment streams closed, so that every record written is in the files.
inline void close_pen_files() {
    close_file(element_stream);
    close_file(segment_stream);
    emission.pen_files_open = false;
}

// A work file as it stands, once the streams are closed.
inline std::string pen_file_bytes(const std::string& name) {
    close_pen_files();
    return read_file(name);
}

inline WorkElement element_at(const std::string& bytes, std::size_t index) {
    return decode_element(reinterpret_cast<const uint8_t*>(bytes.data()) + index * element_record_size);
}

inline SegmentRecord segment_at(const std::string& bytes, std::size_t index) {
    return decode_segment(reinterpret_cast<const uint8_t*>(bytes.data()) + index * segment_record_size);
}

inline std::vector<WorkElement> read_elements(int16_t pen) {
    std::string bytes = pen_file_bytes(element_file_name(pen));
    std::vector<WorkElement> elements;
    for (std::size_t index = 0; (index + 1) * element_record_size <= bytes.size(); ++index)
        elements.push_back(element_at(bytes, index));
    return elements;
}

// The element's records out of the bytes of its segment file, as far as the file holds them.
inline std::vector<SegmentRecord> segments_of(const std::string& bytes, const WorkElement& element) {
    std::vector<SegmentRecord> records;
    for (uint16_t i = 0; i < element.segment_count; ++i) {
        std::size_t at = static_cast<std::size_t>(element.segment_offset) + i * segment_record_size;
        if (at + segment_record_size > bytes.size()) break;
        records.push_back(decode_segment(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
    }
    return records;
}

struct ReadElement {
    WorkElement element;
    std::vector<SegmentRecord> segments;  // none for a point or a label
};

// The elements of a pen with their segment records.
inline std::vector<ReadElement> pen_elements(int16_t pen) {
    std::vector<WorkElement> elements = read_elements(pen);
    std::string segments = read_file(segment_file_name(pen));
    std::vector<ReadElement> result;
    for (const WorkElement& element : elements) {
        ReadElement read{element, {}};
        if (element.kind != element_point && element.kind != element_label) read.segments = segments_of(segments, element);
        result.push_back(read);
    }
    return result;
}
