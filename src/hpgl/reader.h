#pragma once
// HP-GL into work elements: the command table and the plotter state it keeps.
#include <cstdint>

#include "files/point.h"

// The pattern length of LT after DF, in percent of the P1-P2 diagonal.
constexpr double default_pattern_percent = 4.0;

struct HpglReaderState {
    bool p1_defined = false;
    bool p2_defined = false;
    Point p1p2_span;
    Point hard_clip_low;
    Point hard_clip_high;
    double pattern_percent = default_pattern_percent;
    int16_t chord_mode = 0;
    int16_t chord_angle = 5;
};
extern HpglReaderState hpgl_reader;

// The read_input operation of HP 74xx and HP 75xx.
int read_hpgl_file();
// DF: the defaults of the plotter state and the label state.
void execute_defaults();
// IN's scaling points for a plot format and paper size.
void default_scaling_points(int16_t format, int16_t paper, Point& p1, Point& p2);
// The length in um of a percent of a P1-P2 span's diagonal, as LT takes it.
uint16_t pattern_length_of(const Point& span, double percent);
void recompute_pattern_length();

// One row of the command table: a mnemonic and its handler, which returns a read result.
struct HpglCommand {
    char mnemonic[3];
    int (*handler)();
};
extern const HpglCommand hpgl_commands[];
extern const int hpgl_command_count;
// The row of a two-letter mnemonic, or null when the table has none.
const HpglCommand* find_hpgl_command(const char* mnemonic);

// Handlers of the command table (the label handlers are in hpgl/labels.h).
int hpgl_ignored();
int hpgl_unsupported();
int hpgl_aa();
int hpgl_ar();
int hpgl_ci();
int hpgl_ct();
int hpgl_df();
int hpgl_ea();
int hpgl_er();
int hpgl_in();
int hpgl_ip();
int hpgl_iw();
int hpgl_lt();
int hpgl_pa();
int hpgl_pd();
int hpgl_pr();
int hpgl_ps();
int hpgl_pt();
int hpgl_pu();
int hpgl_sc();
int hpgl_sp();
