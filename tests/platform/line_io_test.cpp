#include "platform/line_io.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/clock.h"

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
        line_streams = LineStreams{};
        std::fclose(output);
        std::fclose(input);
    }
    void typed(const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), input);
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
    char answer[16];
    ASSERT_TRUE(plain_read_line(answer, 15));
    EXPECT_STREQ(answer, "yes, and a much");
    // The rest of a long line is dropped, not left for the next question.
    ASSERT_TRUE(plain_read_line(answer, 15));
    EXPECT_STREQ(answer, "\x84\xA0");
    ASSERT_TRUE(plain_read_line(answer, 15));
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
    std::raise(SIGINT);
    EXPECT_EQ(break_requested, 1);
    break_requested = 0;
    std::signal(SIGINT, SIG_DFL);
}

namespace {

// In a child process with a pseudo-terminal for standard input: the key polls of the progress
// check see a key typed, but ask the terminal only once the clock has moved on a tick. The
// exit status says which step failed.
[[noreturn]] void poll_a_terminal() {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::_Exit(10);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0 || dup2(slave, STDIN_FILENO) < 0) std::_Exit(11);
    line_streams = LineStreams{};
    use_manual_clock();
    if (key_waiting()) std::_Exit(12);  // the first check polls: nothing typed yet
    if (write(master, "\x1b", 1) != 1) std::_Exit(13);
    pollfd typed{STDIN_FILENO, POLLIN, 0};
    if (poll(&typed, 1, 5000) != 1) std::_Exit(14);
    // Within the same tick the terminal is not asked again, however often the check comes.
    for (int i = 0; i < 500; ++i)
        if (key_waiting()) std::_Exit(15);
    advance_manual_clock(60);
    bool seen = false;
    for (int i = 0; i < 200 && !seen; ++i) seen = key_waiting();
    if (!seen) std::_Exit(16);
    if (read_key_code() != 27) std::_Exit(17);
    std::_Exit(0);
}

}  // namespace

TEST(PlatformKeyPolls, AKeyTypedIsSeenOnceTheClockHasMovedOnATick) {
    EXPECT_EXIT(poll_a_terminal(), ::testing::ExitedWithCode(0), "");
}
