// The file picker: a sorted list of the matching names, five to a row, 20 rows to a page,
// inside a framed window; the highlight moves with the cursor keys and wraps along a row.
#include "screens/file_picker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/file_names.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "screens/framed_window.h"

namespace {

// A list row holds five names; list positions are counted row by row, so name 7 of a sorted list
// (index 6) stands in row 1, column 1.
constexpr int names_per_row = 5;
constexpr int page_rows = 20;
// Names start at window columns 2, 18, 34, 50 and 66.
constexpr int column_step = 16;
constexpr int shown_name_width = 15;  // one blank stays between two columns
constexpr int normal_attribute = 0x0A;
constexpr int highlight_attribute = 0x70;
// The rectangle to scroll, in screen coordinates: the inside of the 80 by 22 frame that
// upper_screen_window describes. Rows 2 to 21 are exactly page_rows rows, so a change to that
// window or to page_rows has to be made here too.
constexpr int inside_left = 2, inside_top = 2, inside_right = 79, inside_bottom = 21;
constexpr std::size_t remembered_groups = 100;

// The highlight is kept as a screen row and a column below a scrolling top row, and its index in
// names is worked out from these. The row arithmetic needs at least one name; pick_file leaves
// before using an empty list.
struct PickerList {
    std::vector<std::string> names;
    int rows = 0;
    int top = 0;         // first list row shown
    int screen_row = 0;  // 0 to 19
    int column = 0;      // 0 to 4

    // The largest top that still fills the page: 23 rows give 3, so the last page shows rows 3 to
    // 22.
    int max_top() const { return rows > page_rows ? rows - page_rows : 0; }
    // Only the last row can be short: 12 names make 3 rows, and row 2 holds 12 - 5 * 2 = 2 names.
    int row_count(int list_row) const {
        if (list_row < rows - 1) return names_per_row;
        return static_cast<int>(names.size()) - names_per_row * (rows - 1);
    }
    int current_row() const { return top + screen_row; }
    int last_column() const { return row_count(current_row()) - 1; }
    std::size_t current() const {
        return static_cast<std::size_t>(current_row() * names_per_row + column);
    }
};

// A pen file joins the list once per set, as BASE.P??: its extension's second and third
// characters must be digits that do not make 0.
bool take_pen_file(std::string& name, const std::vector<std::string>& listed) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() < dot + 4) return false;
    char first = name[dot + 2];
    char second = name[dot + 3];
    if (first < '0' || first > '9' || second < '0' || second > '9') return false;
    int pen = 0;
    // A longer run of digits is read to its end, so an extension P001 counts as pen 1. The limit
    // of 32767 keeps the multiplication from overflowing an int.
    for (std::size_t i = dot + 2; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
        pen = std::min(pen * 10 + (name[i] - '0'), 32767);
    if (pen == 0) return false;
    std::string group = name.substr(0, dot + 1) + "P??";
    // Only the first remembered_groups entries are compared, which bounds the work done for each
    // file found.
    std::size_t compared = std::min(listed.size(), remembered_groups);
    for (std::size_t i = 0; i < compared; ++i)
        if (listed[i] == group) return false;
    name = group;
    return true;
}

// Short names are padded to 12 cells, so the highlight bar has the same length for names of up to
// 12 characters. Longer ones are cut to 14 characters and the mark, 15 cells in all.
std::string shown_name(const std::string& name) {
    if (name.size() <= shown_name_width) {
        char text[32];
        std::snprintf(text, sizeof text, "%-12s", name.c_str());
        return text;
    }
    // A long Linux name keeps its beginning and a mark that more follows.
    return name.substr(0, shown_name_width - 1) + "~";
}

// Moving the highlight means writing the same cells again with another attribute. screen_row and
// column count from 0, window positions from 1. The normal attribute is set again at the end, so
// later clearing does not take the highlight's colour.
void draw_name(const PickerList& list, std::size_t index, int screen_row, int column, int attribute) {
    text_attribute(attribute);
    goto_xy(2 + column_step * column, screen_row + 1);
    std::string text = shown_name(list.names[index]);
    for (std::size_t i = 0; i < text.size(); ++i)
        put_character_at(2 + column_step * column + static_cast<int>(i), screen_row + 1,
                         static_cast<unsigned char>(text[i]));
    text_attribute(normal_attribute);
}

// The row is cleared first because a short last row writes fewer than five names and would leave
// old ones standing.
void draw_list_row(const PickerList& list, int list_row, int screen_row) {
    text_attribute(normal_attribute);
    goto_xy(2, screen_row + 1);
    clear_to_end_of_row();
    for (int k = 0; k < list.row_count(list_row); ++k)
        draw_name(list, static_cast<std::size_t>(list_row * names_per_row + k), screen_row, k,
                  normal_attribute);
}

void draw_page(const PickerList& list) {
    text_attribute(normal_attribute);
    clear_window();
    for (int screen_row = 0; screen_row < page_rows && list.top + screen_row < list.rows; ++screen_row)
        draw_list_row(list, list.top + screen_row, screen_row);
}

void scroll_inside(int direction) {
    scroll_rectangle(inside_left, inside_top, inside_right, inside_bottom, 1, direction, normal_attribute);
}

// A page move may land on the short last row: the highlight stays on a name.
void keep_on_a_name(PickerList& list) {
    if (list.column > list.last_column()) list.column = list.last_column();
}

enum class Outcome { going_on, chosen, cancelled };

// Moves the highlight for one key; the caller has already drawn the old name in normal colours.
// Cases that return directly have drawn what they changed, while those that break go on to the
// checks and the full page at the end.
Outcome act_on_key(PickerList& list, int key) {
    switch (key) {
    case key_left:
        // Wraps within the same row: in a last row of two names, Left from column 0 goes to column
        // 1.
        list.column = list.column == 0 ? list.last_column() : list.column - 1;
        return Outcome::going_on;
    case key_right:
        list.column = list.column >= list.last_column() ? 0 : list.column + 1;
        return Outcome::going_on;
    case key_up:
        // No column check is needed here, since any row above another one is full.
        if (list.screen_row > 0) {
            --list.screen_row;
        } else if (list.top > 0) {
            --list.top;
            scroll_inside(scroll_down);
            draw_list_row(list, list.top, 0);
        }
        return Outcome::going_on;
    case key_down:
        if (list.current_row() == list.rows - 1) return Outcome::going_on;
        if (list.screen_row + 1 == page_rows) {
            // The top moves before the new row is drawn: going from top 0 to 1 scrolls up and puts
            // list row 20 on screen row 19. The test for the last row above guarantees that this
            // row exists.
            ++list.top;
            scroll_inside(scroll_up);
            draw_list_row(list, list.top + page_rows - 1, page_rows - 1);
        } else {
            ++list.screen_row;
        }
        keep_on_a_name(list);
        return Outcome::going_on;
    case key_page_up:
        list.top = std::max(list.top - page_rows, 0);
        break;
    case key_page_down:
        // The last page stays full: with 45 rows, top goes from 0 to 20 and then to 25. The
        // highlight keeps its screen row.
        list.top = std::min(list.top + page_rows, list.max_top());
        break;
    case key_home:
        list.top = list.screen_row = list.column = 0;
        break;
    case key_end:
        list.top = list.max_top();
        // With 23 rows this is screen row 19 under top 3; with 3 rows it is screen row 2 under top
        // 0.
        list.screen_row = list.rows - 1 - list.top;
        list.column = list.row_count(list.rows - 1) - 1;
        break;
    case key_enter:
        return Outcome::chosen;
    case key_escape:
        return Outcome::cancelled;
    default:
        beep();
        break;
    }
    // The row is settled before the column, because the column's limit depends on the row.
    if (list.current_row() > list.rows - 1) list.screen_row = list.rows - 1 - list.top;
    keep_on_a_name(list);
    draw_page(list);
    return Outcome::going_on;
}

bool list_matches(const char* pattern, int mode, PickerList& list) {
    DosFindState search;
    std::string found;
    for (bool more = dos_find_first(pattern, search, found); more; more = dos_find_next(search, found)) {
        if (mode == pick_pen_file_groups && !take_pen_file(found, list.names)) continue;
        list.names.push_back(found);
    }
    std::sort(list.names.begin(), list.names.end(), [](const std::string& a, const std::string& b) {
        // Bytes are compared as unsigned, so characters above 127 sort after the ASCII ones even
        // where char is signed.
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    list.rows = static_cast<int>((list.names.size() + names_per_row - 1) / names_per_row);
    return !list.names.empty();
}

}  // namespace

int pick_file(char* result, const char* pattern, int mode) {
    std::string pattern_copy = pattern;  // the result may be the pattern's own buffer
    PickerList list;
    // Left before the window is opened, so there is no screen to restore.
    if (!list_matches(pattern_copy.c_str(), mode, list))
        return report_message(pattern_copy.c_str(), message_text(141), report_error);

    show_key_help(picker_key_help);
    // The window holds only a pointer to this text, so the string has to outlive the opening.
    std::string title = " " + pattern_copy + " ";
    FramedWindow window = upper_screen_window(title.c_str(), normal_attribute);
    window.screen_mode = 0;
    if (open_framed_window(window) == 0) return 0;
    draw_page(list);
    hide_cursor();

    Outcome outcome = Outcome::going_on;
    while (outcome == Outcome::going_on) {
        draw_name(list, list.current(), list.screen_row, list.column, highlight_attribute);
        int key = read_key();
        // The highlight is taken off before the key is acted on; otherwise a scroll would carry
        // the coloured name along.
        draw_name(list, list.current(), list.screen_row, list.column, normal_attribute);
        outcome = act_on_key(list, key);
    }
    if (outcome == Outcome::chosen) {
        std::string chosen = pattern_copy.substr(0, dos_name_offset(pattern_copy.c_str())) + list.names[list.current()];
        set_name(result, chosen.c_str());
    }
    close_framed_window(window);
    clear_key_help_row();
    show_cursor();
    return outcome == Outcome::chosen ? 1 : 0;
}
