#pragma once
// The globals of a run, back at the values a test starts from. reset_run_globals puts back
// every one of them; the others start from it and set up the kind of run their tests need.
// Every test that changes a run global starts from one of these, so a global that moves to
// another module is a change here only.
#include "ap/reader.h"
#include "ap/writer.h"
#include "cil/reader.h"
#include "cil/writer.h"
#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/clipping.h"
#include "drawing/hard_clip.h"
#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/placement.h"
#include "drawing/reader_support.h"
#include "drawing/run_data.h"
#include "drawing/vectorizers.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "hpgl/labels.h"
#include "hpgl/lexer.h"
#include "hpgl/reader.h"
#include "hpgl/writer.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "optimizer/optimizer.h"
#include "pcad/graphics_view.h"
#include "pcad/pdif_writer.h"
#include "platform/memory_figures.h"
#include "run/run_state.h"

// English texts, the default configuration in both copies and the format defaults and choice
// lists as built in, no names, no prepared formats or pen table, no reports, start-up state,
// no input open; nothing read, placed, clipped, reordered or written.
inline void reset_run_globals() {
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
    output_files = OutputFilesState{};
    reporting = ReportingState{};
    program_state = ProgramState{};
    memory_figures = MemoryFigures{};

    run_settings = RunSettings{};
    run_formats = RunFormats{};
    run_counts = RunCounts{};
    run_output_state = RunOutputState{};

    emission = EmissionState{};
    forget_unsupported_commands();
    input_unit = 24.88;
    plotter_position = Point{};
    placement = PlacementState{};
    output_pass_state = OutputPassState{};
    free_block(segment_buffer);
    output_driver_override = nullptr;
    clipping = ClippingState{};
    pattern_state = PatternState{};
    current_pen_parameters = PenParameters{};
    hard_clip = HardClipArea{};
    window_fields = WindowFields{};
    origin_offset = Point{};

    hpgl_reader = HpglReaderState{};
    hpgl_lexer = HpglLexerState{};
    hpgl_coordinates = HpglCoordinateState{};
    label_state = LabelState{};
    hpgl_writer = HpglWriterState{};
    ap_reader = ApReaderState{};
    ap_writer = ApWriterState{};
    cil_reader = CilReaderState{};
    cil_writer = CilWriterState{};
    optimizer_totals = OptimizerTotals{};
    optimizer_state = OptimizerState{};
    pdif_writer = PdifWriterState{};
    graphics_view = GraphicsViewState{};
}

// The menus outside start-up: errors are shown and the program goes on, a missing pen table
// becomes a new table without a word.
inline void reset_config_state() {
    reset_run_globals();
    program_state.activity = activity_main_menu;
}

// Messages as plain lines, outside a run: the optimizer's status lines are printed.
inline void reset_optimizer_globals() {
    reset_run_globals();
    program_state.menu_mode = false;
    program_state.activity = activity_main_menu;
}

// A command-line run, under way: messages are plain lines, questions read line answers.
inline void reset_drawing_state() {
    reset_run_globals();
    program_state.menu_mode = false;
    program_state.main_menu_wanted = false;
    program_state.activity = activity_conversion_run;
}

// A conversion run from HP 75xx to HP 75xx, one input and one output file, every input pen
// drawn by the output pen of its number.
inline void reset_hpgl_run_state() {
    reset_drawing_state();
    live_configuration.input_format = format_hp75xx;
    live_configuration.output_format = format_hp75xx;
    live_configuration.input_separate_files = choice_no;
    live_configuration.output_separate_files = choice_no;
    run_formats = RunFormats{format_hp75xx, format_hp75xx, false, false};
    for (int pen = 1; pen < pen_entry_count; ++pen) pen_table.entries[pen].output_pen = static_cast<int8_t>(pen);
    pen_table.loaded = true;
}

// The same run between the given formats.
inline void reset_run_state(int16_t input_format, int16_t output_format) {
    reset_hpgl_run_state();
    live_configuration.input_format = input_format;
    live_configuration.output_format = output_format;
    run_formats = RunFormats{input_format, output_format, false, false};
}
