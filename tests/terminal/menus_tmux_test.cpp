// The menus of the real program in tmux: a first start with nothing but a drawing, the
// configuration and the pen table made on the screens, a conversion through the plot window
// dialog, the report in the viewer; and the terminal given back however the program ends.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>
#include <string>

#include "support/plot_files.h"
#include "support/fake_programs.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "terminal/tmux_session.h"

namespace {

std::string example_drawing() { return read_file(std::string(DRAVINOX_SOURCE_DIR) + "/examples/PLATE.HP"); }

// The lines of a capture that hold text, for messages.
std::string shown(TmuxSession& session) { return "\n" + session.screen(); }

TEST(TerminalMenus, FirstStartMakesConfigurationAndPenTableThenConvertsAndShowsTheReport) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_file("PLATE.HP", example_drawing());
    TmuxSession session(directory.path().string(), {});
    ASSERT_TRUE(session.started());

    // The main menu, in Russian as the built-in configuration has it, on "Run DRAVINOX".
    ASSERT_TRUE(session.wait_for(">>  ")) << shown(session);
    session.press({"Up", "Up", "Enter"});
    ASSERT_TRUE(session.wait_for("DRAVINOX.CFG")) << shown(session);
    // The file name as it is, then English.
    session.press({"Enter", "Space", "Enter"});
    ASSERT_TRUE(session.wait_for("Language ............................................ English"))
        << shown(session);
    // Output file type: from AP-7252A on to HP 75xx (AP-7251, CIL-5000, HP 74xx, HP 75xx).
    session.press({"Down", "Down", "Down", "Down", "Down"});
    session.press({"Space", "Space", "Space", "Space", "Enter"});
    ASSERT_TRUE(session.wait_for("Output file type ............... HP 75xx")) << shown(session);
    session.press("Escape");
    ASSERT_TRUE(session.wait_for("Save this configuration? No")) << shown(session);
    session.press({"Space", "Enter"});
    ASSERT_TRUE(session.wait_for(">>  Configure DRAVINOX  <<")) << shown(session);
    EXPECT_EQ(read_file("DRAVINOX.CFG").substr(0, 18), "DXCFG_V1 0 0 1 2 2");

    // The pen table: input pens 1 to 3 to output pens 1 to 3, the first 0.35 mm wide.
    session.press({"Down", "Enter"});
    ASSERT_TRUE(session.wait_for("Enter Pen Table filename : DRAVINOX.PEN")) << shown(session);
    session.press("Enter");
    ASSERT_TRUE(session.wait_for("Enter the pen number")) << shown(session);
    session.press({"1", "Enter", "0.35", "Down", "2", "Down", "3", "Down", "Escape"});
    ASSERT_TRUE(session.wait_for("Save this Pen Table? No")) << shown(session);
    session.press({"Space", "Enter"});
    ASSERT_TRUE(session.wait_for(">>  Edit Pen Table      <<")) << shown(session);
    EXPECT_EQ(read_file("DRAVINOX.PEN").size(), 16u + 152u);

    // A run through the plot window dialog: the same formats place the drawing as in the file.
    session.press({"Down", "Enter"});
    ASSERT_TRUE(session.wait_for("Input filename  : *.HP")) << shown(session);
    session.type("PLATE");
    ASSERT_TRUE(session.wait_for("Output filename : PLATE.HPN")) << shown(session);
    session.press("Enter");
    ASSERT_TRUE(session.wait_for("Paper size: A3")) << shown(session);
    session.press("Enter");
    ASSERT_TRUE(session.wait_for("Plot window:  As_in_the_input_file")) << shown(session);
    session.press("Enter");
    ASSERT_TRUE(session.wait_for("Plot image (Normal/Mirror): Normal")) << shown(session);
    session.press("Enter");
    // The run ends and the dialog asks for the next input file.
    ASSERT_TRUE(session.wait_for("Input filename  : *.HP")) << shown(session);
    session.press("Escape");
    ASSERT_TRUE(session.wait_for("View Report File")) << shown(session);

    // The report in the viewer: up from "Run DRAVINOX" past the first item to the last.
    session.press({"Up", "Up", "Up", "Enter"});
    ASSERT_TRUE(session.wait_for(" DRAVINOX.REP ")) << shown(session);
    ASSERT_TRUE(session.wait_for("Reading PLATE.HP...")) << shown(session);
    // Ctrl+Right shows the lines from their eleventh character; the viewer stays open.
    session.press("C-Right");
    ASSERT_TRUE(session.wait_for("ATE.HP...")) << shown(session);
    EXPECT_EQ(session.screen().find("Reading PLATE.HP"), std::string::npos) << shown(session);
    session.press("C-Left");
    ASSERT_TRUE(session.wait_for("Reading PLATE.HP...")) << shown(session);
    session.press({"Escape", "Up", "Enter"});  // Exit DRAVINOX
    ASSERT_TRUE(session.wait_for("EXIT=0")) << shown(session);
    EXPECT_TRUE(session.wait_for("TTY=sane")) << shown(session);
    EXPECT_FALSE(session.alternate_screen());

    // The saved files load in a command-line run, which writes the same output.
    std::string menu_output = read_file("PLATE.HPN");
    ASSERT_FALSE(menu_output.empty());
    EXPECT_NE(menu_output.find("SP1;"), std::string::npos);
    RunResult command_line = run_dravinox({"PLATE.HP", "COMMAND"});
    EXPECT_EQ(command_line.status, 0) << command_line.out;
    EXPECT_EQ(read_file("COMMAND.HPN"), menu_output);
}

TEST(TerminalMenus, CtrlCAnsweredNoEndsTheProgramAndGivesTheTerminalBack) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_hp_to_hp_setup();  // English texts
    TmuxSession session(directory.path().string(), {});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(">>  ")) << shown(session);
    session.press("C-c");
    ASSERT_TRUE(session.wait_for("User break!")) << shown(session);
    session.press("Space");  // yes: the menu goes on, as it was
    session.press("Enter");
    ASSERT_TRUE(session.wait_for(">>  ")) << shown(session);
    EXPECT_EQ(session.screen().find("User break!"), std::string::npos) << shown(session);
    session.press("C-c");
    ASSERT_TRUE(session.wait_for("User break!")) << shown(session);
    session.press("Enter");  // no
    ASSERT_TRUE(session.wait_for("EXIT=1")) << shown(session);
    EXPECT_TRUE(session.wait_for("TTY=sane")) << shown(session);
    EXPECT_FALSE(session.alternate_screen());
}

TEST(TerminalMenus, SignalsGiveTheTerminalBack) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        int signal_number;
        const char* exit_text;
    };
    // An end signal is a break answered no; a crash keeps its signal (128 + 11 in the shell).
    const Case cases[] = {{SIGTERM, "EXIT=1"}, {SIGHUP, "EXIT=1"}, {SIGSEGV, "EXIT=139"}};
    for (const Case& c : cases) {
        TempDirectory directory;
        TmuxSession session(directory.path().string(), {});
        ASSERT_TRUE(session.started());
        ASSERT_TRUE(session.wait_for(">>  ")) << shown(session);
        pid_t pid = session.program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, c.signal_number), 0);
        ASSERT_TRUE(session.wait_for(c.exit_text)) << c.signal_number << shown(session);
        EXPECT_TRUE(session.wait_for("TTY=sane")) << c.signal_number << shown(session);
        EXPECT_FALSE(session.alternate_screen()) << c.signal_number;
    }
}

TEST(TerminalMenus, ATerminalTooSmallGetsASentenceAndAResizeRedraws) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    TmuxSession session(directory.path().string(), {}, 70, 20);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("DRAVINOX needs a terminal of at least 80 x 25 characters.")) << shown(session);
    EXPECT_NE(session.screen().find("This one has 70 x 20."), std::string::npos) << shown(session);
    session.resize(80, 25);
    ASSERT_TRUE(session.wait_for(">>  ")) << shown(session);
    EXPECT_EQ(session.screen().find("needs a terminal"), std::string::npos) << shown(session);
    session.resize(80, 24);
    ASSERT_TRUE(session.wait_for("This one has 80 x 24.")) << shown(session);
    // Nothing can be seen to answer: a second Ctrl-C ends the program.
    session.press("C-c");
    session.press("C-c");
    ASSERT_TRUE(session.wait_for("EXIT=1")) << shown(session);
    EXPECT_TRUE(session.wait_for("TTY=sane")) << shown(session);
}

TEST(TerminalMenus, GraphicsViewFromTheMenusComesBackToTheViewScreen) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HPN", "IN;SP1;PA1000,1000;PD;PA5000,1000;PA5000,5000;PU;");
    // The pane's shell finds the stand-ins on the PATH it inherits from this test.
    FakePrograms programs(directory.path() / "bin");
    programs.add_import("PDIFIN.EXE", true, 0);
    programs.add("PCCAPS.EXE", "exit 0");
    TmuxSession session(directory.path().string(), {});
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(">>  Run DRAVINOX        <<")) << shown(session);
    session.press({"Down", "Enter"});
    ASSERT_TRUE(session.wait_for("Input format    : HP 75xx")) << shown(session);
    ASSERT_TRUE(session.wait_for("Input filename  : *.HPN")) << shown(session);
    session.press("Enter");  // the picker, with the one plot file
    ASSERT_TRUE(session.wait_for(" *.HPN ")) << shown(session);
    session.press("Enter");
    ASSERT_TRUE(session.wait_for("Plot image (Normal/Mirror): Normal")) << shown(session);
    session.press("Enter");
    // The viewer runs in the program's place, and the program comes back to the view screen.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (read_file("CALLS.TXT").find("PCCAPS.EXE") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(read_file("CALLS.TXT").find("PCCAPS.EXE\n[-r]\n[$VIEW.SCH]"), std::string::npos)
        << read_file("CALLS.TXT");
    ASSERT_TRUE(session.wait_for("Input format    : HP 75xx")) << shown(session);
    session.press("Escape");
    ASSERT_TRUE(session.wait_for("View Report File")) << shown(session);
    // Back in the menus a run converts again: the input is the input format's file.
    session.press("Enter");
    ASSERT_TRUE(session.wait_for("Input filename  : *.HP\n")) << shown(session);
    session.press("Escape");
    ASSERT_TRUE(session.wait_for(">>  Run DRAVINOX        <<")) << shown(session);
    session.press({"Down", "Down", "Enter"});  // from "Run DRAVINOX" to "Exit DRAVINOX"
    ASSERT_TRUE(session.wait_for("EXIT=0")) << shown(session);
    EXPECT_TRUE(session.wait_for("TTY=sane")) << shown(session);
    for (const char* name : {"$TMP.CFG", "$TMP.PEN", "$CFGPEN.WF", "$VIEW.SCH"})
        EXPECT_FALSE(file_exists(name)) << name;
}

TEST(TerminalMenus, ArrowKeysWithCtrlThatTheTerminalDescriptionLacksAreNoEsc) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP", "IN;SP1;PA0,0;PD1000,1000;PU;");
    // "screen" describes no Ctrl+Right; tmux sends it all the same.
    int described = -1;
    run_command({"infocmp", "screen"}, &described);
    if (described != 0) GTEST_SKIP() << "no terminal description \"screen\"";
    TmuxSession session(directory.path().string(), {"-R"}, 80, 25, "screen");
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("Input filename  : *.HP")) << shown(session);
    session.press("Enter");
    ASSERT_TRUE(session.wait_for(" *.HP ")) << shown(session);
    // In the picker Ctrl+Right is a key without a meaning there (a bell), not an Esc.
    session.press({"C-Right", "C-Left", "Enter"});
    ASSERT_TRUE(session.wait_for("Output filename : SQUARE.HPN")) << shown(session);
    session.press({"Escape", "Escape"});
    ASSERT_TRUE(session.wait_for("EXIT=0")) << shown(session);
}

TEST(TerminalMenus, DialogLoopOfOptionR) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    TempDirectory directory;
    write_hp_to_hp_setup();
    TmuxSession session(directory.path().string(), {"-R"});
    ASSERT_TRUE(session.started());
    // The title panel first, then straight to the dialog; Esc there ends with status 0.
    ASSERT_TRUE(session.wait_for("DRAVINOX")) << shown(session);
    ASSERT_TRUE(session.wait_for("Input filename  : *.HP")) << shown(session);
    session.press("Escape");
    ASSERT_TRUE(session.wait_for("EXIT=0")) << shown(session);
    EXPECT_TRUE(session.wait_for("TTY=sane")) << shown(session);
}

}  // namespace
