#pragma once
// Configuration and pen table files for black-box runs, written byte by byte as the program
// stores them.
#include <cstdint>
#include <string>

#include "support/temp_dir.h"

// Disk, one file for all pens, A3 metric, record length 80, English texts. input_separate:
// 0 one file per pen, 1 one file. Units and coordinates suit the output format.
inline std::string configuration_text(int input_format, int output_format, int input_separate = 1) {
    bool hpgl_output = output_format == 1 || output_format == 2;
    std::string coordinates = hpgl_output ? "0" : "1";
    std::string units = hpgl_output ? "2" : output_format == 5 ? "5" : "3";
    return "DXCFG_V1 0 0 1 " + std::to_string(input_format) + " " + std::to_string(output_format) +
           " 1 " + coordinates + " " + units + " 0 0 0 80 1 2 3 0 1 1 " +
           std::to_string(input_separate) +
           " 0 1 0\r\n"
           "SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n";
}

// HP 75xx in and out.
inline std::string hp_configuration_text(int input_separate = 1) {
    return configuration_text(2, 2, input_separate);
}

// A pen table file with one record: input pen n draws with output pen n, for pens 1 to last.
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
