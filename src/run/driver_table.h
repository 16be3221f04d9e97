#pragma once
// One row of nine operations per plot format. Reading the table tells the whole product.
#include <cstdint>

#include "drawing/format_driver.h"

extern const FormatDriver format_drivers[7];

// The row of the run's output format.
const FormatDriver& output_driver();
