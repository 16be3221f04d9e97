// The colours of the output pens in a preview: 24 that stay apart from each other on white
// paper, pen 1 black as most plotters' first pen is.
#include "preview/svg_file.h"

const char* const pen_colours[24] = {
    "#000000",  //  1 black
    "#d62728",  //  2 red
    "#1f4fd8",  //  3 blue
    "#2ca02c",  //  4 green
    "#ff7f0e",  //  5 orange
    "#9467bd",  //  6 violet
    "#8c564b",  //  7 brown
    "#e377c2",  //  8 pink
    "#17becf",  //  9 cyan
    "#bcbd22",  // 10 olive yellow
    "#7f7f7f",  // 11 grey
    "#0b3d91",  // 12 navy
    "#800000",  // 13 maroon
    "#006d5b",  // 14 teal
    "#ff1493",  // 15 deep pink
    "#6b8e23",  // 16 olive drab
    "#4b0082",  // 17 indigo
    "#b8860b",  // 18 dark gold
    "#00a86b",  // 19 jade
    "#c71585",  // 20 red violet
    "#4682b4",  // 21 steel blue
    "#a0522d",  // 22 sienna
    "#556b2f",  // 23 dark olive
    "#ff4500",  // 24 orange red
};
