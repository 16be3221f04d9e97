/*
 * Settles which formats, pen ranges and pen table a run works with, and how many segment records
 * fit in memory. The choice depends on live_configuration and program_state, so both must be set
 * before prepare_run_formats is called.
 */
#include "drawing/run_data.h"

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/work_files.h"
#include "messages/program_state.h"
#include "platform/memory_figures.h"

RunSettings run_settings;
RunFormats run_formats;
RunCounts run_counts;

int prepare_run_formats() {
    const Configuration& configuration = live_configuration;
    bool viewing = program_state.activity == activity_graphics_view ||
                   program_state.activity == activity_schematic_conversion ||
                   program_state.view_mode;
    // The configured output side becomes the input here, its separate-files choice included;
    // output_pen_range is not touched and keeps its earlier value.
    if (viewing) {
        // The view reads the file a conversion wrote and turns it into a schematic.
        run_formats.input_format = configuration.output_format;
        run_formats.output_format = format_sch;
        run_formats.input_separate = configuration.output_separate_files == choice_yes;
        run_formats.output_separate = false;
        input_pen_range = format_pen_range(configuration.output_format, configuration.output_separate_files);
    } else {
        run_formats.input_format = configuration.input_format;
        run_formats.output_format = configuration.output_format;
        run_formats.input_separate = configuration.input_separate_files == choice_yes;
        run_formats.output_separate = configuration.output_separate_files == choice_yes;
        input_pen_range = format_pen_range(run_formats.input_format, configuration.input_separate_files);
        output_pen_range = format_pen_range(run_formats.output_format, configuration.output_separate_files);
    }
    file_names.input_pen_files = run_formats.input_separate;
    // The loader's result is the function's own, so a failed load stops the run with the formats
    // already changed.
    return load_pen_table(file_names.pen_table_file_name);
}

uint16_t segment_capacity() {
    // Signed 64-bit arithmetic lets a small heap go below zero instead of wrapping: 2100 free
    // bytes give 100 - 200 = -100, returned as 0, while 42000 give 1800.
    int64_t capacity = static_cast<int64_t>(memory_figures.free_near_heap / segment_record_size) - 200;
    return static_cast<uint16_t>(capacity < 0 ? 0 : capacity > 65535 ? 65535 : capacity);
}
