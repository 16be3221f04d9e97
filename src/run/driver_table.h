#pragma once
// One row of nine operations per plot format. Reading the table tells the whole product.
#include <cstdint>

#include "drawing/format_driver.h"

extern const FormatDriver format_drivers[7];

// The row of the run's output format.
const FormatDriver& output_driver();
// The row the run's output pass calls: the output format's row through the measuring row of
// the plot's figures, or, in a preview, the preview row.
const FormatDriver& run_output_row();
