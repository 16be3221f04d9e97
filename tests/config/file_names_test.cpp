// Default extensions, the input file check with pen files, and the output file check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config_support.h"
#include "messages/message_table.h"
#include "platform/codepage866.h"
#include "support/temp_dir.h"

namespace {

// Checks how a typed file name becomes the stored one: it is put in upper case, given a default
// extension, compared with the files on the disk and, for input, opened. The functions under test
// work on global state such as program_state, live_configuration, file_names, pen_table and
// input_stream, so a test sets the activity, formats and choices first and calls the check
// afterwards. The two fixtures reset that state before and after their tests. Results are read
// back from file_names, the input stream and the captured lines.
struct ExtensionCase {
    std::string given;
    std::string expected;
};

// Only the last name part is searched for an extension: in "c:\plots.v2\draw" the dot belongs to a
// directory, so ".CFG" is still added. A trailing dot, as in "X.", counts as an extension already
// given. 251 bytes is the longest part that can be completed, since 251 + 4 is 255.
const ExtensionCase extension_cases[] = {
    {"abc", "ABC.CFG"},
    {"ABCDEFGHIJ", "ABCDEFGHIJ.CFG"},
    {"X.Y", "X.Y"},
    {"X.", "X."},
    {"ABCDEFGHI.X", "ABCDEFGHI.X"},
    {"drawing.hpgl", "DRAWING.HPGL"},
    {"g_surface", "G_SURFACE.CFG"},
    {"plot.v2.final", "PLOT.V2.FINAL"},
    // A leading "." belongs to the base name: a hidden name still gets its extension.
    {".keep", ".KEEP.CFG"},
    {".keep.x", ".KEEP.X"},
    {"c:\\plots.v2\\draw", "C:\\PLOTS.V2\\DRAW.CFG"},
    {"../plots.v2/draw", "../PLOTS.V2/DRAW.CFG"},
    {"sub\\dir/name.x", "SUB\\DIR/NAME.X"},
    {"a:name", "A:NAME.CFG"},
    {"dir\\", "DIR\\.CFG"},
    {std::string(200, 'a'), std::string(200, 'A') + ".CFG"},
    {std::string(251, 'a'), std::string(251, 'A') + ".CFG"},
};

TEST(ConfigNames, DefaultExtensionCompletesTheNamePart) {
    for (const ExtensionCase& c : extension_cases) {
        // The eight bytes behind the name buffer keep their '#' unless something writes past
        // name_buffer_size; the loop at the end checks them.
        char buffer[name_buffer_size + 8];
        std::memset(buffer, '#', sizeof buffer);
        set_name(buffer, c.given.c_str());
        // The result is 1 also when nothing had to be added, as for "X.Y"; 0 means a refused name.
        EXPECT_EQ(add_default_extension(buffer, "CFG"), 1) << c.given;
        EXPECT_EQ(std::string(buffer), c.expected) << c.given;
        for (int i = name_buffer_size; i < name_buffer_size + 8; ++i) EXPECT_EQ(buffer[i], '#') << c.given;
    }
}

// Names are never cut: one the default extension would push past a name part's 255 bytes
// or a whole name's 4095 is refused and stays as it was.
TEST(ConfigNames, NamesThatWouldOutgrowTheirLimitsAreRefused) {
    LineCapture lines;
    program_state = ProgramState{};
    program_state.menu_mode = false;
    program_state.activity = activity_plot_window_dialog;
    std::string long_directory;
    while (long_directory.size() < 4090) long_directory += std::string(99, 'd') + "/";
    // Forty parts of 100 bytes and 90 more letters make 4090. With "ab" the last part has 92
    // bytes, well within 255, so only the limit of the whole name can refuse it: 4092 + 4 is 4096.
    long_directory.resize(4090);
    for (const std::string& given : {std::string(252, 'a'), long_directory + "ab",
                                     // Cyrillic takes two bytes on the disk: 128 of them are 256.
                                     std::string(128, '\xE7')}) {
        char buffer[name_buffer_size];
        set_name(buffer, given.c_str());
        EXPECT_EQ(add_default_extension(buffer, "CFG"), 0) << given.size();
        EXPECT_EQ(std::string(buffer), given);
    }
    EXPECT_NE(lines.output().find(cp866_to_utf8(message_text(178))), std::string::npos) << lines.output();
    char buffer[name_buffer_size];
    // The limit counts bytes on the disk, not characters in the buffer: 127 letters are 254 bytes
    // and ".C" makes 256, which is refused. 126 letters give 252 + 2 = 254, which fits.
    set_name(buffer, std::string(127, '\xE7').c_str());
    EXPECT_EQ(add_default_extension(buffer, "C"), 0);
    set_name(buffer, std::string(126, '\xE7').c_str());
    EXPECT_EQ(add_default_extension(buffer, "C"), 1);
    program_state = ProgramState{};
}

struct DefaultInputCase {
    int16_t activity;
    bool view_mode;
    int16_t input_separate;
    int16_t output_separate;
    const char* expected;
};

TEST(ConfigNames, DefaultInputExtensionFollowsTheRunOrTheView) {
    const DefaultInputCase cases[] = {
        {activity_plot_window_dialog, false, choice_no, choice_no, "HP"},
        {activity_plot_window_dialog, false, choice_yes, choice_no, "P??"},
        {activity_graphics_view, false, choice_no, choice_no, "P00"},
        {activity_graphics_view, false, choice_no, choice_yes, "P??"},
        {activity_main_menu, true, choice_yes, choice_no, "P00"},
    };
    for (const DefaultInputCase& c : cases) {
        reset_config_state();
        program_state.activity = c.activity;
        program_state.view_mode = c.view_mode;
        live_configuration.input_format = format_hp75xx;
        live_configuration.output_format = format_ap7252a;
        live_configuration.input_separate_files = c.input_separate;
        live_configuration.output_separate_files = c.output_separate;
        EXPECT_STREQ(default_input_extension(), c.expected) << c.activity;
    }
    reset_config_state();
}

TEST(ConfigNames, PenNumberOfAFileName) {
    EXPECT_EQ(pen_number_of_file("NAME.P07"), 7);
    EXPECT_EQ(pen_number_of_file("DIR.X\\NAME.P24"), 24);
    // 0 is the result both for a pen-0 file and for a name without a pen extension, so a caller
    // cannot tell the two apart by it.
    EXPECT_EQ(pen_number_of_file("NAME.P00"), 0);
    EXPECT_EQ(pen_number_of_file("NAME.PEN"), 0);
    EXPECT_EQ(pen_number_of_file("NAME"), 0);
    // A number too large for 16 bits stops at 32767 instead of wrapping round to some other pen
    // number.
    EXPECT_EQ(pen_number_of_file("NAME.P99999999"), 32767);
}

class ConfigInputFile : public ::testing::Test {
protected:
    void SetUp() override {
        reset_config_state();
        program_state.menu_mode = false;
        program_state.activity = activity_plot_window_dialog;
        live_configuration.input_format = format_hp75xx;
        // Input and output pens get equal numbers, so a test can expect the pen of the file name
        // as the output pen. Entry 0 stays as the reset left it.
        for (int pen = 1; pen < pen_entry_count; ++pen) pen_table.entries[pen].output_pen = static_cast<int8_t>(pen);
        pen_table.loaded = true;
    }
    void TearDown() override { reset_config_state(); }

    // The choice of separate input files is held in three places: the configuration, the formats
    // of the run and the file names. They are set together so that they agree.
    void use_pen_files() {
        live_configuration.input_separate_files = choice_yes;
        run_formats.input_separate = true;
        file_names.input_pen_files = true;
    }

    TempDirectory directory_;
    LineCapture lines_;
};

TEST_F(ConfigInputFile, OneFileIsCompletedAndOpened) {
    write_file("DRAW.HP", "IN;");
    EXPECT_EQ(check_input_file("draw"), 1);
    EXPECT_STREQ(file_names.input_file_name, "DRAW.HP");
    EXPECT_TRUE(input_stream.is_open());
    EXPECT_STREQ(stream_file_name(input_stream), "DRAW.HP");
    EXPECT_STREQ(file_names.input_file_pattern, "");

    // An empty entry takes the current name again.
    close_file(input_stream);
    EXPECT_EQ(check_input_file(""), 1);
    EXPECT_STREQ(file_names.input_file_name, "DRAW.HP");
}

TEST_F(ConfigInputFile, HostFileInLowerCaseIsFound) {
    write_file("plan.hp", "IN;");
    EXPECT_EQ(check_input_file("PLAN"), 1);
    // The stored name stays in upper case although the file on the disk is plan.hp.
    EXPECT_STREQ(file_names.input_file_name, "PLAN.HP");
    EXPECT_TRUE(input_stream.is_open());
}

TEST_F(ConfigInputFile, NothingMatches) {
    EXPECT_EQ(check_input_file("nope"), 0);
    // rfind from position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this line.
    EXPECT_EQ(lines_.output().rfind("NOPE.HP: Not found\n", 0), 0u);
    EXPECT_FALSE(input_stream.is_open());

    // A name part longer than 255 bytes is refused, never cut to one that might exist.
    LineCapture lines;
    // The file has the first 255 letters of the long entry, in upper case, so a shortened name
    // would find it.
    write_file(std::string(255, 'Q'), "IN;");
    std::string long_text(300, 'q');
    EXPECT_EQ(check_input_file(long_text.c_str()), 0);
    EXPECT_NE(lines.output().find(": Invalid parameter(s)"), std::string::npos) << lines.output();
    EXPECT_FALSE(input_stream.is_open());
}

TEST_F(ConfigInputFile, PatternTakesTheFirstMatchInNameOrder) {
    // DB is written before DA, so taking the files in order of creation would give the wrong one.
    write_file("DB.HP", "IN;");
    write_file("DA.HP", "IN;");
    write_file("DC.XY", "IN;");
    EXPECT_EQ(check_input_file("d*"), 1);
    EXPECT_STREQ(file_names.input_file_name, "DA.HP");
    EXPECT_STREQ(stream_file_name(input_stream), "DA.HP");
    // The pattern keeps the entry as typed, while input_file_name holds the match.
    EXPECT_STREQ(file_names.input_file_pattern, "d*");

    close_file(input_stream);
    EXPECT_EQ(check_input_file("D?.XY"), 1);
    EXPECT_STREQ(file_names.input_file_name, "DC.XY");
}

TEST_F(ConfigInputFile, PenFilesPassOverPenZero) {
    use_pen_files();
    write_file("NAME.P00", "IN;");
    write_file("NAME.P02", "IN;");
    write_file("NAME.P05", "IN;");
    write_file("NAME.HP", "IN;");
    for (const char* typed : {"name", "NAME.XYZ"}) {
        // When the second entry is tried, the stream is still open from the first.
        close_file(input_stream);
        EXPECT_EQ(check_input_file(typed), 1) << typed;
        // The run finds the other pens through the pattern.
        EXPECT_STREQ(file_names.input_file_name, "NAME.P??") << typed;
        EXPECT_STREQ(stream_file_name(input_stream), "NAME.P02") << typed;
        EXPECT_EQ(file_names.current_input_pen, 2) << typed;
        EXPECT_EQ(emission.current_output_pen, 2) << typed;
        char found[name_buffer_size * 2];
        // The search goes on behind the pen file already opened: P05 comes next, then nothing. P00
        // and NAME.HP are left out.
        ASSERT_TRUE(find_next_input_file(found)) << typed;
        EXPECT_STREQ(found, "NAME.P05") << typed;
        EXPECT_FALSE(find_next_input_file(found)) << typed;
    }
}

TEST_F(ConfigInputFile, PenFilesReplaceTheTypedExtension) {
    use_pen_files();
    write_file("DATA.P01", "IN;");
    write_file("DATA.HP", "IN;");
    // The "?" of the extension selects nothing: it is replaced by the pen-file extension.
    EXPECT_EQ(check_input_file("DATA.H?"), 1);
    EXPECT_STREQ(stream_file_name(input_stream), "DATA.P01");
    EXPECT_STREQ(file_names.input_file_pattern, "");

    // A "?" in the base name picks a set of pen files as a whole.
    write_file("DATB.P03", "IN;");
    close_file(input_stream);
    EXPECT_EQ(check_input_file("DAT?"), 1);
    EXPECT_STREQ(file_names.input_file_name, "DATA.P??");
    EXPECT_STREQ(stream_file_name(input_stream), "DATA.P01");
    EXPECT_STREQ(file_names.input_file_pattern, "DAT?");
}

TEST_F(ConfigInputFile, PenFilesOfPenZeroOnlyAreNotFound) {
    use_pen_files();
    write_file("ZERO.P00", "IN;");
    EXPECT_EQ(check_input_file("ZERO"), 0);
    EXPECT_EQ(lines_.output().rfind("ZERO.P??: Not found\n", 0), 0u);
    EXPECT_STREQ(file_names.input_file_name, "ZERO.P??");
    EXPECT_FALSE(input_stream.is_open());
}

TEST_F(ConfigInputFile, PenOfThePenFileIsMapped) {
    use_pen_files();
    input_pen_range = PenRange{1, 24};
    output_pen_range = PenRange{1, 3};
    // Input pen 9 is within 1 to 24, so the file itself is acceptable; it is the mapped pen 7 that
    // lies outside 1 to 3.
    pen_table.entries[9].output_pen = 7;  // beyond the output pens
    write_file("PENS.P09", "IN;");
    LineCapture answers("N\nN\n");
    EXPECT_EQ(check_input_file("PENS"), 0);
    EXPECT_NE(answers.output().find("7 : Bad Pen number (allowed 1...3)"), std::string::npos);
    EXPECT_FALSE(input_stream.is_open());
    EXPECT_STREQ(file_names.input_file_name, "PENS.P??");
}

class ConfigOutputFile : public ::testing::Test {
protected:
    void SetUp() override {
        reset_config_state();
        program_state.menu_mode = false;
        program_state.activity = activity_plot_window_dialog;
        live_configuration.output_device = device_disk;
        live_configuration.output_format = format_ap7252a;
    }
    void TearDown() override { reset_config_state(); }

    TempDirectory directory_;
};

// The member asks tells whether the replacement question must appear; answers is the input waiting
// for it, empty where no question is expected.
struct OutputCase {
    const char* what;
    int16_t separate;
    std::vector<std::string> files;
    const char* answers;
    bool asks;
    int result;
};

TEST_F(ConfigOutputFile, ExistingFilesAreAskedFor) {
    const OutputCase cases[] = {
        {"nothing there", choice_yes, {}, "", false, 1},
        {"only the pen-0 file of a set", choice_yes, {"OUT.P00"}, "", false, 1},
        {"two pen files, yes", choice_yes, {"OUT.P00", "OUT.P01"}, "Y\n", true, 1},
        {"two pen files, no", choice_yes, {"OUT.P00", "OUT.P01"}, "N\n", true, 0},
        {"one pen file", choice_yes, {"OUT.P03"}, "N\n", true, 0},
        // One output file named OUT.P00 would be replaced: asked like any other.
        {"one output file OUT.P00", choice_no, {"OUT.P00"}, "N\n", true, 0},
        {"other files only", choice_no, {"OUT.HPN", "OTHER.P00"}, "", false, 1},
    };
    for (const OutputCase& c : cases) {
        // A new directory and cleared file names keep one case from seeing the files or the
        // completed name of the case before.
        TempDirectory directory;
        file_names = FileNames{};
        live_configuration.output_separate_files = c.separate;
        for (const std::string& file : c.files) write_file(file, "old");
        LineCapture lines(c.answers);
        EXPECT_EQ(check_output_file("out"), c.result) << c.what;
        // The completed name is stored whatever the answer: the rows answered with N return 0 and
        // still have it.
        EXPECT_STREQ(file_names.output_file_name, c.separate == choice_yes ? "OUT.P??" : "OUT.P00") << c.what;
        bool asked = lines.output().find("OUT.P") != std::string::npos &&
                     lines.output().find(": Existing file(s) will be replaced") != std::string::npos;
        EXPECT_EQ(asked, c.asks) << c.what << ": " << lines.output();
    }
}

TEST_F(ConfigOutputFile, PortsAreNeverAskedFor) {
    // A disk file with the name of the port exists, so a mere test for an existing file would ask
    // here.
    write_file("COM1", "a file named as the port");
    live_configuration.output_device = device_server;
    LineCapture lines;
    EXPECT_EQ(check_output_file("anything"), 1);
    EXPECT_STREQ(file_names.output_file_name, "COM1");
    EXPECT_EQ(lines.output(), "");
}

TEST_F(ConfigOutputFile, EmptyEntryKeepsTheCurrentName) {
    // The current name has no extension yet, so the empty entry must both take it over and
    // complete it, with "HPN" for this output format.
    set_name(file_names.output_file_name, "KEEP");
    live_configuration.output_format = format_hp74xx;
    EXPECT_EQ(check_output_file(""), 1);
    EXPECT_STREQ(file_names.output_file_name, "KEEP.HPN");
}

}  // namespace
