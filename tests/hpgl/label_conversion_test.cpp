// Labels through the real program: HP 75xx to HP 75xx, labels written back as LB (text
// vectorizing NO) or drawn as strokes by the stroke font (YES).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/label_runs.h"
#include "support/run_binary.h"
#include "support/stroke_set.h"
#include "support/temp_dir.h"

namespace {

constexpr double hp_unit = 24.88;  // micrometres per plotter unit

// The commands of our own HP-GL output, each with its ";" (LB with its text and ETX);
// device-control sequences and the final line end are left out.
std::vector<std::string> commands(const std::string& text) {
    std::vector<std::string> list;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == 27) {
            at = text.find(':', at);
            at = at == std::string::npos ? text.size() : at + 1;
        } else if (text[at] == '\r' || text[at] == '\n') {
            ++at;
        } else {
            std::size_t end = text.compare(at, 2, "LB") == 0 ? text.find('\x03', at) : at;
            end = text.find(';', end);
            end = end == std::string::npos ? text.size() : end + 1;
            list.push_back(text.substr(at, end - at));
            at = end;
        }
    }
    return list;
}

// The commands from the first that starts with the given text.
std::vector<std::string> commands_from(const std::string& text, const std::string& first) {
    std::vector<std::string> list = commands(text);
    auto it = std::find_if(list.begin(), list.end(), [&](const std::string& c) { return c.rfind(first, 0) == 0; });
    return std::vector<std::string>(it, list.end());
}

long round_half_away(double value) { return value < 0 ? -std::lround(-value) : std::lround(value); }

std::string move_to_micrometres(double x, double y) {
    return "PA" + std::to_string(round_half_away(x / hp_unit)) + "," + std::to_string(round_half_away(y / hp_unit)) + ";";
}

struct Box {
    double xmin = 1e18, ymin = 1e18, xmax = -1e18, ymax = -1e18;
    void take(const Stroke& stroke) {
        for (const StrokePoint& p : stroke) {
            xmin = std::min(xmin, p.x);
            xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y);
            ymax = std::max(ymax, p.y);
        }
    }
};

Box box_of(const std::vector<Stroke>& strokes, std::size_t first, std::size_t count) {
    Box box;
    for (std::size_t i = first; i < first + count && i < strokes.size(); ++i) box.take(strokes[i]);
    return box;
}

}  // namespace

TEST(HpglLabelConversion, LabelOriginPlacesTheWrittenLabel) {
    TempDirectory directory;
    const int origins[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // Offsets of a four-character label of the default size (L 17100, H 3750, W 2850 um).
    const double offsets[][2] = {
        {0, 0},          {0, -1875},      {0, -3750},      {-8550, 0},      {-8550, -1875},
        {-8550, -3750},  {-17100, 0},     {-17100, -1875}, {-17100, -3750}, {1425, 1875},
        {1425, -1875},   {1425, -5625},   {-8550, 1875},   {-8550, -1875},  {-8550, -5625},
        {-18525, 1875},  {-18525, -1875}, {-18525, -5625},
    };
    std::string input = "IN;SP1;";
    for (int origin : origins) input += "PA3000,2000;LO" + std::to_string(origin) + ";LBABCD\x03";
    std::string output = convert_labels(input, false);

    std::vector<std::string> expected;
    for (const auto& offset : offsets) {
        expected.push_back(move_to_micrometres(74640 + offset[0], 49760 + offset[1]));
        expected.push_back("LBABCD\x03;");
    }
    std::vector<std::string> written = commands_from(output, "PA3000,2000;");
    ASSERT_GE(written.size(), expected.size()) << output;
    written.resize(expected.size());
    EXPECT_EQ(written, expected);
}

TEST(HpglLabelConversion, CharacterCommandsAreWrittenOnlyWhereTheyChange) {
    TempDirectory directory;
    std::string input =
        "IN;SP1;PA0,0;LBA\x03"
        "SI0.5,0.7;LBB\x03LBC\x03"
        "DI0,1;LBD\x03"
        "DI;SL0.25;LBE\x03"
        "CS3;LBF\x03"
        "DF;LBG\x03";
    std::vector<std::string> written = commands_from(convert_labels(input, false), "LBA");
    const std::vector<std::string> expected = {
        "LBA\x03;",
        "PA172,0;", "SI0.5000,0.7000;", "LBB\x03;",
        "PA473,0;", "LBC\x03;",
        "PA775,0;", "DI0.0000,1.0000;", "LBD\x03;",
        "PA775,301;", "DI1.0000,0.0000;", "SL0.2500;", "LBE\x03;",
        "PA1076,301;", "CS3;", "LBF\x03;",
        "PA1378,301;", "CS0;", "SI0.2850,0.3750;", "SL0.0000;", "LBG\x03;",
    };
    ASSERT_GE(written.size(), expected.size());
    written.resize(expected.size());
    EXPECT_EQ(written, expected);
}

TEST(HpglLabelConversion, IncrementalOutputMovesAbsolutelyAfterALabel) {
    // The plotter's pen ends where its own character cell puts the end of the text; only an
    // absolute move brings it back to where the drawing goes on, whatever the text's length.
    TempDirectory directory;
    std::string input = "IN;SP1;PA100,100;LBAB\x03PA100,500;PD;PA500,500;PU;";
    std::vector<std::string> written = commands_from(convert_labels(input, false, {}, true), "LB");
    const std::vector<std::string> expected = {"LBAB\x03;", "PA100,500;", "PD;", "PR400,0;", "PU;"};
    ASSERT_GE(written.size(), expected.size());
    written.resize(expected.size());
    EXPECT_EQ(written, expected);
}

TEST(HpglLabelConversion, MirroredTextRunsBackwardsWithANegativeHeight) {
    TempDirectory directory;
    std::string input = "IN;SP1;PA0,0;PD;PA400,0;PU;PA100,100;LBAB\x03";
    // The drawing spans x 0 to 11038 um (the label ends two spacings after 2488): the start
    // mirrors to 8550 um, 344 units.
    std::vector<std::string> written = commands_from(convert_labels(input, false, {"-I"}), "PA344,100;");
    const std::vector<std::string> expected = {"PA344,100;", "DI-1.0000,0.0000;", "SI0.2850,-0.3750;",
                                               "LBAB\x03;"};
    ASSERT_GE(written.size(), expected.size());
    written.resize(expected.size());
    EXPECT_EQ(written, expected);
}

TEST(HpglLabelConversion, WrittenTextIsScaledAndTurnedWithTheDrawing) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> expected;  // from the DI or SI before the label
    };
    const std::vector<std::string> window = {"-W", "C", "30", "30", "260", "180"};
    auto with_window = [&](std::vector<std::string> options) {
        options.insert(options.end(), window.begin(), window.end());
        return options;
    };
    const Case cases[] = {
        {with_window({"-S", "0.5"}), {"SI0.1425,0.1875;", "LBAB\x03;"}},
        {with_window({"-O", "R"}), {"DI0.0000,1.0000;", "LBAB\x03;"}},
        {with_window({"-S", "1.5", "-O", "R"}), {"DI0.0000,1.0000;", "SI0.4275,0.5625;", "LBAB\x03;"}},
        // The mirror still runs the turned text backwards with a negative height.
        {with_window({"-O", "R", "-I"}), {"DI-0.0000,1.0000;", "SI0.2850,-0.3750;", "LBAB\x03;"}},
        // Placed as in the input file, nothing is scaled or turned.
        {{}, {"LBAB\x03;"}},
    };
    for (const Case& c : cases) {
        TempDirectory directory;
        std::string input = "IN;SP1;PA0,0;PD;PA4000,0;PA4000,2000;PU;PA100,100;LBAB\x03";
        std::string first = c.expected.front().substr(0, 2);
        std::vector<std::string> written = commands_from(convert_labels(input, false, c.options), first);
        ASSERT_GE(written.size(), c.expected.size()) << first;
        written.resize(c.expected.size());
        EXPECT_EQ(written, c.expected) << c.options.size();
    }
}

TEST(HpglLabelConversion, TextHeldUnderAnotherTerminatorIsWrittenWithoutItsEtx) {
    TempDirectory directory;
    std::string input = "IN;SP1;PA100,100;DT;LBsemi colon;PA200,200;DT*LBa\x03" "b*";
    std::vector<std::string> written = commands_from(convert_labels(input, false), "LB");
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written[0], "LBsemi colon\x03;");
    EXPECT_EQ(written[1], "PA200,200;");
    EXPECT_EQ(written[2], "LBab\x03;");
}

TEST(HpglLabelConversion, CharacterPlotReturnsUnderTheCarriageReturnPoint) {
    TempDirectory directory;
    std::string input = "IN;SP1;PA1000,1000;LBAB\x03" "CP;LBCD\x03" "CP;LBEF\x03";
    std::vector<std::string> written = commands_from(convert_labels(input, false), "PA1000,1000;");
    // One line feed is 7500 um: 301.4 units down, then the same place again.
    const std::vector<std::string> expected = {"PA1000,1000;", "LBAB\x03;", "PA1000,699;", "LBCD\x03;",
                                               "PA1000,699;", "LBEF\x03;"};
    ASSERT_GE(written.size(), expected.size());
    written.resize(expected.size());
    EXPECT_EQ(written, expected);
}

TEST(HpglLabelConversion, VectorizedLabelsAreStrokesOfTheFont) {
    TempDirectory directory;
    std::string output = convert_labels("IN;SP1;PA1000,1000;SI0.5,0.7;LBII\x03", true);
    EXPECT_EQ(output.find("LB"), std::string::npos);
    std::vector<Stroke> strokes = read_strokes(output);
    ASSERT_EQ(strokes.size(), 6u);  // I has three strokes
    // Grid units of 1250 by 1167 um; the second I starts one spacing (7500 um) further.
    Box first = box_of(strokes, 0, 3), second = box_of(strokes, 3, 3);
    EXPECT_NEAR(first.xmin, 1000 + 1250 / hp_unit, 1);
    EXPECT_NEAR(first.xmax, 1000 + 3 * 1250 / hp_unit, 1);
    EXPECT_NEAR(first.ymin, 1000, 1);
    EXPECT_NEAR(first.ymax, 1000 + 6 * 1167 / hp_unit, 1);
    EXPECT_NEAR(second.xmin - first.xmin, 7500 / hp_unit, 1);
    EXPECT_NEAR(second.ymin, first.ymin, 1);
}

TEST(HpglLabelConversion, BlockGlyphsAtTheEdgeOfTheDrawingKeepTheirWholeStrokes) {
    // The full block reaches x 6 of the grid, past the spacing of the text cell: 6 x 713 um
    // against 4275, and y 0 under the baseline. Alone, it is the whole drawing.
    TempDirectory directory;
    std::vector<Stroke> strokes = read_strokes(convert_labels("IN;SP1;PA1000,1000;LB\xDB\x03", true));
    ASSERT_EQ(strokes.size(), 1u);
    ASSERT_EQ(strokes[0].size(), 5u) << describe_stroke(strokes[0]);
    Box box = box_of(strokes, 0, 1);
    EXPECT_NEAR(box.xmax - box.xmin, 6 * 713 / hp_unit, 1);
    EXPECT_NEAR(box.ymax - box.ymin, 8 * 625 / hp_unit, 1);
    // Box-drawing lines run from y 0 to y 12 so that lines of them join: all of it is drawn.
    strokes = read_strokes(convert_labels("IN;SP1;PA1000,1000;LB\xB3\x03", true));
    ASSERT_EQ(strokes.size(), 1u);
    box = box_of(strokes, 0, 1);
    EXPECT_NEAR(box.ymax - box.ymin, 12 * 625 / hp_unit, 1);
}

TEST(HpglLabelConversion, VectorizedDirectionTurnsAndIsRestoredByDefaultDirection) {
    TempDirectory directory;
    std::string output = convert_labels("IN;SP1;PA1000,1000;DI0,1;LBLLLL\x03PA3000,1000;DI;LBLLLL\x03", true);
    std::vector<Stroke> strokes = read_strokes(output);
    ASSERT_EQ(strokes.size(), 8u);  // L is one stroke
    Box up = box_of(strokes, 0, 4), across = box_of(strokes, 4, 4);
    EXPECT_GT(up.ymax - up.ymin, 3 * (up.xmax - up.xmin));
    EXPECT_NEAR(up.ymin, 1000, 1);
    EXPECT_NEAR(up.xmax, 1000, 1);  // the feet of upward letters point left of the start
    EXPECT_GT(across.xmax - across.xmin, 3 * (across.ymax - across.ymin));
    EXPECT_NEAR(across.xmin, 3000, 1);
    EXPECT_NEAR(across.ymin, 1000, 1);
}

TEST(HpglLabelConversion, VectorizedLineFeedStartsTheNextLineUnderTheFirstCharacter) {
    TempDirectory directory;
    std::string output = convert_labels("IN;SP1;PA1000,2000;LBLL\r\nLL\x03", true);
    std::vector<Stroke> strokes = read_strokes(output);
    ASSERT_EQ(strokes.size(), 4u);
    EXPECT_NEAR(strokes[2][0].x, strokes[0][0].x, 1);
    EXPECT_NEAR(strokes[0][0].y - strokes[2][0].y, 7500 / hp_unit, 1);
    EXPECT_NEAR(strokes[3][0].x - strokes[2][0].x, 4275 / hp_unit, 1);
}

TEST(HpglLabelConversion, ControlCharactersDrawNothingAndDoNotAdvance) {
    TempDirectory directory;
    std::string plain = convert_labels("IN;SP1;PA1000,2000;LBAB\x03", true);
    std::string with_controls = convert_labels("IN;SP1;PA1000,2000;LBA\x01\x07\x1B\x1A" "B\x03", true);
    EXPECT_TRUE(compare_strokes(read_strokes(plain), read_strokes(with_controls), 0).empty());
}

TEST(HpglLabelConversion, LabelWithThePenDownContinuesTheLineFromItsEnd) {
    TempDirectory directory;
    std::string output = convert_labels("IN;SP1;PA0,0;PD;PA1000,0;LBAB\x03PA2000,0;PU;", false);
    std::vector<Stroke> strokes = read_strokes(output);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_NEAR(strokes[0].back().x, 1000, 0);
    // Two characters further on, 8550 um, the pen goes down again.
    EXPECT_NEAR(strokes[1].front().x, 1000 + 8550 / hp_unit, 1);
    EXPECT_NEAR(strokes[1].back().x, 2000, 0);
}

TEST(HpglLabelConversion, MirroredVectorizedLabelIsMirroredWithTheDrawing) {
    TempDirectory directory;
    std::string input = "IN;SP1;PA0,0;PD;PA1000,0;PU;PA0,100;LBL\x03";
    std::vector<Stroke> plain = read_strokes(convert_labels(input, true));
    std::vector<Stroke> mirrored = read_strokes(convert_labels(input, true, {"-I"}));
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(mirrored.size(), 2u);
    // The L's foot runs right from its stem; mirrored about the drawing's middle it runs left.
    const Stroke& l = plain[1];
    const Stroke& m = mirrored[1];
    ASSERT_EQ(l.size(), 3u);
    ASSERT_EQ(m.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(m[i].x, 1000 - l[i].x, 1) << i;
        EXPECT_NEAR(m[i].y, l[i].y, 0) << i;
    }
}
