// The AP stream into work elements: words built byte by byte here, read from memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ap/ap_cil_support.h"

namespace {

using namespace ap_cil_test;
using Texts = std::vector<std::string>;

class ApReader : public ::testing::Test {
protected:
    TempDirectory directory;
    void SetUp() override { reset_run_state(format_ap7252a, format_hp75xx); }

    // Reads the bytes as the run's input, answering questions from answers.
    int read(const std::string& bytes, const std::string& answers = "") {
        LineAnswers lines(answers);
        MemoryInput input(bytes);
        int result = read_ap_file();
        output = lines.output();
        return result;
    }
    std::string output;
};

TEST_F(ApReader, AFullStepLineOfTwoAndAHalfMillimetres) {
    ASSERT_EQ(read(ap_words({0x2A15, 0x8064, 0x8000, 0x2A06, 0x8000, 0x8032, 0x2A07, 0x2A82})), 1);
    EXPECT_EQ(pen_element_texts(1), Texts{"path 5000,0 > 5000,2500"});
    EXPECT_EQ(output, "");
    EXPECT_EQ(input_unit, 50.0);
}

// One program runs conversion after conversion: what an HP-GL reading left of line type and
// pattern length must not come along into the AP drawing.
TEST_F(ApReader, LinesAreSolidWhateverAnEarlierHpglReadingLeft) {
    run_formats.input_format = format_hp75xx;
    {
        MemoryInput hpgl("IN;LT2;");
        ASSERT_EQ(read_hpgl_file(), 1);
    }
    run_formats.input_format = format_ap7252a;
    ASSERT_EQ(read(ap_words({0x2A15, 0x2A06, 0x8064, 0x8000, 0x2A07, 0x2A82})), 1);
    std::vector<ReadElement> elements = pen_elements(1);
    ASSERT_EQ(elements.size(), 1u);
    ASSERT_EQ(elements[0].segments.size(), 1u);
    EXPECT_EQ(elements[0].segments[0].line_type, line_type_solid);
    EXPECT_EQ(elements[0].segments[0].pattern_length, 0);
}

TEST_F(ApReader, DisplacementFieldsAreFifteenBitTwosComplement) {
    struct Case {
        uint16_t word;
        int32_t steps;
    };
    const Case cases[] = {{0xC000, -16384}, {0x8001, 1}, {0xFFFF, -1}, {0x8000, 0}, {0xBFFF, 16383}};
    for (const Case& c : cases) {
        SetUp();
        ASSERT_EQ(read(ap_words({0x2A15, 0x2A21, 0x2A06, c.word, c.word, 0x2A07, 0x2A82})), 1);
        std::vector<ReadElement> elements = pen_elements(1);
        ASSERT_EQ(elements.size(), 1u) << std::hex << c.word;
        ASSERT_EQ(elements[0].segments.size(), 1u);
        EXPECT_EQ(elements[0].segments[0].end, (Point{c.steps * 50, c.steps * 50})) << std::hex << c.word;
    }
}

TEST_F(ApReader, StepSizeChangesKeepThePenInPlace) {
    // 100 full steps are 200 half steps; then one half step more.
    ASSERT_EQ(read(ap_words({0x2A15, 0x8064, 0x8000, 0x2A16, 0x2A06, 0x8001, 0x8000, 0x2A15, 0x8001, 0x8000,
                             0x2A07, 0x2A82})),
              1);
    // Back to full steps the 201 half steps become 100 (division toward zero): 5000, then 5050.
    EXPECT_EQ(pen_element_texts(1), Texts{"path 5000,0 > 5025,0 > 5050,0"});
}

TEST_F(ApReader, PensDrawingStrokesAndPoints) {
    ASSERT_EQ(read(ap_words({0x2A04, 0x2A15, 0x2A21, 0x2A06, 0x8064, 0x8000, 0x2A22, 0x8000, 0x8064, 0x2A07,
                             0x2A23, 0x8001, 0x8001, 0x2A06, 0x2A07, 0x2A82})),
              1);
    // The pen change with the pen down ends pen 1's stroke and starts pen 2's where it was.
    EXPECT_EQ(pen_element_texts(1), Texts{"path 0,0 > 5000,0"});
    EXPECT_EQ(pen_element_texts(2), Texts{"path 5000,0 > 5000,5000"});
    EXPECT_EQ(pen_element_texts(3), Texts{"point 5050,5050"});
}

TEST_F(ApReader, DuplicatePenCommandsAreCounted) {
    ASSERT_EQ(read(ap_words({0x2A15, 0x2A07, 0x2A21, 0x2A06, 0x2A06, 0x8064, 0x8000, 0x2A07, 0x2A07, 0x2A82})), 1);
    EXPECT_EQ(run_counts.duplicate_pen_down, 1);
    // The pen-up before anything was drawn has no output pen yet and is not counted.
    EXPECT_EQ(run_counts.duplicate_pen_up, 1);
    EXPECT_EQ(pen_element_texts(1), Texts{"path 0,0 > 5000,0"});
}

TEST_F(ApReader, NothingAfterTheEndOfJobIsRead) {
    std::string bytes = ap_words({0x2A15, 0x2A06, 0x8064, 0x8000, 0x2A82, 0x1234, 0x2A06, 0x8064, 0x8000});
    ASSERT_EQ(read(bytes), 1);
    EXPECT_EQ(output, "");
    // The end of job ends the open stroke.
    EXPECT_EQ(pen_element_texts(1), Texts{"path 0,0 > 5000,0"});
}

TEST_F(ApReader, AFileWithoutEndOfJobAsks) {
    std::string bytes = ap_words({0x2A15, 0x2A06, 0x8064, 0x8000, 0x2A07});
    EXPECT_EQ(read(bytes, "Y\n"), 1);
    EXPECT_NE(output.find("END_OF_JOB command not found: 0x82"), std::string::npos) << output;
    EXPECT_EQ(pen_element_texts(1), Texts{"path 0,0 > 5000,0"});
    SetUp();
    EXPECT_EQ(read(bytes, "N\n"), 0);
}

TEST_F(ApReader, BlocksLongerThanTheBlockSizeAreWarnedAbout) {
    struct Case {
        int16_t block_size_choice;
        int words_before_end;  // command words before the end-of-block word
        bool warned;
    };
    // A block of 1024 bytes, its end word included, fits; one of 1026 does not.
    const Case cases[] = {{0, 511, false}, {0, 512, true}, {1, 1023, false}, {1, 1024, true}, {2, 2047, false}};
    for (const Case& c : cases) {
        SetUp();
        live_configuration.ap_block_size = c.block_size_choice;
        std::string bytes;
        for (int i = 0; i < c.words_before_end; ++i) put_word(bytes, 0x2A04);
        put_word(bytes, 0x2A81);
        bytes += ap_words({0x2A15, 0x2A06, 0x8001, 0x8000, 0x2A07, 0x2A81, 0x2A82, 0x2A81});
        ASSERT_EQ(read(bytes), 1);
        bool warned = output.find("Block size exeeds") != std::string::npos;
        EXPECT_EQ(warned, c.warned) << c.words_before_end << ": " << output;
        if (c.warned) {
            EXPECT_NE(output.find(std::to_string(ap_block_bytes())), std::string::npos) << output;
        }
    }
}

TEST_F(ApReader, HostileStreamsAskAndNeverRunAway) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* question;  // the text asked first
        const char* subject;   // what it names
    };
    const Case cases[] = {
        {"an odd number of bytes", ap_words({0x2A15, 0x2A06, 0x8064, 0x8000}) + "\x2A", "Unsupported comand", "ff"},
        {"a move word without its y", ap_words({0x2A15, 0x2A06, 0x8064}), "END_OF_JOB command not found", "0x82"},
        {"a word that is neither command nor move", ap_words({0x2A15, 0x1234, 0x2A82}), "Unsupported comand", "1234"},
        {"an unknown command code", ap_words({0x2A15, 0x2A5C, 0x2A82}), "Unsupported comand", "5c"},
        {"an empty file", "", "END_OF_JOB command not found", "0x82"},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(read(c.bytes, "N\n"), 0) << c.name;
        EXPECT_NE(output.find(c.question), std::string::npos) << c.name << ": " << output;
        EXPECT_NE(output.find(c.subject), std::string::npos) << c.name << ": " << output;
        // Answered yes every time, the reading goes on to the end.
        SetUp();
        EXPECT_EQ(read(c.bytes, "Y\nY\nY\n"), 1) << c.name;
    }
}

TEST_F(ApReader, CtrlZAndOtherBytesInsideMovesAreData) {
    ASSERT_EQ(read(ap_words({0x2A15, 0x2A06, 0x801A, 0x801A, 0x2A07, 0x2A82})), 1);
    EXPECT_EQ(pen_element_texts(1), Texts{"path 0,0 > 1300,1300"});
}

TEST_F(ApReader, ABreakOfTheRunStopsTheReading) {
    reporting.error_count = 1;  // an error reported elsewhere: the next progress check stops
    EXPECT_EQ(read(ap_words({0x2A15, 0x2A82})), 0);
}

}  // namespace
