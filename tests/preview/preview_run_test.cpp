// The road of a preview run: NAME.SVG named as the output would be, no plot file written or
// removed, nothing sent to a port, an older NAME.SVG replaced only when the user says so and
// kept whole when the preview fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "preview/preview_support.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

using namespace preview_test;

const char* const square = "IN;SP1;PA0,0;PD;PA2000,0,2000,2000,0,2000,0,0;PU;SP2;PA500,500;PD;PA1500,1500;PU;SP0;";

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> files_here() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PreviewRun, NamedAsTheOutputWouldBeAndNoPlotFileIsWritten) {
    struct Case {
        std::vector<std::string> arguments;
        int device;    // 0 Plotter, 1 Disk, 2 Server
        int separate;  // 0 one file per pen, 1 one file
        const char* preview;
    };
    const Case cases[] = {
        {{"SQUARE.HP", "-G"}, 1, 1, "SQUARE.SVG"},
        {{"square.hp", "out", "-g"}, 1, 1, "OUT.SVG"},
        {{"SQUARE.HP", "plot.hpgl", "-G"}, 1, 1, "PLOT.SVG"},
        {{"-G", "SQUARE.HP", "SHEET.P01"}, 1, 0, "SHEET.SVG"},
        {{"SQUARE.HP", "-G"}, 1, 0, "SQUARE.SVG"},
        // Set to a port, the preview still goes to a file, and nothing is asked of the port.
        {{"SQUARE.HP", "-G"}, 2, 1, "SQUARE.SVG"},
        {{"SQUARE.HP", "-G"}, 0, 1, "SQUARE.SVG"},
    };
    for (const Case& c : cases) {
        TempDirectory directory;
        write_file("DRAVINOX.CFG", preview_configuration(0, 2, 0, 0, c.device, c.separate));
        write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 0, 0}}, {2, {2, 0, 0}}}));
        write_file("SQUARE.HP", square);
        std::string shown = c.arguments[0] + " " + c.arguments[1] + " device " + std::to_string(c.device);
        RunResult result = run_dravinox(c.arguments);
        EXPECT_EQ(result.status, 0) << shown << "\n" << result.out;
        EXPECT_TRUE(contains(result.out, std::string("Creating ") + c.preview + "...")) << result.out;
        std::vector<std::string> expected = {"DRAVINOX.CFG", "DRAVINOX.PEN", "DRAVINOX.REP", c.preview, "SQUARE.HP"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_here(), expected) << shown;
        SvgPreview svg = read_svg_preview(c.preview);
        EXPECT_TRUE(svg.parsed) << shown;
        EXPECT_EQ(svg.pen_strokes().size(), 2u) << shown;
        std::string report = read_file("DRAVINOX.REP");
        EXPECT_TRUE(contains(report, std::string("File Out  :    ") + c.preview + " ")) << report;
    }
}

TEST(PreviewRun, LeavesThePlotFileOfAnEarlierRunAlone) {
    TempDirectory directory;
    write_file("DRAVINOX.CFG", preview_configuration(0, 2, 0));
    write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 0, 0}}, {2, {2, 0, 0}}}));
    write_file("SQUARE.HP", square);
    write_file("SQUARE.HPN", "the plot of yesterday");
    RunResult result = run_dravinox({"SQUARE.HP", "-G"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_FALSE(contains(result.out, "Existing file(s) will be replaced")) << result.out;
    EXPECT_EQ(read_file("SQUARE.HPN"), "the plot of yesterday");
}

TEST(PreviewRun, AnOlderPreviewIsReplacedOnlyWhenTheUserSaysSo) {
    TempDirectory directory;
    write_file("DRAVINOX.CFG", preview_configuration(0, 2, 0));
    write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 0, 0}}, {2, {2, 0, 0}}}));
    write_file("SQUARE.HP", square);
    write_file("SQUARE.SVG", "older");
    RunResult declined = run_dravinox({"SQUARE.HP", "-G"}, "N\n");
    EXPECT_EQ(declined.status, 0) << declined.out;
    EXPECT_TRUE(contains(declined.out, "SQUARE.SVG: Existing file(s) will be replaced")) << declined.out;
    EXPECT_EQ(read_file("SQUARE.SVG"), "older");
    EXPECT_FALSE(file_exists("DRAVINOX.REP"));

    RunResult accepted = run_dravinox({"SQUARE.HP", "-G"}, "Y\n");
    EXPECT_EQ(accepted.status, 0) << accepted.out;
    EXPECT_TRUE(read_svg_preview("SQUARE.SVG").parsed);
}

// The file is written under a name of its own and put in place when complete: a preview that
// cannot be written leaves the older one as it was, and nothing half written.
TEST(PreviewRun, AFailedPreviewKeepsTheOlderFile) {
    TempDirectory directory;
    write_file("DRAVINOX.CFG", preview_configuration(0, 2, 0));
    write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 0, 0}}, {2, {2, 0, 0}}}));
    write_file("SQUARE.HP", square);
    write_file("SQUARE.SVG", "older");
    std::filesystem::create_directory("$PREVIEW.$WF");
    RunResult result = run_dravinox({"SQUARE.HP", "-G"}, "Y\n");
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_TRUE(contains(result.out, "$PREVIEW.$WF: ")) << result.out;
    EXPECT_EQ(read_file("SQUARE.SVG"), "older");

    // Into a directory that is not there: reported, nothing left.
    RunResult missing = run_dravinox({"SQUARE.HP", "NODIR/OUT", "-G"});
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_TRUE(contains(missing.out, "Path not found")) << missing.out;
    EXPECT_FALSE(file_exists("OUT.SVG"));
}

// The file's title names the input as the user sees it: Cyrillic in UTF-8, XML marks escaped.
TEST(PreviewRun, TitleNamesTheInput) {
    TempDirectory directory;
    write_file("DRAVINOX.CFG", preview_configuration(0, 2, 0));
    write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 0, 0}}, {2, {2, 0, 0}}}));
    write_file("ПЛ &<1>.HP", square);
    RunResult result = run_dravinox({"пл &<1>.hp", "-G"});
    ASSERT_EQ(result.status, 0) << result.out;
    SvgPreview svg = read_svg_preview("ПЛ &<1>.SVG");
    ASSERT_TRUE(svg.parsed) << svg.error;
    EXPECT_EQ(svg.title, "Preview of ПЛ &<1>.HP");
}

TEST(PreviewRun, WildcardsAndWorkFileNamesAreRefused) {
    TempDirectory directory;
    write_file("DRAVINOX.CFG", preview_configuration(0, 2, 0));
    write_file("DRAVINOX.PEN", preview_pen_table(2, {{1, {1, 0, 0}}, {2, {2, 0, 0}}}));
    write_file("SQUARE.HP", square);
    for (const char* name : {"OUT*", "TR1.$WF"}) {
        RunResult result = run_dravinox({"SQUARE.HP", name, "-G"});
        EXPECT_EQ(result.status, 1) << name << "\n" << result.out;
        EXPECT_FALSE(file_exists("OUT.SVG"));
        EXPECT_FALSE(file_exists("TR1.SVG"));
    }
}

}  // namespace
