/*
 * Runs the HP-GL label commands one at a time on short parameter strings and compares label_state,
 * and for CP the current point, with values worked out by hand. A test feeds the text that follows
 * the mnemonic, calls the command's function, then looks at the shared globals label_state,
 * hpgl_reader and emission. Those globals are reset before each test, but calls within a test
 * build on each other, so the order of the feeds matters. Lengths are in micrometres;
 * plotter_position holds the same place in plotter units of 24.88 micrometres.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "drawing/work_files.h"
#include "files/file_services.h"
#include "hpgl/labels.h"
#include "hpgl/lexer.h"
#include "hpgl/reader.h"
#include "support/memory_input.h"
#include "support/run_globals.h"

namespace {

// Runs the label commands on an input held in memory, with the state of a fresh reader.
class LabelCommands : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        hpgl_reader.p1_defined = true;
        hpgl_reader.p2_defined = true;
    }
    void TearDown() override { input_.reset(); }

    // Replaces the input in front of the next command. The old one is destroyed before the new one
    // is made, so two never exist at the same time.
    void feed(const std::string& text) {
        input_.reset();
        input_.emplace(text);
    }

    std::optional<MemoryInput> input_;
};

}  // namespace

TEST_F(LabelCommands, SizeSetsTheCharacterCellFromCentimetres) {
    struct Case {
        const char* input;
        int32_t width, height, spacing, line_feed;
    };
    // One centimetre is 10000 units, the spacing is 1.5 times the width and the line feed twice
    // the height. In the last case the width 1.5 is cut to 1, and the spacing comes from that cut
    // width: 1.5 x 1 ends as 1, where 1.5 x 1.5 = 2.25 would end as 2.
    const Case cases[] = {
        {"0.5,0.7;", 5000, 7000, 7500, 14000},
        {";", 2850, 3750, 4275, 7500},
        {"0.19,0.27;", 1900, 2700, 2850, 5400},
        {"-0.3,0.4;", -3000, 4000, -4500, 8000},  // a negative width draws backwards
        {"0.00015,1;", 1, 10000, 1, 20000},       // the spacing is truncated
    };
    for (const Case& c : cases) {
        label_state = LabelState{};
        // Set beforehand so that the check below proves that SI itself turns the relative size
        // off.
        label_state.relative_size = true;
        feed(c.input);
        EXPECT_EQ(hpgl_si(), read_ok) << c.input;
        EXPECT_FALSE(label_state.relative_size) << c.input;
        EXPECT_EQ(label_state.character_width, c.width) << c.input;
        EXPECT_EQ(label_state.character_height, c.height) << c.input;
        EXPECT_EQ(label_state.character_spacing, c.spacing) << c.input;
        EXPECT_EQ(label_state.line_feed, c.line_feed) << c.input;
    }
}

TEST_F(LabelCommands, RelativeSizeFollowsTheScalingPoints) {
    // SR takes percentages of the P1-P2 span: 2 percent of 100000 is 2000 wide, 3 percent of
    // 200000 is 6000 high. Spacing and line feed follow by the same factors as for SI.
    hpgl_reader.p1p2_span = Point{100000, 200000};
    feed("2,3;");
    EXPECT_EQ(hpgl_sr(), read_ok);
    EXPECT_EQ(label_state.character_width, 2000);
    EXPECT_EQ(label_state.character_height, 6000);
    EXPECT_EQ(label_state.character_spacing, 3000);
    EXPECT_EQ(label_state.line_feed, 12000);

    // IP moves P2: the size follows while SR is in force.
    hpgl_reader.p1p2_span = Point{50000, 100000};
    update_relative_size();
    EXPECT_EQ(label_state.character_width, 1000);
    EXPECT_EQ(label_state.line_feed, 6000);

    // SR without parameters gives the default size on the span in force.
    feed(";");
    EXPECT_EQ(hpgl_sr(), read_ok);
    EXPECT_NEAR(label_state.character_width, 2850, 1);
    EXPECT_NEAR(label_state.character_height, 3750, 1);

    // After SI the size no longer follows.
    feed("1,1;");
    EXPECT_EQ(hpgl_si(), read_ok);
    // On this tiny span a size still in percent would shrink to nothing, so an unchanged 10000
    // shows that SI has cut the tie.
    hpgl_reader.p1p2_span = Point{7, 7};
    update_relative_size();
    EXPECT_EQ(label_state.character_width, 10000);
}

TEST_F(LabelCommands, DirectionGivesTheAngleItsSineAndCosine) {
    struct Case {
        const char* input;
        double angle;
    };
    // The angles on the axes are the short decimals written here: 1.570796 is about 3.3e-7 below
    // pi/2, well outside the 1e-8 tolerance, so a more exact pi in the direction code would fail
    // these cases. Angles below the x axis count on towards a full turn, so 1,-1 gives 6.2831852 -
    // 0.785398163 and not a negative value.
    const Case cases[] = {
        {"0,1;", 1.570796},     {"-1,0;", 3.1415926}, {"0,-2;", 4.7123889},
        {"1,1;", 0.785398163}, {"1,-1;", 6.2831852 - 0.785398163}, {"3,0;", 0.0},
    };
    for (const Case& c : cases) {
        // DI also marks the current point as the carriage-return point, so each case sets a
        // distinctive one first.
        emission.current_point = Point{123, -456};
        feed(c.input);
        EXPECT_EQ(hpgl_di(), read_ok) << c.input;
        EXPECT_NEAR(label_state.direction_angle, c.angle, 1e-8) << c.input;
        EXPECT_DOUBLE_EQ(label_state.direction_sine, std::sin(label_state.direction_angle)) << c.input;
        EXPECT_DOUBLE_EQ(label_state.direction_cosine, std::cos(label_state.direction_angle)) << c.input;
        EXPECT_EQ(label_state.carriage_return_point, (Point{123, -456})) << c.input;
    }
    // DI without parameters restores the horizontal direction exactly.
    feed(";");
    EXPECT_EQ(hpgl_di(), read_ok);
    EXPECT_EQ(label_state.run, 1);
    EXPECT_EQ(label_state.rise, 0);
    EXPECT_EQ(label_state.direction_angle, 0);
    EXPECT_EQ(label_state.direction_sine, 0);
    EXPECT_EQ(label_state.direction_cosine, 1);
}

TEST_F(LabelCommands, RelativeDirectionFollowsTheScalingPoints) {
    hpgl_reader.p1p2_span = Point{10000, 10000};
    feed("1,1;");
    EXPECT_EQ(hpgl_dr(), read_ok);
    EXPECT_TRUE(label_state.relative_direction);
    EXPECT_NEAR(label_state.direction_angle, 0.785398163, 1e-8);

    // A P1-P2 rectangle twice as high as wide steepens the direction.
    hpgl_reader.p1p2_span = Point{10000, 20000};
    // Two steps: the first recomputes run and rise from the DR parameters and the span, the second
    // turns them into angle, sine and cosine. Without the second the old angle would stay in
    // force.
    update_relative_direction();
    update_label_direction();
    EXPECT_NEAR(label_state.direction_angle, std::atan2(2.0, 1.0), 1e-8);

    // DI ends the relative direction.
    feed("1,0;");
    EXPECT_EQ(hpgl_di(), read_ok);
    update_relative_direction();
    EXPECT_EQ(label_state.rise, 0);

    feed(";");
    EXPECT_EQ(hpgl_dr(), read_ok);
    EXPECT_EQ(label_state.direction_angle, 0);
    EXPECT_EQ(label_state.direction_cosine, 1);
}

TEST_F(LabelCommands, SetsSelectTheActiveSet) {
    feed("3;");
    // The standard set is selected from the start, so CS changes the active set at once. CA only
    // stores its set until SA selects it, and after SA it is CS that only stores.
    hpgl_cs();
    EXPECT_EQ(label_state.active_set, 3);
    feed("5;");
    hpgl_ca();
    EXPECT_EQ(label_state.active_set, 3);  // the standard set is selected
    hpgl_sa();
    EXPECT_EQ(label_state.active_set, 5);
    feed("7;");
    hpgl_cs();
    EXPECT_EQ(label_state.active_set, 5);
    EXPECT_EQ(label_state.standard_set, 7);
    hpgl_ss();
    EXPECT_EQ(label_state.active_set, 7);
    feed(";");
    hpgl_cs();
    EXPECT_EQ(label_state.active_set, 0);
}

TEST_F(LabelCommands, SlantAndOriginTakeTheirDefaultsWithoutParameters) {
    feed("0.5;");
    EXPECT_EQ(hpgl_sl(), read_ok);
    EXPECT_EQ(label_state.slant, 0.5);
    feed(";");
    EXPECT_EQ(hpgl_sl(), read_ok);
    EXPECT_EQ(label_state.slant, 0);

    feed("17;");
    EXPECT_EQ(hpgl_lo(), read_ok);
    EXPECT_EQ(label_state.label_origin, 17);
    feed(";");
    EXPECT_EQ(hpgl_lo(), read_ok);
    EXPECT_EQ(label_state.label_origin, 1);
}

TEST_F(LabelCommands, TerminatorIsTheVeryNextByte) {
    struct Case {
        const char* input;
        uint8_t terminator;
    };
    // No byte is skipped as a separator: a semicolon or a space becomes the terminator itself. The
    // last case leaves a space, which the check after the loop relies on.
    const Case cases[] = {{";", ';'}, {"\x80LB", 0x80}, {"\xFF", 0xFF}, {"*;", '*'}, {" ", ' '}};
    for (const Case& c : cases) {
        feed(c.input);
        EXPECT_EQ(hpgl_dt(), read_ok);
        EXPECT_EQ(label_state.label_terminator, c.terminator) << c.input;
    }
    // A DT at the very end of the input ends it and keeps the terminator.
    feed("");
    EXPECT_EQ(hpgl_dt(), end_of_input);
    EXPECT_EQ(label_state.label_terminator, ' ');
}

TEST_F(LabelCommands, DefaultsKeepTheCarriageReturnPointAndTheBufferedLabel) {
    feed("HELLO\x03");
    EXPECT_EQ(hpgl_bl(), read_ok);
    EXPECT_STREQ(label_state.buffered_label, "HELLO");
    label_state.carriage_return_point = Point{5, 6};
    label_state.character_width = 1;
    label_state.label_terminator = ';';
    label_state.relative_size = true;
    reset_label_state();
    EXPECT_STREQ(label_state.buffered_label, "HELLO");
    EXPECT_EQ(label_state.carriage_return_point, (Point{5, 6}));
    EXPECT_EQ(label_state.character_width, 2850);
    EXPECT_EQ(label_state.label_terminator, 3);
    EXPECT_FALSE(label_state.relative_size);
}

TEST_F(LabelCommands, BufferedLabelCutOffByTheEndOfTheInputKeepsTheOldText) {
    feed("OLD\x03");
    EXPECT_EQ(hpgl_bl(), read_ok);
    feed("NEW TEXT WITHOUT END");
    EXPECT_EQ(hpgl_bl(), end_of_input);
    EXPECT_STREQ(label_state.buffered_label, "OLD");
}

TEST_F(LabelCommands, CharacterPlotMovesBySpacesAndLines) {
    struct Case {
        const char* direction;  // DI parameters
        const char* input;      // CP parameters
        Point end;
    };
    const Case cases[] = {
        {";", "2,1;", {10000 + 8550, 20000 + 7500}},
        {";", "-1,-2;", {10000 - 4275, 20000 - 15000}},
        {";", "0.5,0;", {10000 + 2137, 20000}},
        {"-1,0;", "2,0;", {10000 - 8550, 20000}},
        {"0,1;", "0,-1;", {10000 + 7500, 20000}},  // a line down, across the upward label
    };
    for (const Case& c : cases) {
        emission.current_point = Point{10000, 20000};
        feed(c.direction);
        hpgl_di();
        feed(c.input);
        EXPECT_EQ(hpgl_cp(), read_ok) << c.direction << c.input;
        EXPECT_NEAR(emission.current_point.x, c.end.x, 1) << c.direction << c.input;
        EXPECT_NEAR(emission.current_point.y, c.end.y, 1) << c.direction << c.input;
        // The plotter position must follow the move, rounded and not cut: 18550 / 24.88 = 745.58
        // becomes 746.
        EXPECT_EQ(plotter_position.x, round_quotient(emission.current_point.x, 24.88));
        EXPECT_EQ(plotter_position.y, round_quotient(emission.current_point.y, 24.88));
    }
}

TEST_F(LabelCommands, CharacterPlotWithoutParametersReturnsToTheCarriageReturnPoint) {
    label_state.carriage_return_point = Point{1000, 50000};
    emission.current_point = Point{90000, 50000};
    feed(";");
    EXPECT_EQ(hpgl_cp(), read_ok);
    // Back to the x of the carriage-return point and one line feed below its y: 50000 - 7500. The
    // comparison can be exact because the default direction has sine 0 and cosine 1.
    EXPECT_EQ(emission.current_point, (Point{1000, 42500}));
    // The carriage-return point stays, so a second CP; lands on the same place.
    feed(";");
    EXPECT_EQ(hpgl_cp(), read_ok);
    EXPECT_EQ(emission.current_point, (Point{1000, 42500}));
    EXPECT_EQ(label_state.carriage_return_point, (Point{1000, 50000}));
}

TEST(LabelMove, MovesAlongAndAcrossTheLabelDirection) {
    reset_run_globals();
    label_state.run = -1;
    label_state.rise = 0;
    // Angle, sine and cosine are derived from run and rise, so fields set by hand need this call
    // before a move.
    update_label_direction();
    emission.current_point = Point{10000, 10000};
    move_along_label(1000, 500);
    // Backwards along x, and "up" across the label is downwards on the page.
    EXPECT_NEAR(emission.current_point.x, 9000, 1);
    EXPECT_NEAR(emission.current_point.y, 9500, 1);
    EXPECT_EQ(plotter_position.x, round_quotient(emission.current_point.x, 24.88));
}
