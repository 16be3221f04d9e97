#pragma once
// The configuration record (live and saved copies), the DXCFG_V1 file, the format defaults
// table, the pen ranges and the choice lists with their offer flags.
#include <cstdint>

enum PlotFormat : int16_t {
    format_sch = 0,
    format_hp74xx = 1,
    format_hp75xx = 2,
    format_ap7252a = 3,
    format_ap7251 = 4,
    format_cil5000 = 5,
    format_dmp51 = 6,
};
constexpr int plot_format_count = 7;

// Values of the fields that many parts test.
constexpr int16_t choice_yes = 0;  // separate files, text vectorizing
constexpr int16_t choice_no = 1;
enum OutputDevice : int16_t { device_plotter = 0, device_disk = 1, device_server = 2 };
enum Coordinates : int16_t { coordinates_absolute = 0, coordinates_incremental = 1 };
enum OutputUnits : int16_t {
    units_us = 0, units_metric = 1, units_hp = 2, units_full_step = 3, units_half_step = 4,
    units_step_01mm = 5,
};
enum OptimizationMode : int16_t { optimization_fast = 0, optimization_no = 1, optimization_slow = 2 };
enum PaperSystem : int16_t { paper_us = 0, paper_metric = 1 };
enum PaperSize : int16_t {
    paper_a4 = 0, paper_a = 1, paper_a3 = 2, paper_b = 3, paper_a2 = 4, paper_c = 5,
    paper_a1 = 6, paper_d = 7, paper_a0 = 8, paper_e = 9,
};

// 22 fields of 16 bits, in memory order.
struct Configuration {
    int16_t language = 1;
    int16_t output_port = 0;
    int16_t port_rate = 3;
    int16_t port_parity = 0;
    int16_t port_stop_bits = 1;
    int16_t port_data_bits = 1;
    int16_t output_device = device_disk;
    int16_t input_format = format_hp75xx;
    int16_t output_format = format_ap7252a;
    int16_t output_separate_files = choice_no;
    int16_t output_coordinates = coordinates_incremental;
    int16_t output_units = units_full_step;
    int16_t eighth_bit = 0;
    int16_t optimization = optimization_fast;
    int16_t text_vectorizing = choice_yes;
    uint16_t output_record_length = 80;
    int16_t paper_system = paper_metric;
    int16_t paper_size = paper_a4;
    int16_t input_separate_files = choice_no;
    int16_t input_coordinates = coordinates_absolute;
    int16_t input_units = units_metric;
    int16_t ap_block_size = 0;
    friend bool operator==(const Configuration&, const Configuration&) = default;
};

inline bool valid_format(int16_t format) { return format >= 0 && format < plot_format_count; }

extern Configuration live_configuration;
extern Configuration saved_configuration;
extern bool configuration_saved_flag;

// Default extensions (at most 3 characters) and the fixed pen numbers of each plot format.
struct FormatDefaults {
    char input_extension[4];
    char output_extension[4];
    int16_t first_pen;
    int16_t last_pen;
};
extern FormatDefaults format_defaults[plot_format_count];

// First and last allowed pen number of each side.
struct PenRange {
    int16_t first;
    int16_t last;
};
extern PenRange input_pen_range;
extern PenRange output_pen_range;

// A choice list entry: the message naming the value and its offer flag (0 offered, 1 withheld,
// 2 never offered by this hardware). A list ends at the first entry whose message is 0.
struct Choice {
    int16_t message;
    int16_t offer;
};
constexpr int16_t offer_offered = 0;
constexpr int16_t offer_withheld = 1;
constexpr int16_t offer_absent = 2;

// One list per list field of the record, indexed by the field's value.
struct ChoiceLists {
    Choice language[3];
    Choice output_port[7];
    Choice port_rate[5];
    Choice port_parity[4];
    Choice port_stop_bits[3];
    Choice port_data_bits[3];
    Choice output_device[4];
    Choice input_format[8];
    Choice output_format[8];
    Choice output_separate_files[3];
    Choice output_coordinates[3];
    Choice output_units[7];
    Choice eighth_bit[4];
    Choice optimization[4];
    Choice text_vectorizing[3];
    Choice paper_system[3];
    Choice paper_size[11];
    Choice input_separate_files[3];
    Choice input_coordinates[3];
    Choice input_units[3];
    Choice ap_block_size[4];
};
extern ChoiceLists choice_lists;
// The lists as the program starts: the offers of the default output format (AP-7252A).
extern const ChoiceLists initial_choice_lists;
// The format defaults table as the program starts.
extern const FormatDefaults initial_format_defaults[plot_format_count];

// Number of values in a list (entries before the terminator).
int choice_count(const Choice* list);
// The value itself when it is offered, else the next offered value, wrapping; the value
// unchanged when nothing is offered.
int16_t offered_choice(const Choice* list, int16_t value);
// The port offers of an output device: the parallel ports and PRN are withheld for Plotter.
void mark_ports_for_device(int16_t device);
// The pen range of one side: 1 to 24 with one file per pen, else the format's own pens.
PenRange format_pen_range(int16_t format, int16_t separate_files);

// The serial port set-up that follows every load of a configuration file (and the
// configuration screen's accept): the plotter port layer above installs it.
struct PortSetup {
    int (*init_port)() = nullptr;
};
extern PortSetup port_setup;

// Returns 1 when no file exists, 8 when read, 0 after a bad file (reported).
int load_configuration(const char* name);
// 1 written (the saved flag is set), 0 after a reported failure.
int save_configuration(const char* name);
int apply_input_format(int16_t format, bool on_screen);
int apply_output_format(int16_t format, bool on_screen);
int apply_paper_system(int16_t system);
// Offers the paper sizes of a paper system, leaving the sizes the plotter has not alone.
void mark_paper_sizes(int16_t system);
void set_input_separate_files(int16_t value);
void set_output_separate_files(int16_t value);
// Name of a plot format as the screens, the lists and the run report show it.
const char* plot_format_name(int16_t format);
// Number of serial ports the machine has (COM device nodes that exist).
int serial_port_count();

// What a change of the format pair or of the pen table's name, and the first file of a
// pen-file set, set going in the layers above: the run installs the run formats and the pen
// mapping. Until then a change only loads nothing more and a pen maps to nothing.
struct ConfigurationHooks {
    int (*prepare_run_formats)();
    int (*map_input_pen)(int16_t pen);
};
extern ConfigurationHooks configuration_hooks;

// What the configuration screen draws again when a setting changes under it, installed with
// the screens: the whole form (withheld values move on first), or the default-extension field
// of one side. Unset, nothing is drawn.
struct ConfigurationScreenHooks {
    void (*refresh)() = nullptr;
    void (*redraw_extension)(bool input_side) = nullptr;
};
extern ConfigurationScreenHooks configuration_screen_hooks;
