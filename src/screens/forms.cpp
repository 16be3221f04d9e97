// The field framework under every screen: the one-line editor, editing and drawing of each
// field type, and the refresh of a form whose choices depend on each other.
#include "screens/forms.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "messages/message_table.h"
#include "messages/program_state.h"
#include "platform/console.h"

FormState form_state;

namespace {

constexpr int label_colour = 7;
constexpr int edit_colour = 11;
constexpr int text_value_colour = 10;
constexpr int leader_end_column = 68;  // the choice behind a leader ends at column 69

// Both edges belong to the window, hence the 1.
int window_width() {
    TextInfo info;
    get_text_info(info);
    return info.right - info.left + 1;
}

// The cursor is placed even when there is no label, because the value is written wherever the
// cursor then stands.
void write_label(const FieldDescriptor& field) {
    goto_xy(field.column, field.row);
    if (field.label == 0) return;
    text_colour(label_colour);
    put_clipped(message_text(field.label));
}

const Choice* choice_list(const FieldDescriptor& field) {
    return static_cast<const Choice*>(field.choices);
}

// A reference into the field's own storage, so assigning to it changes the setting itself.
int16_t& choice_value(FieldDescriptor& field) { return *static_cast<int16_t*>(field.value); }

// The text a text field shows: its value buffer, or the text it starts editing from.
const char* text_of(const FieldDescriptor& field) {
    // The buffer wins when there is one, even if it holds an empty string.
    if (field.value) return static_cast<const char*>(field.value);
    return field.choices ? static_cast<const char*>(field.choices) : "";
}

// Formats a real for showing or as the start of an edit. For a length, 25.4 becomes "  25.40" on
// metric paper and " 25.400" otherwise. A short real gives an empty string unless it is being
// edited, so only its label is displayed.
std::string real_text(const FieldDescriptor& field, bool editing) {
    double value = *static_cast<const double*>(field.value);
    char text[64];
    switch (field.type) {
    case field_length:
        std::snprintf(text, sizeof text, live_configuration.paper_system == paper_metric ? "%7.2f" : "%7.3f",
                      value);
        break;
    case field_short_real:
        if (!editing) return "";
        std::snprintf(text, sizeof text, "%6.1f", value);
        break;
    default:
        std::snprintf(text, sizeof text, "%.3f", value);
        break;
    }
    return text;
}

// The choice after the label; type 2 puts the dotted leader in front. The cursor ends on
// the first character of the choice.
void show_choice(FieldDescriptor& field, int choice_colour) {
    const char* choice = choice_text(field);
    // Inline choices share their row with other fields, which clearing to the end would wipe.
    if (field.type != field_inline_choice) clear_to_end_of_row();
    if (field.type == field_leader_choice) {
        int x = where_x();
        // With the cursor at column 20 and a choice of 5 characters, dots is 43. The leader then
        // takes 45 cells, its first and last blank, and the choice fills columns 65 to 69. A
        // choice too long for this still gets two blanks in front.
        int dots = leader_end_column - x - static_cast<int>(std::strlen(choice));
        std::string leader(dots > 0 ? static_cast<std::size_t>(dots) + 2 : 2, '.');
        leader.front() = ' ';
        leader.back() = ' ';
        text_colour(label_colour);
        put_clipped(leader.c_str());
    }
    // Taken after the leader, so that the cursor comes back to the choice and not to the dots.
    int x = where_x();
    int y = where_y();
    text_colour(choice_colour);
    put_clipped(choice);
    goto_xy(x, y);
}

// Walks the list in a circle: from value 3 of 4 choices it tries 0, 1, 2 and then 3 itself. A
// negative value counts as 0. When nothing is offered, or the list is empty, the value stays as it
// was; the test for an empty list also prevents a division by zero.
int next_offered(const Choice* list, int value) {
    int count = choice_count(list);
    if (count == 0) return value;
    for (int step = 1; step <= count; ++step) {
        int candidate = ((value < 0 ? 0 : value) + step) % count;
        if (list[candidate].offer == offer_offered) return candidate;
    }
    return value;
}

bool accepts_choice(int key) {
    return key == key_enter || key == key_up || key == key_left || key == key_right || key == key_down;
}

// Space steps through the offered choices in a local value. The setting is written only after an
// accepting key and a validate result other than field_rejected, so Esc or a rejection leaves it
// as it was.
int edit_choice(FieldDescriptor& field) {
    int value = choice_value(field);
    int x = where_x();
    int y = where_y();
    for (;;) {
        goto_xy(x, y);
        int16_t shown = static_cast<int16_t>(value);
        // A copy of the descriptor pointing at the local value lets show_choice draw the pending
        // choice without storing it.
        FieldDescriptor showing = field;
        showing.value = &shown;
        show_choice(showing, edit_colour);
        int key = read_key();
        if (key == key_escape) return key_escape;
        if (accepts_choice(key)) {
            FieldInput input;
            input.number = value;
            int verdict = field.validate ? field.validate(input, field) : 1;
            if (verdict == field_rejected) return field_rejected;
            choice_value(field) = static_cast<int16_t>(value);
            return verdict == field_redraw ? field_redraw : key;
        }
        if (key == key_space)
            value = next_offered(choice_list(field), value);
        else
            beep();
    }
}

// The decimal number a number field was given; -1 when the text holds none. Values beyond
// every range are held at a limit the checks refuse.
long typed_number(const char* text) {
    const char* p = text;
    while (*p == ' ') ++p;
    // The sign is applied at the end, and whatever follows the digits is ignored: "12ab" gives 12.
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!std::isdigit(static_cast<unsigned char>(*p))) return -1;
    long number = 0;
    // Digits stop counting once the number reaches 10000000, so it never exceeds 99999999 and fits
    // a 32-bit long.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (number < 10000000) number = number * 10 + (*p - '0');
    return negative ? -number : number;
}

int edit_number(FieldDescriptor& field) {
    auto& value = *static_cast<uint16_t*>(field.value);
    char initial[16] = "";
    // A stored 65535 starts the edit with an empty line instead of a number.
    if (value != 65535) std::snprintf(initial, sizeof initial, "%6u", static_cast<unsigned>(value));
    char result[edit_line_capacity];
    int key = edit_line(initial, result, 6, edit_inside);
    // An empty result means that nothing was changed; the stored value stays and validate is not
    // called.
    if (key == key_escape || result[0] == '\0') return key;
    FieldInput input;
    input.number = typed_number(result);
    int verdict = field.validate ? field.validate(input, field) : 1;
    if (verdict == field_rejected) return field_rejected;
    // The cast keeps the low 16 bits, so validate has to refuse what lies outside 0 to 65535:
    // 70000 would be stored as 4464.
    value = static_cast<uint16_t>(input.number);
    return verdict == field_redraw ? field_redraw : key;
}

// Unlike the number and real editors, this one passes an empty result to validate as well. That
// lets a callback act on a plain Enter.
int edit_text(FieldDescriptor& field) {
    const char* initial = field.choices ? static_cast<const char*>(field.choices) : "";
    char result[edit_line_capacity];
    int key = edit_line(initial, result, field.type == field_text ? 38 : 3, edit_inside);
    if (key == key_escape) return key;
    FieldInput input;
    // Points at a local buffer, so validate must copy the text if it is needed after the call.
    input.text = result;
    int verdict = field.validate ? field.validate(input, field) : 1;
    if (verdict == field_rejected) return field_rejected;
    // An empty line never erases the stored text. With no value buffer, the callback alone
    // receives what was typed.
    if (result[0] != '\0' && field.value) {
        char* buffer = static_cast<char*>(field.value);
        // Up to 80 bytes are written, so the field's buffer must be at least edit_line_capacity
        // long.
        std::snprintf(buffer, edit_line_capacity, "%s", result);
    }
    return verdict == field_redraw ? field_redraw : key;
}

int edit_real(FieldDescriptor& field) {
    std::string initial = real_text(field, true);
    char result[edit_line_capacity];
    int key = edit_line(initial.c_str(), result, field.type == field_length ? 7 : 6, edit_inside);
    if (key == key_escape || result[0] == '\0') return key;
    double value = typed_real(result);
    FieldInput input;
    // validate gets the address of the local value, so a callback that adjusts it decides what is
    // stored below.
    input.real = &value;
    int verdict = field.validate ? field.validate(input, field) : 1;
    if (verdict == field_rejected) return field_rejected;
    *static_cast<double*>(field.value) = value;
    return verdict == field_redraw ? field_redraw : key;
}

// The line editor's text and cursor, drawn again after a change.
struct LineEdit {
    int x0 = 1;
    int y0 = 1;
    int width = 0;
    int span = 0;  // the cells to blank: the width, or a longer initial text
    // Only what has been typed or taken over, not the initial text merely shown.
    std::string text;
    std::size_t position = 0;
    bool untouched = true;

    // Blanking the full span removes the tail of a longer text drawn before.
    void blank() const {
        goto_xy(x0, y0);
        put_clipped(std::string(static_cast<std::size_t>(span), ' ').c_str());
    }
    void redraw() const {
        blank();
        goto_xy(x0, y0);
        put_clipped(text.c_str());
        goto_xy(x0 + static_cast<int>(position), y0);
    }
    void show_initial(const char* initial) const {
        blank();
        goto_xy(x0, y0);
        put_clipped(initial);
        goto_xy(x0, y0);
    }
};

// Keys that finish the edit and hand the text back, in either mode.
bool ends_edit(int key) {
    return key == key_tab || key == key_enter || key == key_up || key == key_page_up ||
           key == key_down || key == key_page_down;
}

// In edit_cursor_keys_end mode these keys end the edit as well, so move_inside is not reached.
bool moves_inside(int key) {
    return key == key_home || key == key_left || key == key_right || key == key_end || key == key_delete;
}

// Home, Left, Right, End and Del inside the line; true when something changed.
bool move_inside(LineEdit& line, const char* initial, int key) {
    bool changed = false;
    // The first such key makes the initial text the line's own. This counts as a change even if
    // the cursor stays put, so the line is drawn again.
    if (line.untouched) {
        line.text = initial;
        // Cut to 79 characters, which is what the caller's result buffer can hold.
        if (line.text.size() >= edit_line_capacity) line.text.resize(edit_line_capacity - 1);
        line.untouched = false;
        changed = true;
    }
    std::size_t before = line.position;
    switch (key) {
    case key_left:
        if (line.position > 0) --line.position;
        break;
    case key_right:
        if (line.position < line.text.size()) ++line.position;
        break;
    case key_home:
        line.position = 0;
        break;
    case key_end:
        line.position = line.text.size();
        break;
    default:  // Del
        if (line.position < line.text.size()) {
            line.text.erase(line.position, 1);
            changed = true;
        }
        break;
    }
    return changed || line.position != before;
}

// A typed character; false (with a bell) when the line has no room for it.
bool type_character(LineEdit& line, int key) {
    auto width = static_cast<std::size_t>(line.width);
    // With width 3 and "ABC" on the line, the cursor on B: overwriting replaces B, but insert mode
    // rings the bell. At position 3 both are refused.
    bool full = line.position >= width || (form_state.insert_mode && line.text.size() >= width) ||
                line.text.size() >= edit_line_capacity - 1;
    if (full) {
        beep();
        return false;
    }
    line.untouched = false;
    // At the end of the text there is nothing to overwrite, so the character is appended in either
    // mode.
    if (form_state.insert_mode || line.position >= line.text.size())
        line.text.insert(line.position, 1, static_cast<char>(key));
    else
        line.text[line.position] = static_cast<char>(key);
    ++line.position;
    return true;
}

}  // namespace

void put_clipped(const char* text) {
    if (!text) return;
    int width = window_width();
    int column = where_x();
    int row = where_y();
    // Characters are placed by position and the column is counted here, so a full last cell
    // neither wraps nor scrolls.
    for (const char* p = text; *p && column <= width; ++p, ++column)
        put_character_at(column, row, static_cast<unsigned char>(*p));
    // Left behind the text, so that a value can follow its label. In a window 80 wide, "ABCD"
    // written from column 78 shows ABC and leaves the cursor at 80.
    goto_xy(column <= width ? column : width, row);
}

double typed_real(const char* text) {
    const char* p = text;
    while (*p == ' ') ++p;
    char* end = nullptr;
    double value = std::strtod(p, &end);
    // Infinity, typed out or reached by overflow, is treated like a missing number. Text after a
    // valid number is ignored.
    if (end == p || !std::isfinite(value)) return std::numeric_limits<double>::quiet_NaN();
    return value;
}

const char* choice_text(const FieldDescriptor& field) {
    const Choice* list = choice_list(field);
    if (!list || !field.value) return "";
    int value = *static_cast<const int16_t*>(field.value);
    // A stored value outside the list gives an empty text instead of reading past the list's end.
    if (value < 0 || value >= choice_count(list)) return "";
    return message_text(list[value].message);
}

// Only a result of exactly 1 hides a field; without a callback it is visible.
bool field_hidden(FieldDescriptor& field) { return field.is_hidden && field.is_hidden(field) == 1; }

// Reads keys until one ends the edit, keeping text, cursor and the old value's display in a
// LineEdit.
int edit_line(const char* initial, char* result, int width, int mode) {
    if (!initial) initial = "";
    LineEdit line;
    line.x0 = where_x();
    line.y0 = where_y();
    line.width = width;
    int length = static_cast<int>(std::strlen(initial));
    line.span = length > width ? length : width;
    line.show_initial(initial);
    // Cleared at the start, so the caller finds an empty result after Esc.
    result[0] = '\0';
    for (;;) {
        int key = read_key();
        bool changed = false;
        if (key == key_escape) return key_escape;
        if (ends_edit(key) || (mode == edit_cursor_keys_end && moves_inside(key))) {
            // If nothing was typed or taken over, the line's text is still empty, and so is the
            // result. A line that was emptied by hand gives the same answer.
            std::snprintf(result, edit_line_capacity, "%s", line.text.c_str());
            return key;
        }
        if (moves_inside(key)) {
            changed = move_inside(line, initial, key);
        } else if (key == key_backspace) {
            // With text to the right but none to the left of the cursor, Backspace does nothing.
            if (line.position > 0) {
                line.text.erase(--line.position, 1);
                changed = true;
            } else if (line.text.empty()) {
                // The old value comes back on the screen, and Enter then keeps it.
                line.untouched = true;
                line.show_initial(initial);
            }
        } else if (key == key_insert) {
            // Shared by all fields: the mode chosen here still holds in the next edit.
            form_state.insert_mode = !form_state.insert_mode;
        } else if (key >= 32 && key <= 255) {
            changed = type_character(line, key);
        } else {
            beep();
        }
        if (changed) line.redraw();
    }
}

int edit_field(FieldDescriptor& field) {
    show_key_help(field.key_help);
    // This leaves the cursor after the label, which is where the editors below start reading and
    // drawing.
    write_label(field);
    text_colour(edit_colour);
    switch (field.type) {
    case field_number:
        return edit_number(field);
    case field_leader_choice:
    case field_choice:
    case field_inline_choice:
        return edit_choice(field);
    case field_text:
    case field_short_text:
        return edit_text(field);
    // The remaining types are the reals: length, short real and scale.
    default:
        return edit_real(field);
    }
}

bool edit_field_until_enter(FieldDescriptor& field) {
    for (;;) {
        // A rejected input, a redraw request, or a key such as Tab or Down starts the edit again
        // from the stored value.
        int key = edit_field(field);
        if (key == key_escape) return false;
        if (key == key_enter) {
            display_field(field);
            return true;
        }
    }
}

void display_field(FieldDescriptor& field) {
    // A hidden field clears from its own column to the end of the row, so anything to its right
    // has to be drawn afterwards.
    if (field_hidden(field)) {
        goto_xy(field.column, field.row);
        clear_to_end_of_row();
        return;
    }
    // A draw callback replaces both the label and the value.
    if (field.draw) {
        field.draw(field);
    } else {
        write_label(field);
        text_colour(label_colour);
        switch (field.type) {
        case field_number: {
            char text[16];
            std::snprintf(text, sizeof text, "%6u", static_cast<unsigned>(*static_cast<uint16_t*>(field.value)));
            put_clipped(text);
            break;
        }
        case field_leader_choice:
        case field_choice:
        case field_inline_choice:
            show_choice(field, label_colour);
            break;
        case field_text:
            // Removes what is left of a longer text shown before.
            clear_to_end_of_row();
            text_colour(text_value_colour);
            put_clipped(text_of(field));
            break;
        case field_short_text:
            break;
        default:
            put_clipped(real_text(field, false).c_str());
            break;
        }
    }
    clear_key_help_row();
}

// The first pass settles the choices of the whole form, even when the screen is not up. Drawing
// comes after it, because whether a field is hidden may depend on a choice further down.
void refresh_form(FieldDescriptor* form) {
    for (FieldDescriptor* field = form; field->column != 0; ++field) {
        bool choice = field->type == field_leader_choice || field->type == field_choice ||
                      field->type == field_inline_choice;
        if (choice && field->value && field->choices)
            choice_value(*field) = offered_choice(choice_list(*field), choice_value(*field));
    }
    if (program_state.activity != activity_configuration_screen) return;
    // Hidden fields are cleared before any is drawn, so that a hidden field never wipes a
    // visible one on its row.
    for (FieldDescriptor* field = form; field->column != 0; ++field)
        if (field_hidden(*field)) display_field(*field);
    for (FieldDescriptor* field = form; field->column != 0; ++field)
        if (!field_hidden(*field)) display_field(*field);
}
