// The DRAVINOX_TOL_V1 pen table file: the input is the file. The pair of formats looked up is
// that of the file's first record when it names a readable and a writable format, else
// HP 75xx to HP 75xx. A bad file must leave the table as it was; a good one must be written
// back in place byte for byte (or grow by one record for a new pair); then a drawing using
// every pen is converted with the table.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "messages/program_state.h"
#include "run/run_state.h"
#include "fuzz_support.h"

namespace {

bool same_entries(const PenEntry* a, const PenEntry* b) {
    for (int i = 0; i < pen_entry_count; ++i)
        if (a[i].output_pen != b[i].output_pen || a[i].pen_size != b[i].pen_size ||
            a[i].pen_speed != b[i].pen_speed || a[i].pen_acceleration != b[i].pen_acceleration ||
            a[i].pen_force != b[i].pen_force)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz_start_process();
    fuzz_clean_directory();
    const std::string file(reinterpret_cast<const char*>(data), size);

    int16_t input_format = format_hp75xx;
    int16_t output_format = format_hp75xx;
    if (size >= 18 && data[16] >= 1 && data[16] <= 6 && data[17] >= 1 && data[17] <= 5) {
        input_format = data[16];
        output_format = data[17];
    }
    FuzzRunSettings settings;
    settings.input_format = input_format;
    settings.output_format = output_format;
    settings.output_units = output_format == format_cil5000 ? int16_t{units_step_01mm}
                            : output_format >= format_ap7252a ? int16_t{units_full_step}
                                                              : int16_t{units_hp};
    settings.output_coordinates = output_format == format_ap7252a || output_format == format_ap7251;
    fuzz_reset_state(settings);
    fuzz_command_line_defaults();
    pen_table = PenTableState{};
    fuzz_write_file("DRAVINOX.PEN", file);
    // At start-up a bad file ends the program; here it is only reported.
    program_state.activity = activity_conversion_run;

    PenEntry before[pen_entry_count];
    std::memcpy(before, pen_table.entries, sizeof before);
    char name[name_buffer_size] = "dravinox";
    int loaded = set_pen_table_file(name);
    if (fuzz_read_file("DRAVINOX.PEN") != file) fuzz_fail("loading changed the pen table file");
    if (loaded == 0) {
        if (!same_entries(before, pen_table.entries)) fuzz_fail("a bad file changed the table");
        return 0;
    }
    if (loaded != 1) fuzz_fail("set_pen_table_file: neither 0 nor 1");

    // Written back: the pair's record in place, or a new record at the end.
    bool had_record = pen_table.loaded;
    if (save_pen_table(file_names.pen_table_file_name) != 1) fuzz_fail("save_pen_table failed");
    std::string saved = fuzz_read_file("DRAVINOX.PEN");
    if (had_record && saved != file) fuzz_fail("saving a loaded record changed the file");
    // A file shorter than its header (the magic without its line end) holds no record: it is
    // written anew, a whole header and the record.
    std::size_t kept = file.size() < static_cast<std::size_t>(pen_file_header_bytes) ? 0 : file.size();
    std::size_t header = kept == 0 ? static_cast<std::size_t>(pen_file_header_bytes) : kept;
    if (!had_record && (saved.size() != header + pen_record_bytes || saved.compare(0, kept, file, 0, kept) != 0 ||
                        (kept == 0 && saved.compare(0, 15, "DRAVINOX_TOL_V1") != 0)))
        fuzz_fail("saving a new pair did not append one record");

    // A run with the table: every pen of the input format is drawn.
    pen_table.loaded = true;
    program_state.activity = activity_start_up;
    PenRange pens = format_pen_range(input_format, choice_no);
    fuzz_write_file("IN.DAT", fuzz_sample_drawing(input_format, pens.first, pens.last));
    if (fuzz_command_line_run("IN.DAT", "OUT") == 0) fuzz_read_outputs_back(settings);
    return 0;
}
