// Hard-clip tables in micrometres, by paper: A4, A, A3, B, A2, C, A1, D, A0, E.
// HP 74xx plotters take A4, A, A3 and B only.
#include "drawing/hard_clip.h"

const int32_t hp74xx_origin_x[4] = {10460, 10134, 7580, 7899};
const int32_t hp74xx_origin_y[4] = {8390, 8433, 10460, 10134};
const int32_t hp74xx_x1[4] = {274676, 257882, 402012, 414004};
const int32_t hp74xx_y1[4] = {192100, 198100, 274676, 257882};

const int32_t hp75xx_half_width[10] = {135223, 126517, 192049, 197946, 276741,
                                       273083, 401540, 412809, 574706, 539200};
const int32_t hp75xx_half_height[10] = {94544, 97523, 142787, 134054, 203992,
                                        209884, 289306, 273083, 413482, 424752};

const int32_t sheet_width[10] = {297000, 279400, 420000, 431800, 594000,
                                 558800, 840000, 863600, 1188000, 1117600};
const int32_t sheet_height[10] = {210000, 215900, 297000, 279400, 420000,
                                  431800, 594000, 558800, 840000, 863600};
