#include "drawing/label_strokes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "drawing_support.h"
#include "support/temp_dir.h"

namespace {

using namespace drawing_test;

TEST(LabelAttributes, BytesAreLittleEndianInTheirOrder) {
    LabelAttributes attributes;
    attributes.active_set = -2;                 // FE FF
    attributes.slant = 0.5;                     // 3F E0 00 ... as an IEEE double
    attributes.run = -1;                        // BF F0 00 ...
    attributes.rise = 2;                        // 40 00 00 ...
    attributes.character_width = 0x01020304;
    attributes.character_height = -1;
    attributes.character_spacing = 4275;        // 00 00 10 B3
    attributes.line_feed = 7500;                // 00 00 1D 4C
    uint8_t bytes[label_attribute_bytes];
    std::memset(bytes, 0xAA, sizeof bytes);
    encode_label_attributes(attributes, bytes);
    const uint8_t expected[label_attribute_bytes] = {
        0xFE, 0xFF,
        0, 0, 0, 0, 0, 0, 0xE0, 0x3F,
        0, 0, 0, 0, 0, 0, 0xF0, 0xBF,
        0, 0, 0, 0, 0, 0, 0x00, 0x40,
        0x04, 0x03, 0x02, 0x01,
        0xFF, 0xFF, 0xFF, 0xFF,
        0xB3, 0x10, 0, 0,
        0x4C, 0x1D, 0, 0,
    };
    for (int i = 0; i < label_attribute_bytes; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;

    LabelAttributes back;
    decode_label_attributes(bytes, back);
    EXPECT_EQ(back.active_set, -2);
    EXPECT_EQ(back.slant, 0.5);
    EXPECT_EQ(back.run, -1);
    EXPECT_EQ(back.rise, 2);
    EXPECT_EQ(back.character_width, 0x01020304);
    EXPECT_EQ(back.character_height, -1);
    EXPECT_EQ(back.character_spacing, 4275);
    EXPECT_EQ(back.line_feed, 7500);
}

TEST(LabelGlyphTransform, SlantAndDirectionTurnTheGridPoint) {
    struct Case {
        double slant;
        double run, rise;
        uint8_t gx, gy;
        Point expected;
    };
    // Origin (1000, 2000), grid units 100 by 200 um; the values follow the truncations of the
    // transform with the direction constants (a quarter turn is 1.570796, not pi / 2).
    const Case cases[] = {
        {0, 1, 0, 4, 8, {1400, 3200}},
        {0, 1, 0, 0, 2, {1000, 2000}},   // the baseline corner is the origin
        {0, 1, 0, 2, 0, {1200, 1600}},   // descenders go below it
        {0.5, 1, 0, 4, 8, {2000, 3200}}, // the slant leans the top to the right
        {0.5, 1, 0, 4, 0, {1200, 1600}}, // and the descender to the left
        {-1, 1, 0, 0, 8, {-200, 3200}},
        {0, 0, 1, 4, 8, {-199, 2400}},   // upwards: x across to the left, y along
        {0, -1, 0, 4, 8, {599, 800}},    // upside down
    };
    for (const Case& c : cases) {
        Point p = transform_glyph_point(Point{1000, 2000}, c.gx, c.gy, 100, 200, c.slant,
                                        label_direction(c.run, c.rise));
        EXPECT_EQ(p, c.expected) << c.slant << " " << c.run << "," << c.rise << " (" << int(c.gx) << ","
                                 << int(c.gy) << ") gave " << p.x << "," << p.y;
    }
}

// The recording row with the vectorizer in the label slot, as the AP and CIL rows have it.
const FormatDriver vectorizing_driver = {
    recording_read_input, recording_begin_output, recording_begin_pen,
    vectorize_label, recording_write_point, recording_move_pen_down,
    recording_pen_up, recording_draw_segment, recording_end_output, recording_output_unit,
};

// A label element whose block is its record and text, as a reader leaves it.
void store_label(const Point& start, const LabelAttributes& attributes, const std::string& text) {
    uint8_t bytes[label_attribute_bytes];
    encode_label_attributes(attributes, bytes);
    PenFiles pen;
    pen.add_label(start, start, text, std::string(reinterpret_cast<const char*>(bytes), label_attribute_bytes));
    pen.write(1);
}

// The vectorizer draws from the label's own record: nothing of a reader's state is needed.
TEST(LabelVectorizer, DrawsEachGlyphFromTheRecordAndReturnsToTheNextLine) {
    TempDirectory directory;
    LineAnswers lines;
    set_up_output_pass_test();
    output_driver_override = &vectorizing_driver;
    LabelAttributes attributes;
    attributes.character_width = 400;    // grid units of 100 um across
    attributes.character_height = 1200;  // and 200 um up
    attributes.character_spacing = 600;
    attributes.line_feed = 2400;
    store_label(Point{1000, 2000}, attributes, ".\r\n-");
    ASSERT_EQ(output_pass(), 1);
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{"begin_output", "begin_pen 1 size 0",
                                        // "." : the square from grid (1, 2) to (2, 3)
                                        "down 1100,2000", "draw 1 1100,2200", "draw 1 1200,2200",
                                        "draw 1 1200,2000", "draw 1 1100,2000", "up",
                                        // "-" at y 5 of the next line, under the first character
                                        "down 1000,200", "draw 1 1400,200", "up", "end_output"}));
    free_block(segment_buffer);
}

}  // namespace

namespace {

Extents extents_of(void (*extend)(const Point&, const LabelAttributes&, const uint8_t*, std::size_t),
                   const Point& start, const LabelAttributes& label, const std::vector<uint8_t>& text) {
    emission.extents = Extents{};
    emission.current_point = Point{7, -7};
    extend(start, label, text.data(), text.size());
    EXPECT_EQ(emission.current_point.x, 7);
    EXPECT_EQ(emission.current_point.y, -7);
    return emission.extents;
}

}  // namespace

// Upright text along the x axis is taken into the extents by the glyphs' grid boxes: the same
// extents as the walk of every point, for any size (mirrored too), spacing and place, also
// where the values come near the 32-bit limits and wrap around, and for text the boxes do
// not serve (turned, slanted).
TEST(LabelExtents, GlyphBoxesGiveTheExtentsOfEveryPoint) {
    uint64_t state = 12345;
    auto next = [&state]() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    };
    const int32_t sizes[] = {0, 1, 37, 1500, 2850, 40000, 1000000, 30000000, 600000000, -2850, -600000000};
    const double slants[] = {0, -0.0, 0, 0.25, std::numeric_limits<double>::quiet_NaN()};
    const int32_t places[] = {0, 1000, -250000, 2000000000, -2147482000, 1500000000};
    const double directions[][2] = {{1, 0}, {1, 0}, {1, -0.0}, {5, 0}, {0, 1}, {-1, 0}, {3, -4}};
    for (int i = 0; i < 4000; ++i) {
        LabelAttributes label;
        label.character_width = sizes[next() % std::size(sizes)];
        label.character_height = sizes[next() % std::size(sizes)];
        label.character_spacing = sizes[next() % std::size(sizes)];
        label.line_feed = sizes[next() % std::size(sizes)];
        label.slant = slants[next() % std::size(slants)];
        const double* direction = directions[next() % std::size(directions)];
        label.run = direction[0];
        label.rise = direction[1];
        Point start{places[next() % std::size(places)] + static_cast<int32_t>(next() % 1000),
                    places[next() % std::size(places)] - static_cast<int32_t>(next() % 1000)};
        std::vector<uint8_t> text(1 + next() % 12);
        for (uint8_t& c : text) {
            uint32_t pick = next() % 16;
            c = pick == 0 ? 13 : pick == 1 ? 10 : static_cast<uint8_t>(32 + next() % 224);
        }
        Extents every = extents_of(extend_extents_by_every_label_stroke, start, label, text);
        Extents boxes = extents_of(extend_extents_by_label_strokes, start, label, text);
        SCOPED_TRACE(testing::Message() << "case " << i << " width " << label.character_width << " height "
                                        << label.character_height << " start " << start.x << "," << start.y);
        EXPECT_EQ(boxes.xmin, every.xmin);
        EXPECT_EQ(boxes.xmax, every.xmax);
        EXPECT_EQ(boxes.ymin, every.ymin);
        EXPECT_EQ(boxes.ymax, every.ymax);
    }
}
