// Our PDIF template for a P-CAD schematic, written from what is known of the format: one root
// record {COMPONENT ...} with the sections ENVIRONMENT, USER, DISPLAY and DETAIL, the free
// graphics under ANNOTATE. No P-CAD program was at hand to confirm it; unconfirmed are the
// Lyrstr fields after the layer name (here one colour index), the DBtime text, whether an
// empty DISPLAY is accepted, and the unit keyword CMM (MIL is documented).
#include "pcad/pdif_template.h"

namespace {

// Each section is its text with blank lines put in between head and tail to give it its
// length; blanks between records are what any PDIF reader passes over, and short lines suit
// readers with small line buffers.
struct TemplateSection {
    const char* head;
    const char* tail;
};

const TemplateSection sections[pdif_section_count] = {
    // 1: up to the units keyword (MIL or CMM follows)
    {"{COMPONENT $VIEW.SCH\r\n"
     " {ENVIRONMENT\r\n"
     "  {PDIFvrev 4.00}\r\n"
     "  {Program \"DRAVINOX V1.21\"}\r\n"
     "  {DBtype \"Schematic\"}\r\n"
     "  {DBvrev 1.04}\r\n"
     "  {DBtime \"Jan 1 1995 00:00:00\"}\r\n",
     "  {DBunit \""},
    // 2: the layers PEN_1 to PEN_24 (readers refuse undeclared layers), up to the view's
    // centre and zoom number
    {"\"}\r\n"
     "  {DBgrid 10}\r\n"
     "  {Lyrstr \"PEN_1\" 15}\r\n"
     "  {Lyrstr \"PEN_2\" 14}\r\n"
     "  {Lyrstr \"PEN_3\" 13}\r\n"
     "  {Lyrstr \"PEN_4\" 12}\r\n"
     "  {Lyrstr \"PEN_5\" 11}\r\n"
     "  {Lyrstr \"PEN_6\" 10}\r\n"
     "  {Lyrstr \"PEN_7\" 9}\r\n"
     "  {Lyrstr \"PEN_8\" 7}\r\n"
     "  {Lyrstr \"PEN_9\" 6}\r\n"
     "  {Lyrstr \"PEN_10\" 5}\r\n"
     "  {Lyrstr \"PEN_11\" 4}\r\n"
     "  {Lyrstr \"PEN_12\" 3}\r\n"
     "  {Lyrstr \"PEN_13\" 2}\r\n"
     "  {Lyrstr \"PEN_14\" 1}\r\n"
     "  {Lyrstr \"PEN_15\" 15}\r\n"
     "  {Lyrstr \"PEN_16\" 14}\r\n"
     "  {Lyrstr \"PEN_17\" 13}\r\n"
     "  {Lyrstr \"PEN_18\" 12}\r\n"
     "  {Lyrstr \"PEN_19\" 11}\r\n"
     "  {Lyrstr \"PEN_20\" 10}\r\n"
     "  {Lyrstr \"PEN_21\" 9}\r\n"
     "  {Lyrstr \"PEN_22\" 7}\r\n"
     "  {Lyrstr \"PEN_23\" 6}\r\n"
     "  {Lyrstr \"PEN_24\" 5}\r\n"
     " }\r\n"
     " {USER\r\n",
     "  {VIEW {Mode DETL} {Vw"},
    // 3: up to the drawing records
    {"}}\r\n"
     " }\r\n"
     " {DISPLAY\r\n"
     " }\r\n"
     " {DETAIL\r\n"
     "  {ANNOTATE\r\n",
     ""},
    // 4: the closing braces
    {"",
     "  }\r\n"
     " }\r\n"
     "}\r\n"},
};

// Blank lines of at most 78 blanks and CR LF; a single byte left over is one blank.
std::string blank_lines(std::size_t count) {
    std::string lines;
    while (count > 0) {
        std::size_t line = count < 80 ? count : 80;
        if (count - line == 1) --line;
        if (line < 2) {
            lines.append(line, ' ');
        } else {
            lines.append(line - 2, ' ');
            lines += "\r\n";
        }
        count -= line;
    }
    return lines;
}

}  // namespace

std::string pdif_template_text() {
    std::string text;
    for (std::size_t i = 0; i < pdif_section_count; ++i) {
        std::string head = sections[i].head;
        std::string tail = sections[i].tail;
        std::size_t used = head.size() + tail.size();
        std::size_t length = pdif_section_lengths[i];
        text += head;
        text += blank_lines(length > used ? length - used : 0);
        text += tail;
    }
    return text;
}

std::string pdif_template_block() {
    std::string text = pdif_template_text();
    std::string block = pdif_block_marker;
    block += pdif_template_name;
    block += "\r\n";
    block += std::to_string(text.size());
    block += "\r\n";
    block += '\x1a';
    for (std::size_t i = 0; i < text.size(); ++i)
        block += static_cast<char>(static_cast<unsigned char>(text[i]) + (i + 1));
    return block;
}
