#pragma once
// Shared by the AP and CIL tests: the work elements a reader left for a pen as text, the
// writers driven as the output pass drives them, and the AP stream taken apart into commands
// and moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ap/reader.h"
#include "ap/writer.h"
#include "cil/reader.h"
#include "cil/writer.h"
#include "drawing/vectorizers.h"
#include "drawing/drawing_support.h"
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

// The output stream writing into OUT in the current directory.
inline bool open_output() { return open_file(output_stream, "OUT", "wb") == 1; }
inline std::string close_output() {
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

inline void put_word(std::string& bytes, uint16_t word) {
    bytes.push_back(static_cast<char>(word >> 8));
    bytes.push_back(static_cast<char>(word & 0xFF));
}
inline std::string ap_words(std::initializer_list<uint16_t> words) {
    std::string bytes;
    for (uint16_t word : words) put_word(bytes, word);
    return bytes;
}

// One item of an AP stream: a command word, or a move of two words.
struct ApItem {
    bool is_move = false;
    uint8_t code = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    std::size_t offset = 0;  // byte position of the item
};

inline int32_t ap_displacement(uint16_t word) {
    return (word & 0x4000) ? static_cast<int16_t>(word) : (word & 0x7FFF);
}

inline std::vector<ApItem> ap_items(const std::string& bytes) {
    std::vector<ApItem> items;
    auto word_at = [&](std::size_t i) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]));
    };
    for (std::size_t i = 0; i + 1 < bytes.size();) {
        uint16_t word = word_at(i);
        ApItem item;
        item.offset = i;
        if ((word & 0x8000) && i + 3 < bytes.size()) {
            item.is_move = true;
            item.dx = ap_displacement(word);
            item.dy = ap_displacement(word_at(i + 2));
            i += 4;
        } else {
            item.code = static_cast<uint8_t>(word & 0xFF);
            i += 2;
        }
        items.push_back(item);
    }
    return items;
}

// The items as text, positions summed: "15 06 m100,0 07" style, moves as absolute steps.
inline std::string ap_text(const std::string& bytes) {
    std::string text;
    int32_t x = 0, y = 0;
    for (const ApItem& item : ap_items(bytes)) {
        if (!text.empty()) text += " ";
        char part[48];
        if (item.is_move) {
            x += item.dx;
            y += item.dy;
            std::snprintf(part, sizeof part, "@%i,%i", x, y);
        } else {
            std::snprintf(part, sizeof part, "%02x", item.code);
        }
        text += part;
    }
    return text;
}

}  // namespace ap_cil_test
