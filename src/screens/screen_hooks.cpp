/*
 * Hands the lower layers function pointers into the screens, so that a question, a file choice or
 * a pen table edit raised below them opens a form; removal puts null pointers and default hooks
 * back.
 */
#include "screens/screen_hooks.h"

#include "config/file_names.h"
#include "config/pen_table.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "platform/console.h"
#include "screens/configuration_screen.h"
#include "screens/file_picker.h"
#include "screens/pen_table_editor.h"

namespace {

Choice yes_no_choices[] = {{89, offer_offered}, {90, offer_offered}, {0, 0}};  // "Yes", "No "

}  // namespace

void set_key_help(FieldDescriptor& field, const TextSegment* list) {
    int count = 0;
    // A null list copies nothing, so the terminator lands at index 0; after five segments it lands
    // at index 5, so key_help needs room for six.
    for (; list && list[count].message != 0 && count < 5; ++count) field.key_help[count] = list[count];
    field.key_help[count] = TextSegment{0, 0};
}

int ask_on_question_row(const char* question, int default_answer) {
    TextInfo before;
    get_text_info(before);
    int column = centre_column(question) - 2;
    if (column < 1) column = 1;
    // An index into yes_no_choices: any default but answer_yes starts on No, index 1.
    int16_t answer = default_answer == answer_yes ? 0 : 1;
    FieldDescriptor field;
    field.column = static_cast<int16_t>(column);
    field.row = question_row;
    field.label = 1;  // points at the question
    field.type = field_inline_choice;
    set_key_help(field, main_menu_key_help);
    field.value = &answer;
    field.choices = yes_no_choices;
    int key = edit_field(field);
    text_attribute(before.attribute);
    clear_question_row();
    // Esc gives No even when the form started on Yes.
    return key == key_escape ? answer_no : answer;
}

void install_screens() {
    install_question_form(ask_on_question_row);
    install_file_picker(pick_file);
    install_configuration_screen_hooks();
    install_pen_table_editor(pen_table_editor_during_run);
}

void remove_screens() {
    install_question_form(nullptr);
    install_file_picker(nullptr);
    configuration_screen_hooks = ConfigurationScreenHooks{};
    install_pen_table_editor(nullptr);
}
