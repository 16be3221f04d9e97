/*
 * Checks how an input pen number becomes the output pen and the pen parameters in use, and what is
 * asked, counted and left in the emission state when it cannot. In a conversion the input pen is
 * the index into pen_table; in the view activities the number is already an output pen and the
 * table is searched for it. Answers to the questions are scripted through LineAnswers, which also
 * collects the messages.
 */
#include "drawing/pen_mapping.h"

#include <gtest/gtest.h>

#include <string>

#include "drawing_support.h"

namespace {

using namespace drawing_test;

class PenMapping : public ::testing::Test {
protected:
    // The tests with case tables call this again for each case, so no mapping, count or flag
    // carries over from the case before.
    void SetUp() override {
        reset_drawing_state();
        // HP 74xx input in one file to an AP plotter.
        input_pen_range = PenRange{1, 6};
        output_pen_range = PenRange{1, 3};
        // The entries cover the outcomes of a lookup: 1 maps to pen 2, 2 is bypassed, 3 is
        // undefined, and 4 names pen 9 outside the output range 1 to 3. Entry 5 shares pen 2 with
        // entry 1 but has another size, which shows whose parameters were taken.
        pen_table.entries[1] = PenEntry{2, 250, 10, 20, 30};
        pen_table.entries[2] = PenEntry{0, 100, 1, 1, 1};
        pen_table.entries[3] = PenEntry{-1, 0, 0, 0, 0};
        pen_table.entries[4] = PenEntry{9, 0, 0, 0, 0};
        pen_table.entries[5] = PenEntry{2, 800, 0, 0, 0};
    }
};

TEST_F(PenMapping, ConversionRunCases) {
    struct Case {
        int16_t pen;
        const char* answers;  // to "Change Tool Table?" and "Continue?"
        int result;
        // Holds -1 where the mapping fails and no pen is current, and 0 where the pen is bypassed.
        int16_t output_pen;
        int warnings;
        int errors;
        const char* shown;
    };
    // Tools 0 and 7 are outside the range and count as warnings, while 25, above the highest
    // number 24, counts as an error; the run stops for each of them. For tools 3 and 4 the answer
    // to the second question decides between bypassing and stopping.
    const Case cases[] = {
        {0, "", 0, -1, 1, 0, "Input tool N 0: Bad Pen number (allowed 1...6)"},
        {25, "", 0, -1, 0, 1, "Input tool N 25: Bad Pen number (allowed 1...6)"},
        {7, "", 0, -1, 1, 0, "Input tool N 7: Bad Pen number (allowed 1...6)"},
        {1, "", 1, 2, 0, 0, ""},
        {2, "", 1, 0, 1, 0, "Tool 2 will be bypassed"},
        // Nothing can be edited at the question: going on leaves the pen out.
        {3, "N\nY\n", 1, 0, 1, 0, "Tool 3 will be bypassed"},
        {3, "N\nN\n", 0, -1, 0, 0, "Pen pair not defined in Pen Table 3"},
        {4, "N\nY\n", 1, 0, 1, 0, "9 : Bad Pen number (allowed 1...3)"},
        {4, "N\nN\n", 0, -1, 0, 0, "9 : Bad Pen number (allowed 1...3)"},
    };
    for (const Case& c : cases) {
        SetUp();
        LineAnswers lines(c.answers);
        // Set beforehand to show that a successful mapping, even to the bypass pen 0, marks the
        // files as no longer open for the current pen, while a failure leaves the flag alone.
        emission.pen_files_open = true;
        select_input_pen(c.pen);
        EXPECT_EQ(map_input_pen(c.pen), c.result) << c.pen << " " << c.answers;
        EXPECT_EQ(emission.current_output_pen, c.output_pen) << c.pen << " " << c.answers;
        EXPECT_FALSE(emission.pen_pending);
        EXPECT_EQ(emission.pen_files_open, c.result == 0) << c.pen;
        EXPECT_EQ(reporting.warning_count, c.warnings) << c.pen << " " << c.answers;
        EXPECT_EQ(reporting.error_count, c.errors) << c.pen << " " << c.answers;
        EXPECT_NE(lines.output().find(c.shown), std::string::npos)
            << c.pen << " " << c.answers << "\n" << lines.output();
    }
}

TEST_F(PenMapping, UndefinedPenIsNotLookedUpForEver) {
    // Piped answers that are always yes: the question is asked once, then the pen is left out.
    LineAnswers lines("Y\nY\nY\nY\nY\nY\nY\nY\n");
    // A yes to the first question means looking the entry up again. Nothing here can change the
    // table, so repeating the question for as long as the answer is yes would not end by itself.
    EXPECT_EQ(map_input_pen(3), 1);
    EXPECT_EQ(emission.current_output_pen, 0);
    std::string out = lines.output();
    std::size_t first = out.find("Pen pair not defined in Pen Table 3");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out.find("Pen pair not defined in Pen Table 3", first + 1), std::string::npos);
}

TEST_F(PenMapping, MappingCarriesThePenParameters) {
    LineAnswers lines;
    ASSERT_EQ(map_input_pen(1), 1);
    EXPECT_EQ(current_pen_parameters.pen_size, 250);
    EXPECT_EQ(current_pen_parameters.pen_speed, 10);
    EXPECT_EQ(current_pen_parameters.pen_acceleration, 20);
    EXPECT_EQ(current_pen_parameters.pen_force, 30);
    // Input pen 5 goes to the same output pen as input pen 1, yet size 800 has to replace 250: the
    // parameters follow the input pen's entry.
    ASSERT_EQ(map_input_pen(5), 1);
    EXPECT_EQ(emission.current_output_pen, 2);
    EXPECT_EQ(current_pen_parameters.pen_size, 800);
}

TEST_F(PenMapping, OnePenFilePerInputPassesEveryPenUpTo24) {
    LineAnswers lines;
    // The wider range has to hold both for the check and for the mapping, up to the last entry.
    input_pen_range = PenRange{1, 24};
    pen_table.entries[24] = PenEntry{3, 0, 0, 0, 0};
    EXPECT_EQ(check_input_pen(24), 1);
    EXPECT_EQ(map_input_pen(24), 1);
    EXPECT_EQ(emission.current_output_pen, 3);
}

TEST_F(PenMapping, ViewMapsOutputPensBackToTheirFirstEntry) {
    LineAnswers lines;
    // Pen 2 is looked for among the output pens, where entries 1 and 5 both match and the first
    // wins. Entry 2, a bypass, plays no part.
    program_state.activity = activity_graphics_view;
    ASSERT_EQ(map_input_pen(2), 1);
    EXPECT_EQ(emission.current_output_pen, 2);
    EXPECT_EQ(current_pen_parameters.pen_size, 250);  // entry 1, not entry 5
}

TEST_F(PenMapping, ViewPenWithoutAnEntry) {
    struct Case {
        const char* answers;
        int result;
        int16_t output_pen;
    };
    // Going on keeps the pen under its own number, 3, where a conversion would bypass it.
    const Case cases[] = {{"N\nY\n", 1, 3}, {"N\nN\n", 0, -1}};
    for (const Case& c : cases) {
        SetUp();
        LineAnswers lines(c.answers);
        program_state.activity = activity_schematic_conversion;
        // A leftover size must not pass for that of the unknown pen, so it is cleared whichever
        // answer is given.
        current_pen_parameters.pen_size = 555;
        EXPECT_EQ(map_input_pen(3), c.result) << c.answers;
        EXPECT_EQ(emission.current_output_pen, c.output_pen) << c.answers;
        EXPECT_EQ(current_pen_parameters.pen_size, 0) << c.answers;
        EXPECT_NE(lines.output().find("Pen pair not defined in Pen Table 3"), std::string::npos);
    }
}

}  // namespace
