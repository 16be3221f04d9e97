// The hand-over file "$CFGPEN.WF" of resume mode: the input is the file. A damaged or planted
// file must be refused whole, leaving the names and flags as they were; a good one must give
// names the name buffers hold (no control characters, no wildcards) and must come back
// unchanged through the view's own writing and a second reading.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "messages/program_state.h"
#include "pcad/hand_over_file.h"
#include "fuzz_support.h"

namespace {

struct HandedOver {
    std::string configuration;
    std::string pen_table;
    bool saved;
    bool valid;
    bool operator==(const HandedOver&) const = default;
};

HandedOver current() {
    return HandedOver{file_names.configuration_file_name, file_names.pen_table_file_name, configuration_saved_flag,
                      pen_table.file_valid};
}

void start_resuming() {
    fuzz_reset_program_state();
    program_state.menu_mode = true;
    program_state.resume_mode = true;
    // A bad file at start-up ends the program; here it is only reported.
    program_state.activity = activity_graphics_view;
    set_name(file_names.configuration_file_name, "$TMP.CFG");
    set_name(file_names.pen_table_file_name, "$TMP.PEN");
    configuration_saved_flag = true;
    pen_table.file_valid = false;
}

void check_name(const std::string& name) {
    if (name.empty()) fuzz_fail("an empty name was taken");
    if (name.size() >= name_buffer_size) fuzz_fail("a name longer than a name buffer was taken");
    for (unsigned char c : name) {
        if (c < 32 || c == 127) fuzz_fail("a name with a control character was taken");
        if (c == '*' || c == '?') fuzz_fail("a name with a wildcard was taken");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_start_process();
    fuzz_clean_directory();
    fuzz_write_file(hand_over_file_name, data, size);
    start_resuming();

    const HandedOver before = current();
    int read = read_hand_over_file();
    if (read != 0 && read != 1) fuzz_fail("read_hand_over_file: neither 0 nor 1");
    if (read == 0) {
        if (!(current() == before)) fuzz_fail("a refused hand-over file changed a name or a flag");
        return 0;
    }
    const HandedOver taken = current();
    check_name(taken.configuration);
    check_name(taken.pen_table);

    // What was taken is handed over again by the next view and read back the same.
    if (write_hand_over_file() != 1) fuzz_fail("write_hand_over_file refused what was read");
    start_resuming();
    if (read_hand_over_file() != 1) fuzz_fail("the view's own hand-over file was refused");
    if (!(current() == taken)) fuzz_fail("the names or flags changed in a write and read");
    return 0;
}
