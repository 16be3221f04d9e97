// Acceptance runs of the real program: what the user sees and what is left on disk, for the
// promises that the module tests check only from the inside (worked examples of the plot
// languages, hostile input of every reader, the optimizer's statistics, stale work files,
// Server output and the language of the texts before and after the configuration is read).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "messages/message_table.h"
#include "platform/codepage866.h"
#include "support/ap_stream.h"
#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace {

enum Format { hp74xx = 1, hp75xx = 2, ap7252a = 3, cil5000 = 5 };

// The fields a test changes; the rest are those of a plain disk run (English, A3 metric,
// records of 80 bytes, text vectorizing YES, block size 1024, one input file).
struct Settings {
    int input_format = hp75xx;
    int output_format = hp75xx;
    int language = 0;          // 0 English, 1 Russian
    int device = 1;            // 0 Plotter, 1 Disk, 2 Server
    int separate_output = 1;   // 0 YES, 1 NO
    int coordinates = 0;       // 0 Absolute, 1 Incremental
    int optimization = 1;      // 0 Fast, 1 NO, 2 Slow
    int paper = 2;             // 2 A3, 6 A1
};

int output_units(int format) {
    switch (format) {
    case hp74xx:
    case hp75xx: return 2;     // HP units
    case cil5000: return 5;    // step 0.1 mm
    default: return 3;         // full step
    }
}

int last_pen(int format) {
    switch (format) {
    case hp74xx: return 6;
    case ap7252a: return 3;
    case cil5000: return 4;
    default: return 24;
    }
}

// DXCFG_V1 in its file order.
std::string configuration_file(const Settings& s) {
    ConfigurationFile file;
    file.language = s.language;
    file.output_device = s.device;
    file.input_format = s.input_format;
    file.output_format = s.output_format;
    file.output_separate = s.separate_output;
    file.output_coordinates = s.coordinates;
    file.output_units = output_units(s.output_format);
    file.optimization = s.optimization;
    file.paper_size = s.paper;
    return file.text();
}

// One record for the pair: input pen n drawn by the output pen n, wrapped into the output's
// range; 0.3 mm, speed 50, acceleration 10.
std::string pen_table_file(const Settings& s) {
    std::string bytes = "DRAVINOX_TOL_V1\n";
    bytes += static_cast<char>(s.input_format);
    bytes += static_cast<char>(s.output_format);
    for (int pen = 0; pen < 25; ++pen) {
        int output = pen == 0 ? -1 : (pen - 1) % last_pen(s.output_format) + 1;
        bytes += static_cast<char>(static_cast<int8_t>(output));
        bytes += std::string("\x2c\x01\x32\x0a\x00", 5);
    }
    return bytes;
}

void write_setup(const Settings& s) {
    write_file("DRAVINOX.CFG", configuration_file(s));
    write_file("DRAVINOX.PEN", pen_table_file(s));
}


// The line of the text that holds part, without its line end; empty when there is none.
std::string line_with(const std::string& text, const std::string& part) {
    std::size_t at = text.find(part);
    if (at == std::string::npos) return "";
    std::size_t begin = text.rfind('\n', at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    std::size_t end = text.find_first_of("\r\n", at);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

uint16_t step(int steps) { return static_cast<uint16_t>(0x8000 | (steps & 0x7FFF)); }

// HP-GL output without its record structure: the commands one after the other.
std::string commands_of(const std::string& output) {
    std::string commands;
    for (char c : output)
        if (c != ' ' && c != '\r' && c != '\n') commands += c;
    return commands;
}

std::string answers(const std::string& answer, int count = 20) {
    std::string text;
    for (int i = 0; i < count; ++i) text += answer + "\n";
    return text;
}

TEST(AcceptanceStartUp, TextsFollowTheConfiguredLanguageOnlyAfterItIsRead) {
    struct Case {
        int language;
        std::vector<std::string> arguments;
        std::string expected;
    };
    // The command line is read before the file: its errors are always in the default Russian.
    const std::vector<Case> cases = {
        {0, {"-x"}, "-X: " + russian(5) + "\n"},
        {0, {"nofile.hp"}, "NOFILE.HP: " + english(141) + "\n"},
        {1, {"nofile.hp"}, "NOFILE.HP: " + russian(141) + "\n"},
    };
    for (const Case& c : cases) {
        TempDirectory directory;
        Settings settings;
        settings.language = c.language;
        write_setup(settings);
        RunResult run = run_dravinox(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments[0];
        EXPECT_TRUE(contains(run.out, c.expected)) << run.out;
    }
}

TEST(AcceptanceStartUp, BadPenTableFileEndsTheProgramWithItsName) {
    const std::string header = "DRAVINOX_TOL_V1\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"one byte short of a record", header + std::string(151, '\0')},
        {"one byte over a record", header + std::string(153, '\0')},
        {"header without its line feed", "DRAVINOX_TOL_V1" + std::string(152, '\0')},
        {"header behind a first line of 100 characters", std::string(100, 'A') + header},
        {"no header", std::string(168, '\x7f')},
    };
    for (const auto& [what, bytes] : cases) {
        TempDirectory directory;
        write_file("TOOLS.PEN", bytes);
        write_file("DRAW.HP", "IN;SP1;PA0,0;PD;PA100,100;PU;");
        RunResult run = run_dravinox({"DRAW.HP", "-P", "tools"});
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_TRUE(contains(run.out, "TOOLS.PEN: " + russian(28) + "\n")) << what << ": " << run.out;
        EXPECT_EQ(read_file("TOOLS.PEN"), bytes) << what;
        EXPECT_FALSE(file_exists("DRAVINOX.REP")) << what;
    }
}

// Each reader meets input it cannot take: the run ends with the designed message, in the run
// report with the prefix of its kind, and a failed run leaves no output file.
TEST(AcceptanceHostileInput, EachReaderEndsWithItsMessage) {
    struct Case {
        const char* what;
        int input_format;
        const char* input_name;
        std::string bytes;
        std::string answer;
        int status;
        std::string message;        // the end of its line on standard output
        bool at_position;           // the line begins with the input position
        std::string report_prefix;  // of that line in the run report; none for questions
    };
    const std::string error = "**** ERROR   : ";
    const std::string warning = "**** WARNING : ";
    const std::string ok_ap =
        ap_words({0x2A15, 0x2A21, step(100), step(0), 0x2A06, step(0), step(50), 0x2A07});
    std::vector<uint16_t> long_block = {0x2A15, 0x2A21, 0x2A06};
    for (int i = 0; i < 300; ++i) {
        long_block.push_back(step(1));
        long_block.push_back(step(1));
    }
    for (uint16_t w : {0x2A07, 0x2A81, 0x2A82}) long_block.push_back(w);
    const std::vector<Case> cases = {
        {"label of 258 characters", hp75xx, "DRAW.HP",
         "IN;SP1;PA100,100;PD;PA200,200;PU;LB" + std::string(258, 'X') + "\x03", "Y", 1,
         "LB: Too long string", true, error},
        {"258-digit number refused", hp75xx, "DRAW.HP", "IN;SP1;PD;PA" + std::string(258, '7') + ",5;PU;",
         "N", 1, ": HPGL syntax error", true, ""},
        {"small letter between commands refused", hp75xx, "DRAW.HP", "IN;SP1;PD;PA5,5;NR;p;PA9,9;PU;", "N", 1,
         ": HPGL syntax error", true, ""},
        {"input pen above 24", hp75xx, "DRAW.HP", "IN;SP25;PD;PA100,100;PU;", "Y", 1,
         "Input tool N 25: Bad Pen number (allowed 1...24)", false, error},
        {"input pen outside HP 74xx's six", hp74xx, "DRAW.HP", "IN;SP9;PD;PA100,100;PU;", "Y", 1,
         "Input tool N 9: Bad Pen number (allowed 1...6)", false, warning},
        {"AP word that is no command refused", ap7252a, "DRAW.AP", ok_ap + ap_words({0x1234, 0x2A82}), "N", 1,
         " 1234: Unsupported comand", true, ""},
        {"AP command code outside the table refused", ap7252a, "DRAW.AP", ok_ap + ap_words({0x2A99, 0x2A82}),
         "N", 1, " 99: Unsupported comand", true, ""},
        {"AP odd byte count refused", ap7252a, "DRAW.AP", ok_ap + "\x2A", "N", 1, " ff: Unsupported comand",
         true, ""},
        {"AP without end of job refused", ap7252a, "DRAW.AP", ok_ap, "N", 1,
         "END_OF_JOB command not found: 0x82", false, ""},
        {"AP without end of job accepted", ap7252a, "DRAW.AP", ok_ap, "Y", 0,
         "END_OF_JOB command not found: 0x82", false, ""},
        {"AP block over 1024 bytes", ap7252a, "DRAW.AP", ap_words(long_block), "Y", 0,
         " Block size exeeds: 1024", true, warning},
        {"CIL statement of 300 characters refused", cil5000, "DRAW.CIL",
         "MA100,100;DA" + std::string(290, ' ') + "5,5;DA200,200;", "N", 1, ": Syntax error", true, ""},
        {"CIL ninth parameter refused", cil5000, "DRAW.CIL", "MA100,100;DA1,2,3,4,5,6,7,8,9;DA5,5;", "N", 1,
         ": Syntax error", true, ""},
        {"CIL command in small letters refused", cil5000, "DRAW.CIL", "ma10,10;MA100,100;DA200,200;", "N", 1,
         " ma: Unsupported comand", true, ""},
        {"CIL input pen outside its four", cil5000, "DRAW.CIL", "SP5;MA100,100;DA200,200;", "Y", 1,
         "Input tool N 5: Bad Pen number (allowed 1...4)", false, warning},
    };
    for (const Case& c : cases) {
        TempDirectory directory;
        Settings settings;
        settings.input_format = c.input_format;
        write_setup(settings);
        write_file(c.input_name, c.bytes);
        RunResult run = run_dravinox({c.input_name, "OUT"}, answers(c.answer));
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.out;
        std::string shown = line_with(run.out, c.message + "\n");
        std::erase(shown, '\a');  // the bell of an earlier report
        ASSERT_TRUE(shown.ends_with(c.message)) << c.what << ": " << run.out;
        if (c.at_position) {
            EXPECT_EQ(shown.rfind("(fpos=0x", 0), 0u) << c.what << ": " << shown;
        } else {
            EXPECT_EQ(shown, c.message) << c.what;
        }
        EXPECT_EQ(line_with(read_file("DRAVINOX.REP"), shown + "\r\n"), c.report_prefix + shown) << c.what;
        EXPECT_EQ(file_exists("OUT.HPN"), c.status == 0) << c.what;
    }
}

// The worked examples of the plot languages, converted by the program itself.
TEST(AcceptanceWorkedExamples, OutputsComeOutByteForByte) {
    struct Case {
        const char* what;
        Settings settings;
        const char* input_name;
        std::string bytes;
        std::vector<std::string> window;
        std::string expected;
    };
    Settings cil_to_cil;
    cil_to_cil.input_format = cil5000;
    cil_to_cil.output_format = cil5000;
    Settings cil_on_a1 = cil_to_cil;
    cil_on_a1.paper = 6;
    Settings ap_to_cil = cil_to_cil;
    ap_to_cil.input_format = ap7252a;
    const std::vector<std::string> a3_as_input = {"-W", "A", "0", "0", "420", "297"};
    const std::vector<Case> cases = {
        {"the CIL-5000 drawing", cil_to_cil, "DRAW.CIL", "MA100,200;DA300,200;DR0,-50;MA0,0;", {},
         "SO;SP1;VA2 1;MA100,200;DA300,200;DA300,150;MA0,0;PK;"},
        {"half a unit rounds away from zero", ap_to_cil, "DRAW.AP",
         // Half steps: from (10 000, 10 000) to (30 050, 20 000) micrometres.
         ap_words({0x2A16, 0x2A21, step(400), step(400), 0x2A06, step(802), step(400), 0x2A07, 0x2A82}),
         a3_as_input, "SO;SP1;VA2 1;MA100,100;DA301,200;MA0,0;PK;"},
        {"a move of 70000 units keeps 16 bits", cil_on_a1, "DRAW.CIL", "MA 70000,10;DA4500,10;MA0,0;", {},
         "SO;SP1;VA2 1;MA4464,10;DA4500,10;MA0,0;PK;"},
    };
    for (const Case& c : cases) {
        TempDirectory directory;
        write_setup(c.settings);
        write_file(c.input_name, c.bytes);
        std::vector<std::string> arguments = {c.input_name, "OUT"};
        arguments.insert(arguments.end(), c.window.begin(), c.window.end());
        RunResult run = run_dravinox(arguments);
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.out;
        EXPECT_EQ(read_file("OUT.P00"), c.expected) << c.what;
    }
}

TEST(AcceptanceWorkedExamples, ApWordsReadAsALineOfTwoAndAHalfMillimetres) {
    TempDirectory directory;
    Settings settings;
    settings.input_format = ap7252a;
    write_setup(settings);
    // Full step, +100 steps in x, pen down, +50 steps in y, pen up, end of job.
    write_file("DRAW.AP", ap_words({0x2A15, 0x8064, 0x8000, 0x2A06, 0x8000, 0x8032, 0x2A07, 0x2A82}));
    RunResult run = run_dravinox({"DRAW.AP", "OUT", "-W", "A", "29", "5", "413", "290"});
    ASSERT_EQ(run.status, 0) << run.out;
    // 5000 and 2500 micrometres are 201 and 100 HP-GL units, rounded half away from zero.
    std::string commands = commands_of(read_file("OUT.HPN"));
    std::size_t down = commands.find("PA201,0;PD;");
    ASSERT_NE(down, std::string::npos) << commands;
    std::size_t line = commands.find("PA201,100;PU;", down);
    ASSERT_NE(line, std::string::npos) << commands;
    EXPECT_EQ(commands.find("PD;", down + 11), std::string::npos) << "one stroke only: " << commands;
}

// Two straight elements stored as B (300,0)-(100,0) then A (0,0)-(100,0), in HP-GL units.
TEST(AcceptanceOptimizer, StatisticsOfEveryMode) {
    struct Case {
        const char* what;
        int mode;
        std::string drawing;
        int status;
        std::vector<std::string> shown;
        std::vector<std::string> not_shown;
    };
    const std::string two_elements = "IN;SP1;PA300,0;PD;PA100,0;PU;PA0,0;PD;PA100,0;PU;";
    const std::vector<Case> cases = {
        {"NO", 1, two_elements, 0, {"Tool N 1: number of elements=    2 (Opt= 0%)"},
         {"Optimization...", "Total improvement"}},
        {"Fast", 0, two_elements, 0,
         {"Optimization...", "Tool N 1: number of elements=    2 (Opt=100%)", "Total improvement: 100%"},
         {"Merged"}},
        {"Slow", 2, two_elements, 0,
         {"Optimization...", "Tool N 1: number of elements=    1 (Opt=100%)",
          "Total improvement: 100%  (Merged: 1 lines, 1 segments)"},
         {}},
        // An element more than 99 999 999 micrometres from the pen is never chosen.
        {"far element", 0, "IN;SP1;PA4100000,0;PD;PA4100010,0;PU;", 1, {"mintr==NULL"}, {"Creating"}},
    };
    for (const Case& c : cases) {
        TempDirectory directory;
        Settings settings;
        settings.optimization = c.mode;
        write_setup(settings);
        write_file("DRAW.HP", c.drawing);
        RunResult run = run_dravinox({"DRAW.HP", "OUT", "-W", "C", "29", "5", "413", "290"}, answers("Y"));
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.out;
        std::string report = read_file("DRAVINOX.REP");
        for (const std::string& line : c.shown) {
            EXPECT_TRUE(contains(run.out, line + "\n")) << c.what << ": " << run.out;
            EXPECT_TRUE(contains(report, line + "\r\n")) << c.what << ": " << report;
        }
        for (const std::string& line : c.not_shown) EXPECT_FALSE(contains(run.out, line)) << c.what;
        EXPECT_EQ(file_exists("OUT.HPN"), c.status == 0) << c.what;
    }
}

bool work_files_left() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name.ends_with(".$WF")) return true;
    }
    return false;
}

TEST(AcceptanceWorkFiles, StaleWorkFilesOfAnyCaseGoBeforeTheRun) {
    TempDirectory directory;
    write_setup(Settings{});
    write_file("DRAW.HP", "IN;SP1;PA1000,1000;PD;PA2000,1000;PU;SP3;PD;PA0,0;PU;");
    ASSERT_EQ(run_dravinox({"DRAW.HP", "CLEAN"}).status, 0);
    // Leftovers of earlier sessions, in either case of letters.
    std::string stale_elements(23 * 4, '\x01');
    write_file("TR1.$WF", stale_elements);
    write_file("SG1.$WF", std::string(21 * 8, '\x01'));
    write_file("tr3.$wf", stale_elements);
    // A file that only matches "*.$WF" is none of the program's and stays.
    write_file("OLD.$WF", "from another session");
    RunResult run = run_dravinox({"DRAW.HP", "AGAIN"});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(read_file("CLEAN.HPN").empty());
    EXPECT_EQ(read_file("AGAIN.HPN"), read_file("CLEAN.HPN"));
    std::filesystem::remove("OLD.$WF");
    EXPECT_FALSE(work_files_left());
}

TEST(AcceptanceWorkFiles, PenFilesOfAnEarlierRunGoAndTheirNeighboursStay) {
    TempDirectory directory;
    Settings settings;
    settings.separate_output = 0;
    write_setup(settings);
    write_file("DRAW.HP", "IN;SP1;PA1000,1000;PD;PA2000,1000;PU;SP3;PD;PA0,0;PU;");
    for (const char* name : {"OUT.P00", "OUT.P02", "OUT.P07", "OUT.PEN", "OUT.P1"}) write_file(name, "old");
    RunResult run = run_dravinox({"DRAW.HP", "OUT"}, "Y\n");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "OUT.P??: Existing file(s) will be replaced\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "Creating OUT.P01...\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "Creating OUT.P03...\n")) << run.out;
    for (const char* gone : {"OUT.P02", "OUT.P07"}) EXPECT_FALSE(file_exists(gone)) << gone;
    for (const char* kept : {"OUT.P00", "OUT.PEN", "OUT.P1"}) EXPECT_EQ(read_file(kept), "old") << kept;
    // Every pen file is a whole HP-GL file that selects its own pen 1.
    for (const char* written : {"OUT.P01", "OUT.P03"}) {
        std::string commands = commands_of(read_file(written));
        EXPECT_EQ(commands.rfind("\x1b.@1024;3:;IN;", 0), 0u) << written;
        EXPECT_TRUE(contains(commands, "SP1;")) << written;
        EXPECT_TRUE(commands.ends_with("SP;IW;PA0,0;")) << written;
    }
}

// Server output goes to the device of the configured port; DRAVINOX_COM1 points COM1 at a file.
TEST(AcceptanceServer, OutputGoesToThePortDeviceWithoutRecords) {
    TempDirectory directory;
    Settings settings;
    settings.device = 2;
    write_setup(settings);
    write_file("DRAW.HP", "IN;SP1;PA1000,1000;PD;PA2000,1000;PA2000,2000;PA1000,2000;PA1000,1000;PU;");
    write_file("PORT", "");
    std::string port = (directory.path() / "PORT").string();
    setenv("DRAVINOX_COM1", port.c_str(), 1);
    RunResult run = run_dravinox({"DRAW.HP"});
    unsetenv("DRAVINOX_COM1");
    ASSERT_EQ(run.status, 0) << run.out;
    std::string output = read_file("PORT");
    EXPECT_EQ(output.rfind("\x1b.@1024;3:;IN;", 0), 0u) << output;
    // One continuous text: only the closing CR LF ends a line.
    EXPECT_EQ(output.find("\r\n"), output.size() - 2) << output;
    EXPECT_TRUE(output.ends_with("SP;IW;PA0,0;\r\n")) << output;
    EXPECT_FALSE(file_exists("DRAW.HPN"));
    EXPECT_FALSE(file_exists("COM1"));
    EXPECT_TRUE(contains(read_file("DRAVINOX.REP"), "File Out  :    COM1 ")) << read_file("DRAVINOX.REP");
}

}  // namespace
