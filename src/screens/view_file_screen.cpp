// The graphics view's screen: the file to view, proposed from the last output, and the
// mirror image; Esc on the mirror goes back to the file, Esc on the file leaves.
#include "screens/view_file_screen.h"

#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "drawing/run_data.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "pcad/graphics_view.h"
#include "platform/console.h"
#include "screens/forms.h"

namespace {

Choice mirror_choices[] = {{185, offer_offered}, {186, offer_offered}, {0, 0}};

int check_view_file(const FieldInput& input, FieldDescriptor&) { return check_input_file(input.text); }

void draw_view_screen() {
    text_attribute(7);
    set_window(1, 1, screen_width, screen_height);
    clear_window();
    static const TextSegment title[] = {{14, 2}, {15, 10}, {0, 0}};
    show_title_line(1, title);
    goto_xy(6, 3);
    text_colour(7);
    put_clipped(text_format("%s %s  ", message_text(113), plot_format_name(run_formats.input_format)).c_str());
}

}  // namespace

int choose_view_file() {
    program_state.activity = activity_graphics_view;
    if (program_state.resume_mode) program_state.report_file_offered = true;
    prepare_run_formats();
    draw_view_screen();
    propose_view_file();

    FieldDescriptor file;
    file.column = 6;
    file.row = 5;
    file.label = 95;  // "Input filename  : "
    file.type = field_text;
    const TextSegment file_help[] = {{7, 52}, {10, 98}, {7, 18}, {10, 93}, {7, 94}, {0, 0}};
    for (int i = 0; i < 6; ++i) file.key_help[i] = file_help[i];
    file.choices = file_names.input_file_name;
    file.validate = check_view_file;

    FieldDescriptor mirror;
    mirror.column = 6;
    mirror.row = 7;  // the view moves the image question up under the file name
    mirror.label = 189;
    mirror.type = field_choice;
    const TextSegment mirror_help[] = {{7, 17}, {10, 19}, {7, 23}, {10, 24}, {7, 26}, {0, 0}};
    for (int i = 0; i < 6; ++i) mirror.key_help[i] = mirror_help[i];
    mirror.value = &run_settings.mirror;
    mirror.choices = mirror_choices;

    for (;;) {
        if (!edit_field_until_enter(file)) {
            file_names.input_file_pattern[0] = '\0';
            return 27;
        }
        if (edit_field_until_enter(mirror)) return 1;
        goto_xy(1, mirror.row);
        clear_to_end_of_row();
    }
}
