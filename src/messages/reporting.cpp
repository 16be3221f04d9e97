#include "messages/reporting.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/file_services.h"
#include "files/input_bytes.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "platform/codepage866.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/line_io.h"

ReportingState reporting;

namespace {

struct ExitState {
    bool exiting = false;  // a failure while cleaning up must not start the exit again
};
ExitState exit_state;

struct QuestionForm {
    int (*ask)(const char* question, int default_answer) = nullptr;
};
QuestionForm question_form;

bool during_run() {
    return program_state.activity == activity_conversion_run ||
           program_state.activity == activity_schematic_conversion;
}

// The screen roads need a screen: without one the texts go to standard output rather than
// into a screen nobody sees, and questions are answered from standard input.
bool messages_on_screen() { return screen_messages_rule() && screen_in_use(); }

int text_length(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

void write_at(int column, int row, const char* text, int colour) {
    goto_xy(column, row);
    text_colour(colour);
    put_text(text);
}

// Draws a segment list centred on row; returns its start column.
int draw_segments(int row, const TextSegment* list) {
    int total = 0;
    for (const TextSegment* segment = list; segment->message != 0; ++segment)
        total += text_length(message_text(segment->message));
    int start = 40 - (total + 1) / 2;
    if (start < 1) start = 1;
    goto_xy(start, row);
    for (const TextSegment* segment = list; segment->message != 0; ++segment) {
        text_colour(segment->colour);
        put_text(message_text(segment->message));
    }
    return start;
}

// The status line on the screen or as a plain line, without the copy into the run report.
void display_status(const char* text, int colour) {
    if (messages_on_screen()) {
        uint8_t attribute = active_console().screen.attribute;
        clear_status_row();
        int column = centre_column(text);
        std::string shown = text;
        // A line of 80 characters or more has no centre: it starts at column 1, cut to the row.
        if (column < 1) {
            column = 1;
            if (shown.size() > screen_width) shown.resize(screen_width);
        }
        write_at(column, status_row, shown.c_str(), colour);
        goto_xy(column, status_row);
        text_attribute(attribute);
        update_screen();
    } else {
        plain_write_line(text);
        plain_flush();
    }
}

int ask_on_lines(const char* question) {
    char answer[16];
    for (;;) {
        plain_write(question);
        plain_write("(Y/N)");
        plain_flush();
        bool got = plain_read_line(answer, 15);
        plain_write_line("");
        plain_flush();
        // With the input at its end nobody can answer: no, which changes nothing.
        if (!got) return answer_no;
        auto first = cp866_upper(static_cast<uint8_t>(answer[0]));
        if (first == 'Y') return answer_yes;
        if (first == 'N') return answer_no;
    }
}

void write_report(const char* text) {
    if (report_stream.is_open()) std::fputs(text, report_stream.stream);
}

}  // namespace

namespace {
void report_file_text(const char* name, const char* text) { report_message(name, text, report_error); }
void report_file_message(const char* name, int message) {
    report_message(name, message_text(message), report_error);
}
// Before main: a failure met in the file services is reported like any other error.
[[maybe_unused]] const bool file_failures_reported =
    (file_failure_reporting = FileFailureReporting{report_file_text, report_file_message}, true);
}  // namespace

bool screen_messages_rule() {
    int16_t activity = program_state.activity;
    return (program_state.menu_mode && activity != activity_start_up) ||
           activity == activity_configuration_screen || activity == activity_pen_table_editor ||
           activity == activity_graphics_view;
}

bool screen_key_help_rule() {
    int16_t activity = program_state.activity;
    return program_state.menu_mode || activity == activity_start_up ||
           activity == activity_configuration_screen || activity == activity_graphics_view ||
           activity == activity_pen_table_editor;
}

bool row_clearing_rule() {
    int16_t activity = program_state.activity;
    return program_state.menu_mode || activity == activity_configuration_screen ||
           activity == activity_pen_table_editor;
}

bool pause_rule() { return row_clearing_rule() && program_state.activity != activity_start_up; }

int16_t report_message(const char* subject, const char* text, int kind) {
    reporting.last_write_result = 0;
    if (kind == report_error) reporting.error_count = static_cast<int16_t>(reporting.error_count + 1);
    if (kind == report_warning)
        reporting.warning_count = static_cast<int16_t>(reporting.warning_count + 1);

    std::string line;
    if (subject) {
        line = subject;
        line += ": ";
    }
    if (text && line.size() < 80) line.append(text, 0, 80 - line.size());

    if (program_state.activity == activity_conversion_run) {
        if (kind == report_warning) write_report(message_text(100));
        if (kind == report_error) write_report(message_text(99));
    }
    show_status(line.c_str(), 12);
    beep();

    if (kind == report_warning) return 0;
    if (kind == report_question) {
        int answer = ask_user(message_text(101), answer_no);
        if (answer == answer_yes && during_run()) {
            show_key_help(run_key_help);
            show_progress_line_again();
        } else if (row_clearing_rule() && program_state.activity != activity_start_up) {
            clear_status_row();
        }
        return static_cast<int16_t>(answer);
    }
    if (program_state.activity == activity_start_up) exit_program(1);
    if (pause_rule() && screen_in_use()) {
        const char* press = message_text(102);
        write_at(centre_column(press), question_row, press, 7);
        read_key();
        clear_question_row();
        clear_status_row();
    }
    return 0;
}

int16_t report_at_position(const char* subject, const char* text, int kind) {
    long position = input_position();
    // Positions were 32-bit: a stream without a position shows as 0xffffffff.
    auto shown = static_cast<unsigned long>(static_cast<uint32_t>(position));
    std::string located = text_format("(fpos=%#lx) %s", shown, subject ? subject : "");
    return report_message(located.c_str(), text, kind);
}

void show_status(const char* text, int colour) {
    if (!text) text = "";
    if (std::strstr(text, "...") && colour == 7 && during_run()) {
        std::snprintf(reporting.progress_line, sizeof reporting.progress_line, "%s", text);
        reporting.progress_colour = static_cast<int16_t>(colour);
    }
    display_status(text, colour);
    if (during_run() && report_stream.is_open()) {
        reporting.last_write_result = std::fprintf(report_stream.stream, "%s\n", text);
        if (reporting.last_write_result < 0) reporting.last_write_error = errno;
    }
}

int ask_user(const char* question, int default_answer) {
    if (!question) question = "";
    if (!messages_on_screen() || !question_form.ask) return ask_on_lines(question);
    clear_question_row();
    set_scratch_message(question, question);
    return question_form.ask(question, default_answer);
}

void install_question_form(int (*ask)(const char* question, int default_answer)) {
    question_form.ask = ask;
}

void show_key_help(const TextSegment* list) {
    if (screen_key_help_rule()) {
        uint8_t attribute = active_console().screen.attribute;
        clear_key_help_row();
        int start = draw_segments(key_help_row, list);
        int first = list->message != 0 ? text_length(message_text(list->message)) : 0;
        text_attribute(attribute);
        goto_xy(start + first - 1, key_help_row);
        update_screen();
        return;
    }
    std::string line;
    for (const TextSegment* segment = list; segment->message != 0; ++segment)
        line += message_text(segment->message);
    plain_write_line(line.c_str());
    plain_flush();
}

void show_title_line(int row, const TextSegment* list) {
    uint8_t attribute = active_console().screen.attribute;
    draw_segments(row, list);
    text_attribute(attribute);
}

int centre_column(const char* text) {
    int half = text_length(text) / 2;
    return half <= 40 ? 40 - half : 0;
}

namespace {
void clear_row(int row) {
    goto_xy(1, row);
    clear_to_end_of_row();
}
}  // namespace

void clear_question_row() {
    if (row_clearing_rule()) clear_row(question_row);
}

void clear_status_row() {
    if (row_clearing_rule()) clear_row(status_row);
}

void clear_key_help_row() { clear_row(key_help_row); }

void show_progress_line_again() {
    if (reporting.progress_line[0]) display_status(reporting.progress_line, reporting.progress_colour);
}

void show_progress_row(const char* text) {
    std::snprintf(reporting.progress_line, sizeof reporting.progress_line, "%s", text ? text : "");
    reporting.progress_colour = 7;
    display_status(reporting.progress_line, 7);
}

bool status_on_screen() { return messages_on_screen(); }

void forget_progress_line() {
    reporting.progress_line[0] = '\0';
    reporting.progress_colour = 7;
}

int rename_or_report(const char* old_name, const char* new_name) {
    if (dos_rename(old_name, new_name) == 0) return 1;
    report_message(old_name, "rename error", report_error);
    return 0;
}

void remove_work_files() {
    show_status(message_text(120), 7);
    close_file(report_stream);
    delete_matching_files("*.$WF");
}

void exit_program(int code) {
    if (!exit_state.exiting) {
        exit_state.exiting = true;
        remove_work_files();
        for (const char* name : {"$VIEW.SCH", "$TMP.PEN", "$TMP.CFG", "$CFGPEN.WF"}) dos_remove(name);
        if (program_state.menu_mode && program_state.activity != activity_start_up) {
            text_attribute(7);
            set_window(1, 1, screen_width, screen_height);
            clear_window();
            update_screen();
        }
    }
    end_text_mode();
    restore_terminal();
    plain_flush();
    std::exit(code);
}

std::string text_format(const char* format, ...) {
    char small[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (length < 0) return "";
    if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, static_cast<std::size_t>(length));
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    va_start(arguments, format);
    std::vsnprintf(large.data(), large.size(), format, arguments);
    va_end(arguments);
    large.resize(static_cast<std::size_t>(length));
    return large;
}
