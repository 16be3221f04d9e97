// The configuration record, the DXCFG_V1 file and the offers of the choice lists.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <cstdlib>
#include <string>

#include "config/configuration_tables.h"
#include "support/temp_dir.h"
#include "config_support.h"

namespace {

// These tests save and load configuration files in a temporary directory and then look at the
// global state the calls leave: the live and the saved configuration, the extensions of the
// formats, the pen ranges and the marks of the choice lists. A load returns 8 when the file is
// taken, 1 when it is missing and 0 when it is refused, and a refusal must leave the
// configurations as they were. The second half sets formats, paper systems and devices directly
// and compares the marks with strings of digits. Since the state is global, both fixtures reset it
// before and after each test.
const std::string default_extension_lines =
    "SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n";

class ConfigFile : public ::testing::Test {
protected:
    // The reset after the test matters as much as the one before it: tests outside this fixture
    // share the same globals and would otherwise inherit changed formats and extensions.
    void SetUp() override { reset_config_state(); }
    void TearDown() override { reset_config_state(); }

    TempDirectory directory_;
    LineCapture lines_;
};

// In a child process: the save with the files it may write limited to a size, a write past
// it failing; the child ends with the save's result.
[[noreturn]] void save_with_size_limit(rlim_t bytes, const char* name) {
    // By default this signal kills the process. Once it is ignored, the write past the limit
    // returns an error, which is the path the save has to handle.
    std::signal(SIGXFSZ, SIG_IGN);
    // The hard limit is lowered too, and an ordinary process cannot raise it again. That is why
    // this must run in a child and not in the test process.
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::exit(save_configuration(name));
}

TEST_F(ConfigFile, DefaultsAreSavedAsEightCrLfLines) {
    // The save writes the saved configuration, not the live one, so this is the record to set.
    saved_configuration = Configuration{};
    ASSERT_EQ(save_configuration("NAME.CFG"), 1);
    EXPECT_TRUE(configuration_saved_flag);
    // The first line is the magic and 22 numbers. Seven lines follow, one for each plot format in
    // the order of the format numbers, with the input extension before the output extension.
    EXPECT_EQ(read_file("NAME.CFG"),
              "DXCFG_V1 1 0 1 2 3 1 1 3 0 0 0 80 1 0 3 0 1 1 1 0 1 0\r\n" + default_extension_lines);
    EXPECT_NE(lines_.output().find("Saving configuration file..."), std::string::npos);
}

TEST_F(ConfigFile, SavedValuesAndExtensionsLoadBack) {
    Configuration wanted;
    wanted.language = 0;
    wanted.output_port = 1;
    wanted.port_rate = 1;
    wanted.port_parity = 2;
    wanted.port_stop_bits = 0;
    wanted.port_data_bits = 0;
    wanted.output_device = device_server;
    wanted.input_format = format_cil5000;
    wanted.output_format = format_hp74xx;
    wanted.output_separate_files = choice_yes;
    wanted.output_coordinates = coordinates_absolute;
    wanted.output_units = units_hp;
    wanted.eighth_bit = 2;
    wanted.optimization = optimization_slow;
    wanted.text_vectorizing = choice_no;
    wanted.output_record_length = 16384;
    // 16384 is the largest record length a load accepts; 16385 is among the refused files below.
    wanted.paper_system = paper_us;
    wanted.paper_size = paper_b;
    wanted.input_separate_files = choice_yes;
    wanted.input_coordinates = coordinates_incremental;
    wanted.input_units = units_us;
    wanted.ap_block_size = 2;
    saved_configuration = wanted;
    // The extensions live in the format table and not in the configuration record, so they need a
    // change of their own. The size of 4 leaves room for three characters and the closing zero.
    std::snprintf(format_defaults[format_hp75xx].output_extension, 4, "PLT");
    ASSERT_EQ(save_configuration("ALL.CFG"), 1);

    // The reset wipes the values from memory, so what is compared afterwards can only have come
    // from the file.
    reset_config_state();
    EXPECT_EQ(load_configuration("ALL.CFG"), 8);
    EXPECT_EQ(live_configuration, wanted);
    EXPECT_EQ(saved_configuration, wanted);
    EXPECT_STREQ(format_defaults[format_hp75xx].output_extension, "PLT");
    // The neighbouring format still has its default, which shows that PLT was read back into its
    // own line.
    EXPECT_STREQ(format_defaults[format_hp74xx].output_extension, "HPN");
}

TEST_F(ConfigFile, LineFeedFileIsRead) {
    // Lines end with a bare line feed here, and two of the seven extension lines are present. The
    // second of them belongs to format 1, the HP 74xx.
    write_file("LF.CFG", "DXCFG_V1 0 0 1 2 2 1 0 2 0 1 1 0 1 2 3 0 1 1 1 0 1 0\nSCH SCH\nHPG OUT\n");
    EXPECT_EQ(load_configuration("LF.CFG"), 8);
    EXPECT_EQ(saved_configuration.output_format, format_hp75xx);
    EXPECT_EQ(saved_configuration.output_record_length, 0);
    EXPECT_EQ(saved_configuration.paper_size, paper_a3);
    EXPECT_STREQ(format_defaults[format_hp74xx].input_extension, "HPG");
    EXPECT_STREQ(format_defaults[format_hp74xx].output_extension, "OUT");
    // The lines that are not there keep their extensions.
    EXPECT_STREQ(format_defaults[format_hp75xx].output_extension, "HPN");
}

TEST_F(ConfigFile, MissingFileChangesNothingButTheSavedFlag) {
    // The flag starts as true and the output format differs from the default, so both the clearing
    // of the flag and an unwanted return to the defaults would show.
    configuration_saved_flag = true;
    live_configuration.output_format = format_cil5000;
    Configuration before = live_configuration;
    EXPECT_EQ(load_configuration("NONE.CFG"), 1);
    EXPECT_FALSE(configuration_saved_flag);
    EXPECT_EQ(live_configuration, before);
    EXPECT_EQ(lines_.output(), "");
}

// What one first line leaves in the live configuration, starting from the defaults with
// output format CIL-5000 so that a field that is not read shows.
struct FirstLineCase {
    const char* line;
    int16_t language;
    int16_t input_format;
    int16_t output_format;
    uint16_t record_length;
};

// Counted after the magic, the first number is the language, the fourth the input format, the
// fifth the output format and the twelfth the record length. "0 0 1 1" therefore sets the input to
// format 1 and leaves the output at CIL-5000. "3abc" still gives 3 and "0x" gives 0, but reading
// stops there and the 5 behind them is not used.
const FirstLineCase first_line_cases[] = {
    // Fewer than 22 numbers: the rest keep their values.
    {"DXCFG_V1 0 0 1 1", 0, format_hp74xx, format_cil5000, 80},
    {"DXCFG_V1 0", 0, format_hp75xx, format_cil5000, 80},
    // The magic may follow other text.
    {"#DXCFG_V1 0 0 1 4 2", 0, format_ap7251, format_hp75xx, 80},
    // Numbers read as "%i" reads them: hexadecimal, octal, decimal.
    {"DXCFG_V1 0 0 1 2 3 1 1 3 0 0 0 0x100", 0, format_hp75xx, format_ap7252a, 256},
    {"DXCFG_V1 0 0 1 2 3 1 1 3 0 0 0 0400", 0, format_hp75xx, format_ap7252a, 256},
    {"DXCFG_V1 0X1 0 1 0x03 0X4", 1, format_ap7252a, format_ap7251, 80},
    {"DXCFG_V1 0 0 1 2 3 1 1 3 0 0 0 +16384", 0, format_hp75xx, format_ap7252a, 16384},
    // Reading stops at the first text that is no number.
    {"DXCFG_V1 0 0 1 X 5", 0, format_hp75xx, format_cil5000, 80},
    {"DXCFG_V1 0 0 1 3abc 5", 0, format_ap7252a, format_cil5000, 80},
    {"DXCFG_V1 0 0 1 0x 5", 0, 0, format_cil5000, 80},
    {"DXCFG_V1 text", 1, format_hp75xx, format_cil5000, 80},
};

TEST_F(ConfigFile, FirstLineNumbersFillTheFieldsInFileOrder) {
    for (const FirstLineCase& c : first_line_cases) {
        reset_config_state();
        live_configuration.language = 1;
        live_configuration.output_format = format_cil5000;
        // Both records start out alike, so the comparison after the load also covers the fields
        // the line does not reach.
        saved_configuration = live_configuration;
        write_file("CASE.CFG", std::string(c.line) + "\r\n");
        EXPECT_EQ(load_configuration("CASE.CFG"), 8) << c.line;
        EXPECT_EQ(live_configuration.language, c.language) << c.line;
        EXPECT_EQ(live_configuration.input_format, c.input_format) << c.line;
        EXPECT_EQ(live_configuration.output_format, c.output_format) << c.line;
        EXPECT_EQ(live_configuration.output_record_length, c.record_length) << c.line;
        EXPECT_EQ(saved_configuration, live_configuration) << c.line;
        // A file of one line keeps the default extensions.
        EXPECT_STREQ(format_defaults[format_cil5000].input_extension, "CIL") << c.line;
    }
}

// An accepted file is checked for the result 8 and no more; a refused one must also give its
// message and change nothing.
struct HostileCase {
    const char* what;
    std::string bytes;
    bool accepted;
};

// The bytes are the same in every run: 13, then 252, and so on. The factor is odd, so each of the
// 256 byte values turns up within 256 steps, zeros and line ends included.
std::string hostile_bytes() {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
    return bytes;
}

// Most refusals concern a missing magic or a value out of range. 65536 would become 0, a valid
// language, if it were cut to 16 bits before the check. The entry with the zero byte gives its
// length of 16, because a plain literal would end at that byte. Text without numbers after the
// magic is accepted and leaves the values alone, while blanks alone are refused.
const HostileCase hostile_cases[] = {
    {"empty file", "", false},
    {"binary garbage", hostile_bytes(), false},
    {"garbage with the magic behind a NUL", std::string("x\0DXCFG_V1 0 0\r\n", 16), false},
    {"magic but no blank", "DXCFG_V1\r\nXX YY\r\n", false},
    {"only blanks after the magic", "DXCFG_V1    \t \r\nXX YY\r\n", false},
    {"magic beyond 79 characters", std::string(80, 'x') + " DXCFG_V1 0 0 1\r\n", false},
    {"10 000-character line of numbers",
     "DXCFG_V1 0 0 1 2 3 1 1 3 0 0 0 80 1 0 3 0 1 1 1 0 1 0 " + std::string(10000, '7') +
         "\r\nXX YY\r\n",
     true},
    {"10 000-character number", "DXCFG_V1 0 0 1 " + std::string(10000, '9') + "\r\nXX YY\r\n", false},
    {"huge number", "DXCFG_V1 99999999999999999999\r\nXX YY\r\n", false},
    {"number that wraps to a valid value in 16 bits", "DXCFG_V1 65536\r\nXX YY\r\n", false},
    {"negative value", "DXCFG_V1 0 0 1 -1\r\n", false},
    {"plot format out of range", "DXCFG_V1 0 0 1 2 7\r\n", false},
    {"record length 16385", "DXCFG_V1 0 0 1 2 3 1 1 3 0 0 0 16385\r\n", false},
    {"no numbers at all", "DXCFG_V1 ,,,\r\nXX YY\r\n", true},
};

TEST_F(ConfigFile, HostileFilesAreRefusedOrReadWithoutHarm) {
    for (const HostileCase& c : hostile_cases) {
        reset_config_state();
        // A new collector for each case, since the message is expected at the very start of the
        // output.
        LineCapture lines;
        live_configuration.output_format = format_cil5000;
        saved_configuration = live_configuration;
        Configuration before = live_configuration;
        write_file("NAME.CFG", c.bytes);
        int result = load_configuration("NAME.CFG");
        if (c.accepted) {
            EXPECT_EQ(result, 8) << c.what;
            continue;
        }
        EXPECT_EQ(result, 0) << c.what;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the output begins with the message.
        EXPECT_EQ(lines.output().rfind("NAME.CFG: Bad configuration file\n", 0), 0u) << c.what;
        EXPECT_EQ(live_configuration, before) << c.what;
        EXPECT_EQ(saved_configuration, before) << c.what;
        EXPECT_STREQ(format_defaults[format_sch].input_extension, "SCH") << c.what;
    }
}

TEST_F(ConfigFile, OverlongLineIsNotTakenForTheExtensionLines) {
    // The line has 18 characters, then 100 blanks, then two words. If a full line buffer left the
    // rest to be read as the next line, XXX and YYY would become the schematic extensions instead
    // of SC1 and SC2.
    write_file("LONG.CFG", "DXCFG_V1 0 0 1 2 2" + std::string(100, ' ') + "XXX YYY\r\nSC1 SC2\r\n");
    EXPECT_EQ(load_configuration("LONG.CFG"), 8);
    EXPECT_STREQ(format_defaults[format_sch].input_extension, "SC1");
    EXPECT_STREQ(format_defaults[format_sch].output_extension, "SC2");
}

struct ExtensionCase {
    const char* lines;
    const char* sch_input;
    const char* sch_output;
    const char* hp74xx_output;
};

// The first line of each case belongs to the schematic format and the second to the HP 74xx. The
// last column shows whether reading went on: H2 if it did, the default HPN if it stopped. Longer
// words are cut, ABCDEF to ABC, and words after the second are ignored.
const ExtensionCase extension_cases[] = {
    {"ABCDEF GHIJKL\r\nH1 H2\r\n", "ABC", "GHI", "H2"},
    {"A B extra words\r\nH1 H2\r\n", "A", "B", "H2"},
    // A line without two words ends the reading; the rest keep their values.
    {"ONLY\r\nH1 H2\r\n", "SCH", "SCH", "HPN"},
    {"S1 S2\r\n\r\nH1 H2\r\n", "S1", "S2", "HPN"},
    // Words that would make a path of a default extension are no extensions.
    {"S1 S2\r\n..\\ X\r\n", "S1", "S2", "HPN"},
    {"S1 S2\r\nA/B C\r\n", "S1", "S2", "HPN"},
    {"S1 \tS2\r\nH1\tH2\r\n", "S1", "S2", "H2"},
    // Nor are wildcards: the replacement of old output would take them for many files.
    {"S1 S2\r\nHP *\r\n", "S1", "S2", "HPN"},
    {"S1 S2\r\nHP HP?\r\n", "S1", "S2", "HPN"},
    {"* S2\r\nH1 H2\r\n", "SCH", "SCH", "HPN"},
};

TEST_F(ConfigFile, ExtensionLinesAreCutToThreeCharacters) {
    for (const ExtensionCase& c : extension_cases) {
        reset_config_state();
        write_file("EXT.CFG", std::string("DXCFG_V1 1\r\n") + c.lines);
        EXPECT_EQ(load_configuration("EXT.CFG"), 8) << c.lines;
        EXPECT_STREQ(format_defaults[format_sch].input_extension, c.sch_input) << c.lines;
        EXPECT_STREQ(format_defaults[format_sch].output_extension, c.sch_output) << c.lines;
        EXPECT_STREQ(format_defaults[format_hp74xx].output_extension, c.hp74xx_output) << c.lines;
    }
}

TEST_F(ConfigFile, WriteFailureKeepsTheSavedFlag) {
    configuration_saved_flag = false;
    // This device can be opened but every write to it fails as if the disk were full, so the error
    // comes up while writing. The missing directory further down fails earlier, when the file is
    // created.
    EXPECT_EQ(save_configuration("/dev/full"), 0);
    EXPECT_FALSE(configuration_saved_flag);
    EXPECT_NE(lines_.output().find("/dev/full: "), std::string::npos);

    EXPECT_EQ(save_configuration("NODIR/X.CFG"), 0);
    EXPECT_NE(lines_.output().find("NODIR/X.CFG: "), std::string::npos);
}

// A save that fails (here the file grows past the size this process may write) leaves the old
// file byte for byte and nothing beside it.
TEST_F(ConfigFile, FailingSaveLeavesTheOldFileWhole) {
    // The first line alone takes 55 bytes with its line end, so the limit of 40 strikes in the
    // middle of it, after part of the new file may have been written.
    std::string old_file = "DXCFG_V1 1 0 1 2 3 1 1 3 0 0 0 80 1 0 3 0 1 1 1 0 1 0\r\n" + default_extension_lines;
    write_file("KEEP.CFG", old_file);
    // Exit code 0 is the save's result for failure, not the usual sign of success.
    EXPECT_EXIT(save_with_size_limit(40, "KEEP.CFG"), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file("KEEP.CFG"), old_file);
    // A temporary file forgotten by the failed save would show under this prefix.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string().rfind(".DRAVINOX-", 0), 0u) << entry.path();
    // The limit was confined to the child, so the same save now succeeds. Replacing an existing
    // file must give the same bytes as creating a new one.
    ASSERT_EQ(save_configuration("KEEP.CFG"), 1);
    ASSERT_EQ(save_configuration("FRESH.CFG"), 1);
    EXPECT_EQ(read_file("KEEP.CFG"), read_file("FRESH.CFG"));
}

TEST_F(ConfigFile, LoadAppliesTheFormatsAndPenRanges) {
    // A table counts as present for the old pair of formats, so the load has to notice that the
    // pair changes to HP 74xx and CIL-5000 and look for another.
    pen_table.loaded = true;
    write_file("R.CFG", "DXCFG_V1 0 0 1 1 5 1 0 5 0 0 0 80 1 0 3 0 1 1 1 0 1 0\r\n");
    EXPECT_EQ(load_configuration("R.CFG"), 8);
    EXPECT_EQ(input_pen_range.first, 1);
    EXPECT_EQ(input_pen_range.last, 6);   // HP 74xx
    EXPECT_EQ(output_pen_range.last, 4);  // CIL-5000
    EXPECT_EQ(run_formats.input_format, format_hp74xx);
    EXPECT_EQ(run_formats.output_format, format_cil5000);
    EXPECT_EQ(offers_of(choice_lists.output_units), "111110");
    // The pen table of the new pair was looked for: no file, a new table.
    EXPECT_EQ(pen_table.entries[1].output_pen, -1);
    EXPECT_FALSE(pen_table.file_valid);
}

// This fixture has no directory of its own; the tests that read or write files create one
// themselves.
class ConfigOffers : public ::testing::Test {
protected:
    void SetUp() override { reset_config_state(); }
    void TearDown() override { reset_config_state(); }
    LineCapture lines_;
};

struct OfferCase {
    int16_t format;
    const char* units;
    const char* vectorizing;
    const char* coordinates;
    const char* device;
    const char* paper;
};

// Each digit stands for one entry of a list: 0 means offered, 1 and 2 mean withheld. For the HP
// 74xx the paper string 0101222222 offers the entries at positions 0 and 2 out of ten. A string of
// zeros, as for its coordinates, leaves the whole list open.
const OfferCase offer_cases[] = {
    {format_hp74xx, "110111", "00", "00", "000", "0101222222"},
    {format_hp75xx, "110111", "00", "00", "000", "2201010101"},
    {format_ap7252a, "111001", "01", "10", "100", "0101010122"},
    {format_ap7251, "111001", "01", "10", "100", "0101010101"},
    {format_cil5000, "111110", "01", "00", "100", "0101010101"},
    {format_dmp51, "001111", "01", "00", "100", "2222101022"},
};

TEST_F(ConfigOffers, OutputFormatSetsTheOffersOfItsFields) {
    for (const OfferCase& c : offer_cases) {
        // The lists are put back for each format, so that marks set by the previous one cannot
        // make a missing mark look right.
        choice_lists = initial_choice_lists;
        EXPECT_EQ(apply_output_format(c.format, false), 1);
        EXPECT_EQ(live_configuration.output_format, c.format);
        EXPECT_EQ(offers_of(choice_lists.output_units), c.units) << c.format;
        EXPECT_EQ(offers_of(choice_lists.text_vectorizing), c.vectorizing) << c.format;
        EXPECT_EQ(offers_of(choice_lists.output_coordinates), c.coordinates) << c.format;
        EXPECT_EQ(offers_of(choice_lists.output_device), c.device) << c.format;
        EXPECT_EQ(offers_of(choice_lists.paper_size), c.paper) << c.format;
    }
}

TEST_F(ConfigOffers, SchematicOutputLeavesTheOffersAlone) {
    // The DMP-51 goes first because its marks differ from the initial ones; a return to the
    // initial lists would therefore show too.
    apply_output_format(format_dmp51, false);
    ChoiceLists before = choice_lists;
    apply_output_format(format_sch, false);
    EXPECT_EQ(live_configuration.output_format, format_sch);
    EXPECT_EQ(offers_of(choice_lists.output_units), offers_of(before.output_units));
    EXPECT_EQ(offers_of(choice_lists.paper_size), offers_of(before.paper_size));
    EXPECT_EQ(offers_of(choice_lists.output_device), offers_of(before.output_device));
}

TEST_F(ConfigOffers, ListsStartWithTheOffersOfTheDefaultOutputFormat) {
    EXPECT_EQ(offers_of(choice_lists.input_format), "1000001");
    EXPECT_EQ(offers_of(choice_lists.output_format), "1000001");
    // The initial tables are written for the AP-7252A, the default output. Applying that format
    // must reproduce them, or the lists would differ depending on whether a format had been
    // applied yet.
    ChoiceLists initial = choice_lists;
    apply_output_format(format_ap7252a, false);
    EXPECT_EQ(offers_of(choice_lists.output_units), offers_of(initial.output_units));
    EXPECT_EQ(offers_of(choice_lists.text_vectorizing), offers_of(initial.text_vectorizing));
    EXPECT_EQ(offers_of(choice_lists.output_coordinates), offers_of(initial.output_coordinates));
    EXPECT_EQ(offers_of(choice_lists.output_device), offers_of(initial.output_device));
    EXPECT_EQ(offers_of(choice_lists.paper_size), offers_of(initial.paper_size));
}

TEST_F(ConfigOffers, PaperSystemRemarksThePaperSizes) {
    apply_output_format(format_hp75xx, false);
    // The call compares its argument with the system held in the live configuration, so that value
    // is set first to make the next call one without a change.
    live_configuration.paper_system = paper_metric;
    EXPECT_EQ(apply_paper_system(paper_metric), 1);
    EXPECT_EQ(offers_of(choice_lists.paper_size), "2201010101");  // unchanged value: nothing
    EXPECT_EQ(apply_paper_system(paper_us), 1);
    // The switch exchanges 0 and 1 and leaves 2 alone: 2201010101 becomes 2210101010. The first
    // two sizes stay withheld in both systems.
    EXPECT_EQ(offers_of(choice_lists.paper_size), "2210101010");
    EXPECT_EQ(live_configuration.paper_system, paper_metric);  // stored by the caller
    // Done by hand in place of the caller. Without it the next call would still find the metric
    // system in the configuration, take the value as unchanged and keep the US marks.
    live_configuration.paper_system = paper_us;
    EXPECT_EQ(apply_paper_system(paper_metric), 1);
    EXPECT_EQ(offers_of(choice_lists.paper_size), "2201010101");
}

TEST_F(ConfigOffers, LoadedUsPaperSystemOffersUsSizes) {
    TempDirectory directory;
    // US paper system, paper size B, HP 75xx output.
    write_file("US.CFG", "DXCFG_V1 0 0 1 2 2 1 0 2 0 0 0 80 0 3 3 0 1 1 1 0 1 0\r\n");
    EXPECT_EQ(load_configuration("US.CFG"), 8);
    EXPECT_EQ(offers_of(choice_lists.paper_size), "2210101010");
    EXPECT_EQ(offered_choice(choice_lists.paper_size, live_configuration.paper_size), paper_b);

    // The format alone marks the sizes 2222101022, but this file asks for the metric system and
    // the marks become 2222010122. The stored paper system decides, and the stored size A2 at
    // position 4 is on offer.
    write_file("DMP.CFG", "DXCFG_V1 0 0 1 2 6 1 0 0 0 0 0 80 1 4 3 0 1 1 1 0 1 0\r\n");
    EXPECT_EQ(load_configuration("DMP.CFG"), 8);
    EXPECT_EQ(offers_of(choice_lists.paper_size), "2222010122");
    EXPECT_EQ(offered_choice(choice_lists.paper_size, live_configuration.paper_size), paper_a2);
}

TEST_F(ConfigOffers, WithheldValueMovesToTheNextOfferedOne) {
    apply_output_format(format_ap7252a, false);
    // The search starts at the given value, keeps it if it is offered, and otherwise moves on,
    // going back to the start of the list after the end. Size E for the DMP-51 finds nothing
    // behind it and comes round to C.
    EXPECT_EQ(offered_choice(choice_lists.output_coordinates, coordinates_absolute), coordinates_incremental);
    EXPECT_EQ(offered_choice(choice_lists.output_units, units_full_step), units_full_step);
    EXPECT_EQ(offered_choice(choice_lists.output_units, units_step_01mm), units_full_step);  // wraps
    apply_output_format(format_dmp51, false);
    EXPECT_EQ(offered_choice(choice_lists.output_units, units_hp), units_us);
    EXPECT_EQ(offered_choice(choice_lists.paper_size, paper_e), paper_c);
    // With no entry on offer the search must still end, and it gives back the value it started
    // from. The pair of zeros closes the list and is not a choice.
    Choice nothing_offered[] = {{1, 1}, {2, 2}, {0, 0}};
    EXPECT_EQ(offered_choice(nothing_offered, 1), 1);
    EXPECT_EQ(choice_count(choice_lists.paper_size), 10);
}

TEST_F(ConfigOffers, PortsOfTheOutputDevice) {
    // A plotter can be reached through the first two ports, so the other four are withheld. The
    // change to disk must lift those marks again, which is why it comes second.
    mark_ports_for_device(device_plotter);
    EXPECT_EQ(offers_of(choice_lists.output_port), "001111");
    mark_ports_for_device(device_disk);
    EXPECT_EQ(offers_of(choice_lists.output_port), "000000");
}

// Points COM1 and COM2 at files that exist or not for the test's lifetime.
class SerialPorts {
public:
    // The old values are kept before the new ones are set, and the destructor puts them back. The
    // environment belongs to the whole process, so later tests would otherwise look for ports at
    // files that are gone.
    SerialPorts(const char* com1, const char* com2) {
        keep("DRAVINOX_COM1", saved1_, had1_);
        keep("DRAVINOX_COM2", saved2_, had2_);
        setenv("DRAVINOX_COM1", com1, 1);
        setenv("DRAVINOX_COM2", com2, 1);
    }
    ~SerialPorts() {
        restore("DRAVINOX_COM1", saved1_, had1_);
        restore("DRAVINOX_COM2", saved2_, had2_);
    }

private:
    static void keep(const char* name, std::string& saved, bool& had) {
        const char* value = std::getenv(name);
        had = value != nullptr;
        // The text is copied because a later setenv may make the pointer from getenv invalid.
        if (value) saved = value;
    }
    static void restore(const char* name, const std::string& saved, bool had) {
        // A variable that was not set before is removed again rather than left empty, since the
        // two states can mean different things to the code that reads it.
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }
    std::string saved1_, saved2_;
    bool had1_ = false, had2_ = false;
};

TEST_F(ConfigOffers, SerialPortsThatDoNotExistAreNeverOffered) {
    TempDirectory directory;
    // Ordinary empty files are enough here: the count depends on the path existing, not on a real
    // serial device.
    write_file("tty0", "");
    write_file("tty1", "");
    std::string here = directory.path().string();
    struct PortCase {
        std::string com1, com2;
        int count;
        const char* offers;
    } cases[] = {
        {here + "/tty0", here + "/tty1", 2, "000000"},
        {here + "/tty0", here + "/none", 1, "020000"},
        {here + "/none", here + "/none", 0, "220000"},
    };
    for (const PortCase& c : cases) {
        // The variables must be in place before the ports are counted or the configuration is
        // loaded, and they last until the end of this turn.
        SerialPorts ports(c.com1.c_str(), c.com2.c_str());
        choice_lists = initial_choice_lists;
        EXPECT_EQ(serial_port_count(), c.count);
        // The configuration file is missing on purpose: the ports have to be marked even when the
        // load finds nothing to read. With COM1 alone present, the second entry gets a 2.
        EXPECT_EQ(load_configuration("NONE.CFG"), 1);
        EXPECT_EQ(offers_of(choice_lists.output_port), c.offers) << c.count;
    }
}

struct PenRangeCase {
    int16_t format;
    int16_t separate;
    int16_t first;
    int16_t last;
};

// Without separate files the last pen is the format's own limit, 6 for the HP 74xx and 3 for the
// AP plotters. With separate files it rises to 24 for both. The schematic format has no pens,
// shown by -1 at both ends.
const PenRangeCase pen_range_cases[] = {
    {format_sch, choice_no, -1, -1},      {format_hp74xx, choice_no, 1, 6},
    {format_hp75xx, choice_no, 1, 24},    {format_ap7252a, choice_no, 1, 3},
    {format_ap7251, choice_no, 1, 3},     {format_cil5000, choice_no, 1, 4},
    {format_dmp51, choice_no, 1, 14},     {format_hp74xx, choice_yes, 1, 24},
    {format_ap7252a, choice_yes, 1, 24},
};

TEST_F(ConfigOffers, SeparateFileSettersDeriveThePenRanges) {
    for (const PenRangeCase& c : pen_range_cases) {
        // The formats are written straight into the record, so the ranges checked below come from
        // the two setters alone.
        live_configuration.input_format = c.format;
        live_configuration.output_format = c.format;
        set_input_separate_files(c.separate);
        set_output_separate_files(c.separate);
        EXPECT_EQ(live_configuration.input_separate_files, c.separate);
        EXPECT_EQ(live_configuration.output_separate_files, c.separate);
        EXPECT_EQ(input_pen_range.first, c.first) << c.format;
        EXPECT_EQ(input_pen_range.last, c.last) << c.format;
        EXPECT_EQ(output_pen_range.first, c.first) << c.format;
        EXPECT_EQ(output_pen_range.last, c.last) << c.format;
    }
}

TEST_F(ConfigOffers, FormatChangeAsksForThePenTableOfTheNewPair) {
    pen_table.loaded = true;
    EXPECT_EQ(apply_input_format(format_hp74xx, false), 1);
    EXPECT_EQ(live_configuration.input_format, format_hp74xx);
    EXPECT_EQ(input_pen_range.last, 6);
    EXPECT_EQ(pen_table.pair_input_format, format_hp74xx);

    // The screen's own field returns at once when the value does not change.
    program_state.activity = activity_configuration_screen;
    // Set again as a witness: asking for the table of a pair would disturb it, while a field left
    // at its old value must not.
    pen_table.loaded = true;
    EXPECT_EQ(apply_input_format(format_hp74xx, true), 1);
    EXPECT_TRUE(pen_table.loaded);
    EXPECT_EQ(apply_output_format(live_configuration.output_format, true), 1);
    EXPECT_TRUE(pen_table.loaded);
    // The same call with a new value goes all the way through, so the early return depends on the
    // value and not just on the screen being active.
    EXPECT_EQ(apply_output_format(format_cil5000, true), 1);
    EXPECT_EQ(pen_table.pair_output_format, format_cil5000);
    EXPECT_EQ(output_pen_range.last, 4);
}

}  // namespace
