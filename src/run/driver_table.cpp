#include "run/driver_table.h"

#include "ap/reader.h"
#include "ap/writer.h"
#include "cil/reader.h"
#include "cil/writer.h"
#include "drawing/label_strokes.h"
#include "hpgl/reader.h"
#include "hpgl/writer.h"
#include "pcad/pdif_writer.h"
#include "preview/preview_row.h"
#include "run/run_state.h"

// Slots of operations a format does not have: do nothing and succeed.
static int no_input() { return 1; }
static int no_begin_output() { return 1; }
static int no_begin_pen(int16_t) { return 1; }
static int no_write_label() { return 1; }
static int no_write_point() { return 1; }
static int no_move_pen_down(const Point&) { return 1; }
static int no_pen_up() { return 1; }
static int no_draw_segment(const SegmentRecord&) { return 1; }
static int no_end_output() { return 1; }
// No device steps: chords and patterns are cut to the micrometre.
static double no_output_unit() { return 1.0; }

// Index = plot format number.
const FormatDriver format_drivers[7] = {
    // 0 P-CAD schematic (SCH): never an input; its output is the PDIF file that the outside
    // import turns into the schematic, with labels drawn by the stroke font; arcs stay arcs
    {no_input, sch_begin_output, sch_begin_pen, vectorize_label, sch_write_point, sch_move_pen_down,
     sch_pen_up, sch_draw_segment, sch_end_output, no_output_unit},
    // 1 HP 74xx
    {read_hpgl_file, hpgl_begin_output, hpgl_begin_pen, hpgl_write_label, hpgl_write_point,
     hpgl_move_pen_down, hpgl_pen_up, hpgl_draw_segment, hpgl_end_output, hpgl_output_unit},
    // 2 HP 75xx
    {read_hpgl_file, hpgl_begin_output, hpgl_begin_pen, hpgl_write_label, hpgl_write_point,
     hpgl_move_pen_down, hpgl_pen_up, hpgl_draw_segment, hpgl_end_output, hpgl_output_unit},
    // 3 AP-7252A
    {read_ap_file, ap_begin_output, ap_begin_pen, vectorize_label, ap_write_point, ap_move_pen_down,
     ap_pen_up, ap_draw_segment, ap_end_output, ap_output_unit},
    // 4 AP-7251
    {read_ap_file, ap_begin_output, ap_begin_pen, vectorize_label, ap_write_point, ap_move_pen_down,
     ap_pen_up, ap_draw_segment, ap_end_output, ap_output_unit},
    // 5 CIL-5000
    {read_cil_file, cil_begin_output, cil_begin_pen, cil_write_label, cil_write_point,
     cil_move_pen_down, cil_pen_up, cil_draw_segment, cil_end_output, cil_output_unit},
    // 6 DMP-51: read only; every output operation does nothing
    {read_cil_file, no_begin_output, no_begin_pen, no_write_label, no_write_point, no_move_pen_down,
     no_pen_up, no_draw_segment, no_end_output, no_output_unit},
};

const FormatDriver& output_driver() {
    int16_t format = run_formats.output_format;
    if (format < 0 || format > 6) format = 0;
    return format_drivers[format];
}

const FormatDriver& run_output_row() {
    return run_output_state.preview ? preview_row(output_driver()) : measuring_row(output_driver());
}
