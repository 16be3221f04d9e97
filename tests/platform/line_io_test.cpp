/*
 * Checks plain line output and input, and the Ctrl-C flag. The fixture points the global
 * line_streams at two temporary files, so a test puts its answers in with typed and reads back
 * what was written.
 */
#include "platform/line_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "support/line_answers.h"

namespace {

class PlatformLineIo : public ::testing::Test {
protected:
    void SetUp() override {
        output = std::tmpfile();
        input = std::tmpfile();
        line_streams.output = output;
        line_streams.input = input;
    }
    void TearDown() override {
        // The defaults go back before the files are closed, so line_streams never holds a closed
        // stream.
        line_streams = LineStreams{};
        std::fclose(output);
        std::fclose(input);
    }
    void typed(const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), input);
        // Writing and reading share one file position; without the rewind the first read would
        // start at the end.
        std::rewind(input);
    }
    std::FILE* output = nullptr;
    std::FILE* input = nullptr;
};

}  // namespace

TEST_F(PlatformLineIo, LinesAreWrittenAsUtf8) {
    plain_write("\x84\xA0 ");  // "Да " in code page 866
    plain_write_line("ok");
    plain_write_line("");
    EXPECT_EQ(contents_of(output), "Да ok\n\n");
}

TEST_F(PlatformLineIo, AnswersAreCutToTheirLimitAndComeBackAsCodePage866) {
    typed("yes, and a much longer answer\nДа\r\nlast");
    // Fifteen characters and the closing zero.
    char answer[16];
    ASSERT_TRUE(plain_read_line(answer, 15));
    EXPECT_STREQ(answer, "yes, and a much");
    // The rest of a long line is dropped, not left for the next question.
    ASSERT_TRUE(plain_read_line(answer, 15));
    EXPECT_STREQ(answer, "\x84\xA0");
    ASSERT_TRUE(plain_read_line(answer, 15));
    // A last line without a newline still counts as an answer; only the read after it fails, and
    // it empties the buffer.
    EXPECT_STREQ(answer, "last");
    EXPECT_FALSE(plain_read_line(answer, 15));
    EXPECT_STREQ(answer, "");
}

TEST_F(PlatformLineIo, PipedInputHasNoKeys) {
    typed("y\n");
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(read_key_code(), 13);
    // The poll took nothing from the answers.
    char answer[16];
    ASSERT_TRUE(plain_read_line(answer, 15));
    EXPECT_STREQ(answer, "y");
}

TEST(PlatformBreak, CtrlCOnlySetsTheFlag) {
    break_requested = 0;
    install_break_handler();
    // The handler has run by the time raise returns, so the flag can be checked at once.
    std::raise(SIGINT);
    EXPECT_EQ(break_requested, 1);
    break_requested = 0;
    std::signal(SIGINT, SIG_DFL);
}
