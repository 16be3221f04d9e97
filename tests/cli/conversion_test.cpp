// Whole conversion runs of the real program from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace {

// A closed square with sides of 4000 units, drawn with pen 1 in one stroke. The text has to go on
// ending in exactly "PU;", because one test below cuts off the last three characters to get an
// input that stops with the pen down.
const char* const square =
    "IN;SP1;PA1000,1000;PD;PA5000,1000;PA5000,5000;PA1000,5000;PA1000,1000;PU;";

TEST(CliConversion, ConvertsAndLeavesAReport) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP", square);
    // Both names are given in small letters and "out" has no extension, yet the files checked
    // below are SQUARE.HP and OUT.HPN, so this call also covers the change to capitals and the
    // added extension.
    RunResult result = run_dravinox({"square.hp", "out"});
    EXPECT_EQ(result.status, 0) << result.out;
    ASSERT_TRUE(file_exists("OUT.HPN")) << result.out;
    EXPECT_FALSE(read_file("OUT.HPN").empty());
    EXPECT_TRUE(contains(result.out, "DRAVINOX V1.21: Pen plotter file converter\n")) << result.out;
    EXPECT_TRUE(contains(result.out, "Reading SQUARE.HP...")) << result.out;
    std::string report = read_file("DRAVINOX.REP");
    EXPECT_TRUE(contains(report, "File In   :    SQUARE.HP ")) << report;
    EXPECT_TRUE(contains(report, "File Out  :    OUT.HPN ")) << report;
    // Lines of the report end with CR LF, while the same texts on standard output end with a plain
    // line feed.
    EXPECT_TRUE(contains(report, "Reading SQUARE.HP...\r\n")) << report;
    // Work files go at the end of the program.
    EXPECT_FALSE(file_exists("TR1.$WF"));
    EXPECT_FALSE(file_exists("SG1.$WF"));
}

TEST(CliConversion, DeclinedOverwriteConvertsNothing) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP", square);
    write_file("OUT.HPN", "keep me");
    RunResult result = run_dravinox({"SQUARE.HP", "OUT"}, "n\n");
    // Declining is a normal end and not an error, hence status 0. The directory started without a
    // report, so its absence below shows that the run stopped before writing one.
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(contains(result.out, "OUT.HPN: Existing file(s) will be replaced")) << result.out;
    EXPECT_EQ(read_file("OUT.HPN"), "keep me");
    EXPECT_FALSE(file_exists("DRAVINOX.REP"));
}

TEST(CliConversion, AcceptedOverwriteReplacesTheFile) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP", square);
    write_file("OUT.HPN", "keep me");
    // "maybe" is neither yes nor no. The file is replaced only if the program asks again and then
    // takes the Y of the second line.
    RunResult result = run_dravinox({"SQUARE.HP", "OUT"}, "maybe\nY\n");
    EXPECT_EQ(result.status, 0) << result.out;
    std::string output = read_file("OUT.HPN");
    EXPECT_NE(output, "keep me");
    EXPECT_FALSE(output.empty());
}

TEST(CliConversion, NothingDrawnIsAFailedRun) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    // The pen is never put down, so the two PA commands are bare moves and yield no element. The
    // message names the input file here; in the next test, where elements exist but none reaches
    // the output, it names the output file.
    write_file("EMPTY.HP", "IN;SP1;PA1000,1000;PA2000,2000;PU;");
    RunResult result = run_dravinox({"EMPTY.HP", "OUT"});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_TRUE(contains(result.out, "EMPTY.HP: No graphics element")) << result.out;
    EXPECT_TRUE(
        contains(read_file("DRAVINOX.REP"), "**** ERROR   : EMPTY.HP: No graphics element"));
}

TEST(CliConversion, RunThatWouldDrawNothingSaysSoAndKeepsTheEarlierOutput) {
    struct Case {
        const char* name;
        const char* input;
        bool bypass_every_pen;
    };
    // In the second case the window runs from 1000 to 3000 on both axes. One stroke ends at
    // 500,500 and the other begins at 4000,4000, so both lie wholly outside it.
    const Case cases[] = {
        {"every pen bypassed", square, true},
        {"nothing inside the input window",
         "IN;IW1000,1000,3000,3000;SP1;PA0,0;PD;PA500,500;PU;PA4000,4000;PD;PA4500,4500;PU;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory directory;
        write_hp_to_hp_setup();
        if (c.bypass_every_pen) {
            std::string table = identity_pen_table(2, 2, 24);
            // Skips the 16 bytes of the header line and the 2 format bytes, then 6 bytes for each
            // pen, to reach the output pen that opens each entry: byte 24 for pen 1, byte 162 for
            // pen 24. A 0 there bypasses the pen. Entry 0 already holds -1 and is left alone.
            for (int pen = 1; pen <= 24; ++pen) table[16 + 2 + 6 * pen] = 0;
            write_file("DRAVINOX.PEN", table);
        }
        write_file("DRAW.HP", c.input);
        write_file("OUT.HPN", "an earlier output");
        // With Y as every answer, the survival of the old file cannot be put down to a refused
        // overwrite.
        RunResult run = run_dravinox({"DRAW.HP", "OUT"}, "Y\nY\nY\n");
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(contains(run.out, "OUT.HPN: No graphics element")) << run.out;
        EXPECT_TRUE(contains(read_file("DRAVINOX.REP"), "**** ERROR   : OUT.HPN: No graphics element"));
        EXPECT_FALSE(contains(run.out, "Creating")) << run.out;
        EXPECT_EQ(read_file("OUT.HPN"), "an earlier output");
    }
}

TEST(CliConversion, InputEndingWithThePenDownKeepsItsLastStroke) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("LIFTED.HP", square);
    std::string open_ended = square;
    // Leaves a text that ends in "PA1000,1000;" with the pen still down, so the last stroke is
    // finished only by the end of the input.
    open_ended.resize(open_ended.size() - 3);  // without the final PU;
    write_file("OPEN.HP", open_ended);
    RunResult lifted = run_dravinox({"LIFTED.HP", "LIFTED"});
    // The two runs differ in input and output names alone, so equal files mean that the missing
    // PU; changed nothing.
    RunResult open = run_dravinox({"OPEN.HP", "OPEN"});
    ASSERT_EQ(lifted.status, 0) << lifted.out;
    ASSERT_EQ(open.status, 0) << open.out;
    EXPECT_EQ(read_file("OPEN.HPN"), read_file("LIFTED.HPN"));
}

TEST(CliConversion, PenFileZeroIsPassedOver) {
    TempDirectory directory;
    // The 0 selects input with one file per pen, which is why the bare name PART below stands for
    // PART.P01, PART.P02 and so on.
    write_hp_to_hp_setup(0);
    write_file("PART.P01", "IN;PA1000,1000;PD;PA5000,1000;PU;");
    write_file("PART.P02", "IN;PA1000,2000;PD;PA5000,2000;PU;");
    RunResult without_zero = run_dravinox({"PART", "FIRST"});
    ASSERT_EQ(without_zero.status, 0) << without_zero.out;
    // Added only after the first run, and its line lies away from the other two, so reading it
    // would make the second output differ from the first.
    write_file("PART.P00", "IN;PA9000,9000;PD;PA9500,9500;PU;");
    RunResult with_zero = run_dravinox({"PART", "SECOND"});
    ASSERT_EQ(with_zero.status, 0) << with_zero.out;
    EXPECT_EQ(read_file("SECOND.HPN"), read_file("FIRST.HPN"));
    // Shows that the second run still went through the numbered pen files, which gives meaning to
    // the absence of PART.P00 from the messages.
    EXPECT_TRUE(contains(with_zero.out, "Reading PART.P02...")) << with_zero.out;
    EXPECT_FALSE(contains(with_zero.out, "PART.P00...")) << with_zero.out;
}

TEST(CliConversion, WindowOptionPlacesTheDrawing) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP", square);
    ASSERT_EQ(run_dravinox({"SQUARE.HP", "PLAIN"}).status, 0);
    // A first corner of -100000 stands for no -W: equal formats keep the input's placement.
    RunResult unset = run_dravinox({"SQUARE.HP", "UNSET", "-W", "C", "-100000", "0", "10", "10"});
    ASSERT_EQ(unset.status, 0) << unset.out;
    // The counterpart of the run above: if -W were ignored altogether, UNSET would still equal
    // PLAIN, and only the difference of CENTRED would reveal it.
    RunResult centred = run_dravinox({"SQUARE.HP", "CENTRED", "-W", "C", "30", "10", "400", "280"});
    ASSERT_EQ(centred.status, 0) << centred.out;
    EXPECT_EQ(read_file("UNSET.HPN"), read_file("PLAIN.HPN"));
    EXPECT_NE(read_file("CENTRED.HPN"), read_file("PLAIN.HPN"));
}

TEST(CliConversion, ScaleOrTurnWithThePlacementOfTheInputFileWarnsThatItIsUnused) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP", square);
    ASSERT_EQ(run_dravinox({"SQUARE.HP", "PLAIN"}).status, 0);
    const char* const warning = "Scale and orientation unused: plot window As_in_the_input_file";
    // Scale and turn are tried alone and together, since either one is enough for the warning.
    // None of these runs gives -W, so the output must stay equal to PLAIN.
    const std::vector<std::vector<std::string>> unused = {{"-S", "0.5"}, {"-O", "R"}, {"-S", "2", "-O", "R"}};
    for (const auto& options : unused) {
        std::vector<std::string> arguments = {"SQUARE.HP", "UNUSED"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        // From the second pass on UNUSED.HPN already exists, and the Y lets it be replaced.
        RunResult run = run_dravinox(arguments, "Y\n");
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(contains(run.out, warning)) << options[0] << "\n" << run.out;
        EXPECT_TRUE(contains(read_file("DRAVINOX.REP"), std::string("**** WARNING : ") + warning));
        EXPECT_EQ(read_file("UNUSED.HPN"), read_file("PLAIN.HPN"));
    }
    // Runs that must stay silent: -O N and -O D do not warn even without -W, and a scale given
    // with a window of its own is put to use.
    for (const auto& options : std::vector<std::vector<std::string>>{
             {"-O", "N"}, {"-O", "D"}, {"-S", "0.5", "-W", "C", "30", "10", "400", "280"}}) {
        std::vector<std::string> arguments = {"SQUARE.HP", "USED"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        RunResult run = run_dravinox(arguments, "Y\n");
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_FALSE(contains(run.out, warning)) << options[0] << "\n" << run.out;
    }
}

TEST(CliConversion, ReportNamesPenFilesInAnotherDirectoryAsTheyAreWritten) {
    // The second directory has a dot in its name, which must not be taken for the start of the
    // file's extension. The report shows XX in place of the pen number.
    const std::pair<const char*, const char*> cases[] = {
        {"./out9", "./OUT9.PXX there 'XX' - pen N"},
        {"sub.d/out", "SUB.D/OUT.PXX there 'XX' - pen N"},
    };
    for (const auto& [output, shown] : cases) {
        TempDirectory directory;
        std::filesystem::create_directory("sub.d");
        ConfigurationFile configuration = configuration_for(2, 2);
        // 0 asks for one output file per pen, the only setting here under which the report shows a
        // name with XX.
        configuration.output_separate = 0;
        write_file("DRAVINOX.CFG", configuration.text());
        write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
        write_file("SQUARE.HP", square);
        RunResult run = run_dravinox({"SQUARE.HP", output});
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(contains(read_file("DRAVINOX.REP"), std::string("File Out  :    ") + shown)) << read_file("DRAVINOX.REP");
        // The square uses pen 1 alone, so its file is P01. The report prints the directory in
        // capitals, but the file has to land in the existing sub.d; for "./" it is found under its
        // bare name.
        EXPECT_TRUE(file_exists(output[0] == '.' ? "OUT9.P01" : "sub.d/OUT.P01")) << output;
    }
}

TEST(CliConversion, BundledExampleConvertsCleanly) {
    TempDirectory directory;
    // The examples are copied so that the run, with its report and output, stays inside the
    // temporary directory and uses the bundled configuration and pen table.
    for (const char* name : {"PLATE.HP", "DRAVINOX.CFG", "DRAVINOX.PEN"})
        write_file(name, read_file(std::string(DRAVINOX_SOURCE_DIR) + "/examples/" + name));
    RunResult result = run_dravinox({"PLATE.HP", "PLATE"});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_FALSE(read_file("PLATE.HPN").empty());
    std::string report = read_file("DRAVINOX.REP");
    EXPECT_TRUE(contains(report, "{HP 75xx ")) << report;
    EXPECT_FALSE(contains(report, "WARNING")) << report;
    EXPECT_FALSE(contains(report, "ERROR")) << report;
}

TEST(CliConversion, DifferentFormatsAreCentredUnlessToldOtherwise) {
    TempDirectory directory;
    write_file("DRAVINOX.CFG", configuration_text(2, 3));  // HP 75xx to AP-7252A
    // Only pens 1 to 3 are defined for this output; the entries of the others hold -1. The square
    // needs just pen 1.
    write_file("DRAVINOX.PEN", identity_pen_table(2, 3, 3));
    write_file("SQUARE.HP", square);
    ASSERT_EQ(run_dravinox({"SQUARE.HP", "PLAIN"}).status, 0);
    // Spells out the expected default: centred on the whole A3 sheet of 420 by 297 mm.
    RunResult centred = run_dravinox({"SQUARE.HP", "CENTRED", "-W", "C", "0", "0", "420", "297"});
    ASSERT_EQ(centred.status, 0) << centred.out;
    RunResult as_input = run_dravinox({"SQUARE.HP", "ASINPUT", "-W", "A", "0", "0", "420", "297"});
    ASSERT_EQ(as_input.status, 0) << as_input.out;
    // Two empty files would compare equal, so the comparison below counts only once the output is
    // known to hold something.
    ASSERT_FALSE(read_file("PLAIN.P00").empty());
    EXPECT_EQ(read_file("PLAIN.P00"), read_file("CENTRED.P00"));
    // Proves that the placement matters for this drawing; otherwise the equality above would hold
    // for whichever default the program used.
    EXPECT_NE(read_file("PLAIN.P00"), read_file("ASINPUT.P00"));
}

TEST(CliConversion, OutputNamesThatWouldReachOtherFilesAreRefused) {
    struct Case {
        const char* output;
        const char* line;
    };
    // The first two names are patterns, and PL?TE would match the PLATE.HPN written below. The
    // other two carry the extension of the work files, refused in either case of letters and shown
    // in capitals.
    const Case cases[] = {
        {"*", "*: Invalid parameter(s)"},
        {"PL?TE", "PL?TE: Invalid parameter(s)"},
        {"TMP.$WF", "TMP.$WF: Invalid parameter(s)"},
        {"tr1.$wf", "TR1.$WF: Invalid parameter(s)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        TempDirectory directory;
        write_hp_to_hp_setup();
        write_file("SQUARE.HP", square);
        write_file("PLATE.HPN", "keep me");
        // The Y answers would accept any overwrite question, so PLATE.HPN can stay intact only
        // because the name itself is refused.
        RunResult result = run_dravinox({"SQUARE.HP", c.output}, "Y\nY\n");
        EXPECT_EQ(result.status, 1) << result.out;
        EXPECT_TRUE(contains(result.out, c.line)) << result.out;
        EXPECT_EQ(read_file("PLATE.HPN"), "keep me");
        EXPECT_FALSE(contains(result.out, "Creating")) << result.out;
    }
}

// The pen table is read while the configuration file has been read: a bad table ends the
// program cleanly, with nothing left open (the sanitizer build checks for leaks).
TEST(CliConversion, BadPenTableAfterTheConfigurationEndsCleanly) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("SQUARE.HP", square);
    // A record takes 2 format bytes and 25 entries of 6 bytes, 152 in all, so 151 bytes after a
    // valid header are one short.
    write_file("BAD.PEN", std::string("DRAVINOX_TOL_V1\n") + std::string(151, '\0'));
    RunResult bad = run_dravinox({"SQUARE.HP", "OUT", "-P", "BAD"});
    EXPECT_EQ(bad.status, 1) << bad.out;
    // The English text shows that the language of the configuration was already in force when the
    // table was rejected.
    EXPECT_TRUE(contains(bad.out, "BAD.PEN: Bad pen table file")) << bad.out;
    // A table that does not exist gets a message of its own, distinct from that of a damaged one,
    // and ends the run with the same status.
    RunResult missing = run_dravinox({"SQUARE.HP", "OUT", "-P", "NONE"});
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_TRUE(contains(missing.out, "NONE.PEN: Not found")) << missing.out;
}

}  // namespace
