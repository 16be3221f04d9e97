// Checks the scale and orientation against the hard-clip area, computes the output window,
// and carries every point of the drawing into it.
#include "drawing/arithmetic.h"
#include "drawing/placement.h"

#include <algorithm>
#include <string>
#include <utility>

#include "config/configuration.h"
#include "config/file_names.h"
#include "drawing/hard_clip.h"
#include "drawing/output_pass.h"
#include "drawing/work_files.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "drawing/run_data.h"

// Settles once where the drawing lands on the page, then carries single points there.
// place_drawing reconciles scale, orientation and window mode with the hard-clip area, writes its
// decisions back to run_settings, and leaves the output window and mirror sum in placement.
// place_point reads these for every point, so place_drawing has to succeed first, and unit_scale
// has to match the final scale factor. place_element_points and place_segment apply it in place to
// the element and record held in emission.
PlacementState placement;

namespace {

bool answered_no(const char* text) {
    // Any answer other than yes counts as no.
    return report_message(nullptr, text, report_question) != answer_yes;
}

}  // namespace

int place_drawing() {
    RunSettings& settings = run_settings;
    OutputWindow& window = placement.output_window;

    if (settings.window_mode == window_as_input) {
        // Placed as in the input file, the drawing keeps scale 1 and its own orientation:
        // a scale or a turn asked for is said to go unused.
        if (settings.scale_factor != 1.0 || settings.orientation == 1)
            report_message(nullptr, message_text(258), report_warning);
        settings.scale_factor = 1.0;
        settings.orientation = 0;
        const InputWindow& declared = emission.input_window;
        if (declared.in_force) {
            window = OutputWindow{declared.low.x, declared.low.y, declared.high.x, declared.high.y};
        } else {
            const Extents& e = emission.extents;
            window = OutputWindow{e.xmin, e.ymin, e.xmax, e.ymax};
        }
        // A window reaching past the hard-clip area can't be kept: the user either stops the run
        // or has the drawing centred, which computes the window anew below.
        if (window.xl < hard_clip.x0 || window.yb < hard_clip.y0 || window.xr > hard_clip.x1 ||
            window.yt > hard_clip.y1) {
            if (answered_no(message_text(195))) return 0;
            settings.window_mode = window_centered;
        }
    }

    int32_t w = run_counts.drawing_width;
    int32_t h = run_counts.drawing_height;
    if (w < 0 || h < 0) {
        // The drawing lies wholly outside its HP-GL input window: nothing would be drawn.
        report_message(file_names.input_file_name, message_text(224), report_error);
        return 0;
    }
    // A purely vertical or horizontal drawing has one zero extent, which would otherwise be a
    // divisor below.
    if (w == 0) w = 1;
    if (h == 0) h = 1;

    double pw = hard_clip.width;
    double ph = hard_clip.height;
    // The largest scales that fit upright and turned. A 100 x 200 drawing on a 400 x 200 area
    // gives normal = min(4, 1) = 1 and rotated = min(2, 2) = 2.
    double normal = std::min(pw / w, ph / h);
    double rotated = std::min(pw / h, ph / w);

    // Too large either way: on a yes the scale drops to the better of the two fits, a tie going to
    // the turned one.
    if (settings.scale_factor > normal && settings.scale_factor > rotated) {
        if (settings.window_mode == window_as_input) settings.window_mode = window_centered;
        std::string text = text_format("%s : %.3f (%s), %.3f (%s)", message_text(196), normal,
                                       message_text(183), rotated, message_text(184));
        if (answered_no(text.c_str())) return 0;
        if (rotated >= normal) {
            settings.orientation = 1;
            settings.scale_factor = rotated;
        } else {
            settings.orientation = 0;
            settings.scale_factor = normal;
        }
    } else if (settings.orientation == 2) {
        // Orientation 2 leaves the choice to the fit. The chosen way holds the drawing, since the
        // scale is known not to exceed both limits.
        settings.orientation = rotated >= normal ? 1 : 0;
    } else if ((settings.orientation == 0 && settings.scale_factor > normal) ||
               (settings.orientation == 1 && settings.scale_factor > rotated)) {
        if (settings.window_mode == window_as_input) settings.window_mode = window_centered;
        if (answered_no(message_text(197))) return 0;
        // Only the orientation asked for is too small here, so the other one fits and the scale
        // can stay.
        settings.orientation = settings.orientation == 0 ? 1 : 0;
    }

    int32_t sw = truncate_to_int32(w * settings.scale_factor);
    int32_t sh = truncate_to_int32(h * settings.scale_factor);
    // The window has the size of the turned drawing: 100 x 200 at scale 2, turned, becomes 400 x
    // 200.
    if (settings.orientation == 1) std::swap(sw, sh);
    placement.scaled_width = sw;
    placement.scaled_height = sh;

    if (settings.window_mode == window_as_pointed) {
        window.xl = hard_clip.x0;
        window.yb = hard_clip.y0;
        window.xr = wrap_to_int32(static_cast<int64_t>(window.xl) + sw);
        window.yt = wrap_to_int32(static_cast<int64_t>(window.yb) + sh);
    } else if (settings.window_mode == window_centered) {
        // Half of what the drawing leaves free goes to each side: an area from 0 to 400 and a
        // width of 200 give xl = 100 and xr = 300. The sum is taken in 64 bits so that it can't
        // overflow.
        window.xl = wrap_to_int32((static_cast<int64_t>(hard_clip.x0) + hard_clip.x1 - sw) / 2);
        window.yb = wrap_to_int32((static_cast<int64_t>(hard_clip.y0) + hard_clip.y1 - sh) / 2);
        window.xr = wrap_to_int32(static_cast<int64_t>(window.xl) + sw);
        window.yt = wrap_to_int32(static_cast<int64_t>(window.yb) + sh);
    }
    // Taken after the window is final. Mirroring is then one subtraction: with edges 100 and 300
    // the sum is 400, and x = 120 goes to 280.
    placement.mirror_sum = wrap_to_int32(static_cast<int64_t>(window.xl) + window.xr);
    return 1;
}

void place_point(Point& point) {
    const OutputWindow& window = placement.output_window;
    // In the as-input mode points keep their coordinates, and only mirroring can move them.
    if (run_settings.window_mode != window_as_input) {
        int64_t dx = static_cast<int64_t>(point.x) - emission.extents.xmin;
        int64_t dy = static_cast<int64_t>(point.y) - emission.extents.ymin;
        if (!placement.unit_scale) {
            dx = truncate_to_int32(static_cast<double>(dx) * run_settings.scale_factor);
            dy = truncate_to_int32(static_cast<double>(dy) * run_settings.scale_factor);
        }
        if (run_settings.orientation == 1) {
            // A quarter turn counter-clockwise: the lower-left corner goes to the lower right.
            point.x = wrap_to_int32(window.xr - dy);
            point.y = wrap_to_int32(window.yb + dx);
        } else {
            point.x = wrap_to_int32(window.xl + dx);
            point.y = wrap_to_int32(window.yb + dy);
        }
    }
    // Mirroring comes last, so it reflects the page as placed, across the middle of the window,
    // even when the drawing is turned.
    if (run_settings.mirror == 1)
        point.x = wrap_to_int32(static_cast<int64_t>(placement.mirror_sum) - point.x);
}

void place_element_points() {
    place_point(emission.element_being_built.start);
    place_point(emission.element_being_built.end);
}

void place_segment() {
    place_point(emission.segment_being_built.end);
    // The centre is placed only for arcs. The state tested is the one set_segment_state leaves, so
    // that call has to come first.
    uint8_t state = output_pass_state.segment_state;
    if (state == segment_clockwise || state == segment_counter_clockwise)
        place_point(emission.segment_being_built.centre);
}
