// The PDIF records of the drawing between the sections of our template, and the template's
// extraction from the block behind the program image.
#include "pcad/pdif_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"
#include "files/output_sink.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "pcad/outside_programs.h"
#include "pcad/pdif_template.h"
#include "platform/dos_files.h"

PdifWriterState pdif_writer;
StreamSlot template_stream;
StreamSlot pdif_stream;

namespace {

// The program image is larger than this; its own copy of the marker lies before or after.
constexpr long template_search_start = 120000;
constexpr std::size_t name_line_limit = 79;

// The PDIF file takes the writers' way out, the output sink, pointed at it while the
// schematic is written.
int write_text(const char* text) { return write_output(text, std::strlen(text)); }

int write_formatted(const std::string& text) { return write_output(text.data(), text.size()); }

const char* style_record(int16_t line_type) {
    int magnitude = line_type < 0 ? -line_type : line_type;
    if (magnitude == 1) return "[Ls \"DOTTED\"]\r\n";
    if (magnitude <= 6) return "[Ls \"DASHED\"]\r\n";
    return "[Ls \"SOLID\"]\r\n";
}

void choose_units() {
    if (live_configuration.output_units == units_us) {
        pdif_writer.pdif_unit = 172.0;
        pdif_writer.width_factor = 1.0 / 254.0;
    } else {
        pdif_writer.pdif_unit = 100.0;
        pdif_writer.width_factor = 0.01;
    }
    pdif_writer.size_unit = static_cast<int32_t>(60000.0 * pdif_writer.pdif_unit);
}

// The zoom number of the view: the larger side in size units, times 128, plus 1. Worked out
// in 64 bits: a drawing of more than 16 m would wrap the 32-bit product into a negative zoom.
int32_t size_number() {
    int64_t side = run_counts.drawing_width > run_counts.drawing_height ? run_counts.drawing_width
                                                                        : run_counts.drawing_height;
    int64_t number = side * 128 / pdif_writer.size_unit + 1;
    if (number > INT32_MAX) number = INT32_MAX;
    if (number < INT32_MIN) number = INT32_MIN;
    return static_cast<int32_t>(number);
}

int write_header() {
    if (!copy_template_section(1)) return 0;
    choose_units();
    if (!write_text(live_configuration.output_units == units_us ? "MIL" : "CMM")) return 0;
    if (!copy_template_section(2)) return 0;
    const Extents& e = emission.extents;
    // The sums in 64 bits: the halves always fit, the sums of far-out extents need not.
    Point centre{static_cast<int32_t>((static_cast<int64_t>(e.xmin) + e.xmax) / 2),
                 static_cast<int32_t>((static_cast<int64_t>(e.ymin) + e.ymax) / 2)};
    if (!write_pdif_point(centre)) return 0;
    if (!write_formatted(text_format(" %i", static_cast<int>(size_number())))) return 0;
    return copy_template_section(3);
}

// Reads what follows a marker up to the end of its line, at most 79 characters, as a text
// line is read: the line feed ends it and is kept.
std::string rest_of_line(StreamSlot& slot) {
    std::string line;
    while (line.size() < name_line_limit) {
        int c = std::fgetc(slot.stream);
        if (c == EOF) break;
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    return line;
}

// Reads the block's length line and its Ctrl-Z; 0 when they are not what a block holds.
std::size_t block_length(StreamSlot& slot) {
    std::string line = rest_of_line(slot);
    std::size_t end = line.find('\r');
    if (end == std::string::npos || end == 0) return 0;
    std::size_t length = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        length = length * 10 + static_cast<std::size_t>(line[i] - '0');
        if (length > 65535) return 0;
    }
    if (std::fgetc(slot.stream) != 0x1a) return 0;
    return length;
}

int cannot_extract(StreamSlot& program, BlockSlot& block, const char* target) {
    report_message(target, message_text(147), report_error);
    close_file(program);
    free_block(block);
    return 0;
}

}  // namespace

long find_marker(StreamSlot& slot, const char* marker) {
    std::size_t length = std::strlen(marker);
    std::size_t matched = 0;
    for (;;) {
        int c = std::fgetc(slot.stream);
        if (c == EOF) break;
        if (static_cast<char>(c) == marker[matched]) {
            if (++matched == length) return std::ftell(slot.stream);
        } else {
            // A mismatch may itself begin the marker ("PPGM "): it is compared again.
            matched = static_cast<char>(c) == marker[0] ? 1 : 0;
        }
    }
    report_message(marker, message_text(141), report_error);
    return -1;
}

int extract_template(const char* program_file, const char* target) {
    if (dos_file_exists(target)) return 1;
    StreamSlot program;
    BlockSlot block;
    if (!open_file(program, program_file, "rb")) return 0;
    if (std::fseek(program.stream, template_search_start, SEEK_SET) != 0)
        return cannot_extract(program, block, target);
    std::size_t length = 0;
    for (;;) {
        long after_marker = find_marker(program, pdif_block_marker);
        if (after_marker < 0) return cannot_extract(program, block, target);
        // The program's own copy of the marker is followed by other bytes than a name line.
        // The search goes on right after a marker passed over, so that what was read behind
        // it cannot hide the block itself.
        std::string line = rest_of_line(program);
        std::size_t end = line.find('\r');
        if (end == std::strlen(target) && line.compare(0, end, target) == 0) {
            length = block_length(program);
            if (length == pdif_template_length) break;
        }
        if (std::fseek(program.stream, after_marker, SEEK_SET) != 0) return cannot_extract(program, block, target);
    }
    if (!alloc_block(block, length) || !read_block(block.block, 1, length, program)) {
        close_file(program);
        free_block(block);
        return 0;
    }
    auto* bytes = static_cast<unsigned char*>(block.block);
    for (std::size_t k = 0; k < length; ++k) bytes[k] = static_cast<unsigned char>(bytes[k] - (k + 1));
    StreamSlot extracted;
    if (!open_file(extracted, target, "wb")) {
        close_file(program);
        free_block(block);
        return 0;
    }
    if (!write_block(block.block, 1, length, extracted) || !close_file(extracted)) {
        // A template cut short would be taken as it stands by the next conversion.
        close_file(extracted);
        dos_remove(target);
        return cannot_extract(program, block, target);
    }
    close_file(program);
    free_block(block);
    return 1;
}

int copy_template_section(int n) {
    if (n < 1 || n > static_cast<int>(pdif_section_count)) return 0;
    std::size_t size = pdif_section_lengths[n - 1];
    BlockSlot block;
    int result = alloc_block(block, size) && read_block(block.block, 1, size, template_stream) &&
                 write_output(block.block, size);
    free_block(block);
    return result;
}

void close_schematic_streams() {
    if (output_sink.stream == &pdif_stream) sink_to_stream(output_stream);
    close_file(pdif_stream);
    close_file(template_stream);
}

int write_pdif_point(const Point& point) {
    if (++pdif_writer.point_counter > 6) {
        pdif_writer.point_counter = 0;
        if (!write_text("\r\n")) return 0;
    }
    std::string text = text_format(" %li %li", static_cast<long>(round_quotient(point.x, pdif_writer.pdif_unit)),
                                   static_cast<long>(round_quotient(point.y, pdif_writer.pdif_unit)));
    if (!write_formatted(text)) return 0;
    return check_progress();
}

int write_pdif_circle(const Point& point) {
    return write_text("{C") && write_pdif_point(point) && write_text(" 1}\r\n");
}

int sch_begin_output() {
    show_status(message_text(145), 7);
    pdif_writer.point_counter = 0;
    pdif_writer.polyline_open = false;
    if (!extract_template(pdif_writer.program_file.c_str(), pdif_template_name)) return 0;
    if (!open_file(template_stream, pdif_template_name, "rb") || !open_file(pdif_stream, "OUTPDIF.$WF", "wb")) {
        close_schematic_streams();
        return 0;
    }
    sink_to_stream(pdif_stream);
    if (!write_header()) {
        close_schematic_streams();
        return 0;
    }
    return 1;
}

int sch_begin_pen(int16_t pen) {
    pdif_writer.polyline_open = false;
    std::string layer = text_format("[Ly \"PEN_%i\"]\r\n", static_cast<int>(pen));
    auto width = static_cast<int>(current_pen_parameters.pen_size * pdif_writer.width_factor);
    std::string style = text_format("[Ls \"SOLID\"][Wd %i]\r\n", width);
    if (!write_formatted(layer) || !write_formatted(style)) return 0;
    pdif_writer.style_in_force = line_type_solid;
    return check_progress();
}

int sch_write_point() {
    const WorkElement& element = emission.element_being_built;
    for (uint16_t i = 0; i < element.segment_count; ++i)
        if (!write_pdif_circle(element.start)) return 0;
    return 1;
}

int sch_move_pen_down(const Point&) { return 1; }

int sch_pen_up() {
    pdif_writer.point_counter = 0;
    int result = 1;
    if (pdif_writer.polyline_open && pdif_writer.style_in_force != 0) result = write_text("}\r\n");
    pdif_writer.polyline_open = false;
    return result;
}

int sch_draw_segment(const SegmentRecord& record) {
    const Point start = emission.current_point;
    const Point& end = record.end;
    int16_t line_type = record.line_type;
    // A new style ends the polyline: its points so far keep the style they were drawn in.
    if (line_type != pdif_writer.style_in_force && !output_pass_state.first_segment) {
        if (!sch_pen_up()) return 0;
        output_pass_state.first_segment = true;
    }
    if (line_type != pdif_writer.style_in_force) {
        pdif_writer.style_in_force = line_type;
        if (line_type != 0 && !write_text(style_record(line_type))) return 0;
    }
    bool dots = pdif_writer.style_in_force == 0;
    uint8_t kind = output_pass_state.segment_state;
    if (kind == segment_clockwise || kind == segment_counter_clockwise) {
        // The record's arc runs counter-clockwise from its first point to its second.
        bool clockwise = kind == segment_clockwise;
        if (!sch_pen_up() || !write_text("{Arc") || !write_pdif_point(record.centre) ||
            !write_pdif_point(clockwise ? end : start) || !write_pdif_point(clockwise ? start : end) ||
            !write_text("}\r\n"))
            return 0;
    } else {
        if (!pdif_writer.polyline_open) {
            if (dots) {
                if (!write_pdif_circle(start)) return 0;
            } else {
                if (!write_text("{L")) return 0;
                pdif_writer.polyline_open = true;
                if (!write_pdif_point(start)) return 0;
            }
        }
        if (!(dots ? write_pdif_circle(end) : write_pdif_point(end))) return 0;
    }
    return check_progress();
}

int sch_end_output() {
    int copied = copy_template_section(4);
    sink_to_stream(output_stream);
    if (!close_file(pdif_stream)) copied = 0;
    if (!close_file(template_stream)) copied = 0;
    if (!copied) {
        discard_schematic_files();
        return 0;
    }
    return import_schematic();
}
