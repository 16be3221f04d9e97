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
        // SIGTERM or SIGHUP while the question waits: the program ends as after a break.
        if (!got && termination_requested) exit_program(1);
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

namespace {

// The line of a message that came once too often: counted only. A question answered yes
// before is not asked again; it counts as a warning of the run.
struct Bounding {
    bool held_back = false;
    int kind = report_error;
};

Bounding bound_message(const char* key_subject, const char* text, int kind) {
    Bounding result{false, kind};
    if (!during_run()) return result;
    std::string key = key_subject ? key_subject : "";
    key += '\x1f';
    if (text) key += text;
    MessageCount& count = reporting.run_messages[key];
    if (kind == report_question) {
        if (!count.answered_yes) return result;
        result.kind = report_warning;
    }
    if (count.lines >= lines_per_message) {
        ++count.held_back;
        result.held_back = true;
    } else {
        ++count.lines;
    }
    return result;
}

void remember_answer(const char* key_subject, const char* text, int16_t answer) {
    if (!during_run() || answer != answer_yes) return;
    std::string key = key_subject ? key_subject : "";
    key += '\x1f';
    if (text) key += text;
    reporting.run_messages[key].answered_yes = true;
}

int16_t report_line(const char* subject, const char* text, int kind);

// input_error: a message about the input at a position of it; only such a question is not
// asked again once answered yes (a user break, for one, is asked every time).
int16_t report_keyed(const char* key_subject, const char* subject, const char* text, int kind,
                     bool input_error) {
    Bounding bounding = bound_message(key_subject, text, kind);
    if (bounding.held_back) {
        if (bounding.kind == report_error) reporting.error_count = static_cast<int16_t>(reporting.error_count + 1);
        if (bounding.kind == report_warning)
            reporting.warning_count = static_cast<int16_t>(reporting.warning_count + 1);
        return bounding.kind == report_question ? int16_t{answer_yes} : int16_t{0};
    }
    int16_t answer = report_line(subject, text, bounding.kind);
    if (input_error && kind == report_question && bounding.kind == report_question)
        remember_answer(key_subject, text, answer);
    return kind == report_question && bounding.kind != report_question ? int16_t{answer_yes} : answer;
}

}  // namespace

int16_t report_message(const char* subject, const char* text, int kind) {
    return report_keyed(subject, subject, text, kind, false);
}

void forget_run_messages() { reporting.run_messages.clear(); }

void report_held_back_lines() {
    std::map<std::string, MessageCount> counts = std::move(reporting.run_messages);
    reporting.run_messages.clear();
    for (const auto& [key, count] : counts) {
        if (count.held_back == 0) continue;
        std::string message = key;
        std::size_t separator = message.find('\x1f');
        std::string subject = message.substr(0, separator);
        std::string text = message.substr(separator + 1);
        std::string what = subject.empty() ? text : subject + ": " + text;
        std::string format = language_text("%s: %lu more like this, not shown", "%s: ещё %lu таких, не показаны");
        std::string line = text_format(format.c_str(), what.c_str(), count.held_back);
        show_status(line.c_str(), 12);
    }
}

namespace {

int16_t report_line(const char* subject, const char* text, int kind) {
    reporting.last_write_result = 0;
    if (kind == report_error) reporting.error_count = static_cast<int16_t>(reporting.error_count + 1);
    if (kind == report_warning)
        reporting.warning_count = static_cast<int16_t>(reporting.warning_count + 1);

    std::string line;
    if (subject) {
        line = subject;
        line += ": ";
    }
    // The line is cut to the 80 columns of the status row; a subject that takes more than half
    // of them (a long file name) keeps its whole text, which would be lost otherwise.
    if (text && line.size() > 40)
        line += text;
    else if (text && line.size() < 80)
        line.append(text, 0, 80 - line.size());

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

}  // namespace

int16_t report_at_position(const char* subject, const char* text, int kind) {
    long position = input_position();
    // Positions were 32-bit: a stream without a position shows as 0xffffffff.
    auto shown = static_cast<unsigned long>(static_cast<uint32_t>(position));
    std::string located = text_format("(fpos=%#lx) %s", shown, subject ? subject : "");
    // The position tells one occurrence from the next; the kind of message is the same.
    return report_keyed(subject, located.c_str(), text, kind, true);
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
    report_held_back_lines();
    show_status(message_text(120), 7);
    // Files written to take another's place go unless the run completed them; work files are
    // only this program's while it holds the directory's lock (another run may be at work).
    // A run ended in its midst still has its streams open: what they hold is not wanted.
    abandon_replacements();
    for (StreamSlot* slot : {&output_stream, &input_stream, &element_stream, &segment_stream, &reorder_stream})
        discard_stream(*slot);
    if (holds_directory_lock()) delete_work_files();
    close_file(report_stream);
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
