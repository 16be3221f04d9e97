#include "drawing/reader_support.h"

#include "drawing/work_files.h"
#include "messages/message_table.h"
#include "messages/reporting.h"

void use_solid_lines() {
    emission.current_line_type = line_type_solid;
    emission.current_pattern_length = 0;
}

int report_unsupported_command(const char* mnemonic) {
    int16_t answer = report_at_position(mnemonic, message_text(105), report_question);
    return answer == answer_yes ? 1 : 0;
}
