#pragma once
// Code page 866 <-> UTF-8, one 128-entry table.
#include <cstdint>
#include <string>

std::string cp866_to_utf8(const char* text);
// Characters without a code page 866 byte become "?".
std::string utf8_to_cp866(const char* text);
// Whether a UTF-8 text comes back unchanged through code page 866: every character has its
// own byte (no "?" in its place, no screen glyph read as a control byte, no broken sequence).
bool fits_cp866(const char* text);
// Unicode code point of one code page 866 byte.
uint32_t cp866_code_point(uint8_t byte);
// The glyph a screen cell shows for a byte: as cp866_code_point, but the control bytes show
// their PC glyphs (18h and 19h the up and down arrows, and so on).
uint32_t cp866_screen_code_point(uint8_t byte);
// The code page 866 byte of a code point (screen glyphs included), or 0 when there is none.
uint8_t cp866_from_code_point(uint32_t code_point);
void append_utf8(std::string& out, uint32_t code_point);
// Upper case of a code page 866 byte: Latin and Cyrillic letters.
uint8_t cp866_upper(uint8_t byte);
