// The plot window dialog: a sequence of fields, each edited until Enter; Esc steps back to the
// field before. The window limits come from the output device's hard-clip area and only
// shrink within one pass through the window fields.
#include "screens/plot_window_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "drawing/hard_clip.h"
#include "drawing/run_data.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/codepage866.h"
#include "platform/console.h"
#include "screens/forms.h"

namespace {

// Runs the dialog as a small state machine: plot_window_dialog calls run_step with the current
// step, and each step edits its field and returns the next step or the one to go back to. Dialog
// holds the field descriptors, most of them pointing straight at the global settings, so accepted
// values need no copying at the end. Its shift moves the lower fields up when steps are left out,
// and place_rows must follow a change of it before those fields are drawn. The hard-clip step
// comes before the window fields and is passed again on the way back from them.
Choice window_mode_choices[] = {{180, offer_offered}, {181, offer_offered}, {182, offer_offered}, {0, 0}};
Choice orientation_choices[] = {{183, offer_offered}, {184, offer_offered}, {0, 0}};
Choice mirror_choices[] = {{185, offer_offered}, {186, offer_offered}, {0, 0}};

// Numbering starts at 2 because run_step also returns 0 to leave the dialog and 1 to start it
// again from the heading.
enum DialogStep : int {
    step_input = 2,
    step_output = 3,
    step_paper = 4,
    step_hard_clip = 5,
    step_window_mode = 6,
    step_window = 7,
    step_orientation = 8,
    step_scale = 9,
    step_image = 10,
    step_done = 11,
};

// Copies the segments and adds the {0, 0} end mark, so key_help must have room for one more
// segment than the list holds.
void set_help(FieldDescriptor& field, std::initializer_list<TextSegment> help) {
    int i = 0;
    for (const TextSegment& segment : help) field.key_help[i++] = segment;
    field.key_help[i] = TextSegment{0, 0};
}

FieldDescriptor field_at(int column, int row, int label, int type) {
    FieldDescriptor field;
    field.column = static_cast<int16_t>(column);
    field.row = static_cast<int16_t>(row);
    field.label = static_cast<int16_t>(label);
    field.type = static_cast<int16_t>(type);
    return field;
}

// The field keeps the pointers to the value and the choices, so both must outlive it; the callers
// here pass globals.
FieldDescriptor choice_field(int column, int row, int label, int16_t* value, Choice* choices, int help) {
    FieldDescriptor field = field_at(column, row, label, field_choice);
    set_help(field, {{7, 17}, {10, 19}, {7, static_cast<int16_t>(help)}, {10, 24}, {7, 26}});
    field.value = value;
    field.choices = choices;
    return field;
}

// Entry fields end their key help with "[ESC] for cancel" (names, scale) or "[RETURN] to accept".
FieldDescriptor entry_field(int column, int row, int label, int type, int help, bool cancel) {
    FieldDescriptor field = field_at(column, row, label, type);
    if (cancel)
        set_help(field, {{7, 52}, {10, static_cast<int16_t>(help)}, {7, 18}, {10, 93}, {7, 94}});
    else
        set_help(field, {{7, 52}, {10, static_cast<int16_t>(help)}, {7, 18}, {10, 24}, {7, 26}});
    return field;
}

int check_input(const FieldInput& input, FieldDescriptor&) { return check_input_file(input.text); }

int check_output(const FieldInput& input, FieldDescriptor&) {
    // A typed name with a wildcard or a work-file name is refused before anything is replaced.
    if (input.text[0] != '\0' && check_output_name(input.text) == 0) return 0;
    return check_output_file(input.text);
}

// Reads the number through input.real, so these checks belong on length and scale fields, not on
// text fields.
int check_window_value(int (*check)(double), const FieldInput& input) { return check(*input.real); }
int check_x0(const FieldInput& input, FieldDescriptor&) { return check_window_value(check_minimum_x, input); }
int check_y0(const FieldInput& input, FieldDescriptor&) { return check_window_value(check_minimum_y, input); }
int check_x1(const FieldInput& input, FieldDescriptor&) { return check_window_value(check_maximum_x, input); }
int check_y1(const FieldInput& input, FieldDescriptor&) { return check_window_value(check_maximum_y, input); }
int check_scale_factor(const FieldInput& input, FieldDescriptor&) { return check_scale(*input.real); }

// The paper chosen here holds for the run, which starts from the saved configuration: it goes
// into both copies, and the file no longer matches when it changed.
int take_paper(const FieldInput& input, FieldDescriptor&) {
    auto paper = static_cast<int16_t>(input.number);
    // The comparison has to come before the assignment below, which would make the two sizes equal
    // and hide the change.
    if (saved_configuration.paper_size != paper) configuration_saved_flag = false;
    saved_configuration.paper_size = paper;
    return 1;
}

// The fields of one run of the dialog. window holds minimum x, minimum y, maximum x and maximum y,
// in that order. shift is how many rows the fields from the window mode down are moved up.
struct Dialog {
    FieldDescriptor input = entry_field(6, 5, 95, field_text, 98, true);
    FieldDescriptor output = entry_field(6, 7, 229, field_text, 230, true);
    FieldDescriptor paper = choice_field(6, 9, 194, &live_configuration.paper_size, choice_lists.paper_size, 57);
    FieldDescriptor window_mode = choice_field(6, 11, 187, &run_settings.window_mode, window_mode_choices, 23);
    FieldDescriptor window[4] = {
        entry_field(22, 12, 0, field_length, 190, false), entry_field(32, 12, 0, field_length, 191, false),
        entry_field(22, 13, 0, field_length, 192, false), entry_field(32, 13, 0, field_length, 193, false)};
    FieldDescriptor orientation = choice_field(6, 15, 188, &run_settings.orientation, orientation_choices, 23);
    FieldDescriptor scale = entry_field(6, 17, 96, field_scale, 97, true);
    FieldDescriptor image = choice_field(6, 19, 189, &run_settings.mirror, mirror_choices, 23);
    int shift = 0;
    bool paper_skipped = false;

    Dialog() {
        input.validate = check_input;
        output.validate = check_output;
        paper.validate = take_paper;
        // Both arrays follow the order of window, pairing each field with its own limit and check.
        double* limits[4] = {&window_fields.minimum_x, &window_fields.minimum_y, &window_fields.maximum_x,
                             &window_fields.maximum_y};
        FieldValidate checks[4] = {check_x0, check_y0, check_x1, check_y1};
        for (int i = 0; i < 4; ++i) {
            window[i].value = limits[i];
            window[i].validate = checks[i];
        }
        scale.value = &run_settings.scale_factor;
        scale.validate = check_scale_factor;
    }
};

void clear_row(int row) {
    goto_xy(1, row);
    clear_to_end_of_row();
}

void draw_heading() {
    text_attribute(7);
    set_window(1, 1, screen_width, screen_height);
    clear_window();
    goto_xy(36, 1);
    text_colour(14);
    put_text(message_text(2));
    std::string pair = text_format("%s ---> %s", plot_format_name(live_configuration.input_format),
                                   plot_format_name(live_configuration.output_format));
    int centre = centre_column(pair.c_str());
    goto_xy(centre < 1 ? 1 : centre, 2);
    text_colour(7);
    put_text(pair.c_str());
}

// The names of the limits are 11 characters in both languages: the numbers after them stand
// where the window fields are edited.
const char* limit_name(bool maximum) {
    // Static, so the pointers handed out stay valid after the return and the conversion is done
    // once.
    static const std::string russian[2] = {utf8_to_cp866("Мин.    x,y"), utf8_to_cp866("Макс.   x,y")};
    if (live_configuration.language == language_russian) return russian[maximum ? 1 : 0].c_str();
    return maximum ? "Maximum x,y" : "Minimum x,y";
}

void show_limits(int row) {
    bool metric = live_configuration.paper_system == paper_metric;
    // Both formats put the numbers under the edit fields: from column 8, the 11-character name and
    // " : " end before column 22, and 7 digits plus 3 characters of unit and separator lead to
    // column 32.
    const char* format = metric ? "%s : %7.2fmm,%7.2fmm" : "%s : %7.3f\", %7.3f\"";
    text_colour(10);
    goto_xy(8, row);
    put_clipped(text_format(format, limit_name(false), window_fields.minimum_x, window_fields.minimum_y).c_str());
    goto_xy(8, row + 1);
    put_clipped(text_format(format, limit_name(true), window_fields.maximum_x, window_fields.maximum_y).c_str());
    text_colour(7);
}

// With shift 2 the window mode moves from row 11 to 9, where the paper field would be; with shift
// 4 the mirror field moves from 19 to 15.
void place_rows(Dialog& dialog) {
    dialog.window_mode.row = static_cast<int16_t>(11 - dialog.shift);
    dialog.window[0].row = dialog.window[1].row = static_cast<int16_t>(12 - dialog.shift);
    dialog.window[2].row = dialog.window[3].row = static_cast<int16_t>(13 - dialog.shift);
    dialog.orientation.row = static_cast<int16_t>(15 - dialog.shift);
    dialog.scale.row = static_cast<int16_t>(17 - dialog.shift);
    dialog.image.row = static_cast<int16_t>(19 - dialog.shift);
}

// The window mode offers "As_in_the_input_file" only when the formats are the same.
void choose_window_mode_default() {
    bool same = run_formats.input_format == run_formats.output_format;
    // The offer and the default are set together, so the default is never a withheld choice. This
    // runs on each pass through the hard-clip step, so stepping back resets the chosen mode.
    window_mode_choices[window_as_input].offer = same ? offer_offered : offer_withheld;
    run_settings.window_mode = same ? window_as_input : window_centered;
}

int run_step(Dialog& dialog, int step) {
    switch (step) {
    case step_input:
        clear_row(dialog.output.row);
        // A pattern with a wildcard is offered again; otherwise the field starts with "*." and the
        // default extension.
        if (std::strpbrk(file_names.input_file_pattern, "*?") != nullptr)
            set_name(file_names.input_file_name, file_names.input_file_pattern);
        else
            set_name(file_names.input_file_name, ("*." + std::string(default_input_extension())).c_str());
        dialog.input.choices = file_names.input_file_name;
        if (!edit_field_until_enter(dialog.input)) {
            // Esc on the first field leaves the dialog. The emptied pattern makes the next visit
            // start from the default extension.
            file_names.input_file_pattern[0] = '\0';
            return 0;
        }
        return step_output;
    case step_output:
        // Emptied on each visit, so a name typed before stepping back is not kept.
        file_names.output_file_name[0] = '\0';
        name_output_file();
        dialog.output.choices = file_names.output_file_name;
        // The name can be edited only for output to disk; for other devices the field is merely
        // displayed and the dialog goes on.
        if (live_configuration.output_device == device_disk && !edit_field_until_enter(dialog.output)) return step_input;
        display_field(dialog.output);
        return step_paper;
    case step_paper:
        dialog.paper_skipped =
            live_configuration.output_device == device_plotter && run_formats.output_format == format_hp75xx;
        if (dialog.paper_skipped) {  // the plotter's own paper
            dialog.shift = 2;
            return step_hard_clip;
        }
        dialog.shift = 0;
        if (!edit_field_until_enter(dialog.paper)) {
            clear_row(dialog.paper.row);
            // Without disk output the output step would run straight on to the paper again, so
            // going back has to skip it.
            return live_configuration.output_device == device_disk ? step_output : step_input;
        }
        return step_hard_clip;
    case step_hard_clip:
        // When the hard-clip area cannot be computed, 1 restarts the dialog from its heading.
        if (compute_hard_clip(run_formats.output_format, live_configuration.paper_size) == 0) return 1;
        // The rows must be placed before the clearing below, which takes its row numbers from the
        // window fields.
        place_rows(dialog);
        clear_row(dialog.window[0].row);
        clear_row(dialog.window[2].row);
        choose_window_mode_default();
        return step_window_mode;
    case step_window_mode:
        if (!edit_field_until_enter(dialog.window_mode)) {
            clear_row(dialog.window_mode.row);
            return dialog.paper_skipped ? step_input : step_paper;
        }
        // The limits are drawn before shift changes, because their place is taken from the current
        // row of the window mode.
        show_limits(dialog.window_mode.row + 1);
        if (run_settings.window_mode == window_as_input) {
            // Window fields, orientation and scale are left out here. The extra 4 closes the gap:
            // without a skipped paper field, the mirror field lands on row 15, below the limits on
            // 12 and 13.
            dialog.shift += 4;
            place_rows(dialog);
            return step_image;
        }
        return step_window;
    case step_window:
        for (int i = 0; i < 4; ++i) {
            if (!edit_field_until_enter(dialog.window[i])) {
                if (i > 0) {
                    clear_row(dialog.window[0].row);
                    clear_row(dialog.window[2].row);
                }
                // Esc in any of the four fields goes back to the hard-clip step rather than one
                // field, so the limits are computed again instead of staying narrowed by this
                // pass.
                return step_hard_clip;
            }
        }
        return step_orientation;
    case step_orientation:
        if (run_settings.orientation == 2) run_settings.orientation = 0;  // automatic becomes Normal
        if (!edit_field_until_enter(dialog.orientation)) {
            clear_row(dialog.orientation.row);
            return step_window;
        }
        return step_scale;
    case step_scale:
        if (!edit_field_until_enter(dialog.scale)) {
            clear_row(dialog.scale.row);
            return step_orientation;
        }
        return step_image;
    case step_image:
        if (!edit_field_until_enter(dialog.image)) {
            // Cleared before shift is changed, while the row still names the place where the field
            // was drawn.
            clear_row(dialog.image.row);
            // Only the window-as-input path makes shift larger than 2, giving 4 or 6. Taking the 4
            // off restores 0 or 2, the state the paper step left behind, and the skipped fields
            // are not visited on the way back.
            if (dialog.shift > 2) {
                dialog.shift -= 4;
                place_rows(dialog);
                return step_hard_clip;
            }
            return step_scale;
        }
        return step_done;
    default:
        return step_done;
    }
}

}  // namespace

int plot_window_dialog() {
    Dialog dialog;
    int step = 1;
    for (;;) {
        if (step == 1) {
            program_state.activity = activity_plot_window_dialog;
            draw_heading();
            // A restart may come after the paper step has set shift to 2, so the rows are put back
            // to their full layout first.
            dialog.shift = 0;
            place_rows(dialog);
            step = step_input;
        }
        step = run_step(dialog, step);
        if (step == 0) return dialog_left_with_escape;
        if (step == step_done) return 1;
    }
}
