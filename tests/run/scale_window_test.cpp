// Whatever the scale, orientation, mirror and window mode, and however far out the drawing's
// coordinates lie, no stroke the output pass hands to a writer leaves the output window, and
// the window lies in the plotter's reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/plot_files.h"
#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/clipping.h"
#include "drawing/hard_clip.h"
#include "drawing/output_pass.h"
#include "drawing/placement.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "run/driver_table.h"
#include "run/run_state.h"
#include "support/line_answers.h"
#include "support/temp_dir.h"

namespace {

// Runs whole conversions with a driver that writes nothing and instead compares the points it
// receives with placement.output_window. ScaleWindow::run prepares the input and settings, then
// run_conversion reaches the checking functions through output_driver_override. They count into
// the global escapes, which the test reads after each run. The test goes through 288 combinations
// of drawing, scale, orientation, window mode and mirror.
struct Escapes {
    int points = 0;
    int outside = 0;
    Point first_outside{};
};
// Global because the driver's entries are plain function pointers and have no other place to keep
// results.
Escapes escapes;

// The window's edges count as inside. Every point is counted, so a run that delivered none can be
// told from one that stayed inside, and the first stray point is kept for the message.
void check(const Point& point) {
    const OutputWindow& w = placement.output_window;
    ++escapes.points;
    if (point.x < w.xl || point.x > w.xr || point.y < w.yb || point.y > w.yt) {
        if (escapes.outside == 0) escapes.first_outside = point;
        ++escapes.outside;
    }
}

int checked_move(const Point& point) {
    check(point);
    return 1;
}
// Looks at the end alone; a start is checked only where another call delivered it.
int checked_segment(const SegmentRecord& record) {
    check(record.end);
    return 1;
}
// The driver passes no argument for a point, so its place is read from the element that emission
// is building.
int checked_point() {
    check(emission.element_being_built.start);
    return 1;
}
// Returns 1 like the checking functions, so that the conversion carries on.
int nothing() { return 1; }
int nothing_for_pen(int16_t) { return 1; }
double unit() { return 25.0; }

// The entries go by position. nothing and checked_point have the same signature, so the compiler
// would not notice if they were swapped.
const FormatDriver checking_row = {nothing, nothing, nothing_for_pen, nothing, checked_point,
                                   checked_move, nothing, checked_segment, nothing, unit};

class ScaleWindow : public ::testing::Test {
protected:
    void SetUp() override {
        live_configuration = Configuration{};
        saved_configuration = live_configuration;
        file_names = FileNames{};
        pen_table = PenTableState{};
        run_formats = RunFormats{};
        run_settings = RunSettings{};
        run_counts = RunCounts{};
        run_output_state = RunOutputState{};
        reporting = ReportingState{};
        emission = EmissionState{};
        placement = PlacementState{};
        output_pass_state = OutputPassState{};
        clipping = ClippingState{};
        program_state = ProgramState{};
        program_state.menu_mode = false;
        program_state.main_menu_wanted = false;
        output_driver_override = &checking_row;
    }
    void TearDown() override {
        // Cleared so that later tests do not get the checking driver.
        output_driver_override = nullptr;
        close_run_streams();
        close_file(report_stream);
    }

    // One run of the drawing with the settings; every question is answered yes.
    int run(const std::string& drawing, double scale, int16_t orientation, int16_t mirror, int16_t window_mode) {
        write_hp_to_hp_setup();
        write_file("IN.HP", drawing);
        // Returns -1 when a step of the preparation fails, which keeps that apart from the result
        // of run_conversion. The order matters: the live configuration is copied from the loaded
        // one, and the hard clip needs the output format that prepare_run_formats sets.
        if (load_configuration("DRAVINOX.CFG") != 8) return -1;
        live_configuration = saved_configuration;
        program_state.activity = activity_plot_window_dialog;
        if (prepare_run_formats() != 1 || check_input_file("IN.HP") != 1) return -1;
        if (compute_hard_clip(run_formats.output_format, live_configuration.paper_size) != 1) return -1;
        program_state.activity = activity_start_up;
        run_settings = RunSettings{scale, orientation, mirror, window_mode};
        set_name(file_names.output_file_name, "OUT");
        // Cleared just before the conversion, so the counts belong to this run alone.
        escapes = Escapes{};
        return run_conversion();
    }

    TempDirectory directory;
};

TEST_F(ScaleWindow, NoScaleCarriesAStrokeOutOfTheWindow) {
    // The second drawing strains the range: at HP-GL's 25 micrometres a unit, 86000000 becomes
    // 2150000000, past the 32-bit limit of 2147483647. The third has width but no height, which
    // tests scaling with an empty extent.
    const std::vector<std::string> drawings = {
        "IN;SP1;PA1000,1000;PD;PA5000,1000,5000,5000,1000,5000,1000,1000;PU;CI500;",
        // Coordinates near the ends of what a 32-bit micrometre value holds.
        "IN;SP1;PA-86000000,-86000000;PD;PA86000000,86000000;PU;PA-86000000,86000000;PD;PA0,0;PU;",
        "IN;SP1;PA0,0;PD;PA1,0;PU;",
    };
    // Includes the largest finite double, 2147483648 as one more than a 32-bit integer holds, and
    // 4.9e-324, the smallest positive double, whose reciprocal overflows to infinity.
    const double scales[] = {1e308, 1.7976931348623157e308, 3e9, 2147483648.0, 0.5, 1e-9, 1e-308, 4.9e-324};
    for (const std::string& drawing : drawings) {
        for (double scale : scales) {
            for (int16_t orientation : {int16_t{0}, int16_t{1}, int16_t{2}}) {
                for (int16_t window_mode : {window_centered, window_as_pointed}) {
                    for (int16_t mirror : {int16_t{0}, int16_t{1}}) {
                        // Made anew for each run, so that one run cannot use up the answers of the
                        // next.
                        LineAnswers answers(std::string(50, 'Y') + "\n");
                        int result = run(drawing, scale, orientation, mirror, window_mode);
                        ASSERT_GE(result, 0);
                        const OutputWindow& w = placement.output_window;
                        // std::to_string gives six decimals, so the three smallest scales all read
                        // 0.000000 in a failure message.
                        std::string settings = drawing.substr(0, 30) + " scale " + std::to_string(scale) +
                                               " orientation " + std::to_string(orientation) + " mode " +
                                               std::to_string(window_mode) + " mirror " + std::to_string(mirror);
                        EXPECT_EQ(escapes.outside, 0)
                            << settings << ": " << escapes.first_outside.x << "," << escapes.first_outside.y
                            << " outside " << w.xl << "," << w.yb << " " << w.xr << "," << w.yt;
                        // Stray points are ruled out for every result, but only a result of 0 must
                        // also have delivered points and a window within the hard clip. The count
                        // keeps a run that drew nothing from passing.
                        if (result == 0) {
                            EXPECT_GT(escapes.points, 0) << settings;
                            EXPECT_GE(w.xl, hard_clip.x0) << settings;
                            EXPECT_LE(w.xr, hard_clip.x1) << settings;
                            EXPECT_GE(w.yb, hard_clip.y0) << settings;
                            EXPECT_LE(w.yt, hard_clip.y1) << settings;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
