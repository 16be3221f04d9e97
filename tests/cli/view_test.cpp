// The graphics view of a file named on the command line (-V), with stand-ins for the P-CAD
// import programs and the schematic editor on the PATH.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "pcad/pdif_template.h"
#include "platform/dos_files.h"
#include "platform/processes.h"
#include "support/fake_programs.h"
#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace {

// A square and a clockwise quarter arc with pen 1, a dashed line with pen 2, in HP 75xx
// (24.88 um a unit, in PDIF units of 100 um: 1000 becomes 249).
const char* const drawing =
    "IN;SP1;PA1000,1000;PD;PA5000,1000;PA5000,5000;PA1000,5000;PA1000,1000;PU;"
    "PA3000,3000;PD;AA3000,2000,-90;PU;SP2;LT2;PA1000,6000;PD;PA5000,6000;PU;";

bool work_files_left() {
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() == ".$WF") return true;
    return false;
}

// A directory set up for a view of SQUARE.HPN (HP 75xx output configured, so the view reads
// HP 75xx), with the stand-ins in a folder of its own.
class View : public ::testing::Test {
protected:
    View() : programs(directory.path() / "bin") {
        write_file("DRAVINOX.CFG", configuration_text(2, 2));
        write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
        write_file("SQUARE.HPN", drawing);
    }
    std::string calls() { return read_file("CALLS.TXT"); }

    TempDirectory directory;
    FakePrograms programs;
};

}  // namespace

TEST_F(View, ImportsWithPdifin1AndHandsOverToTheViewer) {
    programs.add_import("PDIFIN1.EXE", true, 0);
    programs.add_import("pdifin", true, 0);
    programs.add("pccaps", "test -f '$VIEW.SCH' || exit 5");
    RunResult result = run_dravinox({"square.hpn", "-V"});
    EXPECT_EQ(result.status, 0) << result.out;
    // PDIFIN1.EXE comes first; the viewer replaces the program, which had removed its files.
    EXPECT_EQ(calls(), "PDIFIN1.EXE\n[OUTPDIF.$WF]\n[$VIEW.SCH]\n[-nc]\npccaps\n[-r]\n[$VIEW.SCH]\n") << result.out;
    EXPECT_TRUE(contains(result.out, "Reading SQUARE.HPN...\nCreating SCH file ...\n")) << result.out;
    EXPECT_TRUE(file_exists("$VIEW.SCH"));
    for (const char* gone : {"DRAVINOX.ERR", "PDIFIN.LOG"}) EXPECT_FALSE(file_exists(gone)) << gone;
    EXPECT_FALSE(work_files_left());
    // What the import got: the template's first section, the records, the last section.
    std::string pdif = read_file("IMPORTED.PDIF");
    EXPECT_EQ(pdif.substr(0, 196), pdif_template_text().substr(0, 196));
    EXPECT_EQ(pdif.substr(196, 3), "CMM");
    EXPECT_TRUE(contains(pdif, "[Ly \"PEN_1\"]\r\n[Ls \"SOLID\"][Wd 3]\r\n{L 249 249 1244 249 1244 1244 249 1244 249 249}\r\n"))
        << pdif;
    EXPECT_TRUE(contains(pdif, "{L 249 249 1244 249 1244 1244 249 1244 249 249}\r\n{Arc 746 498 995 498 746 746}\r\n")) << pdif;
    EXPECT_TRUE(contains(pdif, "[Ly \"PEN_2\"]\r\n[Ls \"SOLID\"][Wd 3]\r\n[Ls \"DASHED\"]\r\n{L 249 1493 1244 1493}\r\n"))
        << pdif;
    EXPECT_EQ(pdif.substr(pdif.size() - 1062), pdif_template_text().substr(2556 - 1062));
}

TEST_F(View, MirroredPlotTurnsTheArcRound) {
    programs.add_import("PDIFIN.EXE", true, 0);
    programs.add("PCCAPS.EXE", "");
    RunResult result = run_dravinox({"SQUARE.HPN", "-V", "-I"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(calls(), "PDIFIN.EXE\n[OUTPDIF.$WF]\n[$VIEW.SCH]\n[-a]\n[-i]\n[-nc]\nPCCAPS.EXE\n[-r]\n[$VIEW.SCH]\n");
    std::string pdif = read_file("IMPORTED.PDIF");
    // Counter-clockwise once mirrored: the arc's own start comes first.
    std::size_t arc = pdif.find("{Arc ");
    ASSERT_NE(arc, std::string::npos) << pdif;
    std::vector<long> n(6);
    ASSERT_EQ(std::sscanf(pdif.c_str() + arc, "{Arc %ld %ld %ld %ld %ld %ld}", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]), 6);
    // Around its centre the first point lies a quarter turn clockwise of the second.
    long ax = n[2] - n[0], ay = n[3] - n[1], bx = n[4] - n[0], by = n[5] - n[1];
    EXPECT_GT(ax * by - ay * bx, 0) << pdif.substr(arc, 40);
}

TEST_F(View, ThirdArgumentOfPdifin1IsASetting) {
    programs.add_import("PDIFIN1.EXE", true, 0);
    programs.add("pccaps", "");
    setenv("DRAVINOX_PDIFIN1_OPTION", "-q", 1);
    RunResult result = run_dravinox({"SQUARE.HPN", "-V"});
    unsetenv("DRAVINOX_PDIFIN1_OPTION");
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(calls(), "PDIFIN1.EXE\n[OUTPDIF.$WF]\n[$VIEW.SCH]\n[-q]\n")) << calls();
}

TEST_F(View, FailedImportKeepsItsMessagesInDravinoxErr) {
    // Exit code 1, and exit code 0 without a schematic (also with one left from before).
    const struct {
        bool writes;
        int code;
        bool stale_schematic;
    } cases[] = {{true, 1, false}, {false, 0, false}, {false, 0, true}};
    for (const auto& c : cases) {
        std::filesystem::remove("CALLS.TXT");
        if (c.stale_schematic) write_file("$VIEW.SCH", "from an earlier view");
        programs.add_import("PDIFIN.EXE", c.writes, c.code);
        programs.add("PCCAPS.EXE", "");
        RunResult result = run_dravinox({"SQUARE.HPN", "-V"});
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_TRUE(contains(result.out, "PDIFIN.EXE:  Error during execution. Check DRAVINOX.ERR\n")) << result.out;
        EXPECT_EQ(read_file("DRAVINOX.ERR"), "import messages\non standard error\n");
        EXPECT_FALSE(contains(calls(), "PCCAPS.EXE")) << calls();
        EXPECT_FALSE(work_files_left());
        EXPECT_FALSE(file_exists("$VIEW.SCH"));
    }
}

TEST_F(View, WithoutAnImportProgramThePdifFileIsKept) {
    programs.add("PCCAPS.EXE", "");
    RunResult result = run_dravinox({"SQUARE.HPN", "-V"});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_TRUE(contains(result.out, "PDIFIN.EXE or PDIFIN1.EXE not found\n")) << result.out;
    EXPECT_TRUE(contains(result.out, "View file saved in PDIF format as SQUARE.PDF\n")) << result.out;
    std::string pdif = read_file("SQUARE.PDF");
    EXPECT_EQ(pdif.substr(0, 196), pdif_template_text().substr(0, 196));
    EXPECT_TRUE(contains(pdif, "{L 249 249 1244 249")) << pdif;
    EXPECT_FALSE(file_exists("CALLS.TXT"));
    EXPECT_FALSE(work_files_left());
}

TEST_F(View, PdfFileOfTheSameNameIsReplacedOnlyWhenAgreed) {
    programs.add("PCCAPS.EXE", "");
    write_file("SQUARE.PDF", "a document");
    RunResult declined = run_dravinox({"SQUARE.HPN", "-V"}, "n\n");
    EXPECT_EQ(declined.status, 1) << declined.out;
    EXPECT_TRUE(contains(declined.out, "SQUARE.PDF: Existing file(s) will be replaced")) << declined.out;
    EXPECT_EQ(read_file("SQUARE.PDF"), "a document");
    EXPECT_FALSE(contains(declined.out, "View file saved")) << declined.out;
    EXPECT_FALSE(work_files_left());

    RunResult agreed = run_dravinox({"SQUARE.HPN", "-V"}, "y\n");
    EXPECT_EQ(agreed.status, 1) << agreed.out;
    EXPECT_TRUE(contains(agreed.out, "View file saved in PDIF format as SQUARE.PDF\n")) << agreed.out;
    EXPECT_EQ(read_file("SQUARE.PDF").substr(0, 10), "{COMPONENT");
}

// Without the P-CAD viewer the view draws the file as it lies into "$VIEW.SVG", says so, and
// hands it to xdg-open where a desktop session is there; the import is not run for nothing.
TEST_F(View, WithoutTheViewerThePictureGoesToTheDesktop) {
    struct Case {
        const char* display;
        const char* wayland;
        const char* opener;  // the stand-in's lines, or null for none on the PATH
        const char* calls;
        const char* warning;
    };
    const Case cases[] = {
        {nullptr, nullptr, "", "", nullptr},
        {":0", nullptr, "", "xdg-open\n[$VIEW.SVG]\n", nullptr},
        {nullptr, "wayland-0", "", "xdg-open\n[$VIEW.SVG]\n", nullptr},
        {":0", nullptr, "echo no handler >&2; exit 3", "xdg-open\n[$VIEW.SVG]\n",
         "xdg-open:  Error during execution. Check DRAVINOX.ERR"},
        {":0", nullptr, nullptr, "", "xdg-open: "},
    };
    std::string display = environment_value("DISPLAY"), wayland = environment_value("WAYLAND_DISPLAY");
    programs.add_import("PDIFIN.EXE", true, 0);
    for (const Case& c : cases) {
        std::filesystem::remove("CALLS.TXT");
        std::filesystem::remove("$VIEW.SVG");
        std::filesystem::remove(programs.directory() / "xdg-open");
        if (c.opener) programs.add("xdg-open", c.opener);
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.wayland ? setenv("WAYLAND_DISPLAY", c.wayland, 1) : unsetenv("WAYLAND_DISPLAY");
        // No xdg-open at all: the PATH holds the stand-ins only, whatever this machine has.
        std::string path = environment_value("PATH");
        if (!c.opener) setenv("PATH", programs.directory().c_str(), 1);
        RunResult result = run_dravinox({"SQUARE.HPN", "-V"});
        setenv("PATH", path.c_str(), 1);
        std::string shown = std::string(c.display ? c.display : "-") + " " + (c.wayland ? c.wayland : "-");
        EXPECT_EQ(result.status, 0) << shown << result.out;
        EXPECT_TRUE(contains(result.out, "View file saved as $VIEW.SVG\n")) << result.out;
        EXPECT_EQ(read_file("$VIEW.SVG").substr(0, 5), "<?xml") << shown;
        EXPECT_TRUE(contains(read_file("$VIEW.SVG"), "inkscape:label=\"Pen 2\"")) << shown;
        EXPECT_EQ(calls(), c.calls) << shown;
        if (c.warning) {
            EXPECT_TRUE(contains(result.out, c.warning)) << shown << result.out;
        } else {
            EXPECT_FALSE(file_exists("DRAVINOX.ERR")) << shown;
        }
        EXPECT_FALSE(file_exists("$VIEW.SCH"));
        EXPECT_FALSE(work_files_left());
    }
    std::filesystem::remove(programs.directory() / "xdg-open");
    display.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", display.c_str(), 1);
    wayland.empty() ? unsetenv("WAYLAND_DISPLAY") : setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

TEST_F(View, WithTheOptionGThePictureIsTakenEvenWhereTheViewerIs) {
    programs.add_import("PDIFIN.EXE", true, 0);
    programs.add("PCCAPS.EXE", "");
    std::string display = environment_value("DISPLAY"), wayland = environment_value("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    RunResult result = run_dravinox({"SQUARE.HPN", "-V", "-G"});
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "View file saved as $VIEW.SVG\n")) << result.out;
    EXPECT_FALSE(file_exists("CALLS.TXT")) << calls();
}

TEST_F(View, NamesThatLookLikeCommandsStayNames) {
    // Each would make a file P1 ... P6 if a shell ever read it.
    const std::vector<std::string> names = {"$(>P1).hpn", "`>P2`.hpn", "a;>P3.hpn", "a b|>P4.hpn",
                                            "'\";>P5.hpn", "&>P6&.hpn"};
    for (const std::string& name : names) {
        std::filesystem::remove("CALLS.TXT");
        write_file(name, drawing);
        // Through the import and the viewer, then without an import program (the PDF road).
        programs.add_import("PDIFIN.EXE", true, 0);
        programs.add("PCCAPS.EXE", "");
        RunResult viewed = run_dravinox({name, "-V"});
        EXPECT_EQ(viewed.status, 0) << name << viewed.out;
        EXPECT_EQ(calls(), "PDIFIN.EXE\n[OUTPDIF.$WF]\n[$VIEW.SCH]\n[-a]\n[-i]\n[-nc]\nPCCAPS.EXE\n[-r]\n[$VIEW.SCH]\n")
            << name;
        std::filesystem::remove(programs.directory() / "PDIFIN.EXE");
        RunResult saved = run_dravinox({name, "-V"});
        EXPECT_EQ(saved.status, 1) << saved.out;
        EXPECT_TRUE(contains(saved.out, "View file saved in PDIF format as ")) << name << saved.out;
    }
    for (const char* planted : {"P1", "P2", "P3", "P4", "P5", "P6"}) {
        EXPECT_FALSE(file_exists(planted)) << planted;
        EXPECT_FALSE(file_exists(std::string("bin/") + planted)) << planted;
    }
}

TEST_F(View, ResumedProgramRemovesTheViewsTemporariesAtItsEnd) {
    write_file("$TMP.CFG", configuration_text(2, 2));
    write_file("$TMP.PEN", identity_pen_table(2, 2, 24));
    write_file("$CFGPEN.WF", "DRAVINOX.CFG DRAVINOX.PEN 1 1\r\n");
    write_file("$VIEW.SCH", "schematic");
    write_file("$VIEW.BAT", "batch");
    // The menus are not part of this build: the resumed program ends at once, cleaning up.
    RunResult result = run_dravinox({"-c", "$TMP", "-p", "$TMP", "-V", "-$"});
    EXPECT_EQ(result.status, 1) << result.out;
    for (const char* gone : {"$TMP.CFG", "$TMP.PEN", "$CFGPEN.WF", "$VIEW.SCH"}) EXPECT_FALSE(file_exists(gone)) << gone;
    EXPECT_TRUE(file_exists("DRAVINOX.CFG"));
}
