// HP-GL input: three settings bytes, then the plot file. The file goes through the
// whole command-line run (reader, placement, optimizer, output pass to the chosen
// writer); whatever our writer wrote is then read back by its own reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/configuration.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_start_process();
    fuzz_clean_directory();
    FuzzRunSettings settings = fuzz_settings_from(data, size, format_hp75xx);
    std::string input = fuzz_write_plot_input(settings, "HP", data, size);
    fuzz_reset_state(settings);
    int result = fuzz_command_line_run(input.c_str(), "OUT");
    if (fuzz_twice_wanted()) {
        std::string first = fuzz_output_files();
        fuzz_clean_directory();
        fuzz_write_plot_input(settings, "HP", data, size);
        fuzz_reset_state(settings);
        if (fuzz_command_line_run(input.c_str(), "OUT") != result) fuzz_fail("a second run gave another result");
        if (fuzz_output_files() != first) fuzz_fail("a second run wrote another output");
    }
    if (result == 0) fuzz_read_outputs_back(settings);
    return 0;
}
