#pragma once
// Shared by the HP-GL tests: input held in memory as the run's input stream, answers to the
// questions a run asks (line mode reads them from standard input), and the reader's state
// reset to what a fresh conversion run starts from.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/configuration.h"
#include "config/pen_table.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "hpgl/labels.h"
#include "hpgl/lexer.h"
#include "hpgl/reader.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "run/run_state.h"

// Standard input replaced by a file of answers for the lifetime of the object; afterwards it
// reads from /dev/null, so a test never waits on the terminal.
class ScriptedAnswers {
public:
    explicit ScriptedAnswers(const std::string& answers) {
        char name[] = "/tmp/dravinox-answers-XXXXXX";
        int descriptor = mkstemp(name);
        if (descriptor >= 0) {
            path_ = name;
            FILE* file = fdopen(descriptor, "wb");
            std::fwrite(answers.data(), 1, answers.size(), file);
            std::fclose(file);
            if (std::freopen(path_.c_str(), "rb", stdin) == nullptr) path_.clear();
        }
    }
    ~ScriptedAnswers() {
        if (std::freopen("/dev/null", "rb", stdin) == nullptr) std::clearerr(stdin);
        if (!path_.empty()) std::remove(path_.c_str());
    }
    ScriptedAnswers(const ScriptedAnswers&) = delete;
    ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;

private:
    std::string path_;
};

// A conversion run in line mode, HP 75xx to HP 75xx, one input file, every state of the
// HP-GL reader, the emission and the lexer at its start values.
inline void reset_hpgl_run_state() {
    program_state = ProgramState{};
    program_state.menu_mode = false;
    program_state.main_menu_wanted = false;
    program_state.activity = activity_conversion_run;
    reporting = ReportingState{};
    live_configuration = Configuration{};
    live_configuration.language = language_english;
    live_configuration.input_format = format_hp75xx;
    live_configuration.output_format = format_hp75xx;
    live_configuration.input_separate_files = choice_no;
    live_configuration.output_separate_files = choice_no;
    run_formats = RunFormats{format_hp75xx, format_hp75xx, false, false};
    run_counts = RunCounts{};
    input_pen_range = PenRange{1, 24};
    output_pen_range = PenRange{1, 24};
    pen_table = PenTableState{};
    for (int pen = 1; pen < pen_entry_count; ++pen) pen_table.entries[pen].output_pen = static_cast<int8_t>(pen);
    pen_table.loaded = true;
    emission = EmissionState{};
    hpgl_reader = HpglReaderState{};
    hpgl_lexer = HpglLexerState{};
    hpgl_coordinates = HpglCoordinateState{};
    label_state = LabelState{};
    input_unit = 24.88;
    plotter_position = Point{};
}

// The input stream reading from a copy of text in memory.
class MemoryInput {
public:
    explicit MemoryInput(const std::string& text) : text_(text) {
        if (input_stream.stream != nullptr) std::fclose(input_stream.stream);
        input_stream.stream = text_.empty() ? std::fopen("/dev/null", "rb")
                                            : fmemopen(text_.data(), text_.size(), "rb");
    }
    ~MemoryInput() {
        if (input_stream.stream != nullptr) std::fclose(input_stream.stream);
        input_stream.stream = nullptr;
    }
    MemoryInput(const MemoryInput&) = delete;
    MemoryInput& operator=(const MemoryInput&) = delete;

private:
    std::string text_;
};
