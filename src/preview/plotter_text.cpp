// The plotter's own text, as the HP-GL writer sends it with LB.
#include "preview/plotter_text.h"

#include "config/configuration.h"
#include "drawing/run_data.h"

bool labels_written_as_text() {
    int16_t format = run_formats.output_format;
    bool hpgl = format == format_hp74xx || format == format_hp75xx;
    return hpgl && live_configuration.text_vectorizing != choice_yes;
}

int plot_label_as_text(TextStroke, Point&) { return 1; }
