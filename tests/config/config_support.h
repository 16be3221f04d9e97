#pragma once
// Shared pieces of the configuration tests: a fresh state of every global the configuration,
// pen table and file name code touch, and line-mode answers with the lines written collected.
#include <cstdio>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/line_io.h"
#include "support/line_answers.h"
#include "run/output_files.h"
#include "run/run_state.h"

// Menu mode outside start-up: errors are shown and the program goes on, a missing pen table
// becomes a new table without a word.
inline void reset_config_state() {
    close_file(input_stream);
    live_configuration = Configuration{};
    live_configuration.language = language_english;
    saved_configuration = live_configuration;
    configuration_saved_flag = false;
    for (int format = 0; format < plot_format_count; ++format)
        format_defaults[format] = initial_format_defaults[format];
    choice_lists = initial_choice_lists;
    input_pen_range = PenRange{1, 24};
    output_pen_range = PenRange{1, 24};
    pen_table = PenTableState{};
    file_names = FileNames{};
    reporting = ReportingState{};
    program_state = ProgramState{};
    program_state.activity = activity_main_menu;
    run_formats = RunFormats{};
    output_files = OutputFilesState{};
    emission = EmissionState{};
}

using LineCapture = LineAnswers;

// The offer flags of a choice list as digits, "0110" and so on.
inline std::string offers_of(const Choice* list) {
    std::string flags;
    for (int i = 0; list[i].message != 0; ++i) flags += static_cast<char>('0' + list[i].offer);
    return flags;
}
