// The graphics view from the menus: the batch file, the hand-over, the temporaries and the
// hand-over to /bin/sh, which runs the viewer and then the program again. The road ends this
// process, so it runs in a child.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/run_data.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "pcad/graphics_view.h"
#include "pcad/pdif_writer.h"
#include "platform/dos_files.h"
#include "platform/processes.h"
#include "support/fake_programs.h"
#include "support/line_answers.h"
#include "support/plot_files.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"
#include "support/texts.h"

extern char** environ;

namespace {

bool work_files_left() {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".$WF") return true;
    return false;
}

const char* const drawing = "IN;SP1;PA1000,1000;PD;PA5000,1000;PA5000,5000;PU;";

// Runs an argument vector in its own process group and waits; the exit status or -1.
int spawn_and_wait(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    std::vector<std::string> copies = words;
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A directory ready for a view from the menus of SQUARE.HPN (HP 75xx output configured),
// with an import program and a viewer on the PATH; the program the viewer starts again is a
// stand-in too, in a folder whose name a shell would take for commands.
class MenuView : public ::testing::Test {
protected:
    MenuView()
        : programs(directory.path() / "bin"),
          program_folder(directory.path() / "my plots;>X1 $(>X2) `>X3` &>X4 'x'"),
          program(program_folder / "dravinox") {
        write_file("DRAVINOX.CFG", configuration_text(2, 2));
        write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
        write_file("SQUARE.HPN", drawing);
        programs.add_import("PDIFIN.EXE", true, 0);
        programs.add("PCCAPS.EXE", "");
        FakePrograms restart(program_folder);
        restart.add("dravinox", "ls > SEEN.TXT");
    }
    // The program's state as the menus leave it before a view of SQUARE.HPN.
    void prepare() {
        reset_run_globals();
        saved_configuration.output_format = format_hp75xx;
        saved_configuration.output_units = units_metric;
        saved_configuration.input_format = format_hp75xx;
        live_configuration = saved_configuration;
        configuration_saved_flag = true;
        pen_table = PenTableState{};
        program_state.menu_mode = true;
        program_state.activity = activity_graphics_view;
        pdif_writer = PdifWriterState{};
        pdif_writer.program_file = DRAVINOX_BINARY;
        graphics_view.program_path = program.string();
        ASSERT_EQ(prepare_run_formats(), 1);
        ASSERT_EQ(check_input_file("SQUARE.HPN"), 1);
    }
    // A view that returned leaves the run report open, as the program keeps it between runs.
    void TearDown() override {
        close_file(report_stream);
        close_file(input_stream);
        close_schematic_streams();
    }
    // The view in a child process: its exit status (the restarted stand-in's, 0), or 100 and
    // the view's result when the view returned.
    int view_in_child() {
        pid_t child = fork();
        if (child == 0) {
            LineAnswers lines;
            prepare();
            int result = view_as_schematic();
            _exit(100 + result);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDirectory directory;
    FakePrograms programs;
    std::filesystem::path program_folder;
    std::filesystem::path program;
};

}  // namespace

TEST(ViewBatchFile, TwoStepsWithTheProgramsPathQuoted) {
    EXPECT_EQ(view_batch_text("C:\\PLOT\\DRAVINOX.EXE"),
              "@echo off\ncls\npccaps -r $VIEW.SCH\n\"C:\\PLOT\\DRAVINOX.EXE\" -c $TMP -p $TMP -V -$");
    // The command processor would expand %PATH%.
    EXPECT_EQ(view_batch_text("/opt/100%PATH%/dravinox"),
              "@echo off\ncls\npccaps -r $VIEW.SCH\n\"/opt/100%%PATH%%/dravinox\" -c $TMP -p $TMP -V -$");
}

TEST(ViewHandOver, EveryNameIsAnArgumentOfItsOwn) {
    TempDirectory directory;
    const std::filesystem::path folder = directory.path() / "it's \"a\" view;>Q1 $(>Q2) `>Q3` |>Q4";
    FakePrograms fakes(folder);
    fakes.add("pccaps", "");
    fakes.add("dravinox", "");
    int status = spawn_and_wait(viewer_hand_over_arguments((folder / "pccaps").string(), (folder / "dravinox").string()));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_file("CALLS.TXT"), "pccaps\n[-r]\n[$VIEW.SCH]\ndravinox\n[-c]\n[$TMP]\n[-p]\n[$TMP]\n[-V]\n[-$]\n");
    for (const char* planted : {"Q1", "Q2", "Q3", "Q4"}) EXPECT_FALSE(file_exists(planted)) << planted;
}

TEST(ViewHandOver, CtrlCInTheViewerStillLeadsBack) {
    TempDirectory directory;
    FakePrograms fakes(directory.path() / "bin");
    // Ctrl-C reaches every process of the terminal's group: the viewer and the shell.
    fakes.add("pccaps", "kill -INT 0; sleep 1");
    fakes.add("dravinox", "");
    int status = spawn_and_wait(viewer_hand_over_arguments((fakes.directory() / "pccaps").string(),
                                                           (fakes.directory() / "dravinox").string()));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(contains(read_file("CALLS.TXT"), "dravinox\n[-c]\n")) << read_file("CALLS.TXT");
}

TEST_F(MenuView, ViewerRunsThenTheProgramComesBackWithTheTemporaries) {
    EXPECT_EQ(view_in_child(), 0);
    EXPECT_EQ(read_file("CALLS.TXT"), "PDIFIN.EXE\n[OUTPDIF.$WF]\n[$VIEW.SCH]\n[-a]\n[-i]\n[-nc]\n"
                                      "PCCAPS.EXE\n[-r]\n[$VIEW.SCH]\n"
                                      "dravinox\n[-c]\n[$TMP]\n[-p]\n[$TMP]\n[-V]\n[-$]\n");
    EXPECT_EQ(read_file("$VIEW.BAT"),
              "@echo off\r\ncls\r\npccaps -r $VIEW.SCH\r\n\"" + program.string() + "\" -c $TMP -p $TMP -V -$");
    // The real names and flags, before the view cleared the pen table's for its copy.
    EXPECT_EQ(read_file("$CFGPEN.WF"), "DRAVINOX.CFG DRAVINOX.PEN 1 1\r\n");
    EXPECT_EQ(read_file("$TMP.CFG").substr(0, 9), "DXCFG_V1 ");
    EXPECT_EQ(read_file("$TMP.PEN").substr(0, 16), "DRAVINOX_TOL_V1\n");
    // What the restarted program found.
    std::string seen = read_file("SEEN.TXT");
    for (const char* name : {"$CFGPEN.WF", "$TMP.CFG", "$TMP.PEN", "$VIEW.BAT", "$VIEW.SCH"})
        EXPECT_TRUE(contains(seen, std::string(name) + "\n")) << name << seen;
    EXPECT_FALSE(work_files_left());
    for (const char* planted : {"X1", "X2", "X3", "X4"}) EXPECT_FALSE(file_exists(planted)) << planted;
}

// Without the viewer the view draws the picture and the menus go on: nothing is handed over.
TEST_F(MenuView, MissingViewerGivesThePictureAndEndsNothing) {
    std::filesystem::remove(programs.directory() / "PCCAPS.EXE");
    std::string display = environment_value("DISPLAY"), wayland = environment_value("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    LineAnswers lines;
    prepare();
    EXPECT_EQ(view_as_schematic(), 0);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_TRUE(contains(lines.output(), "View file saved as $VIEW.SVG\n")) << lines.output();
    EXPECT_EQ(read_file("$VIEW.SVG").substr(0, 5), "<?xml");
    EXPECT_FALSE(file_exists("CALLS.TXT")) << "no import for a schematic nobody can show";
    for (const char* name : {"$CFGPEN.WF", "$VIEW.BAT", "$TMP.CFG", "$TMP.PEN"}) EXPECT_FALSE(file_exists(name)) << name;
    EXPECT_TRUE(pen_table.file_valid);
    EXPECT_EQ(reporting.error_count, 0);
    EXPECT_EQ(file_names.output_file_name[0], '\0');
}

TEST_F(MenuView, ProgramPathABatchFileCannotHoldIsRefused) {
    LineAnswers lines;
    prepare();
    graphics_view.program_path = "/opt/say \"hi\"/dravinox";
    EXPECT_EQ(view_as_schematic(), 1);
    EXPECT_TRUE(contains(lines.output(), "/opt/say \"hi\"/dravinox: Invalid parameter(s)")) << lines.output();
    for (const char* name : {"$CFGPEN.WF", "$VIEW.BAT", "$TMP.CFG", "$TMP.PEN"}) EXPECT_FALSE(file_exists(name)) << name;
}

TEST_F(MenuView, FailedCopyLeavesTheFlagsAsTheyWere) {
    std::filesystem::create_directory("$TMP.CFG");
    LineAnswers lines;
    prepare();
    EXPECT_EQ(view_as_schematic(), 1);
    EXPECT_TRUE(configuration_saved_flag);
    EXPECT_TRUE(pen_table.file_valid);
    EXPECT_TRUE(contains(lines.output(), "$TMP.CFG: ")) << lines.output();
}

TEST(ViewScreenProposal, OutputNameOrPatternOrEveryFileOfTheViewsExtension) {
    const struct {
        int16_t device;
        int16_t separate;
        const char* output;
        const char* pattern;
        const char* input;
        const char* output_after;
    } cases[] = {
        {device_disk, choice_no, "PLOT.HPG", "", "PLOT.HPN", "PLOT"},
        {device_disk, choice_yes, "PLOT.P03", "", "PLOT.P??", "PLOT"},
        {device_server, choice_no, "LPT1", "*.PLT", "*.PLT", "LPT1"},
        {device_server, choice_no, "LPT1", "DRAW.HP", "*.HPN", "LPT1"},
        {device_disk, choice_no, "", "", "*.HPN", ""},
    };
    for (const auto& c : cases) {
        reset_run_globals();
        live_configuration.output_format = format_hp75xx;
        live_configuration.output_device = c.device;
        live_configuration.output_separate_files = c.separate;
        program_state.activity = activity_graphics_view;
        set_name(file_names.output_file_name, c.output);
        set_name(file_names.input_file_pattern, c.pattern);
        propose_view_file();
        EXPECT_STREQ(file_names.input_file_name, c.input) << c.output;
        EXPECT_STREQ(file_names.output_file_name, c.output_after) << c.output;
    }
}
