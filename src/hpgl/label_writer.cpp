// The HP-GL writer's label slot: a label either drawn as strokes or written back as LB with
// the character commands that the plotter needs to draw it as it was read, scaled, turned and
// mirrored with the drawing.
#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawing/arithmetic.h"
#include "drawing/label_strokes.h"
#include "hpgl/writer.h"
#include "messages/reporting.h"
#include "drawing/run_data.h"
#include "drawing/run_hooks.h"

int hpgl_write_label() {
    if (live_configuration.text_vectorizing == choice_yes) return vectorize_label();

    LabelAttributes element;
    std::vector<uint8_t> text;
    if (!read_label_block(element, text)) return 0;
    if (run_settings.window_mode != window_as_input) {
        // The text is placed with the drawing: its size follows the scale, as the glyph
        // strokes of a vectorized label do, and a quarter turn turns its direction too.
        double scale = run_settings.scale_factor;
        element.character_width = truncate_to_int32(element.character_width * scale);
        element.character_height = truncate_to_int32(element.character_height * scale);
        element.character_spacing = truncate_to_int32(element.character_spacing * scale);
        element.line_feed = truncate_to_int32(element.line_feed * scale);
        if (run_settings.orientation == 1) {
            double run = element.run;
            element.run = 0.0 - element.rise;
            element.rise = run;
        }
    }
    if (run_settings.mirror == 1) {
        // The start point is mirrored by the placement; the text must run the other way.
        element.run = -element.run;
        element.character_height = -element.character_height;
        element.line_feed = -element.line_feed;
    }

    if (!write_hpgl_move(emission.element_being_built.start)) return 0;
    LabelAttributes& current = hpgl_writer.label;
    if (element.active_set != current.active_set &&
        !write_hpgl_command(text_format("CS%i;", element.active_set).c_str()))
        return 0;
    if ((element.run != current.run || element.rise != current.rise) &&
        !write_hpgl_command(text_format("%s%.4f,%.4f;", "DI", element.run, element.rise).c_str()))
        return 0;
    if ((element.character_width != current.character_width ||
         element.character_height != current.character_height) &&
        !write_hpgl_command(text_format("%s%.4f,%.4f;", "SI", element.character_width / 10000.0,
                                        element.character_height / 10000.0).c_str()))
        return 0;
    if (element.slant != current.slant &&
        !write_hpgl_command(text_format("%s%.4f;", "SL", element.slant).c_str()))
        return 0;

    // An ETX inside the text (read under another terminator) would end the label early on the
    // plotter and turn the rest into commands; it draws nothing, so it is left out.
    std::string command = "LB";
    for (uint8_t c : text)
        if (c != 3) command += static_cast<char>(c);
    command += '\x03';
    command += ';';
    if (!write_hpgl_command(command.c_str())) return 0;
    hpgl_writer.position_unknown = true;

    current.active_set = element.active_set;
    current.run = element.run;
    current.rise = element.rise;
    current.slant = element.slant;
    current.character_width = element.character_width;
    current.character_height = element.character_height;
    current.character_spacing = element.character_spacing;
    current.line_feed = element.line_feed;
    return 1;
}
