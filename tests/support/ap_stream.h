#pragma once
// AP streams word by word: built from words, and taken apart into commands and moves.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline void put_word(std::string& bytes, uint16_t word) {
    bytes.push_back(static_cast<char>(word >> 8));
    bytes.push_back(static_cast<char>(word & 0xFF));
}
// Big-endian words, as the stream holds them.
inline std::string ap_words(const std::vector<uint16_t>& words) {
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
