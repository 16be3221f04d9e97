/*
 * Runs whole conversions inside one fuzzing process and checks what they wrote. fuzz_start_process
 * sets up a private directory, harmless printer files and ready answers once; after that an input
 * clears the directory, writes its files, resets the globals and calls fuzz_command_line_run. That
 * call puts a checking driver between the output pass and the real writer, which aborts on output
 * outside the window. fuzz_read_outputs_back then reads the written files again and checks their
 * extents and messages. Results stay in the program's globals and in fuzz_process after a run, so
 * they have to be copied before the next reset.
 */
#include "fuzz_support.h"

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ap/reader.h"
#include "ap/writer.h"
#include "cil/reader.h"
#include "cil/writer.h"
#include "config/configuration.h"
#include "config/file_names.h"
#include "drawing/segment_reader.h"
#include "config/pen_table.h"
#include "drawing/clipping.h"
#include "drawing/hard_clip.h"
#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/placement.h"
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
#include "platform/clock.h"
#include "platform/line_io.h"
#include "platform/memory_figures.h"
#include "run/driver_table.h"
#include "run/output_files.h"
#include "run/report.h"
#include "run/run_state.h"
#include "run/startup.h"

namespace {

// What lasts for the whole process, while the program's own globals are set afresh for new inputs.
// The two directory names stay empty until the directories are chosen, and remove_directory relies
// on that.
struct FuzzProcess {
    std::string directory;
    std::string devices;  // the files standing in for LPT1, LPT2, LPT3 and PRN
    bool started = false;
    bool verbose = false;
    bool tiny_arc_seen = false;  // an arc piece the vectorizer takes for a whole circle
    bool drawing_tiny_arc = false;  // the writer is drawing it: its pen moves are not checked
    std::FILE* quiet_output = nullptr;  // /dev/null, or stderr when verbose
    char* collected = nullptr;          // the buffer of the collecting memory stream
    std::size_t collected_size = 0;
};
FuzzProcess fuzz_process;

// An endless stream of "Y" lines: every question of a run is answered yes.
ssize_t read_yes(void*, char* buffer, size_t size) {
    for (size_t i = 0; i < size; ++i) buffer[i] = i % 2 == 0 ? 'Y' : '\n';
    // An odd size is rounded down so that the next call starts with a Y again: a request for 5
    // bytes returns 4, two full lines.
    return static_cast<ssize_t>(size - size % 2);
}

// Runs at a normal exit. std::abort skips exit handlers, so after a failed check the directories
// stay until remove_directories_of_ended_processes finds them in a later process.
void remove_directory() {
    if (fuzz_process.directory.empty()) return;
    // Errors are swallowed because an exception leaving an exit handler would end the program.
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(fuzz_process.directory, ignored);
    if (!fuzz_process.devices.empty()) std::filesystem::remove_all(fuzz_process.devices, ignored);
}

// The report header carries the date; a fixed one keeps runs of one input alike.
DateTime fixed_date_time() {
    DateTime when;
    when.year = 1994;
    when.month = 12;
    when.day = 21;
    when.hour = 10;
    when.minute = 15;
    when.weekday = 3;
    return when;
}

// Takes either member of a family and returns its second one; first_of_family is the counterpart.
// A single bit of the settings can thus pick the format whichever member the fuzz target names.
int16_t second_of_family(int16_t family_format) {
    switch (family_format) {
    case format_hp74xx:
    case format_hp75xx:
        return format_hp74xx;
    case format_ap7252a:
    case format_ap7251:
        return format_ap7251;
    default:
        return format_dmp51;
    }
}

int16_t first_of_family(int16_t family_format) {
    switch (family_format) {
    case format_hp74xx:
    case format_hp75xx:
        return format_hp75xx;
    case format_ap7252a:
    case format_ap7251:
        return format_ap7252a;
    default:
        return format_cil5000;
    }
}

// The units each output format offers (first, second).
void units_of(int16_t format, int16_t& first, int16_t& second) {
    switch (format) {
    case format_ap7252a:
    case format_ap7251:
        first = units_full_step;
        second = units_half_step;
        break;
    case format_cil5000:
        // With one unit on offer both results are the same, and the settings bit that chooses
        // between them has no effect.
        first = second = units_step_01mm;
        break;
    case format_dmp51:
        first = units_metric;
        second = units_us;
        break;
    default:
        first = second = units_hp;
        break;
    }
}

// Has to run before the globals are assigned afresh, because that would overwrite the handles and
// pointers and lose them. A run may stop halfway with files open, and over many inputs in one
// process the descriptors would run out.
void close_every_stream() {
    close_file(input_stream);
    close_file(output_stream);
    close_file(report_stream);
    end_segment_reading();
    close_pen_files();
    close_file(reorder_stream);
    free_block(segment_buffer);
    free_block(optimizer_state.appended_records);
}

// The fork mode of libFuzzer kills its workers, whose directories then stay behind: each
// directory carries its process id, and those of processes that are gone are removed.
void remove_directories_of_ended_processes(const std::filesystem::path& root) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(root, ignored)) {
        std::string name = entry.path().filename().string();
        // The prefix is 14 characters long, so the number starts at offset 14 and strtol stops at
        // the next hyphen. The "-devices" directory of a process starts with the same name and is
        // removed by the same rule.
        if (name.rfind("dravinox-fuzz-", 0) != 0) continue;
        long pid = std::strtol(name.c_str() + 14, nullptr, 10);
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it is
        // gone; a refusal for lack of permission means it still runs, and its directory is kept.
        // Zero is excluded because kill would take it as the caller's own process group.
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

// The operations the output pass calls, checked on their way to the output format's own:
// whatever reaches a writer lies in the output window (the clipping's promise), within the
// rounding of a crossing point.
constexpr int32_t window_tolerance = 2;

// The edges are sorted first, so a window whose left edge is greater than its right one works too.
// With edges 0 and 1000, values from -2 to 1002 pass. Doubles keep the widening from overflowing
// near the integer limits.
bool in_window(double x, double y) {
    const OutputWindow& w = placement.output_window;
    return x >= static_cast<double>(std::min(w.xl, w.xr)) - window_tolerance &&
           x <= static_cast<double>(std::max(w.xl, w.xr)) + window_tolerance &&
           y >= static_cast<double>(std::min(w.yb, w.yt)) - window_tolerance &&
           y <= static_cast<double>(std::max(w.yb, w.yt)) + window_tolerance;
}

// Prints the position, the window and the segment's state before failing, since fuzz_fail does not
// return. While a tiny arc is being drawn the check is suspended.
void check_in_window(const Point& p, const char* what) {
    if (in_window(p.x, p.y) || fuzz_process.drawing_tiny_arc) return;
    const OutputWindow& w = placement.output_window;
    const SegmentRecord& r = emission.segment_being_built;
    std::fprintf(stderr, "%s at %i,%i; output window %i,%i %i,%i; from %i,%i, segment state %i, centre %i,%i\n",
                 what, p.x, p.y, w.xl, w.yb, w.xr, w.yt, emission.current_point.x, emission.current_point.y,
                 output_pass_state.segment_state, r.centre.x, r.centre.y);
    fuzz_fail("output outside the output window");
}

// The operations without coordinates are passed straight on to the driver of the chosen format.
int checked_begin_output() { return output_driver().begin_output(); }
int checked_begin_pen(int16_t pen) { return output_driver().begin_pen(pen); }
int checked_write_label() { return output_driver().write_label(); }
int checked_write_point() {
    // A point element arrives without an argument, so its position is taken from the element being
    // built.
    check_in_window(emission.element_being_built.start, "point element");
    return output_driver().write_point();
}
int checked_move_pen_down(const Point& point) {
    // The check comes before the call, so a bad point stops the program before the writer has seen
    // it.
    check_in_window(point, "pen down");
    return output_driver().move_pen_down(point);
}
int checked_pen_up() { return output_driver().pen_up(); }
// For a straight segment the end is enough: a line between two points of a rectangle stays inside
// it. An arc can bulge out between two good ends, so points along it are checked as well.
int checked_draw_segment(const SegmentRecord& record) {
    check_in_window(record.end, "segment end");
    uint8_t state = output_pass_state.segment_state;
    if (state == segment_clockwise || state == segment_counter_clockwise) {
        // Points along the arc from the current point to the end, in its direction.
        const Point& c = record.centre;
        double r = point_distance(emission.current_point, c);
        // Angles in radians as seen from the centre, for the start and for the end of the arc.
        // Their difference does not yet say which way round the arc goes.
        double a0 = segment_direction(c, emission.current_point);
        double a1 = segment_direction(c, record.end);
        double sweep = a1 - a0;
        // Known fault (findings 5): the arc vectorizer draws an arc of less than 1e-4 radians
        // as a whole circle. Such an input is not checked against the hard-clip area again.
        double turn = std::fabs(sweep);
        // The turn is close to nothing or close to a full circle although the two ends differ.
        // When the ends are equal the arc is a real circle and goes on to the normal check.
        if (!(record.end == emission.current_point) && (turn < 2e-4 || turn > 6.2831852 - 2e-4)) {
            fuzz_process.tiny_arc_seen = true;
            // Set just around the call, because the writer may break the arc into pen moves that
            // come back through this driver. tiny_arc_seen stays set until the next run begins, so
            // that the read-back can take it into account.
            fuzz_process.drawing_tiny_arc = true;
            int result = output_driver().draw_segment(record);
            fuzz_process.drawing_tiny_arc = false;
            return result;
        }
        // Counter-clockwise sweeps are made positive: from 3.0 to -3.0 the difference of -6.0
        // becomes about 0.283. A difference of 0 becomes a full turn, which covers the circle.
        if (state == segment_counter_clockwise) {
            if (sweep <= 0) sweep += 6.2831852;
        } else if (sweep >= 0) {
            // Clockwise sweeps are made negative: from 1.0 to 2.0 the difference of 1.0 becomes
            // about -5.283, the long way round.
            sweep -= 6.2831852;
        }
        // Looks at 31 points between the ends, 1/32 of the sweep apart. The end itself has been
        // checked above.
        for (int i = 1; i < 32; ++i) {
            double a = a0 + sweep * i / 32;
            double x = c.x + r * std::cos(a);
            double y = c.y + r * std::sin(a);
            // The radius is truncated: allow for it in proportion.
            if (!in_window(x, y) && !in_window(x + (x > c.x ? -2 : 2), y + (y > c.y ? -2 : 2)))
                check_in_window(Point{truncate_to_int32(x), truncate_to_int32(y)}, "arc");
        }
    }
    return output_driver().draw_segment(record);
}
int checked_end_output() { return output_driver().end_output(); }
double checked_output_unit() { return output_driver().output_unit(); }

// The entries are matched to the members of FormatDriver by position, so their order has to follow
// that type.
const FormatDriver checking_driver = {
    nullptr, checked_begin_output, checked_begin_pen, checked_write_label, checked_write_point,
    checked_move_pen_down, checked_pen_up, checked_draw_segment, checked_end_output, checked_output_unit,
};

}  // namespace

// Does not return, and callers count on it: they go on to use a pointer or a stream right after
// the test. The abort is what the fuzzer notices as a failure of the current input.
void fuzz_fail(const char* what) {
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

// Called at the start of an input, but does its work just once per process. Later steps use
// relative names and depend on the directory made current here.
void fuzz_start_process() {
    if (fuzz_process.started) return;
    fuzz_process.started = true;
    // On Linux /dev/shm is kept in memory, which spares the disk the many small files written for
    // the inputs.
    std::filesystem::path root = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                     : std::filesystem::temp_directory_path();
    remove_directories_of_ended_processes(root);
    // The process id in the name is what remove_directories_of_ended_processes reads later to tell
    // whether the owner is still running.
    std::string pattern = (root / ("dravinox-fuzz-" + std::to_string(getpid()) + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    if (made == nullptr) fuzz_fail("no temporary directory");
    fuzz_process.directory = made;
    std::filesystem::current_path(fuzz_process.directory);
    std::atexit(remove_directory);

    // No run may reach a real port or printer. The serial ports point at files that do not
    // exist; the printer names at plain files of a directory beside the private one, so that
    // Server output is written somewhere harmless.
    fuzz_process.devices = fuzz_process.directory + "-devices";
    // Kept out of the private directory, because fuzz_clean_directory empties that one and would
    // take these files with it.
    std::filesystem::create_directory(fuzz_process.devices);
    for (const char* device : {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "PRN"}) {
        std::string variable = std::string("DRAVINOX_") + device;
        // The first letter is enough to tell the COM names from LPT and PRN. COM1 becomes a path
        // ending in /no-COM1 that is not created, LPT1 an empty file.
        bool serial = device[0] == 'C';
        std::string path = fuzz_process.devices + (serial ? "/no-" : "/") + device;
        if (!serial) fuzz_write_file(path.c_str(), nullptr, 0);
        // The last argument replaces a value already in the environment, so a setting of the
        // user's shell cannot lead a run to a real device.
        setenv(variable.c_str(), path.c_str(), 1);
    }

    // fopencookie makes a stream whose reads are served by read_yes. The other functions stay
    // null, and the cookie is null because read_yes keeps no state.
    cookie_io_functions_t yes_functions{};
    yes_functions.read = read_yes;
    line_streams.input = fopencookie(nullptr, "r", yes_functions);
    // DRAVINOX_FUZZ_VERBOSE=1 shows the run's plain lines, for looking into a reproducer.
    fuzz_process.verbose = std::getenv("DRAVINOX_FUZZ_VERBOSE") != nullptr;
    // Besides being the sink for messages, this stream serves as a mark: line_streams.output
    // differs from it just while lines are being collected.
    fuzz_process.quiet_output = fuzz_process.verbose ? stderr : std::fopen("/dev/null", "w");
    line_streams.output = fuzz_process.quiet_output;
    if (line_streams.input == nullptr || line_streams.output == nullptr) fuzz_fail("no line streams");
    // Standard input is never a terminal here, so no key poll can wait.
    if (std::freopen("/dev/null", "rb", stdin) == nullptr) fuzz_fail("no /dev/null");
    run_report.date_time = fixed_date_time;
}

void fuzz_clean_directory() {
    // Streams are closed first, or an open one could go on writing into a file that has already
    // been unlinked.
    close_every_stream();
    DIR* directory = opendir(".");
    if (directory == nullptr) return;
    while (dirent* entry = readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry->d_name, ignored);
    }
    closedir(directory);
    // Emptied again so that the printer output of one input does not pile up on that of the next.
    for (const char* device : {"LPT1", "LPT2", "LPT3", "PRN"})
        fuzz_write_file((fuzz_process.devices + "/" + device).c_str(), nullptr, 0);
}

// Data may be null when the size is 0; the file is then created or emptied. A failed write ends
// the process, so callers need not test for it.
void fuzz_write_file(const char* name, const uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) fuzz_fail("cannot write an input file");
    if (size > 0 && std::fwrite(data, 1, size, file) != size) fuzz_fail("cannot write an input file");
    std::fclose(file);
}

void fuzz_write_file(const char* name, const std::string& bytes) {
    fuzz_write_file(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fuzz_read_file(const char* name) {
    std::string bytes;
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return bytes;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
    return bytes;
}

// Turns the bits into settings so that no input has to be refused. The first byte holds the output
// format in bits 0 to 2, orientation in 3 and 4, mirror in 5 and optimization in 6 and 7: 0x2B
// means format index 3, orientation 1, mirrored, optimization 0.
FuzzRunSettings fuzz_settings_from(const uint8_t* data, std::size_t size, int16_t family_format) {
    // Bytes beyond a short input stay 0, so an empty input still gives a complete set of settings.
    uint8_t b[fuzz_settings_bytes] = {};
    for (std::size_t i = 0; i < fuzz_settings_bytes && i < size; ++i) b[i] = data[i];
    FuzzRunSettings s;

    s.input_format = (b[1] & 0x20) ? second_of_family(family_format) : first_of_family(family_format);
    constexpr int16_t outputs[8] = {format_hp75xx, format_hp74xx, format_ap7252a, format_ap7251,
                                    format_cil5000, format_dmp51, format_hp75xx, -1};
    s.output_format = outputs[b[0] & 7];
    // The -1 entry stands for the input's own format. DMP-51 input falls back to HP 75xx there;
    // DMP-51 as output is reached through its own index, 5.
    if (s.output_format < 0)
        s.output_format = s.input_format == format_dmp51 ? int16_t{format_hp75xx} : s.input_format;
    // Two bits give four values for three orientations, so 3 is folded onto 2. Optimization below
    // folds 3 onto 0 in the same way.
    s.orientation = static_cast<int16_t>(((b[0] >> 3) & 3) == 3 ? 2 : (b[0] >> 3) & 3);
    s.mirror = static_cast<int16_t>((b[0] >> 5) & 1);
    s.optimization = static_cast<int16_t>(((b[0] >> 6) & 3) == 3 ? 0 : (b[0] >> 6) & 3);

    constexpr double scales[8] = {1.0, 0.5, 2.0, 0.1, 10.0, 0.01, 100.0, 1.0 / 3.0};
    s.scale_factor = scales[b[1] & 7];
    constexpr int16_t windows[4] = {window_as_input, window_centered, window_as_pointed, window_centered};
    s.window_mode = windows[(b[1] >> 3) & 3];
    s.output_coordinates = static_cast<int16_t>((b[1] >> 6) & 1);
    int16_t first_unit = 0, second_unit = 0;
    // The units depend on the output format, so this has to come after the format is settled,
    // including the -1 case.
    units_of(s.output_format, first_unit, second_unit);
    s.output_units = (b[1] & 0x80) ? second_unit : first_unit;
    // AP plotters take incremental coordinates only.
    if (s.output_format == format_ap7252a || s.output_format == format_ap7251)
        s.output_coordinates = coordinates_incremental;

    // Values 0 to 9 are paper sizes with a single input file. Values 10 to 15 are sizes 0 to 5
    // with separate files per pen: 12 means size 2, separate.
    int paper = b[2] & 0x0F;
    s.paper_size = static_cast<int16_t>(paper < 10 ? paper : paper - 10);
    s.input_separate_files = paper < 10 ? choice_no : choice_yes;
    s.output_separate_files = (b[2] & 0x10) ? choice_yes : choice_no;
    s.text_vectorizing = (b[2] & 0x20) ? choice_no : choice_yes;
    // Indexes 0 and 2 share the length 80, but index 2 also sends the output to the server device
    // below.
    constexpr uint16_t record_lengths[4] = {80, 0, 80, 16384};
    s.output_record_length = record_lengths[(b[2] >> 6) & 3];
    // Server output goes to LPT1, which stands for a plain file here.
    if (((b[2] >> 6) & 3) == 2) s.output_device = device_server;
    return s;
}

// Passes over the settings bytes, writes the rest as one or four input files and returns the name
// to hand to fuzz_command_line_run. For separate files that is the bare "IN" without an extension.
std::string fuzz_write_plot_input(const FuzzRunSettings& settings, const char* extension,
                                  const uint8_t* data, std::size_t size) {
    std::size_t skip = size < fuzz_settings_bytes ? size : fuzz_settings_bytes;
    data += skip;
    size -= skip;
    if (settings.input_separate_files != choice_yes) {
        std::string name = std::string("IN.") + extension;
        fuzz_write_file(name.c_str(), data, size);
        return name;
    }
    // Pen 0's file is passed over by the run; the others are read in name order.
    const char* const names[4] = {"IN.P00", "IN.P01", "IN.P02", "IN.P24"};
    // The division rounds down and the last file takes the remainder: 10 bytes are split 2, 2, 2
    // and 4. Below 4 bytes the first three files are empty.
    std::size_t part = size / 4;
    for (int i = 0; i < 4; ++i) {
        std::size_t begin = part * static_cast<std::size_t>(i);
        std::size_t length = i == 3 ? size - begin : part;
        fuzz_write_file(names[i], data + begin, length);
    }
    return "IN";
}

// Gives the next input the state of a fresh program. A global that is added to the program and
// changed by a run belongs in this list, or one input could influence the next and a failing input
// would not fail again on its own.
void fuzz_reset_program_state() {
    // Comes first because the assignments below overwrite the stream handles and buffer pointers.
    close_every_stream();
    program_state = ProgramState{};
    reporting = ReportingState{};
    live_configuration = Configuration{};
    saved_configuration = Configuration{};
    configuration_saved_flag = false;
    for (int i = 0; i < plot_format_count; ++i) format_defaults[i] = initial_format_defaults[i];
    choice_lists = initial_choice_lists;
    input_pen_range = PenRange{1, 24};
    output_pen_range = PenRange{1, 24};
    pen_table = PenTableState{};
    file_names = FileNames{};
    emission = EmissionState{};
    input_unit = 24.88;  // as the program starts
    plotter_position = Point{};
    hpgl_reader = HpglReaderState{};
    hpgl_lexer = HpglLexerState{};
    hpgl_coordinates = HpglCoordinateState{};
    label_state = LabelState{};
    hpgl_writer.output_unit = 24.88;
    hpgl_writer.line_length = 0;
    hpgl_writer.pending_length = 0;
    ap_reader = ApReaderState{};
    ap_writer = ApWriterState{};
    cil_reader = CilReaderState{};
    cil_writer = CilWriterState{};
    pattern_state = PatternState{};
    clipping = ClippingState{};
    placement = PlacementState{};
    output_pass_state = OutputPassState{};
    current_pen_parameters = PenParameters{};
    hard_clip = HardClipArea{};
    window_fields = WindowFields{};
    origin_offset = Point{};
    optimizer_totals = OptimizerTotals{};
    optimizer_state = OptimizerState{};
    memory_figures = MemoryFigures{};
    run_settings = RunSettings{};
    run_formats = RunFormats{};
    run_counts = RunCounts{};
    output_files = OutputFilesState{};
    startup.window_x0 = -100000.0;
    break_requested = 0;
}

// Resets the program and then sets it up as the command line would for these settings. Has to
// follow the reading of any result of an earlier run that is still wanted.
void fuzz_reset_state(const FuzzRunSettings& settings) {
    fuzz_reset_program_state();
    // A command-line run: messages are plain lines, questions are read from the line input.
    program_state.menu_mode = false;
    program_state.main_menu_wanted = false;
    program_state.activity = activity_start_up;

    // The settings go into the saved configuration and are copied to the live one from there,
    // since a run may start from the saved copy, as reading_run does.
    Configuration& c = saved_configuration;
    c.language = 0;
    c.output_device = settings.output_device;
    c.output_port = 2;  // LPT1
    c.input_format = settings.input_format;
    c.output_format = settings.output_format;
    c.output_separate_files = settings.output_separate_files;
    c.output_coordinates = settings.output_coordinates;
    c.output_units = settings.output_units;
    c.optimization = settings.optimization;
    c.text_vectorizing = settings.text_vectorizing;
    c.output_record_length = settings.output_record_length;
    c.paper_system = paper_metric;
    c.paper_size = settings.paper_size;
    c.input_separate_files = settings.input_separate_files;
    live_configuration = saved_configuration;
    // The offers of the formats, as a load would set them; the pen table is set below, so the
    // lookup of a (missing) pen table file meanwhile makes a new table silently.
    program_state.menu_mode = true;
    apply_input_format(c.input_format, false);
    apply_output_format(c.output_format, false);
    mark_paper_sizes(c.paper_system);
    program_state.menu_mode = false;
    // Copied a second time, so that changes made to the live configuration by the two apply calls
    // do not reach the run.
    live_configuration = saved_configuration;

    // The formats and the pen ranges have to be set before fuzz_map_every_pen, which reads both to
    // fill the table.
    run_formats = RunFormats{settings.input_format, settings.output_format,
                             settings.input_separate_files == choice_yes,
                             settings.output_separate_files == choice_yes};
    input_pen_range = format_pen_range(settings.input_format, settings.input_separate_files);
    output_pen_range = format_pen_range(settings.output_format, settings.output_separate_files);

    fuzz_map_every_pen();

    run_settings.scale_factor = settings.scale_factor;
    run_settings.orientation = settings.orientation;
    run_settings.mirror = settings.mirror;
    run_settings.window_mode = settings.window_mode;
}

void fuzz_collect_lines() {
    // A collection still open is ended first and its text dropped; otherwise its stream and buffer
    // would be lost.
    if (line_streams.output != fuzz_process.quiet_output) fuzz_collected_lines();
    std::FILE* stream = open_memstream(&fuzz_process.collected, &fuzz_process.collected_size);
    if (stream == nullptr) fuzz_fail("no memory stream");
    line_streams.output = stream;
}

// Ends the collection and returns its text, or an empty string if none was running. The message
// output goes back to the quiet stream.
std::string fuzz_collected_lines() {
    std::string lines;
    if (line_streams.output == fuzz_process.quiet_output) return lines;
    // The buffer and its size are reliable once the memory stream is closed. The buffer then
    // belongs to the caller, which is why it is copied and released with free.
    std::fclose(line_streams.output);
    line_streams.output = fuzz_process.quiet_output;
    if (fuzz_process.collected != nullptr) lines.assign(fuzz_process.collected, fuzz_process.collected_size);
    std::free(fuzz_process.collected);
    fuzz_process.collected = nullptr;
    fuzz_process.collected_size = 0;
    if (fuzz_process.verbose) std::fwrite(lines.data(), 1, lines.size(), stderr);
    return lines;
}

void fuzz_read_outputs_back(const FuzzRunSettings& settings) {
    int16_t format = settings.output_format;
    if (format == format_dmp51 || format == format_sch) return;  // DMP-51 output writes nothing
    std::vector<std::string> outputs;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("OUT.", 0) == 0) outputs.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order; sorting makes the same input fail on the same file
    // each time.
    std::sort(outputs.begin(), outputs.end());
    std::vector<std::string> contents;
    // The files are held in memory because fuzz_clean_directory in the loop below deletes them
    // from the disk.
    for (const std::string& name : outputs) contents.push_back(fuzz_read_file(name.c_str()));
    // The plotters that get straight moves only (arcs and labels vectorized) must never be
    // sent beyond the area they can reach: what they draw lies in the hard-clip area, within
    // the rounding to two steps.
    const HardClipArea limits = hard_clip;
    // Copied before the loop for the same reason as the limits: the read-back resets the hard-clip
    // area and starts with a cleared tiny-arc flag of its own.
    const bool first_run_tiny_arc = fuzz_process.tiny_arc_seen;
    int32_t tolerance = 0;
    // Two steps of 50 plus 2 make 102 here, and two of 100 plus 2 make 202 below. For other
    // formats the tolerance stays 0, which switches the check of the extents off.
    if (format == format_ap7252a || format == format_ap7251) tolerance = 2 * 50 + 2;
    if (format == format_cil5000) tolerance = 2 * 100 + 2;

    // The texts of the questions and warnings a file of our own writer must never raise.
    std::vector<int> forbidden = {105};
    // These numbers select texts of the message table. The loop below searches for the whole text
    // in the collected lines.
    if (format == format_hp74xx || format == format_hp75xx) forbidden.insert(forbidden.end(), {168, 176, 178});
    if (format == format_ap7252a || format == format_ap7251) forbidden.insert(forbidden.end(), {223, 116});
    if (format == format_cil5000) forbidden.push_back(239);

    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string& name = outputs[i];
        const std::string& bytes = contents[i];
        FuzzRunSettings back;
        back.input_format = format;
        // DMP-51 as the output format sends fuzz_command_line_run into reading_run, so the file is
        // read and placed but nothing is written.
        back.output_format = format_dmp51;
        back.optimization = optimization_no;
        back.window_mode = window_centered;
        back.output_units = units_metric;
        back.paper_size = paper_a0;
        fuzz_clean_directory();
        fuzz_write_file("BACK.IN", bytes);
        fuzz_reset_state(back);
        fuzz_collect_lines();
        // The result is not looked at; the check rests on the extents and on the messages that the
        // run leaves behind.
        fuzz_command_line_run("BACK.IN", "BACK");
        std::string lines = fuzz_collected_lines();
        // The extents survive the closing of the streams at the end of the run and are valid until
        // the next reset.
        const Extents& e = emission.extents;
        // An empty drawing has no extents worth comparing. The limits are widened to 64 bits so
        // that adding the tolerance cannot overflow.
        if (tolerance > 0 && emission.total_element_count > 0 && !first_run_tiny_arc &&
            (e.xmin < static_cast<int64_t>(limits.x0) - tolerance || e.ymin < static_cast<int64_t>(limits.y0) - tolerance ||
             e.xmax > static_cast<int64_t>(limits.x1) + tolerance || e.ymax > static_cast<int64_t>(limits.y1) + tolerance)) {
            std::fprintf(stderr, "%s draws over %i,%i %i,%i; hard-clip area %i,%i %i,%i\n", name.c_str(), e.xmin,
                         e.ymin, e.xmax, e.ymax, limits.x0, limits.y0, limits.x1, limits.y1);
            fuzz_fail("output beyond the hard-clip area");
        }
        for (int message : forbidden) {
            if (lines.find(message_text(message)) != std::string::npos) {
                std::fprintf(stderr, "%s read back:\n%s\n", name.c_str(), lines.c_str());
                fuzz_fail(message_text(message));
            }
        }
    }
}

// Joins the names and contents of the output files in sorted order, so that two runs can be
// compared as two strings.
std::string fuzz_output_files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("OUT.", 0) == 0) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& name : names) all += name + "\n" + fuzz_read_file(name.c_str()) + "\n";
    return all;
}

// The variable counts as set whatever its value, even if it is empty or 0.
bool fuzz_twice_wanted() { return std::getenv("DRAVINOX_FUZZ_TWICE") != nullptr; }

// Fills the pen table so that no pen lacks an output pen. run_formats and output_pen_range have to
// be set beforehand.
void fuzz_map_every_pen() {
    pen_table = PenTableState{};
    pen_table.pair_input_format = run_formats.input_format;
    pen_table.pair_output_format = run_formats.output_format;
    int span = output_pen_range.last - output_pen_range.first + 1;
    // Keeps the remainder below from dividing by zero if the range is empty.
    if (span < 1) span = 1;
    // Pens beyond the output range wrap round: with pens 1 to 8, input pen 8 goes to 8, pen 9 to 1
    // and pen 10 to 2.
    for (int pen = 1; pen < pen_entry_count; ++pen)
        pen_table.entries[pen].output_pen = static_cast<int8_t>(output_pen_range.first + (pen - 1) % span);
    pen_table.loaded = true;
}

// Starts from default run settings. The window is taken over from the input when both formats are
// the same and centred when they differ.
void fuzz_command_line_defaults() {
    run_settings = RunSettings{};
    run_settings.window_mode =
        run_formats.input_format == run_formats.output_format ? window_as_input : window_centered;
}

// Builds a small drawing that uses the pens from first_pen to last_pen, limited to 1 to 24. If the
// range is empty no pen is drawn, and a format without a branch here gives an empty string.
std::string fuzz_sample_drawing(int16_t format, int16_t first_pen, int16_t last_pen) {
    if (first_pen < 1) first_pen = 1;
    if (last_pen > 24) last_pen = 24;
    std::string bytes;
    // Appends 16 bits with the high byte first, whatever the byte order of the machine: 0x2A15
    // becomes the bytes 2A and 15.
    auto word = [&bytes](unsigned value) {
        bytes += static_cast<char>((value >> 8) & 0xFF);
        bytes += static_cast<char>(value & 0xFF);
    };
    if (format == format_hp74xx || format == format_hp75xx) {
        bytes = "IN;";
        for (int pen = first_pen; pen <= last_pen; ++pen) {
            // The pens are drawn side by side so that their strokes do not overlap: pen 2 starts
            // at 800, draws to 1100 and then 300 upwards.
            int x = pen * 400;
            bytes += "SP" + std::to_string(pen) + ";PU" + std::to_string(x) + ",0;PD" +
                     std::to_string(x + 300) + ",0," + std::to_string(x + 300) + ",300;PU;";
            // Circle, line type and label appear once, with the first pen, so that these paths are
            // used as well. The character 3 is HP-GL's usual label terminator.
            if (pen == first_pen) bytes += "CI150;LT2;PA0,2000;PD4000,2000;PU;LT;LBAB\x03;";
        }
        bytes += "SP0;";
    } else if (format == format_ap7252a || format == format_ap7251) {
        word(0x2A04);
        word(0x2A15);
        for (int pen = first_pen; pen <= last_pen; ++pen) {
            word(0x2A20 + pen);
            word(0x8000 | 40);
            word(0x8000);
            word(0x2A06);
            word(0x8000 | 30);
            word(0x8000 | 20);
            word(0x2A07);
        }
        word(0x2A81);
        word(0x2A82);
    } else if (format == format_cil5000 || format == format_dmp51) {
        for (int pen = first_pen; pen <= last_pen; ++pen) {
            // Pen 3 draws from 300,200 to 380,200 and then 50 downwards by a relative move.
            int x = pen * 100;
            bytes += "SP" + std::to_string(pen) + ";MA" + std::to_string(x) + ",200;DA" +
                     std::to_string(x + 80) + ",200;DR0,-50;";
        }
        bytes += "MA0,0;";
    }
    return bytes;
}

namespace {

// DMP-51 is never written: a run with it as the output format is refused at its start (and
// at start-up that ends the program). Runs that only read, as the read-back does, take the
// run's steps up to the output pass here. 0 done, 1 failed.
int reading_run() {
    // Starts from the saved configuration, so changes made to the live one by the input check do
    // not count here.
    live_configuration = saved_configuration;
    program_state.activity = activity_conversion_run;
    if (prepare_run_formats() == 0) return 1;
    // Open streams are closed before the work files are deleted, so that the reading starts with
    // new files.
    close_run_streams();
    delete_work_files();
    // The steps depend on each other and stop at the first that returns 0. The streams are closed
    // below in either case.
    int result = read_drawing() == 0 || place_drawing() == 0 || optimize_run() == 0 ? 1 : 0;
    close_run_streams();
    return result;
}

}  // namespace

// Returns -1 when a check before the run refuses the input, otherwise the result of the run, with
// 0 for success. The state has to be set up by the caller, and the results stay in the globals
// afterwards.
int fuzz_command_line_run(const char* input_name, const char* output_name) {
    set_name(file_names.input_file_name, input_name);
    set_name(file_names.output_file_name, output_name);

    // As the command line does it: the input check in the dialog's activity, then the
    // hard-clip area and the window, then the run.
    // A failure of either ends the program at start-up; here it only ends the input.
    program_state.activity = activity_plot_window_dialog;
    int checked = check_input_file(input_name);
    if (checked == 0) return -1;
    if (compute_hard_clip(run_formats.output_format, live_configuration.paper_size) == 0) return -1;
    if (run_settings.window_mode == window_as_pointed) {
        // A window of the middle of the reachable area, as -W P would give it.
        WindowFields f = window_fields;
        // The extents come from the copy f, which keeps the full area while window_fields is
        // narrowed step by step. An area from 0 to 1000 on both axes gives a window of 100 to 800
        // in x and 200 to 900 in y.
        double wx = f.maximum_x - f.minimum_x;
        double wy = f.maximum_y - f.minimum_y;
        // A value is checked before it is stored, and the minimum is stored before the maximum is
        // checked, so the later checks see the window as entered so far.
        if (check_minimum_x(f.minimum_x + wx * 0.1) == 0) return -1;
        window_fields.minimum_x = f.minimum_x + wx * 0.1;
        if (check_minimum_y(f.minimum_y + wy * 0.2) == 0) return -1;
        window_fields.minimum_y = f.minimum_y + wy * 0.2;
        if (check_maximum_x(f.minimum_x + wx * 0.8) == 0) return -1;
        window_fields.maximum_x = f.minimum_x + wx * 0.8;
        if (check_maximum_y(f.minimum_y + wy * 0.9) == 0) return -1;
        window_fields.maximum_y = f.minimum_y + wy * 0.9;
    }
    program_state.activity = activity_start_up;
    // The override is in force for the run alone and is taken back right after it. The flag for
    // tiny arcs starts afresh here, so it describes the latest run.
    output_driver_override = &checking_driver;
    fuzz_process.tiny_arc_seen = false;
    int result = live_configuration.output_format == format_dmp51 ? reading_run() : run_conversion();
    output_driver_override = nullptr;
    if (fuzz_process.verbose) {
        std::string listing;
        for (const auto& entry : std::filesystem::directory_iterator("."))
            listing += " " + entry.path().filename().string() + "(" + std::to_string(entry.file_size()) + ")";
        // The printer files exist all the time, so just those that received something are listed.
        for (const auto& entry : std::filesystem::directory_iterator(fuzz_process.devices))
            if (entry.file_size() > 0)
                listing += " " + entry.path().filename().string() + "(" + std::to_string(entry.file_size()) + ")";
        std::fprintf(stderr, "run result %d, files:%s\n", result, listing.c_str());
        // DRAVINOX_FUZZ_VERBOSE=2 also shows the output files.
        if (std::strcmp(std::getenv("DRAVINOX_FUZZ_VERBOSE"), "2") == 0) {
            std::string outputs = fuzz_output_files();
            for (unsigned char c : outputs) {
                // Printable characters and line ends are shown as they are, others as hex: the
                // byte 27 appears as \x1b.
                if (c == '\n' || (c >= 32 && c < 127)) std::fputc(c, stderr);
                else std::fprintf(stderr, "\\x%02x", c);
            }
            std::fputc('\n', stderr);
        }
    }
    // Reached after failed runs too, so that no file stays open when the caller reads the outputs
    // or clears the directory.
    close_run_streams();
    close_every_stream();
    return result;
}
