// Every pen selection of the input goes through the pen table of the run's pair of formats to
// an output pen, whose size, speed, acceleration and force the writers then use.
#include "drawing/pen_mapping.h"

#include <cstdio>
#include <string>

#include "config/configuration.h"
#include "config/pen_table.h"
#include "drawing/work_files.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"

// Turns a pen number of the input into an output pen and its parameters, leaving the results in
// emission.current_output_pen and current_pen_parameters rather than returning them. map_input_pen
// chooses the way: map_forward indexes the pen table by input pen, while find_pen_entry searches
// it for an output pen. Both ask the user to change the table when it gives no usable pen, look
// again after an edit, and settle for a fallback when nothing was edited. A return of 0 means that
// no pen could be settled.
PenParameters current_pen_parameters;

namespace {

// The input pen number as text, for the messages.
char pen_text[8];

bool same_entry(const PenEntry& a, const PenEntry& b) {
    return a.output_pen == b.output_pen && a.pen_size == b.pen_size &&
           a.pen_speed == b.pen_speed && a.pen_acceleration == b.pen_acceleration &&
           a.pen_force == b.pen_force;
}

bool same_table(const PenEntry* a, const PenEntry* b) {
    for (int i = 0; i < pen_entry_count; ++i)
        if (!same_entry(a[i], b[i])) return false;
    return true;
}

void take_parameters(const PenEntry& entry) {
    current_pen_parameters =
        PenParameters{entry.pen_size, entry.pen_speed, entry.pen_acceleration, entry.pen_force};
}

}  // namespace

int map_input_pen(int16_t pen) {
    emission.pen_pending = false;
    // Cleared before the lookup, so a failed mapping leaves -1 here and not the pen selected
    // before.
    emission.current_output_pen = -1;
    // Filled before either lookup, since both put this text into their question.
    std::snprintf(pen_text, sizeof pen_text, "%i", pen);
    int16_t activity = program_state.activity;
    if (activity == activity_conversion_run || activity == activity_plot_window_dialog) {
        if (!map_forward(pen)) return 0;
    } else {
        // Outside a conversion run and the plot window dialog the number already names an output
        // pen; the table only supplies its parameters.
        if (!find_pen_entry(pen)) return 0;
        emission.current_output_pen = pen;
    }
    emission.pen_files_open = false;
    return 1;
}

int check_input_pen(int16_t pen) {
    // The table bounds are tested as well as the configured range, because map_forward uses the
    // number as an index.
    if (pen >= input_pen_range.first && pen <= input_pen_range.last && pen >= 0 &&
        pen < pen_entry_count)
        return 1;
    std::string subject = text_format(message_text(231), pen);
    std::string text = text_format("%s %i...%i)", message_text(91), input_pen_range.first,
                                   input_pen_range.last);
    report_message(subject.c_str(), text.c_str(), pen <= 24 ? report_warning : report_error);
    return 0;
}

int map_forward(int16_t pen) {
    if (!check_input_pen(pen)) return 0;
    for (;;) {
        // A copy, not a reference: the question below may edit the table, and the copy is what
        // shows whether this entry changed.
        const PenEntry entry = pen_table.entries[pen];
        int16_t out = entry.output_pen;
        std::string text;
        if (out < 0) {
            text = text_format("%s %s", message_text(115), pen_text);
        } else if (out != 0 && (out < output_pen_range.first || out > output_pen_range.last)) {
            text = text_format("%i : %s %i...%i)", out, message_text(91), output_pen_range.first,
                               output_pen_range.last);
        } else {
            // Output pen 0 is a valid choice that bypasses the input pen: it is accepted with a
            // warning.
            if (out == 0) {
                std::string bypassed = text_format(message_text(225), pen);
                report_message(nullptr, bypassed.c_str(), report_warning);
            }
            emission.current_output_pen = out;
            take_parameters(entry);
            return 1;
        }
        if (!ask_change_pen_table(text.c_str())) return 0;
        if (same_entry(entry, pen_table.entries[pen])) {
            // Nothing was edited: looking again would ask for ever, so the pen is left out.
            std::string bypassed = text_format(message_text(225), pen);
            report_message(nullptr, bypassed.c_str(), report_warning);
            emission.current_output_pen = 0;
            take_parameters(entry);
            return 1;
        }
    }
}

int find_pen_entry(int16_t pen) {
    for (;;) {
        current_pen_parameters = PenParameters{};
        // The first entry with this output pen wins, as in take_pen_parameters of the output pass.
        for (int input_pen = 1; input_pen < pen_entry_count; ++input_pen) {
            const PenEntry& entry = pen_table.entries[input_pen];
            if (entry.output_pen == pen) {
                take_parameters(entry);
                return 1;
            }
        }
        // The whole table is kept, since an edit to any entry could supply the pen.
        PenEntry before[pen_entry_count];
        for (int i = 0; i < pen_entry_count; ++i) before[i] = pen_table.entries[i];
        std::string text = text_format("%s %s", message_text(115), pen_text);
        if (!ask_change_pen_table(text.c_str())) return 0;
        // Nothing was edited: the pen is shown with no pen parameters of its own.
        if (same_table(before, pen_table.entries)) return 1;
    }
}
