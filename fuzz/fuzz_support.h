#pragma once
// What every fuzz target shares: a private current directory for the files of one input,
// questions answered "Y" for ever, the program's state put back to a command-line run's start,
// and a conversion run driven the way the command line drives it (without the exit).
#include <cstddef>
#include <cstdint>
#include <string>

// Once per process: the private directory becomes the current directory, the device names
// point at files beside it (so no run can reach a real port), plain lines go to /dev/null
// (to stderr with DRAVINOX_FUZZ_VERBOSE=1, the output files too with =2) and answers come
// from an endless stream of "Y" lines.
void fuzz_start_process();

// Before each input: every file of the private directory deleted, every stream closed.
void fuzz_clean_directory();

// Writes bytes into a file of the current directory.
void fuzz_write_file(const char* name, const uint8_t* data, std::size_t size);
void fuzz_write_file(const char* name, const std::string& bytes);
std::string fuzz_read_file(const char* name);

// The settings of a run, taken from the settings bytes in front of a reader target's input.
struct FuzzRunSettings {
    int16_t input_format = 2;
    int16_t output_format = 2;
    int16_t orientation = 2;
    int16_t mirror = 0;
    int16_t optimization = 0;
    double scale_factor = 1.0;
    int16_t window_mode = 1;
    int16_t output_coordinates = 0;
    int16_t output_units = 2;
    int16_t paper_size = 2;
    int16_t output_separate_files = 1;
    int16_t text_vectorizing = 0;
    uint16_t output_record_length = 80;
    int16_t output_device = 1;  // Disk
    int16_t input_separate_files = 1;
};
constexpr std::size_t fuzz_settings_bytes = 3;

// Reads the three settings bytes (missing ones count as 0) for a reader of the given family:
// HP-GL (HP 74xx or 75xx), AP (AP-7252A or AP-7251) or CIL (CIL-5000 or DMP-51).
//   byte 0: bits 0-2 output format, bits 3-4 orientation, bit 5 mirror, bits 6-7 optimization
//   byte 1: bits 0-2 scale, bits 3-4 window mode, bit 5 the family's second input format,
//           bit 6 output coordinates, bit 7 the output format's second unit
//   byte 2: bits 0-3 paper size (10 to 15: paper 0 to 5, and the plot file is cut into four
//           pen files IN.P00, IN.P01, IN.P02, IN.P24), bit 4 one output file per pen, bit 5 no text
//           vectorizing, bits 6-7 output (Disk with records of 80 bytes, of 0 bytes, Server
//           output to LPT1 with records of 80, Disk with records of 16384 bytes)
FuzzRunSettings fuzz_settings_from(const uint8_t* data, std::size_t size, int16_t family_format);

// Writes the plot file after the settings bytes as the run's input (IN.<extension>, or the
// pen files) and returns the name the command line gives for it.
std::string fuzz_write_plot_input(const FuzzRunSettings& settings, const char* extension,
                                  const uint8_t* data, std::size_t size);

// The state of a fresh process after a command line has loaded this configuration and a pen
// table mapping every input pen onto the output range (1:1 where it fits, wrapping beyond).
void fuzz_reset_state(const FuzzRunSettings& settings);

// Every global state of the program back to its initial value (no configuration applied).
void fuzz_reset_program_state();

// The command line's road with an input file already written as name: the input check opens
// it, the hard-clip area and the window are set, then the conversion run. Returns the run's
// result (0 done, 1 failed), or -1 when the input check or hard-clip area failed. On its way
// to the writer every point and segment is checked to lie in the output window.
int fuzz_command_line_run(const char* input_name, const char* output_name);

// A small drawing in an input format that uses the pens first to last (at most 24): lines,
// points and, in HP-GL, a circle, a dashed line and a label.
std::string fuzz_sample_drawing(int16_t format, int16_t first_pen, int16_t last_pen);

// The run settings a command line without options gives for the live configuration.
void fuzz_command_line_defaults();

// Every input pen mapped onto the output pen range (1:1 where it fits, wrapping beyond).
void fuzz_map_every_pen();

// The plain lines of the run (messages, questions, status lines) are collected from here on;
// fuzz_collected_lines returns them and starts a new collection.
void fuzz_collect_lines();
std::string fuzz_collected_lines();

// Every output file of a successful run (OUT.*) is read back by the reader of its format: our
// own writer's output must hold no syntax error, unsupported command, oversized AP block or
// missing end of job, and what an AP or CIL plotter draws must lie in the hard-clip area.
// Aborts when it does not.
void fuzz_read_outputs_back(const FuzzRunSettings& settings);

// The output files of the current directory (OUT.*), name and bytes, sorted by name.
std::string fuzz_output_files();

// With DRAVINOX_FUZZ_TWICE set, a reader target converts its input a second time from a
// fresh state and aborts when the output differs (state that survives between runs).
bool fuzz_twice_wanted();

// Aborts with a message when a property the target checks does not hold.
[[noreturn]] void fuzz_fail(const char* what);
