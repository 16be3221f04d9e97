// The real program in a real terminal: tmux gives it a pseudo-terminal of 80 x 25, and the
// answers are typed as keys, so the terminal's line editing and key polling take part.
#include <gtest/gtest.h>

#include <string>

#include "support/fake_programs.h"
#include "support/plot_files.h"
#include "support/temp_dir.h"
#include "terminal/tmux_session.h"

namespace {

TEST(TerminalRun, ReplaceQuestionAnsweredAtTheKeyboard) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP",
               "IN;SP1;PA1000,1000;PD;PA5000,1000;PA5000,5000;PA1000,5000;PA1000,1000;PU;");
    write_file("OUT.HPN", "keep me");

    TmuxSession session(directory.path().string(), {"SQUARE.HP", "OUT"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("Existing file(s) will be replaced")) << session.screen();
    // An answer that is neither yes nor no asks again; the typed line is edited as usual.
    session.type("x");
    session.type("y");
    ASSERT_TRUE(session.wait_for("EXIT=")) << session.screen();
    std::string screen = session.screen();
    EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
    EXPECT_NE(screen.find("DRAVINOX V1.21: Pen plotter file converter"), std::string::npos)
        << screen;
    std::size_t first_question = screen.find("(Y/N)");
    ASSERT_NE(first_question, std::string::npos) << screen;
    EXPECT_NE(screen.find("(Y/N)", first_question + 1), std::string::npos)
        << "asked again after x: " << screen;
    std::string output = read_file("OUT.HPN");
    EXPECT_NE(output, "keep me");
    EXPECT_FALSE(output.empty());
}

TEST(TerminalRun, CtrlCAnsweredNoEndsTheProgram) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP", "IN;SP1;PA1000,1000;PD;PA5000,1000;PU;");
    write_file("OUT.HPN", "keep me");

    TmuxSession session(directory.path().string(), {"SQUARE.HP", "OUT"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("Existing file(s) will be replaced")) << session.screen();
    // The break is only noted while the question waits; it is asked once the run polls.
    session.press("C-c");
    session.type("y");
    ASSERT_TRUE(session.wait_for("User break!")) << session.screen();
    session.type("n");
    ASSERT_TRUE(session.wait_for("EXIT=")) << session.screen();
    EXPECT_NE(session.screen().find("EXIT=1"), std::string::npos) << session.screen();
    EXPECT_EQ(read_file("OUT.HPN"), "keep me");
}

}  // namespace

namespace {

TEST(TerminalView, ViewerGetsTheTerminalInItsOrdinaryLineMode) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_file("DRAVINOX.CFG", configuration_text(2, 2));
    write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
    write_file("SQUARE.HPN", "IN;SP1;PA1000,1000;PD;PA5000,1000;PA5000,5000;PU;");
    // The pane's shell finds the stand-ins on the PATH it inherits from this test.
    FakePrograms programs(directory.path() / "bin");
    programs.add_import("PDIFIN.EXE", true, 0);
    programs.add("PCCAPS.EXE", "stty -a > STTY.TXT; echo VIEWER-RAN");

    TmuxSession session(directory.path().string(), {"SQUARE.HPN", "-V"});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("EXIT=")) << session.screen();
    std::string screen = session.screen();
    EXPECT_NE(screen.find("VIEWER-RAN"), std::string::npos) << screen;
    EXPECT_NE(screen.find("EXIT=0"), std::string::npos) << screen;
    std::string settings = read_file("STTY.TXT");
    EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("-icanon"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("-echo "), std::string::npos) << settings;
}

}  // namespace
