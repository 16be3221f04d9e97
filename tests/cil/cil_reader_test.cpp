// CIL-5000 and DMP-51 statements into work elements, read from memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ap/ap_cil_support.h"

namespace {

using namespace ap_cil_test;
using Texts = std::vector<std::string>;

// Feeds statement text from memory to read_cil_file and compares the work elements it leaves for a
// pen, given as texts in micrometres. The read helper supplies the input and the scripted answers
// for one run and keeps what the run printed, while the elements stay in the global run state
// until the next SetUp. Tests that read several times therefore call SetUp in between when they
// need an empty start. A result of 1 means the input was read to its end, 0 that a question was
// answered no.
class CilReader : public ::testing::Test {
protected:
    TempDirectory directory;
    void SetUp() override { reset_run_state(format_cil5000, format_hp75xx); }

    int read(const std::string& text, const std::string& answers = "") {
        LineAnswers lines(answers);
        MemoryInput input(text);
        int result = read_cil_file();
        // Copied out because lines goes away when the helper returns, and the tests look at the
        // text afterwards.
        output = lines.output();
        return result;
    }
    std::string output;
};

TEST_F(CilReader, StatementsAsTheyAreWritten) {
    struct Case {
        const char* name;
        std::string input;
        Texts elements;
    };
    // A CIL unit is 100 micrometres. Parameters wrap to 16 bits: 70000 - 65536 = 4464 gives
    // 446400, and -65537 becomes -1, so -100. After TX1,2,3,5 the previous values are 1 and 2,
    // which is where DA$,$ draws to. The first PK goes back to the origin saved by SO, the second
    // to 0,0.
    const Case cases[] = {
        {"moves and draws", "MA100,200;DA300,200;DR0,-50;MA0,0;", {"path 10000,20000 > 30000,20000 > 30000,15000"}},
        {"a parameter left out keeps its value", "MA10,700;SP1;DA500;", {"path 1000,70000 > 50000,70000"}},
        {"$ keeps the previous value", "MA40,10;DA$,300;", {"path 4000,1000 > 4000,30000"}},
        {"SO and PK", "MA20,20;SO;MA50,50;PK;DA10,0;PK;DA0,10;", {"path 2000,2000 > 1000,0", "path 0,0 > 0,1000"}},
        {"line ends and tabs are dropped", "MA10,\r\n20;DA\t30,20;", {"path 1000,2000 > 3000,2000"}},
        {"separators before and between parameters", "MA ,, 10  20;DA,30 ,,20;", {"path 1000,2000 > 3000,2000"}},
        {"a text command reads four parameters and its text", "MA10,10;TX1,2,3,5,ABCDE;DA$,$;",
         {"path 1000,1000 > 100,200"}},
        {"bit 7 is cleared", "M\xC1" "10,10;D\xC1" "20,20;", {"path 1000,1000 > 2000,2000"}},
        {"byte 154 ends the input", "MA10,10;DA20,20;\x9A" "DA30,30;", {"path 1000,1000 > 2000,2000"}},
        {"Ctrl-Z ends the input", "MA10,10;DA20,20;\x1A" "DA30,30;", {"path 1000,1000 > 2000,2000"}},
        {"a last statement without ; is not executed", "MA10,10;DA20,20;DA30,30", {"path 1000,1000 > 2000,2000"}},
        {"parameters are 16 bits", "MA 70000,0;DA0,-65537;", {"path 446400,0 > 0,-100"}},
        {"signs and digits after a number are passed over", "MA10-5,+20+;DA-0030,20;", {"path 1000,2000 > -3000,2000"}},
        {"an empty statement is skipped", "MA10,10;;DA20,20;", {"path 1000,1000 > 2000,2000"}},
        {"# ends a statement and repeats its command", "MA10,10;DA20,20#30,10;#40,40;",
         {"path 1000,1000 > 2000,2000 > 3000,1000 > 4000,4000"}},
        {"ignored commands change nothing", "MA10,10;VA2 1;LD5;DA20,20;", {"path 1000,1000 > 2000,2000"}},
        {"a draw after a pen change with no move", "MA10,10;DA20,20;SP1;DA30,30;",
         {"path 1000,1000 > 2000,2000", "path 2000,2000 > 3000,3000"}},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(read(c.input), 1) << c.name;
        // No question may be asked for these inputs, not even for the ignored VA and LD.
        EXPECT_EQ(output, "") << c.name;
        EXPECT_EQ(pen_element_texts(1), c.elements) << c.name;
    }
}

TEST_F(CilReader, DmpUnitsAreThousandthsOfAnInch) {
    run_formats.input_format = format_dmp51;
    ASSERT_EQ(read("MA100,200;DA300,200;DR0,-50;MA0,0;"), 1);
    // A thousandth of an inch is 25.4 micrometres, so 300 becomes 7620 and 150 becomes 3810. The
    // closing MA0,0 draws nothing and adds no element.
    EXPECT_EQ(pen_element_texts(1), Texts{"path 2540,5080 > 7620,5080 > 7620,3810"});
}

TEST_F(CilReader, PenSelectionAndPoints) {
    // SP3 is followed by a draw with no move, so its path starts where pen 2 stopped. DA5,5 at 5,5
    // has no length but is kept as a path, and the return to pen 2 adds a second element to that
    // pen's list.
    ASSERT_EQ(read("SP2;MA10,10;DA20,10;SP3;DA20,20;MA5,5;SP2;DA5,5;MA0,0;"), 1);
    EXPECT_EQ(pen_element_texts(2), (Texts{"path 1000,1000 > 2000,1000", "path 500,500 > 500,500"}));
    EXPECT_EQ(pen_element_texts(3), Texts{"path 2000,1000 > 2000,2000"});
}

TEST_F(CilReader, TheSavedOriginOutlivesTheRun) {
    // A DMP-51 file starts where an earlier file saved the origin; a CIL-5000 file first
    // returns to it and forgets it.
    ASSERT_EQ(read("MA10,20;SO;"), 1);
    SetUp();
    // Set after SetUp, so the test does not depend on what the reset does with the value. It is in
    // the file's units and not in micrometres.
    cil_reader.saved_origin = Point{10, 20};
    run_formats.input_format = format_dmp51;
    ASSERT_EQ(read("DR10,0;"), 1);
    // Ten thousandths of an inch are 254 micrometres. The path is expected from 0,0, and the saved
    // origin is the same after the run.
    EXPECT_EQ(pen_element_texts(1), Texts{"path 0,0 > 254,0"});
    EXPECT_EQ(cil_reader.saved_origin, (Point{10, 20}));
    SetUp();
    cil_reader.saved_origin = Point{10, 20};
    ASSERT_EQ(read("DR10,0;PK;DR0,10;"), 1);
    // The relative draw starts at 1000,2000, which is the saved 10,20 in micrometres. PK then goes
    // to 0,0 because the origin has already been forgotten.
    EXPECT_EQ(pen_element_texts(1), (Texts{"path 1000,2000 > 2000,2000", "path 0,0 > 0,1000"}));
    EXPECT_EQ(cil_reader.saved_origin, (Point{0, 0}));
}

TEST_F(CilReader, BadStatementsAskAndGoOnAsAnswered) {
    std::string long_statement = "DA";
    while (long_statement.size() < 300) long_statement += "1,";
    struct Case {
        const char* name;
        std::string input;
        const char* question;
        Texts elements;  // after answering yes
    };
    // Yes does not drop every bad statement. The overlong one has no effect, but nine parameters
    // still move to the first two, 1,2, and MA1,x moves to 1,7: the 1 was read before the error
    // and the 7 is left from the statement before.
    const Case cases[] = {
        {"a statement of 300 characters", "MA10,10;" + long_statement + ";DA50,50;", "Syntax error",
         {"path 1000,1000 > 5000,5000"}},
        {"nine parameters", "MA1,2,3,4,5,6,7,8,9;DA5,5;", "Syntax error", {"path 100,200 > 500,500"}},
        {"a parameter that is no number", "MA7,7;MA1,x;DA5,5;", "Syntax error", {"path 100,700 > 500,500"}},
        // " D" is no command, and its parameters begin with "A": two questions.
        {"a space after ;", "MA1,1; DA2,2;DA3,3;", "Unsupported comand", {"path 100,100 > 300,300"}},
        {"small letters", "MA1,1;da2,2;DA3,3;", "Unsupported comand", {"path 100,100 > 300,300"}},
        {"an unsupported command of the table", "MA1,1;CF;DA3,3;", "Unsupported comand", {"path 100,100 > 300,300"}},
        {"a one-letter statement", "MA1,1;D;DA3,3;", "Unsupported comand", {"path 100,100 > 300,300"}},
    };
    for (const Case& c : cases) {
        SetUp();
        // Two answers are supplied because some cases ask twice. The output has to be checked
        // before the second read below, which replaces it.
        EXPECT_EQ(read(c.input, "Y\nY\n"), 1) << c.name;
        EXPECT_NE(output.find(c.question), std::string::npos) << c.name << ": " << output;
        EXPECT_EQ(pen_element_texts(1), c.elements) << c.name;
        SetUp();
        EXPECT_EQ(read(c.input, "N\n"), 0) << c.name;
    }
}

TEST_F(CilReader, TheUnsupportedQuestionNamesTheCommand) {
    // The command is the two characters after the semicolon, here a space and M. That leaves A2,2
    // as parameters, and the A is not a number, so one statement raises both questions.
    ASSERT_EQ(read("MA1,1; MA2,2;", "Y\nY\n"), 1);
    EXPECT_NE(output.find("Syntax error"), std::string::npos) << output;
    EXPECT_NE(output.find(" M: Unsupported comand"), std::string::npos) << output;
}

}  // namespace
