/*
 * Checks the stroke font by unpacking the byte list of a character into strokes of x,y points and
 * testing their shape. The tests share decode_glyph, which needs a code that has a glyph, so those
 * using it start at 32 or above. They go from general limits on the grid, through a few glyphs
 * compared point by point, to the baseline of capitals and the joins between box-drawing
 * characters. y grows upwards, with capitals standing on y 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "drawing/stroke_font.h"

namespace {

using Stroke = std::vector<std::pair<int, int>>;
using Glyph = std::vector<Stroke>;

// The list is a stroke count, then for each stroke a point count and that many x,y byte pairs.
// Character 49 reads 2, 3, 1,7, 2,8, 2,2, 2, 1,2, 3,2. There is no check for null, which
// glyph_strokes returns for codes below 32.
Glyph decode_glyph(uint8_t code) {
    Glyph glyph;
    const uint8_t* bytes = glyph_strokes(code);
    int strokes = *bytes++;
    for (int s = 0; s < strokes; ++s) {
        Stroke stroke;
        int points = *bytes++;
        // Two bytes are taken per point, which leaves bytes on the point count of the next stroke.
        for (int p = 0; p < points; ++p, bytes += 2) stroke.emplace_back(bytes[0], bytes[1]);
        glyph.push_back(stroke);
    }
    return glyph;
}

// Wider than the range in the joining test below, which runs from 0xB3 to 0xDA. Character 219, for
// one, gets the larger limits but is not tested for joins.
bool is_box_drawing(int code) { return code >= 0xB0 && code <= 0xDF; }

}  // namespace

// The counter is an int because a uint8_t could never reach 256 and the loop would not end.
TEST(StrokeFont, ControlCodesHaveNoGlyphAndEveryOtherCodeHasOne) {
    for (int code = 0; code < 32; ++code) EXPECT_EQ(glyph_strokes(static_cast<uint8_t>(code)), nullptr) << code;
    for (int code = 32; code < 256; ++code) EXPECT_NE(glyph_strokes(static_cast<uint8_t>(code)), nullptr) << code;
}

TEST(StrokeFont, GlyphsStayWithinTheirLimitsAndGrid) {
    for (int code = 32; code < 256; ++code) {
        Glyph glyph = decode_glyph(static_cast<uint8_t>(code));
        EXPECT_LE(glyph.size(), 5u) << code;
        // Letters and signs keep to the character width and to the accents above capitals;
        // the box-drawing range reaches the next character and the next label line.
        int x_limit = is_box_drawing(code) ? 6 : 4;
        // The limits are inclusive. Zero needs no check, as the coordinates come from unsigned
        // bytes.
        int y_limit = is_box_drawing(code) ? 12 : 10;
        for (const Stroke& stroke : glyph) {
            // A stroke of one point would have no line to draw.
            EXPECT_GE(stroke.size(), 2u) << code;
            EXPECT_LE(stroke.size(), 12u) << code;
            for (auto [x, y] : stroke) {
                EXPECT_LE(x, x_limit) << code;
                EXPECT_LE(y, y_limit) << code;
            }
        }
    }
}

// A space differs from a control code: it has a list, whose stroke count is zero, where a control
// code has no list at all.
TEST(StrokeFont, SpacesAreEmptyAndEveryPrintableCharacterDrawsSomething) {
    EXPECT_TRUE(decode_glyph(32).empty());
    EXPECT_TRUE(decode_glyph(255).empty());  // no-break space
    for (int code = 33; code < 255; ++code) EXPECT_FALSE(decode_glyph(static_cast<uint8_t>(code)).empty()) << code;
}

TEST(StrokeFont, ListedGlyphsAreExact) {
    struct Case {
        int code;
        Glyph strokes;
    };
    const Case cases[] = {
        {46, {{{1, 2}, {1, 3}, {2, 3}, {2, 2}, {1, 2}}}},
        {48, {{{0, 3}, {0, 7}, {1, 8}, {3, 8}, {4, 7}, {4, 3}, {3, 2}, {1, 2}, {0, 3}}, {{4, 7}, {0, 3}}}},
        {49, {{{1, 7}, {2, 8}, {2, 2}}, {{1, 2}, {3, 2}}}},
        {65, {{{0, 2}, {0, 7}, {1, 8}, {3, 8}, {4, 7}, {4, 2}}, {{0, 5}, {4, 5}}}},
        {77, {{{0, 2}, {0, 8}, {2, 6}, {4, 8}, {4, 2}}}},
        {103, {{{1, 0}, {3, 0}, {4, 1}, {4, 6}, {1, 6}, {0, 5}, {0, 3}, {1, 2}, {4, 2}}}},
        {143, {{{0, 2}, {0, 8}, {4, 8}, {4, 2}}}},
        {152, {{{0, 8}, {0, 2}, {4, 2}, {4, 8}}, {{2, 8}, {2, 2}}}},
        {196, {{{0, 4}, {6, 4}}}},
        {219, {{{0, 0}, {0, 8}, {6, 8}, {6, 0}, {0, 0}}}},
    };
    // The comparison covers the order of strokes and points too, so a glyph that looks the same
    // but is drawn in another direction fails.
    for (const Case& c : cases) EXPECT_EQ(decode_glyph(static_cast<uint8_t>(c.code)), c.strokes) << c.code;
}

TEST(StrokeFont, CapitalLettersSitOnTheBaselineAndReachTheCapitalHeight) {
    // Latin A-Z and Cyrillic А-Я, except the descending tails of Д, Ц and Щ.
    std::vector<int> codes;
    for (int code = 'A'; code <= 'Z'; ++code) codes.push_back(code);
    for (int code = 0x80; code <= 0x9F; ++code) codes.push_back(code);
    for (int code : codes) {
        // Both start outside the grid, so the first point replaces them. A glyph without strokes
        // would keep 99 and -1 and fail both checks.
        int low = 99, high = -1;
        for (const Stroke& stroke : decode_glyph(static_cast<uint8_t>(code)))
            for (auto [x, y] : stroke) {
                low = std::min(low, y);
                high = std::max(high, y);
            }
        bool tail = code == 0x84 || code == 0x96 || code == 0x99;
        EXPECT_EQ(low, tail ? 0 : 2) << code;
        // At least 8, not exactly 8, because accents may rise above the letter; the grid test
        // holds them to 10.
        EXPECT_GE(high, 8) << code;
    }
}

// Line ends of the box-drawing characters on the cell's border must meet the neighbour's:
// single lines at y 4 (sides) and x 3 (top and bottom), double lines at y 3 and 5 and at
// x 2 and 4. Every other line end lies on another line of the same character.
TEST(StrokeFont, BoxDrawingLinesMeetTheirNeighbours) {
    // A zero cross product puts p on the endless line through a and b, and the range checks keep
    // it between them. For 0,4 to 6,4, the point 3,4 gives 0 and lies on it, while 3,5 gives 6 and
    // does not.
    auto on_segment = [](std::pair<int, int> p, std::pair<int, int> a, std::pair<int, int> b) {
        long cross = static_cast<long>(b.first - a.first) * (p.second - a.second) -
                     static_cast<long>(b.second - a.second) * (p.first - a.first);
        return cross == 0 && p.first >= std::min(a.first, b.first) && p.first <= std::max(a.first, b.first) &&
               p.second >= std::min(a.second, b.second) && p.second <= std::max(a.second, b.second);
    };
    // The y values allowed together on a side: no line, a single one or a double one. A lone 3, or
    // 4 along with 5, is refused.
    const std::set<std::set<int>> side_sets = {{}, {4}, {3, 5}};
    const std::set<std::set<int>> edge_sets = {{}, {3}, {2, 4}};
    for (int code = 0xB3; code <= 0xDA; ++code) {
        Glyph glyph = decode_glyph(static_cast<uint8_t>(code));
        std::set<int> left, right, bottom, top;
        for (std::size_t s = 0; s < glyph.size(); ++s) {
            // Only the two ends of a stroke are looked at; corners within it cannot be loose.
            for (auto end : {glyph[s].front(), glyph[s].back()}) {
                auto [x, y] = end;
                // The sides are tested before top and bottom, so an end in a corner such as 0,0
                // counts as left with y 0, which no side set allows.
                if (x == 0) left.insert(y);
                else if (x == 6) right.insert(y);
                else if (y == 0) bottom.insert(x);
                else if (y == 12) top.insert(x);
                else {
                    // An end inside the cell must touch a different stroke. Its own is skipped,
                    // since an end trivially lies on the stroke it belongs to.
                    bool joined = false;
                    for (std::size_t t = 0; t < glyph.size() && !joined; ++t)
                        for (std::size_t p = 0; t != s && p + 1 < glyph[t].size() && !joined; ++p)
                            joined = on_segment(end, glyph[t][p], glyph[t][p + 1]);
                    EXPECT_TRUE(joined) << code << " loose end " << x << "," << y;
                }
            }
        }
        EXPECT_TRUE(side_sets.count(left)) << code;
        EXPECT_TRUE(side_sets.count(right)) << code;
        EXPECT_TRUE(edge_sets.count(bottom)) << code;
        EXPECT_TRUE(edge_sets.count(top)) << code;
        // Empty sets pass the four checks above, so a character that touches no border has to be
        // caught here.
        EXPECT_FALSE(left.empty() && right.empty() && bottom.empty() && top.empty()) << code;
    }
}
