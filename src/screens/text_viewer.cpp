// The text file viewer: the whole file in memory, 20 lines of at most 77 characters at a time
// inside a framed window, moved by lines, pages and sideways.
#include "screens/text_viewer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "screens/framed_window.h"

TextViewerState text_viewer_state;

namespace {

constexpr int shown_lines = 20;
constexpr int shown_characters = 77;
constexpr int inside_left = 2, inside_top = 2, inside_right = 79, inside_bottom = 21;
constexpr int text_attribute_of_viewer = 0x0A;

// The text and where each of its lines starts. Lines end at a line feed; a carriage return
// in front of it belongs to the line end, so files with either kind of line end read alike.
struct ViewedText {
    std::string bytes;
    std::vector<std::size_t> line_starts;
    int top = 1;       // the line on the first row, from 1
    int last_top = 1;  // the line count less 20, at least 1

    int line_count() const { return static_cast<int>(line_starts.size()); }
};

void find_lines(ViewedText& text) {
    text.line_starts.push_back(0);
    for (std::size_t i = 0; i < text.bytes.size(); ++i)
        if (text.bytes[i] == '\n') text.line_starts.push_back(i + 1);
    text.last_top = text.line_count() - shown_lines;
    if (text.last_top < 1) text.last_top = 1;
}

// Draws line number `line` (from 1) on a row of the inside, from the first column shown.
void draw_line(const ViewedText& text, int line, int row) {
    goto_xy(1, row);
    clear_to_end_of_row();
    if (line < 1 || line > text.line_count()) return;
    std::size_t start = text.line_starts[static_cast<std::size_t>(line - 1)];
    std::size_t end = text.bytes.find('\n', start);
    if (end == std::string::npos) end = text.bytes.size();
    if (end > start && text.bytes[end - 1] == '\r') --end;
    std::size_t skip = static_cast<std::size_t>(text_viewer_state.first_column - 1);
    if (end - start <= skip) return;  // shorter than the sideways offset: an empty row
    std::size_t count = end - start - skip;
    if (count > shown_characters) count = shown_characters;
    for (std::size_t i = 0; i < count; ++i)
        put_character_at(static_cast<int>(i) + 1, row, static_cast<unsigned char>(text.bytes[start + skip + i]));
}

void redraw(const ViewedText& text) {
    clear_window();
    for (int row = 1; row <= shown_lines; ++row) draw_line(text, text.top + row - 1, row);
    goto_xy(1, 1);
}

void scroll_inside(int direction) {
    scroll_rectangle(inside_left, inside_top, inside_right, inside_bottom, 1, direction,
                     text_attribute_of_viewer);
}

// One key of the viewer: a move, a redraw, or nothing at the ends of the text.
void act_on_key(ViewedText& text, int key) {
    int& offset = text_viewer_state.first_column;
    switch (key) {
    case key_home:
        if (text.top == 1 && offset == 1) return;
        offset = 1;
        text.top = 1;
        break;
    case key_end:
        if (text.top == text.last_top && offset == 1) return;
        offset = 1;
        text.top = text.last_top;
        break;
    case key_up:
        if (text.top == 1) return;
        --text.top;
        scroll_inside(scroll_down);
        draw_line(text, text.top, 1);
        goto_xy(1, 1);
        return;
    case key_down:
        if (text.top >= text.last_top) return;
        ++text.top;
        scroll_inside(scroll_up);
        draw_line(text, text.top + shown_lines - 1, shown_lines);
        goto_xy(1, 1);
        return;
    case key_page_up:
        if (text.top == 1) return;
        text.top = text.top - shown_lines < 1 ? 1 : text.top - shown_lines;
        break;
    case key_page_down:
        if (text.top >= text.last_top) return;
        text.top = text.top + shown_lines > text.last_top ? text.last_top : text.top + shown_lines;
        break;
    case key_left:
        if (offset == 1) return;
        --offset;
        break;
    case key_right:
        if (offset < INT_MAX / 2) ++offset;
        break;
    case key_ctrl_left:
        if (offset == 1) return;
        offset = offset - 10 < 1 ? 1 : offset - 10;
        break;
    case key_ctrl_right:
        if (offset < INT_MAX / 2) offset += 10;
        break;
    default:
        beep();
        return;
    }
    redraw(text);
}

// The whole file, or false after the failure was reported.
bool read_whole_file(const char* name, long length, StreamSlot& file, BlockSlot& buffer, ViewedText& text) {
    if (open_file(file, name, "rb") == 0) return false;
    if (alloc_block(buffer, static_cast<std::size_t>(length) + 1) == 0) return false;
    errno = 0;
    std::size_t got = std::fread(buffer.block, 1, static_cast<std::size_t>(length), file.stream);
    if (got != static_cast<std::size_t>(length)) {
        report_message(name, system_error_text(errno != 0 ? errno : EIO), report_error);
        clear_key_help_row();
        return false;
    }
    text.bytes.assign(static_cast<const char*>(buffer.block), got);
    return true;
}

}  // namespace

int view_text_file(const char* name) {
    close_file(report_stream);  // its contents complete on disk
    long length = dos_file_length(name);
    if (length == 0) return 0;
    StreamSlot file;
    BlockSlot buffer;
    ViewedText text;
    if (!read_whole_file(name, length, file, buffer, text)) {
        free_block(buffer);
        close_file(file);
        return 0;
    }
    show_key_help(viewer_key_help);
    if (program_state.menu_mode) clear_status_row();
    find_lines(text);

    std::string title(1, ' ');
    title.append(name).push_back(' ');
    FramedWindow window = upper_screen_window(title.c_str(), text_attribute_of_viewer);
    if (open_framed_window(window) == 0) {
        clear_key_help_row();
        free_block(buffer);
        close_file(file);
        return 0;
    }
    redraw(text);
    hide_cursor();
    for (int key = read_key(); key != key_escape; key = read_key()) act_on_key(text, key);

    close_framed_window(window);
    free_block(buffer);
    close_file(file);
    show_cursor();
    clear_key_help_row();
    return 1;
}
