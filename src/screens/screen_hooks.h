#pragma once
// What the lower layers reach of the screens, installed once by the run: the question form of
// the messages, the file picker of the file names, the pen table editor of a run, and the
// configuration screen's redraws when a setting changes under it.
#include "screens/forms.h"

void install_screens();
// Puts the lower layers back on their own ways (plain lines, the first match); for tests.
void remove_screens();

// The question on the question row: a one-field Yes/No form. 0 yes, 1 no (also for Esc).
int ask_on_question_row(const char* question, int default_answer);
// Copies a segment list (at most 5 segments) into a field's key help.
void set_key_help(FieldDescriptor& field, const TextSegment* list);
