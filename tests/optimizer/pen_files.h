/*
 * Gathers elements and their segment bytes in memory, writes them out as a pen's two work files
 * and decodes what the optimizer left there. Elements point into the shared segment bytes by
 * offset, so the order of the add calls fixes both the stored order and the offsets. Writing
 * leaves the builder unchanged, which lets a test compare the files with it after a run. The
 * globals have to be reset before the files are written, because the reset clears the element
 * counts that writing sets.
 */
#pragma once
// Builds a pen's work files byte by byte and reads them back, for the optimizer tests.
#include <cstdint>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawing/work_files.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "optimizer/optimizer.h"
#include "platform/memory_figures.h"
#include "run/run_state.h"
#include "support/temp_dir.h"

// The globals the optimizer reads and writes, fresh: English texts, plain status lines.
inline void reset_optimizer_globals() {
    emission = EmissionState{};
    optimizer_totals = OptimizerTotals{};
    optimizer_state = OptimizerState{};
    memory_figures = MemoryFigures{};
    live_configuration = Configuration{};
    // Set after the whole configuration has been replaced, which would undo it; the tests compare
    // the shown lines with the English texts.
    live_configuration.language = language_english;
    reporting = ReportingState{};
    run_counts = RunCounts{};
    program_state = ProgramState{};
    program_state.menu_mode = false;
    program_state.activity = activity_main_menu;
}

// Both members are open to the tests, which take expected elements and bytes from them. Change
// them through the add methods, or offsets and bytes no longer match.
struct PenFiles {
    std::vector<WorkElement> elements;
    std::string segment_bytes;

    static SegmentRecord line(Point end, int8_t line_type = line_type_solid, uint16_t pattern = 0) {
        SegmentRecord record;
        record.kind = segment_line;
        record.end = end;
        record.line_type = line_type;
        record.pattern_length = pattern;
        return record;
    }
    static SegmentRecord arc(uint8_t kind, Point end, Point centre) {
        SegmentRecord record;
        record.kind = kind;
        record.end = end;
        record.centre = centre;
        // The same for every arc and not worked out from its end and centre, so a stored arc and
        // an expected one agree in this field.
        record.chord_angle = 5;
        return record;
    }

    void add_path(Point start, const std::vector<SegmentRecord>& records) {
        WorkElement element;
        // Taken before the records are appended, so it marks the first of them: two paths of one
        // record each get offsets 0 and 21.
        element.segment_offset = static_cast<int32_t>(segment_bytes.size());
        element.start = start;
        // A path without records ends where it starts; back() on an empty vector would be
        // undefined.
        element.end = records.empty() ? start : records.back().end;
        element.segment_count = static_cast<uint16_t>(records.size());
        element.kind = element_path;
        for (const SegmentRecord& record : records) segment_bytes += encode(record);
        elements.push_back(element);
    }
    void add_point(Point at) {
        WorkElement element;
        element.segment_offset = static_cast<int32_t>(segment_bytes.size());
        element.start = element.end = at;
        // A point counts one segment but adds no bytes, so the next element gets the same offset.
        element.segment_count = 1;
        element.kind = element_point;
        elements.push_back(element);
    }
    // A label: its 42 attribute bytes and its characters in the segment file.
    void add_label(Point start, Point end, const std::string& characters) {
        WorkElement element;
        element.segment_offset = static_cast<int32_t>(segment_bytes.size());
        element.start = start;
        element.end = end;
        // For a label this is the number of characters, not of records: three characters give a
        // count of 3 but take 42 + 3 bytes. segments_of therefore does not suit labels.
        element.segment_count = static_cast<uint16_t>(characters.size());
        element.kind = element_label;
        segment_bytes += std::string(42, '\x01') + characters;
        elements.push_back(element);
    }

    static std::string encode(const SegmentRecord& record) {
        uint8_t bytes[segment_record_size];
        encode_segment(record, bytes);
        // The length is passed because a record may hold zero bytes, which would otherwise end the
        // string early.
        return std::string(reinterpret_cast<const char*>(bytes), segment_record_size);
    }
    std::string element_bytes() const {
        std::string bytes;
        for (const WorkElement& element : elements) {
            uint8_t record[element_record_size];
            encode_element(element, record);
            bytes.append(reinterpret_cast<const char*>(record), element_record_size);
        }
        return bytes;
    }

    // Writes TR<pen>.$WF and SG<pen>.$WF and sets the pen's element count.
    void write(int16_t pen) const {
        write_file("TR" + std::to_string(pen) + ".$WF", element_bytes());
        write_file("SG" + std::to_string(pen) + ".$WF", segment_bytes);
        emission.pen_element_counts[pen] = static_cast<int32_t>(elements.size());
    }
};

// Comparing encoded bytes covers what the file holds and leaves out any padding of the struct in
// memory.
inline std::string bytes_of(const WorkElement& element) {
    uint8_t record[element_record_size];
    encode_element(element, record);
    return std::string(reinterpret_cast<const char*>(record), element_record_size);
}

inline std::vector<WorkElement> read_elements(int16_t pen) {
    std::string bytes = read_file("TR" + std::to_string(pen) + ".$WF");
    std::vector<WorkElement> elements;
    // Trailing bytes too few for a whole record are dropped, so a test that cares about them has
    // to compare the raw file.
    for (std::size_t at = 0; at + element_record_size <= bytes.size(); at += element_record_size)
        elements.push_back(decode_element(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
    return elements;
}

// The element's records out of the bytes of its segment file.
inline std::vector<SegmentRecord> segments_of(const std::string& bytes, const WorkElement& element) {
    std::vector<SegmentRecord> records;
    for (uint16_t i = 0; i < element.segment_count; ++i) {
        std::size_t at = static_cast<std::size_t>(element.segment_offset) + i * segment_record_size;
        // Stops at the end of the bytes, so the result can be shorter than segment_count; check
        // its size before indexing.
        if (at + segment_record_size > bytes.size()) break;
        records.push_back(decode_segment(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
    }
    return records;
}
