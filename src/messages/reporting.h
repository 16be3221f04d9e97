#pragma once
// The one routine for errors, warnings and questions, the status, question and key-help rows,
// and the orderly exit. Output goes to the screen or to plain lines by the routing rules.
#include <cstdint>
#include <map>
#include <string>

enum ReportKind : int { report_error = 0, report_warning = 1, report_question = 2 };

// Answers of questions.
constexpr int answer_yes = 0;
constexpr int answer_no = 1;

// Screen rows of the messages.
constexpr int question_row = 22;
constexpr int status_row = 23;
constexpr int key_help_row = 25;

// A line of coloured message texts, ended by the first segment whose message is 0.
struct TextSegment {
    int16_t colour;
    int16_t message;
};
extern const TextSegment main_menu_key_help[];
extern const TextSegment run_key_help[];
extern const TextSegment viewer_key_help[];
extern const TextSegment picker_key_help[];
extern const TextSegment configuration_title[];
extern const TextSegment program_title[];

// How often one message (its text and its subject without the input position) came in a run.
struct MessageCount {
    unsigned long lines = 0;      // shown and reported
    unsigned long held_back = 0;  // beyond the bound: counted only
    bool answered_yes = false;    // a question of this kind is not asked again in the run
};
// A run shows and reports this many lines of one message; the rest are counted and told in one
// line at the end of the run.
constexpr unsigned long lines_per_message = 10;

struct ReportingState {
    int16_t error_count = 0;
    int16_t warning_count = 0;
    int last_write_result = 0;  // of the last write to the run report; -1 is a failed write
    // The system's error number of the failed write, taken at once: anything the program does
    // before the progress check reports it may set errno again.
    int last_write_error = 0;
    char progress_line[80] = {};
    int16_t progress_colour = 7;
    std::map<std::string, MessageCount> run_messages;
};
extern ReportingState reporting;

// subject and text may be null. Errors and warnings return 0; a question 0 for yes, 1 for no.
int16_t report_message(const char* subject, const char* text, int kind);
// As report_message, the subject prefixed with the byte position of the input file.
int16_t report_at_position(const char* subject, const char* text, int kind);
void show_status(const char* text, int colour);
// A new run counts its messages afresh.
void forget_run_messages();
// One line for each message of the run that had lines held back, with how many; then forgets.
void report_held_back_lines();
int ask_user(const char* question, int default_answer);
// The screens' one-field question form on the question row (0 yes, 1 no), installed with the
// screens; until then a question is asked as a plain line even while a screen is in use.
void install_question_form(int (*ask)(const char* question, int default_answer));
void show_key_help(const TextSegment* list);
void show_title_line(int row, const TextSegment* list);
int centre_column(const char* text);
void clear_question_row();
void clear_status_row();
void clear_key_help_row();
void forget_progress_line();
// Shows the remembered progress line again, after a question has covered the status row.
void show_progress_line_again();
// The progress row of a long step (a plot on its way to the plotter): shown on the status row
// and remembered as the progress line, but not copied into the run report.
void show_progress_row(const char* text);
// True while messages go to the screen rather than to plain lines.
bool status_on_screen();
int rename_or_report(const char* old_name, const char* new_name);
void remove_work_files();
[[noreturn]] void exit_program(int code);

// The routing rules.
bool screen_messages_rule();
bool screen_key_help_rule();
bool row_clearing_rule();
bool pause_rule();

// printf-style formatting into a string, in the C locale.
std::string text_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
