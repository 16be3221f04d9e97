#pragma once
// Code page 866 <-> UTF-8, one 128-entry table.
#include <cstdint>
#include <string>

std::string cp866_to_utf8(const char* text);
std::string utf8_to_cp866(const char* text);
// Unicode code point of one code page 866 byte.
uint32_t cp866_code_point(uint8_t byte);
