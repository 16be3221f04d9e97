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

// Line-mode answers come from a string; the lines written are collected.
class LineCapture {
public:
    explicit LineCapture(const std::string& answers = "") {
        input_ = std::tmpfile();
        if (input_) {
            std::fwrite(answers.data(), 1, answers.size(), input_);
            std::rewind(input_);
        }
        output_ = std::tmpfile();
        line_streams.input = input_;
        line_streams.output = output_;
    }
    ~LineCapture() {
        line_streams = LineStreams{};
        if (input_) std::fclose(input_);
        if (output_) std::fclose(output_);
    }
    LineCapture(const LineCapture&) = delete;
    LineCapture& operator=(const LineCapture&) = delete;

    std::string output() const {
        std::string text;
        if (!output_) return text;
        std::fflush(output_);
        long end = std::ftell(output_);
        std::rewind(output_);
        text.resize(static_cast<std::size_t>(end < 0 ? 0 : end));
        text.resize(std::fread(text.data(), 1, text.size(), output_));
        std::fseek(output_, 0, SEEK_END);
        return text;
    }

private:
    std::FILE* input_ = nullptr;
    std::FILE* output_ = nullptr;
};

// The offer flags of a choice list as digits, "0110" and so on.
inline std::string offers_of(const Choice* list) {
    std::string flags;
    for (int i = 0; list[i].message != 0; ++i) flags += static_cast<char>('0' + list[i].offer);
    return flags;
}
