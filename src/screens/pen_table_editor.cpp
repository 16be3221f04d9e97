// The pen table editor: one row per input pen with its output pen, width, speed, acceleration
// and force, in one scrolling block of 12 rows or two blocks of 12, by output plot format.
#include "screens/pen_table_editor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/run_data.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/console.h"
#include "screens/forms.h"

namespace {

// Shows the global pen_table as a grid and edits it cell by cell. run_editor picks the layout and
// units, draws the screen and hands over to cell_loop, where edit_cell reads and stores one value
// and act_on_key uses the key that ended the input to move the cursor. The scroll position and
// cursor live in pen_table itself, while layout and units live in editor. The layout must be set
// and the cursor brought inside it before a row is drawn or edited, because the row helpers index
// the table from both.
enum PenColumn : int {
    column_input_pen = 0,
    column_output_pen = 1,
    column_width = 2,
    column_speed = 3,
    column_acceleration = 4,
    column_force = 5,
};
constexpr int column_count = 6;
// Offsets from the left edge of a block: with the second block at column 45, its output pen cells
// start at 45 + 11 = 56.
constexpr int column_offsets[column_count] = {0, 11, 19, 29, 39, 49};
constexpr int pens = 24;
constexpr int block_rows = 12;
constexpr int largest_width = 6477;  // 255 thousandths of an inch, in micrometres

enum Heading : int { heading_pens = 0, heading_speed = 1, heading_acceleration = 2, heading_force = 3 };

// The shape of the grid for one output format. shown is indexed by PenColumn and headings by
// Heading, and the two are independent. visible_rows counts both blocks together; 0 means there is
// nothing to draw or edit.
struct PenLayout {
    int block_columns[2];
    int blocks;
    int visible_rows;
    bool shown[column_count];
    bool headings[4];
};

// By output plot format. SCH has no layout.
constexpr PenLayout layouts[plot_format_count] = {
    {{0, 0}, 0, 0, {}, {}},
    {{2, 45}, 2, 24, {true, true, true, true, false, false}, {true, true, false, false}},
    {{16, 0}, 1, 12, {true, true, true, true, true, true}, {true, true, true, true}},
    {{10, 50}, 2, 24, {true, true, true, false, false, false}, {true, false, false, false}},
    {{10, 50}, 2, 24, {true, true, true, false, false, false}, {true, false, false, false}},
    // The force column of CIL-5000 is shown and edited without a heading.
    {{16, 0}, 1, 12, {true, true, true, true, true, true}, {true, true, true, false}},
    {{16, 0}, 1, 12, {true, true, true, true, false, false}, {true, true, false, false}},
};

// The layout pointer refers into the constant table and is never null. The units affect only how
// widths are shown and typed, since the table keeps micrometres.
struct EditorState {
    const PenLayout* layout = &layouts[0];
    int units = units_millimetres;
};
EditorState editor;

// These three return references into pen_table, so assigning to them moves the cursor, and the
// position outlasts one call of the editor.
int16_t& top() { return pen_table.editor_top; }
int16_t& row() { return pen_table.editor_row; }
int16_t& column() { return pen_table.editor_column; }
// With 12 visible rows the table can scroll by 24 - 12 = 12; with 24 the result is 0 and the block
// never scrolls.
int max_top() { return pens - editor.layout->visible_rows; }
bool two_blocks() { return editor.layout->blocks == 2; }

// Visible rows count from 1 and top from 0, so pen n is at index n: top 12 and row 12 give entry
// 24.
PenEntry& entry_of(int visible_row) { return pen_table.entries[top() + visible_row]; }

int block_of(int visible_row) { return two_blocks() && visible_row > block_rows ? 1 : 0; }
// Both blocks use screen rows 9 to 20: visible row 12 is at 12 + 8 = 20, and row 13 starts the
// second block at 13 - 12 + 8 = 9.
int screen_row_of(int visible_row) {
    return (visible_row > block_rows ? visible_row - block_rows : visible_row) + 8;
}
int cell_column(int visible_row, int pen_column) {
    return editor.layout->block_columns[block_of(visible_row)] + column_offsets[pen_column];
}

// For example 350 micrometres is 13.78 thousandths and gives 14, and the largest width, 6477,
// gives 255.
int thousandths_of_inch(uint16_t micrometres) {
    return static_cast<int>(std::lround(micrometres / 25.4));  // halves away from zero
}

// The text for one cell, padded to a steady width per column so that a redraw covers what was
// there. Settings of a pen without a positive output pen show as dashes although their stored
// values stay in the entry. pen is used only for the input pen column.
std::string cell_text(const PenEntry& entry, int pen_column, int pen) {
    char text[32];
    bool defined = entry.output_pen > 0;
    switch (pen_column) {
    case column_input_pen:
        std::snprintf(text, sizeof text, "%3i --->", pen);
        break;
    case column_output_pen:
        if (entry.output_pen < 0) return "---";
        if (entry.output_pen == 0) return message_text(233);  // "Bps"
        std::snprintf(text, sizeof text, "%3i", entry.output_pen);
        break;
    case column_width:
        if (!defined || entry.pen_size == 0) return "-----";
        // A width of 350 micrometres becomes "0.350" in millimetres and "0.014" in inches, five
        // characters either way, which is also the edit width in edit_cell.
        if (editor.units == units_millimetres)
            std::snprintf(text, sizeof text, "%u.%.3u", entry.pen_size / 1000u, entry.pen_size % 1000u);
        else
            std::snprintf(text, sizeof text, "0.%.3i", thousandths_of_inch(entry.pen_size));
        break;
    default: {
        uint8_t value = pen_column == column_speed        ? entry.pen_speed
                        : pen_column == column_acceleration ? entry.pen_acceleration
                                                            : entry.pen_force;
        if (!defined || value == 0) return " --- ";
        std::snprintf(text, sizeof text, " %3i ", value);
        break;
    }
    }
    return text;
}

void draw_row(int visible_row) {
    const PenEntry& entry = entry_of(visible_row);
    int y = screen_row_of(visible_row);
    text_colour(7);
    for (int pen_column = 0; pen_column < column_count; ++pen_column) {
        if (!editor.layout->shown[pen_column]) continue;
        // A bypassed pen's row is light red from its "Bps" on.
        if (pen_column == column_output_pen && entry.output_pen == 0) text_colour(12);
        goto_xy(cell_column(visible_row, pen_column), y);
        put_clipped(cell_text(entry, pen_column, top() + visible_row).c_str());
    }
    text_colour(7);
}

void draw_rows() {
    for (int visible_row = 1; visible_row <= editor.layout->visible_rows; ++visible_row) draw_row(visible_row);
}

void draw_units() {
    goto_xy(61, 2);
    text_colour(12);
    put_clipped(message_text(editor.units == units_millimetres ? 139 : 140));
    text_colour(7);
}

void write_at(int x, int y, const char* text) {
    goto_xy(x, y);
    put_clipped(text);
}

// Headings take rows 6 and 7 and the rule row 8, just above the first pen row. Each heading adds
// its own piece of rule: the pens cover offsets 0 to 24, speed 25 to 34, and the next pieces join
// on from there.
void draw_headings() {
    text_colour(15);
    for (int block = 0; block < editor.layout->blocks; ++block) {
        int x = editor.layout->block_columns[block];
        const bool* headings = editor.layout->headings;
        if (headings[heading_pens]) {
            write_at(x, 6, message_text(128));
            write_at(x + 10, 6, message_text(130));
            write_at(x, 7, message_text(129));
            write_at(x + 10, 7, message_text(131));
            write_at(x, 8, std::string(25, '-').c_str());
        }
        if (headings[heading_speed]) {
            write_at(x + 28, 6, message_text(132));
            write_at(x + 28, 7, message_text(133));
            write_at(x + 25, 8, std::string(10, '-').c_str());
        }
        if (headings[heading_acceleration]) {
            write_at(x + 39, 6, message_text(134));
            write_at(x + 39, 7, message_text(135));
            write_at(x + 35, 8, std::string(15, '-').c_str());
        }
        if (headings[heading_force]) {
            write_at(x + 48, 6, message_text(136));
            write_at(x + 48, 7, message_text(137));
            write_at(x + 45, 8, std::string(10, '-').c_str());
        }
    }
    text_colour(7);
}

void draw_file_name_field() {
    goto_xy(5, 4);
    text_colour(7);
    put_clipped(message_text(51));
    // The rest of the row is cleared between label and name, so a shorter name leaves no tail of
    // the one shown before.
    clear_to_end_of_row();
    text_colour(10);
    put_clipped(file_names.pen_table_file_name);
    text_colour(7);
}

void draw_screen() {
    text_attribute(7);
    set_window(1, 1, screen_width, screen_height);
    clear_window();
    static const TextSegment title[] = {{14, 2}, {15, 30}, {0, 0}};
    show_title_line(1, title);
    text_colour(7);
    write_at(61, 1, message_text(121));
    std::string pair = text_format("%s ---> %s", plot_format_name(live_configuration.input_format),
                                   plot_format_name(live_configuration.output_format));
    int centre = centre_column(pair.c_str());
    write_at(centre < 1 ? 1 : centre, 2, pair.c_str());
    draw_file_name_field();
}

// The typed name is copied into a buffer of the program's name size first, and the result of
// set_pen_table_file serves as the field's verdict.
int check_pen_table_file(const FieldInput& input, FieldDescriptor&) {
    char name[name_buffer_size];
    set_name(name, input.text);
    return set_pen_table_file(name);
}

// Edits the file-name field until Enter; false when it was left with Esc.
bool edit_file_name() {
    FieldDescriptor field;
    field.column = 11;
    field.row = 23;
    field.label = 50;  // "Enter Pen Table filename : "
    field.type = field_text;
    field.validate = check_pen_table_file;
    for (;;) {
        field.choices = file_names.pen_table_file_name;
        int key = edit_field(field);
        if (key == key_escape) return false;
        if (key == key_enter) return true;
    }
}

bool only_number_characters(const char* text) {
    // This checks the characters but not their order. The conversions that follow read the longest
    // valid start, so "12.7" typed as a speed gives 12.
    for (const char* p = text; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == '-')) return false;
    return true;
}

bool store_output_pen(PenEntry& entry, const char* typed) {
    long n = std::strtol(typed, nullptr, 10);
    const PenRange& range = output_pen_range;
    // Zero and negative numbers pass this test on purpose of meaning: 0 marks a bypassed pen and a
    // negative one no pen. The lower limit therefore applies only from 1 upwards.
    if (n > range.last || (n >= 1 && n < range.first)) {
        std::string subject = text_format("%li", n);
        std::string text = text_format("%s %i...%i)", message_text(91), range.first, range.last);
        report_message(subject.c_str(), text.c_str(), report_error);
        return false;
    }
    // Every negative number is stored as -1, so the narrowing to eight bits cannot turn a large
    // negative entry into a valid pen.
    entry.output_pen = static_cast<int8_t>(n < 0 ? -1 : n);
    return true;
}

bool store_width(PenEntry& entry, const char* typed) {
    double number = std::strtod(typed, nullptr);
    // The value is brought to micrometres in either unit: 0.255 inch is 0.255 * 1000 * 25.4 =
    // 6477, exactly the largest width.
    double micrometres = editor.units == units_millimetres ? number * 1000 : number * 1000 * 25.4;
    // Truncated, after a hair's breadth for the binary fraction (6.477 mm is 6477, not 6476).
    double whole = std::trunc(micrometres + (micrometres >= 0 ? 1e-6 : -1e-6));
    // Written as a negated range test so that a value that is not a number fails too. The check
    // must come before the cast to 16 bits. Zero is accepted and later shown as dashes.
    if (!(whole >= 0 && whole <= largest_width)) {
        std::string limit = editor.units == units_millimetres ? text_format("%5.2f mm", 255 * 0.0254)
                                                              : std::string("0.255 inch");
        std::string text = text_format("%s %s", message_text(122), limit.c_str());
        report_message(typed, text.c_str(), report_error);
        return false;
    }
    entry.pen_size = static_cast<uint16_t>(whole);
    return true;
}

bool store_setting(PenEntry& entry, int pen_column, const char* typed) {
    long n = std::strtol(typed, nullptr, 10);
    // The range is tested on the long value, before the narrowing to eight bits could wrap it.
    // Zero is allowed and is shown as dashes.
    if (n < 0 || n > 100) {
        std::string text = text_format("%s 0...100)", message_text(138));
        report_message(typed, text.c_str(), report_error);
        return false;
    }
    uint8_t value = static_cast<uint8_t>(n);
    if (pen_column == column_speed) entry.pen_speed = value;
    if (pen_column == column_acceleration) entry.pen_acceleration = value;
    if (pen_column == column_force) entry.pen_force = value;
    return true;
}

// Indexed by PenColumn. The first entry is a filler, because the cursor is kept on the output pen
// column or further right.
constexpr int16_t column_help_messages[column_count] = {0, 92, 123, 124, 125, 126};

// Edits the current cell; the ending key, or 0 when the input was rejected.
int edit_cell() {
    PenEntry& entry = entry_of(row());
    // Other settings can be edited only once the pen has a positive output pen, so moving down a
    // width column onto an undefined pen lands on its output pen cell.
    if (entry.output_pen <= 0) column() = column_output_pen;
    int pen_column = column();
    const TextSegment help[] = {{7, 52}, {10, column_help_messages[pen_column]}, {7, 18}, {10, 93}, {7, 94}, {0, 0}};
    show_key_help(help);
    int x = cell_column(row(), pen_column);
    std::string initial;
    int width = 3;
    if (pen_column == column_output_pen) {
        initial = text_format("%3i", entry.output_pen);
    } else if (pen_column == column_width) {
        // An unset width starts as "-----". If the dashes come back unchanged they pass the
        // character check and convert to 0, so the width stays unset.
        initial = cell_text(entry, column_width, 0);
        width = 5;
    } else {
        ++x;  // the cell starts with a blank
        uint8_t value = pen_column == column_speed        ? entry.pen_speed
                        : pen_column == column_acceleration ? entry.pen_acceleration
                                                            : entry.pen_force;
        initial = text_format("%3i", value);
    }
    goto_xy(x, screen_row_of(row()));
    text_colour(11);
    char result[edit_line_capacity];
    int key = edit_line(initial.c_str(), result, width, edit_cursor_keys_end);
    text_colour(7);
    // Esc and an empty input both leave the entry alone. With an empty input the key still goes
    // back to the caller, so the cursor moves as usual.
    if (key == key_escape || result[0] == '\0') return key;
    if (!only_number_characters(result)) return field_rejected;
    bool stored = pen_column == column_output_pen ? store_output_pen(entry, result)
                  : pen_column == column_width    ? store_width(entry, result)
                                                  : store_setting(entry, pen_column, result);
    if (!stored) return field_rejected;
    // Set for each accepted input, even when the value equals the old one; this flag decides
    // whether the save question is asked.
    pen_table.modified = true;
    return key;
}

// The next displayed column to the right. 0 can stand for "none" because column 0, the input pen,
// is never a cursor position.
int next_shown(int pen_column) {
    for (int c = pen_column + 1; c < column_count; ++c)
        if (editor.layout->shown[c]) return c;
    return 0;
}

int previous_shown(int pen_column) {
    for (int c = pen_column - 1; c >= column_output_pen; --c)
        if (editor.layout->shown[c]) return c;
    return 0;
}

int last_shown() {
    for (int c = column_count - 1; c > column_output_pen; --c)
        if (editor.layout->shown[c]) return c;
    return column_output_pen;
}

// Clamps first, so callers may pass any target: Page Down from top 5 with 12 rows asks for 17 and
// gets 12. When the top does not change, nothing is redrawn.
void scroll_to(int new_top) {
    if (new_top < 0) new_top = 0;
    if (new_top > max_top()) new_top = max_top();
    if (new_top == top()) return;
    top() = static_cast<int16_t>(new_top);
    draw_rows();
}

void go_down() {
    // On the last visible row the cursor stays put and the table moves up beneath it; at the end
    // of the table scroll_to makes this do nothing.
    if (row() == editor.layout->visible_rows)
        scroll_to(top() + 1);
    else
        ++row();
}

void go_up() {
    if (row() == 1)
        scroll_to(top() - 1);
    else
        --row();
}

void to_other_block() {
    // Rows 3 and 15 are partners, side by side on the screen. With one block the row is left as it
    // is.
    if (two_blocks()) row() = static_cast<int16_t>(row() <= block_rows ? row() + block_rows : row() - block_rows);
}

void act_on_key(int key) {
    // Read after edit_cell has stored the input, so a pen just given an output number lets Enter
    // go on to its width, while one just set to 0 sends it to the next row.
    bool defined = entry_of(row()).output_pen > 0;
    switch (key) {
    case key_tab:
        editor.units = editor.units == units_millimetres ? units_inches : units_millimetres;
        draw_units();
        draw_rows();
        break;
    case key_enter:
        if (defined && next_shown(column()) != 0) {
            column() = static_cast<int16_t>(next_shown(column()));
        } else {
            column() = column_output_pen;
            go_down();
        }
        break;
    case key_down:
        go_down();
        break;
    case key_up:
        go_up();
        break;
    case key_right:
        if (!defined) {
            to_other_block();
        } else if (next_shown(column()) != 0) {
            column() = static_cast<int16_t>(next_shown(column()));
        } else {
            // Moving right past the last column enters the other block at its output pen; with one
            // block it wraps within the same row.
            column() = column_output_pen;
            to_other_block();
        }
        break;
    case key_left:
        if (!defined) {
            to_other_block();
        } else if (previous_shown(column()) != 0) {
            column() = static_cast<int16_t>(previous_shown(column()));
        } else {
            // Moving left from the output pen goes to the last shown column of the other block. If
            // the pen there is undefined, edit_cell pulls the cursor back to the output pen.
            column() = static_cast<int16_t>(last_shown());
            to_other_block();
        }
        break;
    case key_page_up:
        scroll_to(top() - editor.layout->visible_rows);
        break;
    case key_page_down:
        scroll_to(top() + editor.layout->visible_rows);
        break;
    case key_home:
        row() = 1;
        scroll_to(0);
        break;
    case key_end:
        row() = static_cast<int16_t>(editor.layout->visible_rows);
        scroll_to(max_top());
        break;
    default:
        beep();
        break;
    }
}

// A cursor left by another layout stays inside this one.
void keep_cursor_in_layout() {
    // The three positions are checked separately and each falls back to its own start. A top of 12
    // left by a one-block layout exceeds the maximum of 0 in a two-block one and becomes 0.
    if (top() < 0 || top() > max_top()) top() = 0;
    if (row() < 1 || row() > editor.layout->visible_rows) row() = 1;
    if (column() < column_output_pen || column() >= column_count || !editor.layout->shown[column()])
        column() = column_output_pen;
}

void cell_loop() {
    if (editor.layout->visible_rows == 0) {  // SCH: no rows to edit
        while (read_key() != key_escape) beep();
        return;
    }
    keep_cursor_in_layout();
    for (;;) {
        int key = edit_cell();
        // The row must be redrawn before the key is acted on, while row() still names the edited
        // pen. The redraw shows the stored value again, also after a rejected input, which then
        // leads to another edit of the same cell.
        draw_row(row());
        if (key == key_escape) return;
        if (key != field_rejected) act_on_key(key);
    }
}

int run_editor(bool from_main_menu) {
    int16_t remembered_activity = program_state.activity;
    program_state.activity = activity_pen_table_editor;
    program_state.view_mode = false;
    if (from_main_menu) prepare_run_formats();

    draw_screen();
    int16_t output_format = live_configuration.output_format;
    // An invalid format number uses the SCH layout, which keeps the index inside the table and
    // leaves no rows to edit.
    editor.layout = &layouts[valid_format(output_format) ? output_format : int16_t{format_sch}];
    editor.units = live_configuration.output_units == units_us ? units_inches : units_millimetres;
    pen_table.modified = false;
    draw_headings();
    draw_units();
    if (editor.layout->visible_rows > 0) {
        // Drawing reads entries through top(), so a stale position has to be corrected first.
        keep_cursor_in_layout();
        draw_rows();
    }

    int result = 1;
    bool leave_at_once = false;
    if (from_main_menu) {
        // Esc at the file name skips both the grid and the save question, and the result stays 1.
        leave_at_once = !edit_file_name();
        if (!leave_at_once) {
            // Accepting a file name may have changed the table, including the cursor kept in it,
            // so the position is checked again and rows and name are redrawn.
            keep_cursor_in_layout();
            if (editor.layout->visible_rows > 0) draw_rows();
            draw_file_name_field();
        }
    }
    if (!leave_at_once) {
        cell_loop();
        if (editor.layout->visible_rows > 0) draw_row(row());
        // The tests run in order: no question without a change, and no saving without a yes. Only
        // a failed save gives 0; declining to save gives 1.
        if (pen_table.modified && ask_user(message_text(87), answer_no) == answer_yes &&
            save_pen_table(file_names.pen_table_file_name) == 0)
            result = 0;
    }
    reporting.error_count = 0;
    reporting.warning_count = 0;
    program_state.activity = remembered_activity;
    return result;
}

}  // namespace

int pen_table_editor(bool from_main_menu) { return run_editor(from_main_menu); }

// Skips the file name field and the preparation of the run formats, going straight to the grid.
int pen_table_editor_during_run() { return run_editor(false); }
