// The command line of the real program: usage text, option errors, start-up failures and
// exit statuses. Before the configuration is loaded the texts are in Russian.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace {

// Every test here creates a temporary directory, puts the files it needs there under relative
// names, runs the program with an argument list and checks the exit status and the captured
// output. The directory has to come first, because the files and the program's own work files
// belong in it. Nearly every road ends with status 1, so the status alone tells little; the
// message, or its absence, shows how far the start got. The numbered texts from russian() are the
// yardstick, and usage_text() joins the three that make up the full help.
std::string usage_text() { return russian(14) + "\n" + russian(15) + "\n" + russian(16) + "\n"; }

// A pen table file with its header only: every pair of formats gets a new, empty table.
void write_empty_pen_table() { write_file("DRAVINOX.PEN", "DRAVINOX_TOL_V1\n"); }

TEST(CliUsage, HelpPrintsTitleNoticeAndUsage) {
    TempDirectory directory;
    // The letter options end with status 1, although the same text asked for with --help ends with
    // 0. The comparison is for equality, so an additional line before or after the usage would
    // fail.
    for (const char* option : {"-H", "-h", "/H", "/h"}) {
        RunResult result = run_dravinox({option});
        EXPECT_EQ(result.status, 1) << option;
        EXPECT_EQ(result.out, usage_text()) << option;
    }
}

TEST(CliUsage, LongHelpAndVersionOptionsEndWithStatusZero) {
    TempDirectory directory;
    for (const char* option : {"--help", "--HELP"}) {
        RunResult result = run_dravinox({option});
        EXPECT_EQ(result.status, 0) << option;
        EXPECT_EQ(result.out, usage_text()) << option;
    }
    // The version request wins over a plot name and a configuration file that does not exist, and
    // prints the title line without the rest of the usage.
    RunResult version = run_dravinox({"DRAW.HP", "--version", "-C", "MISSING.CFG"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, russian(14) + "\n");
    // The literal is checked as well because the line above compares with the message table: a
    // wrong version in a table shared by both sides would pass there.
    EXPECT_TRUE(contains(version.out, "DRAVINOX V1.21")) << version.out;
}

TEST(CliUsage, HelpEndsBeforeAnythingIsTouched) {
    TempDirectory directory;
    // A leftover work file serves as a witness: a start that got as far as clearing old work files
    // would delete it.
    write_file("OLD.$WF", "work file of another session");
    RunResult result = run_dravinox({"DRAW.HP", "-H", "-C", "MISSING.CFG"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, usage_text());
    EXPECT_TRUE(file_exists("OLD.$WF"));
}

TEST(CliUsage, BadValuesShowTheUsage) {
    // Each list breaks one rule. A scale must be a finite number above zero, so 1e999, which
    // overflows a double, fails like 0, -0 and text. "-W C 10 10 200" brings three of the four
    // window numbers, and the last list has one file name too many.
    const std::vector<std::vector<std::string>> cases = {
        {"-S", "0"},
        {"-S", "abc"},
        {"-S", "0.0"},
        {"-S", "-2"},
        {"-S", "-1e308"},
        {"-S", "-0"},
        {"-S"},
        {"-S", "1e999"},
        {"-O", "X"},
        {"-O", "NR"},
        {"-O"},
        {"-W", "C", "10", "10", "200"},
        {"-W", "X", "0", "0", "10", "10"},
        {"-W"},
        {"ONE.HP", "TWO.HPN", "THREE"},
    };
    TempDirectory directory;
    for (const auto& arguments : cases) {
        RunResult result = run_dravinox(arguments);
        // The arguments are joined again just to name the failing case in the messages.
        std::string shown;
        for (const auto& a : arguments) shown += a + " ";
        EXPECT_EQ(result.status, 1) << shown;
        EXPECT_EQ(result.out, usage_text()) << shown;
    }
}

TEST(CliUsage, UnknownOptionNamesTheArgument) {
    // The first text is what is typed, the second how the message repeats it: the leading sign
    // stays and letters become capitals, so "/q" is shown as "/Q". "-S2" is unknown because a
    // value must be an argument of its own, and "-HELP" because the long form needs two dashes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-x", "-X"}, {"/q", "/Q"}, {"-S2", "-S2"}, {"-", "-"}, {"-HELP", "-HELP"}, {"-g2", "-G2"},
    };
    TempDirectory directory;
    for (const auto& [argument, shown] : cases) {
        RunResult result = run_dravinox({argument});
        EXPECT_EQ(result.status, 1) << argument;
        EXPECT_TRUE(contains(result.out, shown + ": " + russian(5) + "\n")) << result.out;
        EXPECT_TRUE(contains(result.out, "\a")) << "bell for " << argument;
        // Unlike a bad value, an unknown option gets its own message and bell without the usage
        // text.
        EXPECT_FALSE(contains(result.out, russian(16))) << argument;
    }
}

TEST(CliUsage, OptionWithoutItsFileName) {
    TempDirectory directory;
    // The option is the last argument in both runs, so nothing is left to serve as its file name.
    // The two options have separate messages, 4 for the configuration and 27 for the pen table.
    RunResult configuration = run_dravinox({"-C"});
    EXPECT_EQ(configuration.status, 1);
    EXPECT_TRUE(contains(configuration.out, russian(4) + "\n")) << configuration.out;
    RunResult pen_table = run_dravinox({"DRAW.HP", "-P"});
    EXPECT_EQ(pen_table.status, 1);
    EXPECT_TRUE(contains(pen_table.out, russian(27) + "\n")) << pen_table.out;
}

TEST(CliStartUp, BadConfigurationFileEndsTheProgram) {
    TempDirectory directory;
    write_file("BAD.CFG", "this is not a configuration\r\n");
    // The file is stored in capitals and asked for in small letters. A missing configuration is
    // passed over in silence, so this error also proves that the name was put into capitals and
    // the file was found and read.
    RunResult result = run_dravinox({"-C", "bad.cfg"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "BAD.CFG: " + russian(6) + "\n")) << result.out;
}

TEST(CliStartUp, ConfigurationNameGetsItsExtension) {
    TempDirectory directory;
    write_file("BAD.CFG", "garbage\r\n");
    // "bad" has to become BAD.CFG, capitals and extension both, before the garbage in the file can
    // be reported.
    RunResult result = run_dravinox({"-C", "bad"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "BAD.CFG: " + russian(6))) << result.out;
}

TEST(CliStartUp, MissingConfigurationIsSilent) {
    TempDirectory directory;
    // Without a pen table the run would end there and never come to the missing plot, which is the
    // sign that the start went on.
    write_empty_pen_table();
    RunResult result = run_dravinox({"-C", "NONE.CFG", "NOFILE.HP"});
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(contains(result.out, "NONE.CFG")) << result.out;
    // The run goes on with the defaults and stops at the missing input, named in upper case.
    EXPECT_TRUE(contains(result.out, "NOFILE.HP: " + russian(141))) << result.out;
}

TEST(CliStartUp, MissingPenTableEndsACommandLineRun) {
    TempDirectory directory;
    // DRAW.HP does not exist either, but the pen table is what gets reported. Message 141 serves
    // for both kinds of file, so the name in front of it tells them apart.
    RunResult result = run_dravinox({"DRAW.HP", "-p", "tools"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "TOOLS.PEN: " + russian(141))) << result.out;
}

TEST(CliStartUp, ResumeWithoutHandOverFile) {
    TempDirectory directory;
    write_empty_pen_table();
    RunResult result = run_dravinox({"-$", "DRAW.HP"});
    EXPECT_EQ(result.status, 1);
    // The system's error text is held in code page 866 while the captured output is UTF-8, so it
    // is converted before the comparison.
    EXPECT_TRUE(contains(result.out, "$CFGPEN.WF: " + cp866_to_utf8(system_error_text(ENOENT))))
        << result.out;
}

// Names keep every character up to Linux's limits (a name part of 255 bytes, a whole name of
// 4095); a longer name is refused with "Invalid parameter(s)", never cut.
TEST(CliStartUp, LongNamesAreKeptWholeOrRefused) {
    TempDirectory directory;
    write_empty_pen_table();
    // With its extension this part has 253 bytes as .HP and 254 as .PEN, just inside the limit of
    // 255. The next one, 256 letters, is over it even without an extension.
    std::string long_part(250, 'A');
    std::string too_long_part(256, 'B');
    // Each turn adds 201 characters, so the loop stops at 4221. The single parts stay at 200,
    // which leaves the length of the whole name as the one limit broken.
    std::string long_path;
    while (long_path.size() < 4100) long_path += std::string(200, 'D') + "/";
    struct Case {
        std::vector<std::string> arguments;
        std::string shown;  // the whole name, as reported
    };
    const std::vector<Case> kept = {
        {{long_part}, long_part + ".HP: " + russian(141)},
        {{"-P", long_part + ".PEN", "DRAW.HP"}, long_part + ".PEN: " + russian(141)},
    };
    for (const Case& c : kept) {
        RunResult result = run_dravinox(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(contains(result.out, c.shown)) << result.out;
    }
    // The refusal has to hold for the plot, the output name, the configuration and the pen table.
    // In the last case 254 letters fit by themselves, but ".HP" makes them 257.
    const std::vector<std::vector<std::string>> refused = {
        {too_long_part + ".HP"}, {"DRAW.HP", too_long_part}, {"-C", too_long_part},
        {"-P", too_long_part, "DRAW.HP"}, {long_path + "X.HP"},
        // The default extension pushes the name part past its limit.
        {std::string(254, 'E')},
    };
    for (const auto& arguments : refused) {
        RunResult result = run_dravinox(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(contains(result.out, ": " + russian(178))) << result.out;
        // "Not found" here would mean that a shortened name had been looked up.
        EXPECT_FALSE(contains(result.out, russian(141))) << result.out;
    }
}

// Without a terminal the menus cannot be shown: one plain sentence, no escape codes.
TEST(CliStartUp, MenuRoadsWithoutATerminalEndWithASentence) {
    // No arguments, -r in either spelling, and -V without a file name all lead to the menus.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "the menus need a terminal"},
        {{"-r"}, "the menus need a terminal"},
        {{"/R"}, "the menus need a terminal"},
        {{"-V"}, "the menus need a terminal"},
    };
    TempDirectory directory;
    write_empty_pen_table();
    for (const auto& [arguments, what] : cases) {
        RunResult result = run_dravinox(arguments);
        EXPECT_EQ(result.status, 1) << what;
        EXPECT_TRUE(contains(result.out, what)) << result.out;
        EXPECT_FALSE(contains(result.out, "\x1b")) << result.out;
    }
}

TEST(CliStartUp, WindowOutsideTheSheetIsRefused) {
    TempDirectory directory;
    write_empty_pen_table();
    // The plot really exists, so the run gets past the input check and the window is what stops
    // it.
    write_file("DRAW.HP", "IN;SP1;PA0,0;PD1000,1000;PU;");
    // Default output AP-7252A on A4: the window may lie between 0,0 and 297,210 millimetres.
    RunResult result = run_dravinox({"DRAW.HP", "-W", "P", "-5", "0", "100", "100"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, russian(138))) << result.out;
    EXPECT_FALSE(file_exists("DRAVINOX.REP"));
}

}  // namespace

namespace {

TEST(CliUsage, AcceptedValuesReachTheInputCheck) {
    // These are the counterparts of the refused values: a tiny positive scale, an exponent, small
    // letters, and a far negative window corner, which is accepted at this stage because the sheet
    // is checked later.
    const std::vector<std::vector<std::string>> cases = {
        {"-S", "0.5"},
        {"-S", "1e-300"},
        {"-s", "2e1"},
        {"-O", "n"},
        {"/o", "D"},
        {"-I"},
        {"-W", "a", "-100000", "0", "10", "10"},
        {"-W", "P", "10", "10", "200", "150"},
    };
    TempDirectory directory;
    write_empty_pen_table();
    for (const auto& options : cases) {
        std::vector<std::string> arguments = {"nofile.hp"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        RunResult result = run_dravinox(arguments);
        EXPECT_EQ(result.status, 1);
        // The status is 1 here too, since the plot is missing. Acceptance shows in the absence of
        // the usage and in the complaint about NOFILE.HP.
        EXPECT_FALSE(contains(result.out, russian(16))) << options[0];
        EXPECT_TRUE(contains(result.out, "NOFILE.HP: " + russian(141))) << result.out;
    }
}

}  // namespace

namespace {

TEST(CliStartUp, ResumeReadsTheHandOverFileAndRemovesIt) {
    TempDirectory directory;
    write_empty_pen_table();
    // The pen table named there is the one the run goes on with.
    write_file("$CFGPEN.WF", "DRAVINOX.CFG DRAVINOX.PEN 1 0\r\n");
    RunResult result = run_dravinox({"-$", "nofile.hp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "NOFILE.HP: " + russian(141))) << result.out;
    // The hand-over file is used up by the resume, so a later start cannot pick up old settings
    // from it.
    EXPECT_FALSE(file_exists("$CFGPEN.WF"));
}

TEST(CliStartUp, DamagedHandOverFileEndsTheStartAndIsRemoved) {
    TempDirectory directory;
    write_empty_pen_table();
    // A name far beyond a name buffer is refused, never cut into another name.
    write_file("$CFGPEN.WF", std::string(300, 'C') + ".CFG DRAVINOX.PEN 1 0\r\n");
    RunResult result = run_dravinox({"-$", "nofile.hp"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(contains(result.out, "$CFGPEN.WF: " + russian(178))) << result.out;
    // The plot must not be mentioned: the start ends at the damaged file instead of going on with
    // defaults. The file is removed even so, and the next resume does not meet it again.
    EXPECT_FALSE(contains(result.out, "NOFILE.HP")) << result.out;
    EXPECT_FALSE(file_exists("$CFGPEN.WF"));
}

}  // namespace
