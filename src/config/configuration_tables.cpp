// Fixed data of the configuration: the format defaults, the choice lists with the messages
// that name their values, and the offers that follow from the output format.
#include "config/configuration_tables.h"

const FormatDefaults initial_format_defaults[plot_format_count] = {
    // input  output  first  last
    {"SCH", "SCH", -1, -1},  // P-CAD schematic
    {"HP", "HPN", 1, 6},     // HP 74xx
    {"HP", "HPN", 1, 24},    // HP 75xx
    {"AP", "P00", 1, 3},     // AP-7252A
    {"AP", "P00", 1, 3},     // AP-7251
    {"CIL", "P00", 1, 4},    // CIL-5000
    {"P00", "P00", 1, 14},   // DMP-51
};

// Flags 0 offered, 1 withheld, 2 never offered. The output-format dependent flags start as
// AP-7252A output sets them, the default output format.
const ChoiceLists initial_choice_lists = {
    .language = {{59, 0}, {58, 0}, {0, 0}},  // English, Russian
    .output_port = {{62, 0}, {63, 0}, {64, 0}, {65, 0}, {66, 0}, {67, 0}, {0, 0}},
    .port_rate = {{213, 0}, {214, 0}, {215, 0}, {216, 0}, {0, 0}},
    .port_parity = {{212, 0}, {210, 0}, {211, 0}, {0, 0}},  // none, odd, even
    .port_stop_bits = {{206, 0}, {207, 0}, {0, 0}},
    .port_data_bits = {{208, 0}, {209, 0}, {0, 0}},
    .output_device = {{68, 1}, {70, 0}, {69, 0}, {0, 0}},  // Plotter, Disk, Server
    // SCH and DMP-51 are never chosen on the screen.
    .input_format = {{175, 1}, {151, 0}, {152, 0}, {153, 0}, {154, 0}, {155, 0}, {156, 1}, {0, 0}},
    .output_format = {{175, 1}, {151, 0}, {152, 0}, {153, 0}, {154, 0}, {155, 0}, {156, 1}, {0, 0}},
    .output_separate_files = {{60, 0}, {61, 0}, {0, 0}},
    .output_coordinates = {{71, 1}, {72, 0}, {0, 0}},
    // US, Metric, HP units, full step, half step, step 0.1 mm
    .output_units = {{74, 1}, {73, 1}, {76, 1}, {77, 0}, {78, 0}, {79, 1}, {0, 0}},
    .eighth_bit = {{80, 0}, {81, 0}, {82, 0}, {0, 0}},
    .optimization = {{198, 0}, {61, 0}, {199, 0}, {0, 0}},  // Fast, NO, Slow
    .text_vectorizing = {{60, 0}, {61, 1}, {0, 0}},
    .paper_system = {{75, 0}, {73, 0}, {0, 0}},
    // A4, A, A3, B, A2, C, A1, D, A0, E
    .paper_size = {{158, 0}, {159, 1}, {160, 0}, {161, 1}, {162, 0}, {163, 1}, {164, 0},
                   {165, 1}, {166, 2}, {167, 2}, {0, 0}},
    .input_separate_files = {{60, 0}, {61, 0}, {0, 0}},
    .input_coordinates = {{71, 0}, {72, 0}, {0, 0}},
    .input_units = {{74, 0}, {73, 0}, {0, 0}},
    .ap_block_size = {{235, 0}, {236, 0}, {237, 0}, {0, 0}},
};

const OutputFormatOffers output_format_offers[plot_format_count] = {
    // SCH: the offers stay as they are.
    {false, {}, {}, {}, {}, {}},
    // units: US Metric HP full half 0.1mm | vectorizing: YES NO | coordinates: Abs Inc |
    // device: Plotter Disk Server | paper: A4 A A3 B A2 C A1 D A0 E
    {true, {1, 1, 0, 1, 1, 1}, {0, 0}, {0, 0}, {0, 0, 0}, {0, 1, 0, 1, 2, 2, 2, 2, 2, 2}},  // HP 74xx
    {true, {1, 1, 0, 1, 1, 1}, {0, 0}, {0, 0}, {0, 0, 0}, {2, 2, 0, 1, 0, 1, 0, 1, 0, 1}},  // HP 75xx
    {true, {1, 1, 1, 0, 0, 1}, {0, 1}, {1, 0}, {1, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1, 2, 2}},  // AP-7252A
    {true, {1, 1, 1, 0, 0, 1}, {0, 1}, {1, 0}, {1, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},  // AP-7251
    {true, {1, 1, 1, 1, 1, 0}, {0, 1}, {0, 0}, {1, 0, 0}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},  // CIL-5000
    {true, {0, 0, 1, 1, 1, 1}, {0, 1}, {0, 0}, {1, 0, 0}, {2, 2, 2, 2, 1, 0, 1, 0, 2, 2}},  // DMP-51
};
