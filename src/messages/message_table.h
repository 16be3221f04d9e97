#pragma once
// The 260 numbered texts, each in English and Russian (code page 866 bytes).
#include <cstdint>
#include <string>

constexpr int message_count = 260;
enum Language : int16_t { language_english = 0, language_russian = 1 };

// Text of message id in the current language (the live configuration's `language`).
const char* message_text(int id);
// Where the language of the texts is kept: the live configuration points it at its own field.
// English while it points nowhere.
extern const int16_t* text_language;
// Text of message id in the given language.
const char* message_text_in(int id, int language);
// Entry 1 is the scratch entry that ask_user points at its current question.
void set_scratch_message(const char* english, const char* russian);
// A text of the program that is not one of the numbered messages, in the current language
// (russian is written in UTF-8 and comes back in code page 866).
std::string language_text(const char* english, const char* russian);
