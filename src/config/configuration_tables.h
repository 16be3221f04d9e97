#pragma once
// The offers that an output format makes, one row per plot format.
#include <cstdint>

#include "config/configuration.h"

struct OutputFormatOffers {
    bool applies;  // false: applying the format leaves every offer as it is
    int16_t output_units[6];
    int16_t text_vectorizing[2];
    int16_t output_coordinates[2];
    int16_t output_device[3];
    int16_t paper_size[10];
};
extern const OutputFormatOffers output_format_offers[plot_format_count];
