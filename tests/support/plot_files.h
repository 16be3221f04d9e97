#pragma once
// Configuration and pen table files for black-box runs, written byte by byte as the program
// stores them.
#include <cstdint>
#include <string>

#include "support/temp_dir.h"

// The settings of a DXCFG_V1 file in the file's order. The values given are those most runs
// use: English, Disk, HP 75xx in and out, one output file, Absolute, HP units, optimization
// NO, text vectorizing YES, 80-byte records, A3 metric paper, one input file.
struct ConfigurationFile {
    int language = 0;            // 0 English, 1 Russian
    int output_port = 0;
    int output_device = 1;       // 0 Plotter, 1 Disk, 2 Server
    int input_format = 2;
    int output_format = 2;
    int output_separate = 1;     // 0 one file per pen, 1 one file
    int output_coordinates = 0;  // 0 Absolute, 1 Incremental
    int output_units = 2;        // 2 HP units, 3 full step, 4 half step, 5 step 0.1 mm
    int eighth_bit = 0;
    int optimization = 1;        // 0 Fast, 1 NO, 2 Slow
    int text_vectorizing = 0;    // 0 YES, 1 NO
    int record_length = 80;
    int paper_system = 1;        // 0 US, 1 metric
    int paper_size = 2;          // 0 A4, 2 A3, 6 A1
    int port_rate = 3;
    int port_parity = 0;
    int port_stop_bits = 1;
    int port_data_bits = 1;
    int input_separate = 1;      // 0 one file per pen, 1 one file
    int input_coordinates = 0;
    int input_units = 1;
    int ap_block_size = 0;

    std::string text() const {
        std::string line = "DXCFG_V1";
        for (int value : {language, output_port, output_device, input_format, output_format, output_separate,
                          output_coordinates, output_units, eighth_bit, optimization, text_vectorizing,
                          record_length, paper_system, paper_size, port_rate, port_parity, port_stop_bits,
                          port_data_bits, input_separate, input_coordinates, input_units, ap_block_size})
            line += " " + std::to_string(value);
        return line + "\r\nSCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n";
    }
};

// The units and coordinates that suit the output format: HP units and Absolute for HP-GL,
// 0.1 mm for CIL-5000, full steps otherwise, Incremental but for HP-GL.
inline ConfigurationFile configuration_for(int input_format, int output_format) {
    ConfigurationFile file;
    bool hpgl_output = output_format == 1 || output_format == 2;
    file.input_format = input_format;
    file.output_format = output_format;
    file.output_coordinates = hpgl_output ? 0 : 1;
    file.output_units = hpgl_output ? 2 : output_format == 5 ? 5 : 3;
    return file;
}

// Optimization Fast, with the units and coordinates of the output format. input_separate:
// 0 one file per pen, 1 one file.
inline std::string configuration_text(int input_format, int output_format, int input_separate = 1) {
    ConfigurationFile file = configuration_for(input_format, output_format);
    file.optimization = 0;
    file.input_separate = input_separate;
    return file.text();
}

// HP 75xx in and out.
inline std::string hp_configuration_text(int input_separate = 1) {
    return configuration_text(2, 2, input_separate);
}

// A pen table file with one record: input pen n draws with output pen n, 0.3 mm wide, for
// pens 1 to last.
inline std::string identity_pen_table(uint8_t input_format, uint8_t output_format, int last_pen) {
    std::string bytes = "DRAVINOX_TOL_V1\n";
    bytes.push_back(static_cast<char>(input_format));
    bytes.push_back(static_cast<char>(output_format));
    for (int pen = 0; pen < 25; ++pen) {
        bool defined = pen >= 1 && pen <= last_pen;
        uint16_t size = defined ? 300 : 0;
        bytes.push_back(static_cast<char>(defined ? pen : -1));
        bytes.push_back(static_cast<char>(size & 0xFF));
        bytes.push_back(static_cast<char>(size >> 8));
        bytes.append(3, '\0');
    }
    return bytes;
}

inline void write_hp_to_hp_setup(int input_separate = 1) {
    write_file("DRAVINOX.CFG", hp_configuration_text(input_separate));
    write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
}
