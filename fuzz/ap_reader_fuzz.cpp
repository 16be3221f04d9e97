// AP-7252A and AP-7251 input: three settings bytes, then the plot file. The file goes through the
// whole command-line run (reader, placement, optimizer, output pass to the chosen
// writer); whatever our writer wrote is then read back by its own reader.
#include <cstddef>
#include <cstdint>

#include "config/configuration.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_start_process();
    fuzz_clean_directory();
    FuzzRunSettings settings = fuzz_settings_from(data, size, format_ap7252a);
    std::size_t skip = size < fuzz_settings_bytes ? size : fuzz_settings_bytes;
    fuzz_write_file("IN.AP", data + skip, size - skip);
    fuzz_reset_state(settings);
    int result = fuzz_command_line_run("IN.AP", "OUT");
    if (result == 0) fuzz_read_outputs_back(settings);
    return 0;
}
