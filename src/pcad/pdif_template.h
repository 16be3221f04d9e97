#pragma once
// Our PDIF template for the schematic conversion and the block that carries it behind the
// program image. The template text itself is linked only into the build tool that appends the
// block and into the tests; the program reads it back from its own file.
#include <cstddef>
#include <string>

// Sections of the template, in order; the generated text goes between them.
constexpr std::size_t pdif_section_count = 4;
constexpr std::size_t pdif_section_lengths[pdif_section_count] = {196, 917, 381, 1062};
constexpr std::size_t pdif_template_length = 196 + 917 + 381 + 1062;

// The block: marker, the name of the file it holds, CR LF, the length in decimal digits, CR LF,
// one Ctrl-Z, then each template byte raised by its 1-based position (modulo 256).
constexpr const char pdif_block_marker[] = "PGM ";
constexpr const char pdif_template_name[] = "INPDIF.$WF";

// The template, 2556 bytes.
std::string pdif_template_text();
// The whole block as it is appended to the executable.
std::string pdif_template_block();
