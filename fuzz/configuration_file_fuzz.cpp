// The DXCFG_V1 configuration file: the input is the file. A good file must survive a save and
// a second load unchanged, a bad one must leave the live configuration as it was, and a
// small drawing is then converted with whatever was loaded.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/configuration.h"
#include "config/file_names.h"
#include "messages/program_state.h"
#include "run/run_state.h"
#include "fuzz_support.h"

namespace {

bool same_defaults(const FormatDefaults* a, const FormatDefaults* b) {
    for (int i = 0; i < plot_format_count; ++i) {
        if (std::strcmp(a[i].input_extension, b[i].input_extension) != 0) return false;
        if (std::strcmp(a[i].output_extension, b[i].output_extension) != 0) return false;
        if (a[i].first_pen != b[i].first_pen || a[i].last_pen != b[i].last_pen) return false;
    }
    return true;
}

void start_loading() {
    fuzz_reset_program_state();
    program_state.menu_mode = false;
    program_state.main_menu_wanted = false;
    // A bad file at start-up ends the program; here it is only reported.
    program_state.activity = activity_conversion_run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_start_process();
    fuzz_clean_directory();
    fuzz_write_file("DRAVINOX.CFG", data, size);
    start_loading();

    Configuration before = live_configuration;
    int loaded = load_configuration("DRAVINOX.CFG");
    if (loaded != 0 && loaded != 8) fuzz_fail("load_configuration: neither 0 nor 8 for an existing file");
    if (loaded == 0) {
        if (!(live_configuration == before)) fuzz_fail("a bad file changed the live configuration");
        return 0;
    }
    if (!(live_configuration == saved_configuration)) fuzz_fail("live and saved differ after a load");
    for (int i = 0; i < plot_format_count; ++i)
        if (std::strlen(format_defaults[i].input_extension) > 3 || std::strlen(format_defaults[i].output_extension) > 3)
            fuzz_fail("an extension longer than 3 characters");

    // What was loaded is written and read back unchanged.
    Configuration first = saved_configuration;
    FormatDefaults first_defaults[plot_format_count];
    std::memcpy(first_defaults, format_defaults, sizeof first_defaults);
    if (save_configuration("COPY.CFG") != 1) fuzz_fail("save_configuration failed");
    start_loading();
    if (load_configuration("COPY.CFG") != 8) fuzz_fail("the saved configuration does not load");
    if (!(saved_configuration == first)) fuzz_fail("the configuration changed in a save and load");
    if (!same_defaults(format_defaults, first_defaults)) fuzz_fail("the extensions changed in a save and load");

    // A run with the loaded configuration, as the command line starts one.
    live_configuration = saved_configuration;
    prepare_run_formats();
    fuzz_map_every_pen();
    fuzz_command_line_defaults();
    int16_t format = run_formats.input_format;
    PenRange pens = format_pen_range(format, choice_no);
    std::string drawing = fuzz_sample_drawing(format, pens.first, pens.last);
    FuzzRunSettings written;
    written.output_format = run_formats.output_format;
    int result;
    if (run_formats.input_separate) {
        fuzz_write_file("IN.P01", drawing);
        result = fuzz_command_line_run("IN", "OUT");
    } else {
        fuzz_write_file("IN.DAT", drawing);
        result = fuzz_command_line_run("IN.DAT", "OUT");
    }
    if (result == 0) fuzz_read_outputs_back(written);
    return 0;
}
