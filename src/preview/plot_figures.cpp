// Figures of the plot: each pen's elements, drawn and pen-up lengths, and the time the
// plotter needs for them at the pen table's speeds.
#include "preview/plot_figures.h"

#include <cmath>

#include "config/configuration.h"
#include "drawing/pen_mapping.h"
#include "drawing/run_data.h"
#include "drawing/work_files.h"
#include "messages/message_table.h"
#include "messages/reporting.h"

PlotFigures plot_figures;

namespace {

constexpr double micrometres_per_centimetre = 10000.0;
constexpr double micrometres_per_metre = 1000000.0;

// cm/s at 100 %. The HP plotters' scales are those the HP-GL writer sends with VS; the design
// gives no scale for the other plotters, so they are taken at 20 cm/s.
constexpr double full_speeds[plot_format_count] = {20.0, 38.1, 60.0, 20.0, 20.0, 20.0, 20.0};

// The plotter whose speeds count: the output format's, or in a view (whose output is the
// schematic) that of the configured output format, which wrote the file viewed.
int16_t plotter_format() {
    return run_formats.output_format == format_sch ? live_configuration.output_format : run_formats.output_format;
}

}  // namespace

void reset_plot_figures() { plot_figures = PlotFigures{}; }

double full_speed(int16_t format) {
    return valid_format(format) ? full_speeds[format] : full_speeds[format_sch];
}

double drawing_speed(int16_t format, uint8_t pen_speed) {
    double full = full_speed(format);
    if (pen_speed == 0) return full;
    double speed = pen_speed * full / 100.0;
    // The lowest speeds the HP plotters are sent (VS), and 1 % on the others.
    double lowest = format == format_hp74xx ? 0.38 : format == format_hp75xx ? 1.0 : full / 100.0;
    return speed < lowest ? lowest : speed;
}

void begin_pen_figures(int16_t pen) {
    if (pen < 1 || pen > 24) return;
    PenFigures& figures = plot_figures.pens[pen];
    const PenParameters& parameters = current_pen_parameters;
    int16_t format = plotter_format();
    figures.drawn = true;
    figures.elements = emission.pen_element_counts[pen];
    figures.speed_given = parameters.pen_speed != 0;
    figures.drawing_speed = drawing_speed(format, parameters.pen_speed);
    figures.travel_speed = full_speed(format);
    figures.width = parameters.pen_size != 0 ? parameters.pen_size : default_pen_width;
}

double estimated_seconds(const PenFigures& pen) {
    double seconds = 0;
    if (pen.drawing_speed > 0) seconds += pen.drawing_length / micrometres_per_centimetre / pen.drawing_speed;
    if (pen.travel_speed > 0) seconds += pen.travel_length / micrometres_per_centimetre / pen.travel_speed;
    return seconds;
}

std::string plot_time_text(double seconds) {
    if (!(seconds >= 0) || seconds > 3.6e9) seconds = 0;
    auto whole = static_cast<long long>(std::llround(seconds));
    return text_format("%lli:%02lli:%02lli", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string pen_figure_line(int16_t pen) {
    const PenFigures& figures = plot_figures.pens[pen];
    return text_format(message_text(240), message_text(200), static_cast<int>(pen),
                       static_cast<long>(figures.elements), figures.drawing_length / micrometres_per_metre,
                       figures.travel_length / micrometres_per_metre,
                       plot_time_text(estimated_seconds(figures)).c_str(), figures.drawing_speed,
                       figures.speed_given ? "" : "*");
}

std::string total_figure_line() {
    long elements = 0;
    double drawing = 0;
    double travel = 0;
    double seconds = 0;
    for (int pen = 1; pen <= 24; ++pen) {
        const PenFigures& figures = plot_figures.pens[pen];
        if (!figures.drawn) continue;
        elements += figures.elements;
        drawing += figures.drawing_length;
        travel += figures.travel_length;
        seconds += estimated_seconds(figures);
    }
    return text_format(message_text(241), elements, drawing / micrometres_per_metre,
                       travel / micrometres_per_metre, plot_time_text(seconds).c_str());
}

std::vector<std::string> speed_note_lines() {
    double speed = full_speed(plotter_format());
    std::vector<std::string> lines = {text_format(message_text(242), speed)};
    for (int pen = 1; pen <= 24; ++pen) {
        const PenFigures& figures = plot_figures.pens[pen];
        if (figures.drawn && !figures.speed_given) {
            lines.push_back(text_format(message_text(249), speed));
            break;
        }
    }
    return lines;
}

void report_plot_figures() {
    for (int16_t pen = 1; pen <= 24; ++pen)
        if (plot_figures.pens[pen].drawn) show_status(pen_figure_line(pen).c_str(), 7);
    show_status(total_figure_line().c_str(), 7);
    for (const std::string& line : speed_note_lines()) show_status(line.c_str(), 7);
}
