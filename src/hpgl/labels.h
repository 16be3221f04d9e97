#pragma once
// Labels: the label state kept by the character commands and the label elements they emit.
// The label record and its vectorizer belong to the drawing (drawing/label_strokes.h).
#include <cstdint>

#include "drawing/label_strokes.h"
#include "files/point.h"

// The attributes a label element records, and what the character commands keep besides.
struct LabelState : LabelAttributes {
    int16_t standard_set = 0;
    int16_t alternate_set = 0;
    bool alternate_selected = false;
    bool relative_direction = false;
    double run_percent = 1;
    double rise_percent = 0;
    double direction_angle = 0;
    double direction_sine = 0;
    double direction_cosine = 1;
    bool relative_size = false;
    double width_percent = 0.75;
    double height_percent = 1.5;
    uint8_t label_terminator = 3;
    int16_t label_origin = 1;
    Point carriage_return_point;
    char buffered_label[151] = {};
};
extern LabelState label_state;

// Resets the label state to the defaults of DF (not the carriage-return point or buffer).
void reset_label_state();

// Handlers of the HP-GL command table; each returns a read result.
int hpgl_ca();
int hpgl_cs();
int hpgl_sa();
int hpgl_ss();
int hpgl_di();
int hpgl_dr();
int hpgl_si();
int hpgl_sr();
int hpgl_sl();
int hpgl_dt();
int hpgl_lo();
int hpgl_lb();
int hpgl_bl();
int hpgl_pb();
int hpgl_cp();

int emit_label();
void move_along_label(int32_t dx, int32_t dy);
void update_label_direction();
void update_character_cell();
void update_relative_direction();
void update_relative_size();

