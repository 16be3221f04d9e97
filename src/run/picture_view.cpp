// The graphics view on a machine without the P-CAD viewer: the plot file, read in the
// configured output format and placed as it lies, drawn as "$VIEW.SVG" on the sheet of that
// format, and shown by the desktop's viewer when there is a desktop.
#include <cstring>

#include "config/configuration.h"
#include "config/file_names.h"
#include "drawing/hard_clip.h"
#include "drawing/placement.h"
#include "drawing/run_data.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "preview/desktop_viewer.h"
#include "preview/preview_row.h"
#include "run/report.h"
#include "run/run_state.h"

namespace {

constexpr const char* picture_file = "$VIEW.SVG";

// As the schematic view fails: reported already; the counts start again for the view screen.
int picture_failed(bool preview) {
    run_output_state.preview = preview;
    file_names.output_file_name[0] = '\0';
    close_run_streams();
    return 1;
}

// The sheet of the configured output format's paper, where the file's coordinates belong;
// then the schematic's area, in which the file lies as it is without a question.
void take_sheet_of_output_format() {
    Configuration& configuration = live_configuration;
    int16_t device = configuration.output_device;
    configuration.output_device = device_disk;
    if (valid_format(configuration.output_format) &&
        compute_hard_clip(configuration.output_format, configuration.paper_size))
        take_preview_sheet();
    configuration.output_device = device;
    compute_hard_clip(format_sch, paper_a);
}

}  // namespace

int view_as_picture() {
    program_state.activity = activity_schematic_conversion;
    reporting.error_count = 0;
    reporting.warning_count = 0;
    reporting.last_write_result = 0;
    forget_progress_line();
    show_key_help(run_key_help);
    bool preview = run_output_state.preview;
    if (!prepare_run_formats()) return picture_failed(preview);
    run_output_state.preview = true;
    set_name(file_names.output_file_name, picture_file);
    set_preview_file_name(picture_file);
    if (!write_report_header()) return picture_failed(preview);
    program_state.report_file_offered = true;
    program_state.error_file_offered = false;
    run_settings.window_mode = window_as_input;
    take_sheet_of_output_format();
    if (!read_drawing() || !place_drawing() || output_step() != 0 || !check_progress())
        return picture_failed(preview);
    run_output_state.preview = preview;
    file_names.output_file_name[0] = '\0';
    close_run_streams();
    show_status(text_format(message_text(247), picture_file).c_str(), 7);
    show_on_desktop(picture_file);
    return 0;
}
