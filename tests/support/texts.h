#pragma once
// Texts the tests look for: whether an output holds a part, and message texts as the real
// program prints them on a terminal (in UTF-8).
#include <string>

#include "messages/message_table.h"
#include "platform/codepage866.h"

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline std::string russian(int message) { return cp866_to_utf8(message_text_in(message, language_russian)); }
inline std::string english(int message) { return cp866_to_utf8(message_text_in(message, language_english)); }
