// The label record of the segment file and the text vectorizer: each character of a label
// drawn as the strokes of its glyph, placed and clipped like every other stroke.
#include "drawing/label_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "drawing/clipping.h"
#include "drawing/output_pass.h"
#include "drawing/placement.h"
#include "drawing/segment_reader.h"
#include "drawing/stroke_font.h"
#include "drawing/work_files.h"
#include "files/file_services.h"

namespace {

// Stores label attributes as a fixed byte block, reads them back, and turns label text into pen
// strokes or into the extents those strokes would cover. Drawing and measuring share walk_glyphs
// for the character origins and, except for the box shortcut, transform_glyph_point for the
// points, so both arrive at the same positions. vectorize_label reads the block of the current
// element and sends each stroke through placement and clipping by way of the shared emission and
// output_pass_state. Numbers are stored low byte first whatever the machine's own order: 0x0102 in
// two bytes becomes 02 01.
void put_bytes(uint8_t* bytes, uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t get_bytes(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return value;
}

// Copies the bit pattern through an integer, so the value comes back from get_double exactly,
// infinities included.
void put_double(uint8_t* bytes, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    put_bytes(bytes, bits, 8);
}

double get_double(const uint8_t* bytes) {
    uint64_t bits = get_bytes(bytes, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Draws one glyph with its lower-left grid corner (0, 2) at the origin.
int draw_glyph(const uint8_t* glyph, const Point& origin, int32_t unit_x, int32_t unit_y, double slant,
               const LabelDirection& direction) {
    SegmentRecord& segment = emission.segment_being_built;
    // A glyph is a stroke count, then for each stroke a point count followed by that many x, y
    // byte pairs.
    int strokes = *glyph++;
    for (int s = 0; s < strokes; ++s) {
        int points = *glyph++;
        // An empty stroke has no coordinates, so glyph already stands at the next count; reading a
        // start point here would lose step with the data.
        if (points == 0) continue;
        segment.end = transform_glyph_point(origin, glyph[0], glyph[1], unit_x, unit_y, slant, direction);
        glyph += 2;
        // Both flags are set before the start point is placed. In a stroke of two points the
        // single segment is both first and last, because first_segment is cleared only after
        // clipping.
        output_pass_state.first_segment = true;
        output_pass_state.last_segment = false;
        place_segment();
        if (!start_stroke(segment.end)) return 0;
        // current_point trails one point behind segment.end, so during clip_segment it holds the
        // placed point where the line begins. A stroke of one point skips the loop and goes
        // straight from start_stroke to end_stroke.
        emission.current_point = segment.end;
        for (int p = 1; p < points; ++p) {
            if (p == points - 1) output_pass_state.last_segment = true;
            segment.end = transform_glyph_point(origin, glyph[0], glyph[1], unit_x, unit_y, slant, direction);
            glyph += 2;
            place_segment();
            if (!clip_segment(segment)) return 0;
            emission.current_point = segment.end;
            output_pass_state.first_segment = false;
        }
        if (!end_stroke()) return 0;
    }
    return 1;
}

// Walks a label's characters as the vectorizer draws them: each glyph at its origin, the
// origin on by the spacing after it, CR back to the line's start, LF one line feed down, the
// other control codes in place. glyph (strokes, origin, code) returns 0 to stop.
template <typename Glyph>
int walk_glyphs(const LabelAttributes& label, const LabelDirection& direction, Point origin,
                const uint8_t* text, std::size_t count, Glyph glyph) {
    Point line_start = origin;
    double cosine = direction.cosine;
    double sine = direction.sine;
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t c = text[i];
        if (c == 13) {
            origin = line_start;
        } else if (c == 10) {
            // The line feed is perpendicular to the writing direction: down for text along x,
            // towards greater x for text running up.
            origin.x = truncate_to_int32(origin.x + label.line_feed * sine);
            origin.y = truncate_to_int32(origin.y - label.line_feed * cosine);
            // A later CR returns to this column, so only CR before LF reaches the left margin.
            // With spacing 600 and line feed 1000, two characters from (0, 0) and then LF give
            // (1200, -1000); CR LF gives (0, -1000).
            line_start = origin;
        } else if (c >= 32) {
            if (!glyph(glyph_strokes(c), origin, c)) return 0;
            // The origin is cut to whole units after each character. Measuring must take these
            // same steps, as computing i * spacing at once could differ on slanting lines.
            origin.x = truncate_to_int32(origin.x + label.character_spacing * cosine);
            origin.y = truncate_to_int32(origin.y + label.character_spacing * sine);
        }
    }
    return 1;
}

// extend_extents takes no argument, so each point goes through emission.current_point, which is
// overwritten; the callers save and restore it.
void extend_by_every_point(const uint8_t* glyph, const Point& origin, int32_t unit_x, int32_t unit_y, double slant,
                           const LabelDirection& direction) {
    int strokes = *glyph++;
    for (int s = 0; s < strokes; ++s) {
        int points = *glyph++;
        for (int p = 0; p < points; ++p, glyph += 2) {
            emission.current_point = transform_glyph_point(origin, glyph[0], glyph[1], unit_x, unit_y, slant, direction);
            extend_extents();
        }
    }
}

// The grid box of each glyph: the least and greatest grid x and y of its points.
struct GlyphBox {
    // Stays true for codes below 32 and for glyphs without points, whose zero corners must not be
    // taken for a real box.
    bool empty = true;
    uint8_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct GlyphBoxes {
    GlyphBox boxes[256];
    GlyphBoxes() {
        // code is an int because a uint8_t would wrap to 0 and never reach 256.
        for (int code = 32; code < 256; ++code) {
            const uint8_t* glyph = glyph_strokes(static_cast<uint8_t>(code));
            GlyphBox& box = boxes[code];
            int strokes = *glyph++;
            for (int s = 0; s < strokes; ++s) {
                int points = *glyph++;
                for (int p = 0; p < points; ++p, glyph += 2) {
                    if (box.empty) {
                        // The first point sets both corners, so the initial zeros cannot pull the
                        // box towards grid 0.
                        box = GlyphBox{false, glyph[0], glyph[1], glyph[0], glyph[1]};
                        continue;
                    }
                    box.x0 = std::min(box.x0, glyph[0]);
                    box.x1 = std::max(box.x1, glyph[0]);
                    box.y0 = std::min(box.y0, glyph[1]);
                    box.y1 = std::max(box.y1, glyph[1]);
                }
            }
        }
    }
};

const GlyphBoxes& glyph_boxes() {
    // Built once, on the first call, and shared from then on.
    static const GlyphBoxes table;
    return table;
}

// Upright text along the x axis places a glyph point at the origin plus whole grid units, x
// from the grid x alone and y from the grid y alone; while nothing wraps around, the glyph
// reaches exactly as far as the corners of its grid box. 0 when a corner is beyond the 32-bit
// range, where the points must be taken one by one.
int extend_by_glyph_box(uint8_t code, const Point& origin, int32_t unit_x, int32_t unit_y) {
    const GlyphBox& box = glyph_boxes().boxes[code];
    if (box.empty) return 1;
    // This test also guarantees that the 32-bit sums and products below cannot overflow.
    if (!glyph_in_whole_units(code, origin, unit_x, unit_y)) return 0;
    int32_t x[2] = {origin.x + box.x0 * unit_x, origin.x + box.x1 * unit_x};
    int32_t y[2] = {origin.y + (box.y0 - 2) * unit_y, origin.y + (box.y1 - 2) * unit_y};
    Extents& e = emission.extents;
    // Both corners go into the minimum and the maximum, since a negative unit swaps their order.
    e.xmin = std::min({e.xmin, x[0], x[1]});
    e.xmax = std::max({e.xmax, x[0], x[1]});
    e.ymin = std::min({e.ymin, y[0], y[1]});
    e.ymax = std::max({e.ymax, y[0], y[1]});
    return 1;
}

}  // namespace

// Tells whether the box corners of a glyph can be placed without leaving the int32_t range. A
// glyph without points always can.
bool glyph_in_whole_units(uint8_t code, const Point& origin, int32_t unit_x, int32_t unit_y) {
    const GlyphBox& box = glyph_boxes().boxes[code];
    if (box.empty) return true;
    constexpr int64_t low = INT32_MIN;
    constexpr int64_t high = INT32_MAX;
    int64_t along[2] = {int64_t{box.x0} * unit_x, int64_t{box.x1} * unit_x};
    int64_t across[2] = {(int64_t{box.y0} - 2) * unit_y, (int64_t{box.y1} - 2) * unit_y};
    for (int i = 0; i < 2; ++i) {
        int64_t x = origin.x + along[i];
        int64_t y = origin.y + across[i];
        // The products are tested as well as the sums, because transform_glyph_point wraps each
        // product before adding the origin: a product out of range would land elsewhere even if
        // the sum fitted.
        if (along[i] < low || along[i] > high || across[i] < low || across[i] > high || x < low || x > high ||
            y < low || y > high)
            return false;
    }
    return true;
}

void extend_extents_by_every_label_stroke(const Point& start, const LabelAttributes& label, const uint8_t* text,
                                          std::size_t count) {
    const LabelDirection direction = label_direction(label.run, label.rise);
    // A grid unit is a quarter of the character width and a sixth of its height, rounded: 2000 by
    // 3000 gives units of 500 by 500. vectorize_label must use the same divisors, or extents and
    // strokes would disagree.
    int32_t unit_x = round_quotient(label.character_width, 4);
    int32_t unit_y = round_quotient(label.character_height, 6);
    const Point pen = emission.current_point;
    walk_glyphs(label, direction, start, text, count, [&](const uint8_t* glyph, const Point& origin, uint8_t) {
        extend_by_every_point(glyph, origin, unit_x, unit_y, label.slant, direction);
        return 1;
    });
    emission.current_point = pen;
}

// Gives the same extents as the point-by-point version, but for upright text along x takes each
// glyph's box instead of its points.
void extend_extents_by_label_strokes(const Point& start, const LabelAttributes& label, const uint8_t* text,
                                     std::size_t count) {
    const LabelDirection direction = label_direction(label.run, label.rise);
    // Exact comparison is intended: a positive run with zero rise gets angle 0.0, whose cosine and
    // sine are exactly 1 and 0. Text running left uses 3.1415926, whose sine is not quite 0, and
    // goes point by point.
    if (!(direction.cosine == 1 && direction.sine == 0 && label.slant == 0)) {
        extend_extents_by_every_label_stroke(start, label, text, count);
        return;
    }
    int32_t unit_x = round_quotient(label.character_width, 4);
    int32_t unit_y = round_quotient(label.character_height, 6);
    const Point pen = emission.current_point;
    walk_glyphs(label, direction, start, text, count, [&](const uint8_t* glyph, const Point& origin, uint8_t code) {
        if (!extend_by_glyph_box(code, origin, unit_x, unit_y))
            extend_by_every_point(glyph, origin, unit_x, unit_y, label.slant, direction);
        return 1;
    });
    emission.current_point = pen;
}

// The layout is 2 + 3 * 8 + 4 * 4 = 42 bytes without padding. The offsets must match
// decode_label_attributes, and the text follows directly after label_attribute_bytes.
void encode_label_attributes(const LabelAttributes& attributes, uint8_t* bytes) {
    put_bytes(bytes + 0, static_cast<uint16_t>(attributes.active_set), 2);
    put_double(bytes + 2, attributes.slant);
    put_double(bytes + 10, attributes.run);
    put_double(bytes + 18, attributes.rise);
    put_bytes(bytes + 26, static_cast<uint32_t>(attributes.character_width), 4);
    put_bytes(bytes + 30, static_cast<uint32_t>(attributes.character_height), 4);
    put_bytes(bytes + 34, static_cast<uint32_t>(attributes.character_spacing), 4);
    put_bytes(bytes + 38, static_cast<uint32_t>(attributes.line_feed), 4);
}

void decode_label_attributes(const uint8_t* bytes, LabelAttributes& attributes) {
    // Narrowing to the signed type restores the sign: bytes FF FF read as 65535 and become -1.
    attributes.active_set = static_cast<int16_t>(get_bytes(bytes + 0, 2));
    attributes.slant = get_double(bytes + 2);
    attributes.run = get_double(bytes + 10);
    attributes.rise = get_double(bytes + 18);
    attributes.character_width = static_cast<int32_t>(get_bytes(bytes + 26, 4));
    attributes.character_height = static_cast<int32_t>(get_bytes(bytes + 30, 4));
    attributes.character_spacing = static_cast<int32_t>(get_bytes(bytes + 34, 4));
    attributes.line_feed = static_cast<int32_t>(get_bytes(bytes + 38, 4));
}

// The angle of (run, rise) as segment_direction measures it, with the same decimal
// constants, but on the two doubles.
LabelDirection label_direction(double run, double rise) {
    double angle = 0;
    if (run == 0) {
        // A zero rise lands here too, so a direction of (0, 0) counts as pointing down.
        angle = rise > 0 ? 1.570796 : 4.7123889;
    } else if (rise == 0) {
        angle = run > 0 ? 0.0 : 3.1415926;
    } else {
        double c = run / std::hypot(run, rise);
        // Rounding can push the quotient just past 1, and acos would then return NaN.
        if (c > 1) c = 1;
        if (c < -1) c = -1;
        double a = std::acos(c);
        // acos covers only the upper half turn, so a negative rise is mirrored: (3, 4) gives about
        // 0.927 and (3, -4) about 5.356.
        angle = rise < 0 ? 6.2831852 - a : a;
    }
    if (std::isnan(angle)) angle = 0;  // a direction of infinities has no angle
    return LabelDirection{angle, std::sin(angle), std::cos(angle)};
}

// Scales the grid point, leans it by the slant, then rotates it about the origin. Grid row 2 is
// the baseline. With units of 100 and slant 0.5, grid point (4, 8) has a = 600 and b = 400, leans
// to 700, and at angle 0 lands at origin + (700, 600). Rows below 2 have a negative a and lean the
// other way.
Point transform_glyph_point(const Point& origin, uint8_t gx, uint8_t gy, int32_t unit_x, int32_t unit_y,
                            double slant, const LabelDirection& direction) {
    int32_t a = wrap_to_int32((static_cast<int64_t>(gy) - 2) * unit_y);
    int32_t b = wrap_to_int32(static_cast<int64_t>(gx) * unit_x);
    int32_t leaning = truncate_to_int32(b + a * slant);
    double cosine = direction.cosine;
    double sine = direction.sine;
    return Point{truncate_to_int32(origin.x + leaning * cosine - a * sine),
                 truncate_to_int32(origin.y + leaning * sine + a * cosine)};
}

int read_label_block(LabelAttributes& attributes, std::vector<uint8_t>& text) {
    const WorkElement& element = emission.element_being_built;
    // For a label, segment_count is the number of text bytes after the attributes. On failure both
    // outputs keep their old contents.
    const uint8_t* bytes = segment_file_bytes(element.segment_offset, label_attribute_bytes + element.segment_count);
    if (bytes == nullptr) return 0;
    text.assign(bytes + label_attribute_bytes, bytes + label_attribute_bytes + element.segment_count);
    decode_label_attributes(bytes, attributes);
    return 1;
}

int vectorize_label() {
    SegmentRecord& segment = emission.segment_being_built;
    // The record is shared by all the strokes of the label, so kind and line type are set once,
    // before any glyph is drawn.
    segment.kind = segment_line;
    segment.line_type = line_type_solid;
    set_segment_state();

    LabelAttributes label;
    // Kept from label to label: most drawings have many.
    static std::vector<uint8_t> text;
    if (!read_label_block(label, text)) return 0;
    const LabelDirection direction = label_direction(label.run, label.rise);

    int32_t unit_x = round_quotient(label.character_width, 4);
    int32_t unit_y = round_quotient(label.character_height, 6);
    // Starts from the position before placement, since draw_glyph puts each point through
    // place_segment. An empty text draws nothing and returns 1; a failing stroke ends the label
    // with 0.
    return walk_glyphs(label, direction, output_pass_state.element_start_as_read, text.data(), text.size(),
                       [&](const uint8_t* glyph, const Point& origin, uint8_t) {
                           return draw_glyph(glyph, origin, unit_x, unit_y, label.slant, direction);
                       });
}
