#pragma once
// Label elements of the drawing: the attributes a label records in the segment file ahead of
// its text, and the text vectorizer that draws it with the stroke font through the output
// pass, for every writer that draws text as strokes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/point.h"

constexpr int label_attribute_bytes = 42;

// What a label element records of the character state it was read under; the defaults are
// those of the plotters after DF.
struct LabelAttributes {
    int16_t active_set = 0;
    double slant = 0;
    double run = 1;
    double rise = 0;
    int32_t character_width = 2850;
    int32_t character_height = 3750;
    int32_t character_spacing = 4275;
    int32_t line_feed = 7500;
};

// The 42 bytes of label attributes, little-endian.
void encode_label_attributes(const LabelAttributes& attributes, uint8_t* bytes);
void decode_label_attributes(const uint8_t* bytes, LabelAttributes& attributes);

// The direction of a label's text, from its run and rise.
struct LabelDirection {
    double angle = 0;
    double sine = 0;
    double cosine = 1;
};
LabelDirection label_direction(double run, double rise);

// A glyph grid point (gx, gy) of a character drawn at origin, with the grid units in um,
// slanted and turned as given.
Point transform_glyph_point(const Point& origin, uint8_t gx, uint8_t gy, int32_t unit_x, int32_t unit_y,
                            double slant, const LabelDirection& direction);

// Reads the label text block of the element being output from the segment file: its
// attributes and its characters.
int read_label_block(LabelAttributes& attributes, std::vector<uint8_t>& text);

// write_label of the formats that draw text as strokes, and of HP-GL with text vectorizing.
int vectorize_label();

// Takes every point of the glyph strokes of a label starting at start into the extents, as
// vectorize_label would draw them: box-drawing glyphs reach past the text's cell, and the
// output window must hold them. The current point is left where it was.
void extend_extents_by_label_strokes(const Point& start, const LabelAttributes& label, const uint8_t* text,
                                     std::size_t count);
// Upright text along the x axis (direction cosine 1, sine 0, no slant) places a glyph point
// (gx, gy) at the origin plus (gx unit_x, (gy - 2) unit_y), exactly as transform_glyph_point
// does, as long as nothing wraps around: true when the glyph of code at origin is so placed.
bool glyph_in_whole_units(uint8_t code, const Point& origin, int32_t unit_x, int32_t unit_y);

// The same by a walk of every point of every glyph (the one above takes upright text along
// the x axis by the glyphs' grid boxes).
void extend_extents_by_every_label_stroke(const Point& start, const LabelAttributes& label, const uint8_t* text,
                                          std::size_t count);
