// The HP-GL interpreter: small inputs read into the work files, which are read back and
// described element by element (micrometres; 1 plotter unit = 24.88 um).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/line_answers.h"
#include "support/memory_input.h"
#include "support/pen_files.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

// One line per element, pens in order: "P1 path 0,0>4976,0 L2488,0 L4976,0".
std::string describe_work_files() {
    // The reader writes elements to one work file per pen; they are closed here before
    // pen_elements reads them back.
    close_pen_files();
    std::string out;
    // Lines come out grouped by ascending pen number, not in the order of drawing: a stroke of pen
    // 2 drawn before one of pen 1 is still listed after it. Expected texts must follow that order.
    for (int16_t pen = 0; pen <= 24; ++pen) {
        if (emission.pen_element_counts[pen] == 0) continue;
        for (const ReadElement& read : pen_elements(pen)) {
            const WorkElement& e = read.element;
            if (!out.empty()) out += "\n";
            out += "P" + std::to_string(pen) + " ";
            // Indexed by the element kind. The entry "4" only holds its place so that label stays
            // at index 5, and a kind above 5 prints as "?" instead of reading past the array.
            const char* kinds[] = {"none", "path", "reversed", "point", "4", "label"};
            out += e.kind <= 5 ? kinds[e.kind] : "?";
            out += " " + point_text(e.start) + ">" + point_text(e.end);
            // Points and labels show their segment_count as "x1" and skip the segment list, and
            // with it the check for missing segments below.
            if (e.kind == element_point || e.kind == element_label) {
                out += " x" + std::to_string(e.segment_count);
                continue;
            }
            for (const SegmentRecord& s : read.segments) {
                const char* kind = s.kind == segment_line ? "L" : s.kind == segment_clockwise ? "CW" : "CCW";
                out += std::string(" ") + kind + point_text(s.end);
                // Arcs add centre and chord angle: a full circle from 100,0 around the origin
                // reads "CCW2488,0@0,0/5".
                if (s.kind != segment_line) out += "@" + point_text(s.centre) + "/" + std::to_string(s.chord_angle);
                // Solid segments carry no suffix, which keeps the expected texts short. A
                // patterned one shows line type and pattern length, as in "t2:11540".
                if (s.line_type != line_type_solid)
                    out += " t" + std::to_string(s.line_type) + ":" + std::to_string(s.pattern_length);
            }
            // An element that promises more segments than could be read back gets a mark, so the
            // comparison fails with a visible cause.
            if (read.segments.size() < e.segment_count) out += " <missing>";
        }
    }
    return out;
}

class HpglReader : public ::testing::Test {
protected:
    // Runs once per TEST_F, not once per table row. Tests that read several inputs therefore call
    // the same reset again before each one.
    void SetUp() override { reset_hpgl_run_state(); }

    // Reads text as a whole input file; returns the reader's result.
    int read(const std::string& text) {
        // read_hpgl_file takes no argument and finds its input through shared state, so this
        // object has to stay alive until the call returns.
        MemoryInput memory(text);
        int result = read_hpgl_file();
        // The drawing is described whatever the result was, so a stopped run can be inspected too
        // and its pen files are closed.
        drawing_ = describe_work_files();
        return result;
    }

    TempDirectory directory_;
    std::string drawing_;
};

struct ReaderCase {
    const char* name;
    const char* input;
    const char* expected;
};

}  // namespace

// Coordinates lose their fraction on the way to micrometres: 10 units are 248.8 and appear as 248,
// 20 units are 497.6 and appear as 497. A circle's radius is cut before it is added to the centre:
// CI-10 at 100,0 starts at 2488 - 248 = 2240, where 90 units converted at once would give 2239.
TEST_F(HpglReader, StrokesArcsCirclesAndRectangles) {
    // Chord angles are brought into one turn and cut to whole degrees: 370 gives 10, -200 gives
    // 160, 0.9 gives 0. After CT1 the second CI parameter is a deviation: radius 1000 and
    // deviation 10 give 2 * acos(1 - 10/1000), about 16.2 degrees, stored as 16. A deviation above
    // half the radius, such as 8 of 10, gives 90.
    const ReaderCase cases[] = {
        {"two line segments in one element", "SP1;PD;PA100,100,200,200;PU;",
         "P1 path 0,0>4976,4976 L2488,2488 L4976,4976"},
        {"defaults without IN, SP or DF: absolute, solid", "SP1;PA100,0;PD100,100;PU;",
         "P1 path 2488,0>2488,2488 L2488,2488"},
        {"relative coordinates", "SP1;PA100,100;PR;PD10,0,0,10;PU;",
         "P1 path 2488,2488>2736,2736 L2736,2488 L2736,2736"},
        {"pen down and up at one place is a point", "SP1;PA10,20;PD;PU;", "P1 point 248,497>248,497 x1"},
        {"a full circle with a sweep of 360", "SP1;PA100,0;PD;AA0,0,360;PU;",
         "P1 path 2488,0>2488,0 CCW2488,0@0,0/5"},
        {"a sweep of 0 is a full circle too", "SP1;PA100,0;PD;AA0,0,0;PU;",
         "P1 path 2488,0>2488,0 CCW2488,0@0,0/5"},
        {"a sweep of 180 ends opposite", "SP1;PA100,0;PD;AA0,0,180,10;PU;",
         "P1 path 2488,0>-2488,0 CCW-2488,0@0,0/10"},
        {"a negative sweep turns clockwise", "SP1;PA100,0;PD;AA0,0,-90;PU;",
         "P1 path 2488,0>0,-2488 CW0,-2488@0,0/5"},
        {"AR with the pen up only moves; PR adds to its end", "SP1;PA100,0;AR-100,0,90;PR10,10;PD;PU;",
         "P1 point 248,2736>248,2736 x1"},
        {"CI with the pen up is an element of its own, the pen back at the centre",
         "SP1;PA100,100;CI50;PD;PU;", "P1 path 3732,2488>3732,2488 CW3732,2488@2488,2488/5\nP1 point 2488,2488>2488,2488 x1"},
        {"CI with the pen down ends the stroke and goes on from the centre",
         "SP1;PD;PA100,0;CI-10;PA200,0;PU;",
         "P1 path 0,0>2488,0 L2488,0\nP1 path 2240,0>2240,0 CW2240,0@2488,0/5\nP1 path 2488,0>4976,0 L4976,0"},
        {"chord angles in degrees", "SP1;CI10,370;CI10,-200;CI10,0.9;",
         "P1 path 248,0>248,0 CW248,0@0,0/10\nP1 path 248,0>248,0 CW248,0@0,0/160\nP1 path 248,0>248,0 CW248,0@0,0/0"},
        {"chord deviation larger than half the radius", "SP1;CT1;CI10,8;",
         "P1 path 248,0>248,0 CW248,0@0,0/90"},
        {"chord deviation", "SP1;CT1;CI1000,10;CT;CI1000,10;",
         "P1 path 24880,0>24880,0 CW24880,0@0,0/16\nP1 path 24880,0>24880,0 CW24880,0@0,0/10"},
        {"EA with the pen up is a closed element of its own", "SP1;PA10,0;EA100,50;PD;PU;",
         "P1 path 248,0>248,0 L2488,0 L2488,1244 L248,1244 L248,0\nP1 point 248,0>248,0 x1"},
        {"EA with the pen down extends the open element", "SP1;PD;PA10,0;EA100,50;PA0,0;PU;",
         "P1 path 0,0>0,0 L248,0 L2488,0 L2488,1244 L248,1244 L248,0 L0,0"},
        {"ER is relative to the current point", "SP1;PA10,10;ER10,10;",
         "P1 path 248,248>248,248 L497,248 L497,497 L248,497 L248,248"},
        {"a pen change while the pen is down splits the stroke", "SP1;PD;PA100,0;SP2;PA200,0;PU;",
         "P1 path 0,0>2488,0 L2488,0\nP2 path 2488,0>4976,0 L4976,0"},
        {"SP0 puts the pen away: nothing is drawn until the next pen", "SP1;PD;PA100,0;SP0;PA200,0;SP1;PD;PA300,0;PU;",
         "P1 path 0,0>2488,0 L2488,0\nP1 path 4976,0>7464,0 L7464,0"},
        {"a pen-down with a pen change before any movement writes nothing for the first pen", "SP1;PD;SP2;PU;",
         "P2 point 0,0>0,0 x1"},
        {"the open element at the end of the input is kept", "SP1;PD;PA100,0;", "P1 path 0,0>2488,0 L2488,0"},
        {"ignored commands and their parameters are passed over", "SP1;VS10,1;PD;FS2;PA100,0;OW;PU;",
         "P1 path 0,0>2488,0 L2488,0"},
    };
    for (const ReaderCase& c : cases) {
        // Without the reset a row would inherit what the previous one left behind, for example its
        // pen position or the CT1 chord mode, and its expected start point would depend on the
        // order of the table.
        reset_hpgl_run_state();
        // 1 means that the input was read to its end; a "no" to a question makes the reader return
        // 0.
        EXPECT_EQ(read(c.input), 1) << c.name;
        EXPECT_EQ(drawing_, c.expected) << c.name;
    }
}

// A command counts as a duplicate when the selected pen is already in the state it asks for. In
// the last row the first PD lowers the pen and the next two count, then one PU lifts it and the
// last two count, which gives 2 and 2.
TEST_F(HpglReader, DuplicatePenCommandsAreCounted) {
    struct Case {
        const char* input;
        int pen_down, pen_up;
    };
    const Case cases[] = {
        {"SP1;PD;PD;PU;", 1, 0},
        {"PU;PU;SP1;PD;PA1,1;PU;", 0, 0},  // no pen selected yet
        {"SP1;PD;PA1,1;PU;PU;", 0, 1},
        {"SP1;PU;PD;PD;PD;PU;PU;PU;", 2, 2},  // the first PU comes before the pen is mapped
    };
    for (const Case& c : cases) {
        reset_hpgl_run_state();
        EXPECT_EQ(read(c.input), 1) << c.input;
        EXPECT_EQ(run_counts.duplicate_pen_down, c.pen_down) << c.input;
        EXPECT_EQ(run_counts.duplicate_pen_up, c.pen_up) << c.input;
    }
}

// With P1 at 0, P2 at 1000 and a user range of 0 to 10, one user unit is 100 plotter units, so PA5
// lands at 500 * 24.88 = 12440. IP100,100 keeps the distance to P2 and only shifts the result by
// 100 units to 14928. After a bare IP the same factor counts from the default P1: -120295 + 12440
// = -107855.
TEST_F(HpglReader, ScalingPoints) {
    const ReaderCase cases[] = {
        {"user scaling over IP", "SP1;IP0,0,1000,1000;SC0,10,0,10;PD;PA5,5;PU;",
         "P1 path 0,0>12440,12440 L12440,12440"},
        {"relative user units", "SP1;IP0,0,1000,1000;SC0,10,0,10;PA1,1;PD;PR2,2;PU;",
         "P1 path 2488,2488>7464,7464 L7464,7464"},
        {"equal minimum and maximum switch scaling off", "SP1;IP0,0,1000,1000;SC0,0,0,100;PD;PA100,100;PU;",
         "P1 path 0,0>2488,2488 L2488,2488"},
        {"SC without parameters switches scaling off", "SP1;IP0,0,1000,1000;SC0,10,0,10;SC;PD;PA100,100;PU;",
         "P1 path 0,0>2488,2488 L2488,2488"},
        {"IP; restores the default P1 and P2 and keeps the factors",
         "SP1;IP0,0,1000,1000;SC0,10,0,10;IP;PD;PA5,5;PU;", "P1 path 0,0>-107855,-67176 L-107855,-67176"},
        {"IP with one pair moves P2 along", "SP1;IP0,0,1000,1000;SC0,10,0,10;IP100,100;PD;PA5,5;PU;",
         "P1 path 0,0>14928,14928 L14928,14928"},
        {"a radius in user units follows the x factor", "SP1;IP0,0,1000,2000;SC0,10,0,10;PA5,5;CI1;",
         "P1 path 14928,24880>14928,24880 CW14928,24880@12440,24880/5"},
        {"IN restores the defaults after scaling", "SP1;IP0,0,1000,1000;SC0,10,0,10;IN;SP1;PD;PA5,5;PU;",
         "P1 path 0,0>124,124 L124,124"},
        {"HP 75xx defaults without IP: the page centre is the origin", "SP1;SC0,100,0,100;PA0,0;PD;PA50,50;PU;",
         "P1 path -120295,-79616>0,0 L0,0"},
    };
    for (const ReaderCase& c : cases) {
        reset_hpgl_run_state();
        EXPECT_EQ(read(c.input), 1) << c.name;
        EXPECT_EQ(drawing_, c.expected) << c.name;
    }
}

// IN sets the scaling points, and so does IP with or without parameters. DF neither sets them nor
// takes them away, which is why it warns alone but not after IN.
TEST_F(HpglReader, ScalingCommandsWarnOnlyWhereNoScalingPointsWereSet) {
    struct Case {
        const char* input;
        int warnings;  // SC, SR and DR each warn once without P1 and P2
    };
    const Case cases[] = {
        {"SC0,100,0,100;SR1,2;DR1,0;", 3},
        {"DF;SC0,100,0,100;", 1},
        {"IN;SC0,10000,0,7500;SR0.2,0.4;DR1,0;", 0},
        {"IN;DF;SC0,100,0,100;", 0},
        {"IP;SC0,100,0,100;", 0},
        {"IP0,0,1000,1000;SC0,100,0,100;", 0},
    };
    for (const Case& c : cases) {
        reset_hpgl_run_state();
        // Made anew for each row, so the text searched below holds the warnings of this input
        // only.
        LineAnswers answers;
        EXPECT_EQ(read(c.input), 1) << c.input;
        std::string out = answers.output();
        int warnings = 0;
        // The search resumes one character past each hit; starting at the hit itself would find it
        // again without end.
        for (std::size_t at = out.find("P1,P2 point not defined"); at != std::string::npos;
             at = out.find("P1,P2 point not defined", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.warnings) << c.input << "\n" << out;
    }
}

// A change of line type stays inside the open element, unlike a pen change, so all four segments
// share one path. LT without parameters returns to solid, while LT0 is a patterned type of its
// own. The 10 % given with LT3 does not carry over to LT0, which is back at 4 %.
TEST_F(HpglReader, LineTypesGoIntoTheSegments) {
    // Default P1-P2 of HP 75xx A4: a diagonal of 288506 um, 4 % of it is 11540.
    EXPECT_EQ(read("SP1;LT2;PD;PA100,0;LT;PA200,0;LT3,10;PA300,0;LT0;PA400,0;PU;"), 1);
    EXPECT_EQ(drawing_, "P1 path 0,0>9952,0 L2488,0 t2:11540 L4976,0 L7464,0 t3:28851 L9952,0 t0:11540");
}

// The length 28851 is 10 % of the default diagonal of 288506 um, rounded, so the rejected 150 has
// left the earlier percentage in force.
TEST_F(HpglReader, PatternPercentOutOfRangeWarnsAndKeepsThePreviousOne) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(read("SP1;LT2,10;LT2,150;PD;PA100,0;PU;"), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("LT: Invalid parameter(s)"), std::string::npos) << out;
    EXPECT_EQ(drawing_, "P1 path 0,0>2488,0 L2488,0 t2:28851");
}

TEST_F(HpglReader, InputWindowFromIwAndPs) {
    // The corners come in the wrong order on purpose: the window has to be sorted into low and
    // high, with 100 and 200 units becoming 2488 and 4976 um.
    EXPECT_EQ(read("IW100,200,0,0;"), 1);
    EXPECT_TRUE(emission.input_window.in_force);
    EXPECT_EQ(emission.input_window.low, (Point{0, 0}));
    EXPECT_EQ(emission.input_window.high, (Point{2488, 4976}));

    reset_hpgl_run_state();
    // On HP 75xx the plot size lies centred on the origin: 20000 by 15000 units reach 10000 and
    // 7500 units to either side, which is 248800 and 186600 um.
    EXPECT_EQ(read("PS20000,15000;"), 1);
    EXPECT_EQ(emission.input_window.low, (Point{-248800, -186600}));
    EXPECT_EQ(emission.input_window.high, (Point{248800, 186600}));

    // A window already set is cut to the plot size.
    reset_hpgl_run_state();
    // Each side is cut on its own. The left edge at -20000 and the top at 20000 lie outside the
    // plot and move to -10000 and 7500 units; the bottom at -100 and the right edge at 100 stay.
    EXPECT_EQ(read("IW-20000,-100,100,20000;PS20000,15000;"), 1);
    EXPECT_EQ(emission.input_window.low, (Point{-248800, -2488}));
    EXPECT_EQ(emission.input_window.high, (Point{2488, 186600}));

    // HP 74xx: PS4 is A4 (Metric) with its plotter limits from (0, 0).
    reset_hpgl_run_state();
    // Set between the reset and the read, so that this format is in force when PS4 is interpreted.
    run_formats.input_format = format_hp74xx;
    EXPECT_EQ(read("PS4;"), 1);
    EXPECT_EQ(emission.input_window.low, (Point{0, 0}));
    EXPECT_EQ(emission.input_window.high, (Point{274676, 192100}));

    reset_hpgl_run_state();
    EXPECT_EQ(read("IW;DF;"), 1);
    EXPECT_FALSE(emission.input_window.in_force);
}

TEST_F(HpglReader, SyntaxErrorsAskWithTheMnemonic) {
    // Every faulty command needs an answer of its own, since a "no" would end the reading before
    // the stroke that is checked below.
    LineAnswers answers("Y\nY\nY\nY\nY\nY\nY\n");
    // An odd IP, a CI without radius, an AA without sweep, a PS with a negative size, a
    // window with three values: each asks, and the drawing goes on.
    EXPECT_EQ(read("SP1;IP100;CI;AA10,10;PS-5,5;IW1,2,3;CT7;PD;PA100,0;PU;"), 1);
    std::string out = answers.output();
    for (const char* subject : {") IP: HPGL syntax error", ") CI: HPGL syntax error", ") AA: HPGL syntax error",
                                ") PS: HPGL syntax error", ") IW: HPGL syntax error", ") CT: HPGL syntax error"})
        EXPECT_NE(out.find(subject), std::string::npos) << subject << "\n" << out;
    EXPECT_EQ(drawing_, "P1 path 0,0>2488,0 L2488,0");
    EXPECT_FALSE(emission.input_window.in_force);
    // CT7 is reported as an error, yet its value is stored as the chord mode.
    EXPECT_EQ(hpgl_reader.chord_mode, 7);
}

TEST_F(HpglReader, UnsupportedCommandsAskOncePerMnemonicAndCountTheRest) {
    {
        // Two answers suffice because only the first WG and the first ZZ ask. The enclosing block
        // ends this object before the second LineAnswers is made.
        LineAnswers answers("Y\nY\n");
        EXPECT_EQ(read("SP1;WG10,0,90;PD;PA100,0;WG;ZZ;WG1;ZZ;PU;"), 1);
        // The reader only counts the repeats; this call prints the totals, so it must come before
        // the output is fetched.
        report_passed_over_commands();
        std::string out = answers.output();
        EXPECT_NE(out.find(") WG: Unsupported comand"), std::string::npos) << out;
        EXPECT_NE(out.find(") ZZ: Unsupported comand"), std::string::npos) << out;
        std::size_t questions = 0;
        for (std::size_t at = out.find("Continue?"); at != std::string::npos; at = out.find("Continue?", at + 1))
            ++questions;
        EXPECT_EQ(questions, 2u) << out;
        EXPECT_NE(out.find("WG: Unsupported comand, 2 more passed over"), std::string::npos) << out;
        EXPECT_NE(out.find("ZZ: Unsupported comand, 1 more passed over"), std::string::npos) << out;
        EXPECT_EQ(reporting.warning_count, 5);  // three passed over, two lines that tell them
        EXPECT_EQ(drawing_, "P1 path 0,0>2488,0 L2488,0");
    }
    // A new reading asks again; no stops the run.
    reset_hpgl_run_state();
    LineAnswers answers("N\n");
    // The refusal at WG ends the reading with 0, so the commands after it are not reached.
    EXPECT_EQ(read("SP1;PD;PA100,0;WG10,0,90;PA200,0;PU;"), 0);
    EXPECT_NE(answers.output().find(") WG: Unsupported comand"), std::string::npos);
}

TEST_F(HpglReader, BadInputNeverCrashes) {
    // One supply of answers serves all the inputs below, as the object is made once outside the
    // loop. Answering yes carries the reader past its questions and deeper into the bad input.
    std::string many_yes;
    for (int i = 0; i < 400; ++i) many_yes += "Y\n";
    LineAnswers answers(many_yes);
    std::string garbage;
    uint32_t seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same bytes on
        // every run, so a failure can be repeated. The byte is taken from bits 16 to 23 because
        // the lowest bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        garbage += static_cast<char>(seed >> 16);
    }
    const std::string inputs[] = {
        garbage,
        "SP1;PD;PA100,10",                                             // truncated
        "SP1;PD;PA" + std::string(300, '9') + "," + std::string(300, '9') + ";PU;",  // huge numbers
        "SP1;PD;PA2147483647,2147483647,-2147483648,-2147483648;PU;",  // huge coordinates
        "SP1;IP0,0,0,0;SC0,10,0,10;PD;PA5,5;CI5;PU;",                   // P1 = P2
        "SP1;CT1;CI0,0;CI10,-5;AA0,0,1e9;PD;AR0,0,123456789.5,-3;PU;",
        "SP30;PD;PA1,1;PU;SP-3;PD;PA2,2;PU;",                          // missing pens
        "SP1;LB" + std::string(300, 'x'),                               // overlong label
    };
    for (const std::string& input : inputs) {
        reset_hpgl_run_state();
        // read also reads the work files back, so elements with extreme coordinates go through the
        // description as well. The drawing itself is not compared.
        int result = read(input);
        EXPECT_TRUE(result == 0 || result == 1);
    }
}

TEST(HpglCommandTable, SortedAndEveryRowFoundByItsMnemonic) {
    for (int i = 0; i < hpgl_command_count; ++i) {
        const HpglCommand& row = hpgl_commands[i];
        if (i > 0) {
            // Strictly less also rules out two rows with the same mnemonic. The conversion to
            // std::string compares the letters, not the addresses.
            EXPECT_LT(std::string(hpgl_commands[i - 1].mnemonic), std::string(row.mnemonic));
        }
        // Comparing addresses proves that the search reaches this very row, not just one that
        // looks alike.
        EXPECT_EQ(find_hpgl_command(row.mnemonic), &row) << row.mnemonic;
    }
    // The loop above would not notice a row that carries the wrong function, so three handlers are
    // checked by name.
    EXPECT_EQ(find_hpgl_command("PA")->handler, &hpgl_pa);
    EXPECT_EQ(find_hpgl_command("PD")->handler, &hpgl_pd);
    EXPECT_EQ(find_hpgl_command("PU")->handler, &hpgl_pu);
    // A code that is not in the table has to yield null, not the nearest row, such as AA for AB.
    for (const char* absent : {"AB", "ZZ", "PZ", "XA", "OB"})
        EXPECT_EQ(find_hpgl_command(absent), nullptr) << absent;
}
