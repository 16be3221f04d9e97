#pragma once
// Labels: the label state kept by the character commands, label elements, and the text
// vectorizer that draws them with the stroke font through the output pass.
#include <cstdint>
#include <vector>

#include "files/point.h"

constexpr int label_attribute_bytes = 42;

struct LabelState {
    int16_t active_set = 0;
    int16_t standard_set = 0;
    int16_t alternate_set = 0;
    bool alternate_selected = false;
    double slant = 0;
    double run = 1;
    double rise = 0;
    bool relative_direction = false;
    double run_percent = 1;
    double rise_percent = 0;
    double direction_angle = 0;
    double direction_sine = 0;
    double direction_cosine = 1;
    int32_t character_width = 2850;
    int32_t character_height = 3750;
    bool relative_size = false;
    double width_percent = 0.75;
    double height_percent = 1.5;
    int32_t character_spacing = 4275;
    int32_t line_feed = 7500;
    uint8_t label_terminator = 3;
    int16_t label_origin = 1;
    Point carriage_return_point;
    char buffered_label[151] = {};
};
extern LabelState label_state;

// The 42 bytes of label attributes, little-endian.
void encode_label_attributes(const LabelState& state, uint8_t* bytes);
void decode_label_attributes(const uint8_t* bytes, LabelState& state);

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

// A glyph grid point (gx, gy) of a character drawn at origin, with the grid units in um,
// slanted and turned by the label state.
Point transform_glyph_point(const Point& origin, uint8_t gx, uint8_t gy, int32_t unit_x, int32_t unit_y);
// Reads the label text block of the element being output from the segment file: its
// attributes into the given state (nothing else of it changes) and its characters.
int read_label_block(LabelState& attributes, std::vector<uint8_t>& text);

// write_label of the formats that cannot draw text, and of HP-GL with text vectorizing.
int vectorize_label();
