#pragma once
// The SCH plot format: the drawing as a PDIF file "OUTPDIF.$WF" made from our template, which
// the outside P-CAD import program turns into the schematic "$VIEW.SCH".
#include <cstdint>
#include <string>

#include "drawing/work_files.h"
#include "files/file_services.h"

struct PdifWriterState {
    double pdif_unit = 172.0;             // micrometres per PDIF coordinate unit
    double width_factor = 1.0 / 254.0;    // PDIF width per micrometre of pen size
    int32_t size_unit = 10320000;         // micrometres of one zoom step of the view
    int8_t point_counter = 0;             // points written since the last line start
    bool polyline_open = false;           // a "{L" record is open
    int16_t style_in_force = line_type_solid;
    // The file that carries the template block: the program's own, or what a test names.
    std::string program_file = "/proc/self/exe";
};
extern PdifWriterState pdif_writer;
extern StreamSlot template_stream;  // "INPDIF.$WF", read
extern StreamSlot pdif_stream;      // "OUTPDIF.$WF", written

// Slots 1 to 8 of the SCH row (write_label is the label vectorizer).
int sch_begin_output();
int sch_begin_pen(int16_t pen);
int sch_write_point();
int sch_move_pen_down(const Point& point);
int sch_pen_up();
int sch_draw_segment(const SegmentRecord& record);
int sch_end_output();

int write_pdif_point(const Point& point);
int write_pdif_circle(const Point& point);
// Copies template section n (1 to 4) from the template stream to the PDIF stream.
int copy_template_section(int n);
// Extracts the template block of program_file into target, unless target exists already.
int extract_template(const char* program_file, const char* target);
// The stream position after the marker, or -1 after "Not found" (reported).
long find_marker(StreamSlot& slot, const char* marker);
// Closes the template and PDIF streams (a run that stopped on its way).
void close_schematic_streams();
