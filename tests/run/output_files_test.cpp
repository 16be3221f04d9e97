// Output file names and the opening of each output file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/line_io.h"
#include "drawing/plotter_output.h"
#include "run/output_files.h"
#include "run/run_state.h"
#include "support/line_answers.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

// Checks how an output file gets its name, how it is opened and when it appears on disk. Settings
// go into global structures: name_output_file turns the configured device, format and names into
// file_names.output_file_name, then open_output_for_pen opens the shared output_stream for one
// pen. Disk output shows up under its final name only after commit_replacements, plotter output
// goes through a spool file, and server output goes straight to the device. Naming therefore has
// to come before opening, and opening before committing.
struct NamingCase {
    int16_t device;
    int16_t output_format;
    int16_t separate;
    const char* given;
    const char* input;
    const char* expected;
    int pen_position;  // -1: none
};

const NamingCase naming_cases[] = {
    {device_disk, format_hp74xx, choice_no, "NAME", "", "NAME.HPN", 6},
    {device_disk, format_hp74xx, choice_no, "NAME.PLT", "", "NAME.PLT", 6},
    {device_disk, format_cil5000, choice_no, "name", "", "NAME.P00", 6},
    {device_disk, format_hp75xx, choice_yes, "NAME.PLT", "", "NAME.P??", 6},
    {device_disk, format_hp75xx, choice_yes, "NAME", "", "NAME.P??", 6},
    {device_disk, format_hp75xx, choice_yes, "", "C:\\DATA\\DRAW.HP", "DRAW.P??", 6},
    {device_disk, format_hp75xx, choice_no, "", "C:\\DATA\\DRAW.HP", "DRAW.HPN", 6},
    {device_disk, format_ap7252a, choice_no, "", "/plots/draw.hp", "DRAW.P00", 6},
    // Dots of a directory part are not the extension's.
    {device_disk, format_hp75xx, choice_yes, "..\\OUT", "", "..\\OUT.P??", 8},
    {device_disk, format_hp75xx, choice_yes, "..\\OUT.PLT", "", "..\\OUT.P??", 8},
    {device_disk, format_hp75xx, choice_no, "../OUT", "", "../OUT.HPN", 8},
    {device_server, format_hp75xx, choice_no, "ANYTHING", "", "COM1", -1},
    {device_plotter, format_hp75xx, choice_yes, "ANYTHING", "", "COM1", -1},
};

class OutputFiles : public ::testing::Test {
protected:
    // The reset replaces program_state as a whole, so the mode and the activity have to be set
    // after it. It does not touch output_stream, which is why TearDown closes that.
    void SetUp() override {
        reset_run_globals();
        program_state.menu_mode = false;
        program_state.activity = activity_plot_window_dialog;  // errors do not end the program
    }
    void TearDown() override { close_file(output_stream); }
    void use_disk_pen_files(int16_t format, const char* name) {
        live_configuration.output_device = device_disk;
        live_configuration.output_format = format;
        live_configuration.output_separate_files = choice_yes;
        run_formats.output_format = format;
        run_formats.output_separate = true;
        set_name(file_names.output_file_name, name);
        name_output_file();
    }

    // Members outlive TearDown, so the stream is closed while the directory still exists. Relative
    // file names in the tests land in this directory.
    TempDirectory directory;
    LineAnswers lines;
};

TEST_F(OutputFiles, NamesFollowDeviceFormatAndPenFiles) {
    for (const NamingCase& c : naming_cases) {
        live_configuration.output_device = c.device;
        live_configuration.output_format = c.output_format;
        live_configuration.output_separate_files = c.separate;
        live_configuration.output_port = 0;
        // Both names are set again on each pass, since name_output_file overwrites the output name
        // with its result. Otherwise a case would start from the name the previous one produced.
        set_name(file_names.output_file_name, c.given);
        set_name(file_names.input_file_name, c.input);
        name_output_file();
        EXPECT_STREQ(file_names.output_file_name, c.expected) << c.given << " / " << c.input;
        // Port names such as COM1 have no place for pen digits, so their cases leave the position
        // unchecked.
        if (c.pen_position >= 0) {
            EXPECT_EQ(output_files.pen_number_position, c.pen_position) << c.given;
        }
    }
}

TEST_F(OutputFiles, PortNamesInPortOrder) {
    const char* expected[] = {"COM1", "COM2", "LPT1", "LPT2", "LPT3", "PRN"};
    for (int16_t port = 0; port < 6; ++port) EXPECT_STREQ(port_device_name(port), expected[port]);
    live_configuration.output_device = device_server;
    // Ports count from 0, so 4 selects the fifth name in the list, LPT3.
    live_configuration.output_port = 4;
    name_output_file();
    EXPECT_STREQ(file_names.output_file_name, "LPT3");
}

// A one-digit pen is padded to two digits, 3 giving P03 and 12 giving P12. The digits are written
// into output_file_name itself, which holds the latest pen's name afterwards.
TEST_F(OutputFiles, EachPenFileIsCreatedUnderItsNumber) {
    use_disk_pen_files(format_hp75xx, "NAME");
    ASSERT_EQ(open_output_for_pen(3), 1);
    ASSERT_EQ(open_output_for_pen(12), 1);
    EXPECT_STREQ(file_names.output_file_name, "NAME.P12");
    // Under their names once the run puts them in place.
    EXPECT_FALSE(file_exists("NAME.P03"));
    // The pattern is spelled out here because output_file_name now reads "NAME.P12". One call puts
    // the files of both pens in place.
    ASSERT_EQ(commit_replacements(output_stream, "NAME.P??"), 1);
    EXPECT_TRUE(file_exists("NAME.P03"));
    EXPECT_TRUE(file_exists("NAME.P12"));
    EXPECT_NE(lines.output().find("Creating NAME.P03...\n"), std::string::npos) << lines.output();
    EXPECT_NE(lines.output().find("Creating NAME.P12...\n"), std::string::npos);
}

TEST_F(OutputFiles, OneOutputFileKeepsItsName) {
    live_configuration.output_device = device_disk;
    live_configuration.output_format = format_hp75xx;
    run_formats.output_format = format_hp75xx;
    set_name(file_names.output_file_name, "PLAN");
    name_output_file();
    // A position away from the origin, so that the check after the opening proves the opening
    // reset it.
    plotter_position = Point{5, 6};
    ASSERT_EQ(open_output_for_pen(7), 1);
    EXPECT_EQ(plotter_position, (Point{0, 0}));
    ASSERT_TRUE(output_stream.is_open());
    EXPECT_EQ(std::fputs("PA0,0;", output_stream.stream) >= 0, true);
    // The stream has not been closed yet and the text may still sit in its buffer. The contents
    // read back show that the commit completes the file as well as naming it.
    ASSERT_EQ(commit_replacements(output_stream, "PLAN.HPN"), 1);
    EXPECT_EQ(read_file("PLAN.HPN"), "PA0,0;");
}

TEST_F(OutputFiles, ExistingFileIsReplaced) {
    write_file("PLAN.HPN", "old contents");
    live_configuration.output_device = device_disk;
    live_configuration.output_format = format_hp75xx;
    run_formats.output_format = format_hp75xx;
    set_name(file_names.output_file_name, "PLAN");
    name_output_file();
    ASSERT_EQ(open_output_for_pen(1), 1);
    // Closing alone leaves the old file untouched; the commit is what replaces it. Nothing was
    // written to the new file, so the result is empty.
    close_file(output_stream);
    EXPECT_EQ(read_file("PLAN.HPN"), "old contents");
    ASSERT_EQ(commit_replacements(output_stream, "PLAN.HPN"), 1);
    EXPECT_EQ(read_file("PLAN.HPN"), "");
}

// For this format the call reports success, 1, without opening a stream, so a caller cannot take 1
// to mean that output_stream is open.
TEST_F(OutputFiles, SchematicOpensNothing) {
    run_formats.output_format = format_sch;
    set_name(file_names.output_file_name, "X.SCH");
    EXPECT_EQ(open_output_for_pen(1), 1);
    EXPECT_FALSE(output_stream.is_open());
    EXPECT_FALSE(file_exists("X.SCH"));
}

// A plot for the plotter is spooled: its size is known before its first byte goes out.
TEST_F(OutputFiles, PlotterOutputGoesToASpool) {
    live_configuration.output_device = device_plotter;
    live_configuration.output_port = 1;
    run_formats.output_format = format_hp75xx;
    name_output_file();
    plotter_position = Point{5, 6};
    ASSERT_EQ(open_output_for_pen(1), 1) << lines.output();
    EXPECT_TRUE(output_stream.is_open());
    // The spool has a name of its own, while output_file_name holds the port's name. Abandoning
    // the plot deletes the spool.
    EXPECT_STREQ(stream_file_name(output_stream), "PLOT0001.PLT");
    EXPECT_EQ(plotter_position.x, 0);
    EXPECT_NE(lines.output().find("Writing data...\n"), std::string::npos) << lines.output();
    EXPECT_EQ(lines.output().find("Begin for tool"), std::string::npos) << lines.output();
    abandon_plot();
    EXPECT_FALSE(file_exists("PLOT0001.PLT"));
}

// One file per pen: the operator is asked to put each pen in; no stops without a message.
TEST_F(OutputFiles, PlotterAsksForEachPen) {
    live_configuration.output_device = device_plotter;
    live_configuration.output_separate_files = choice_yes;
    run_formats.output_format = format_hp75xx;
    run_formats.output_separate = true;
    name_output_file();
    // Takes over from the fixture's lines for this test, so the dialogue is read from answers. Pen
    // 3 gets the "y" and pen 5 the "n".
    LineAnswers answers("y\nn\n");
    ASSERT_EQ(open_output_for_pen(3), 1);
    abandon_plot();
    // A refusal returns 0 like a failure but counts no error, and "Writing data..." is not printed
    // for pen 5.
    EXPECT_EQ(open_output_for_pen(5), 0);
    EXPECT_EQ(answers.output(), "Begin for tool 3 : (Y/N)\n"
                                "Press:  [ESC] for cancel\n"
                                "Writing data...\n"
                                "Begin for tool 5 : (Y/N)\n");
    EXPECT_EQ(reporting.error_count, 0);
    EXPECT_FALSE(output_stream.is_open());
}

TEST_F(OutputFiles, ServerOpensTheDeviceOnceForAllPens) {
    // The port's device is pointed at a plain file standing in for the printer.
    write_file("printer", "");
    std::string device = (directory.path() / "printer").string();
    // The variable carries the port's name: port 3 is LPT2. It belongs to the whole process, so it
    // is removed again before the test ends.
    setenv("DRAVINOX_LPT2", device.c_str(), 1);
    live_configuration.output_device = device_server;
    live_configuration.output_port = 3;
    live_configuration.output_separate_files = choice_yes;
    run_formats.output_format = format_hp75xx;
    run_formats.output_separate = true;
    name_output_file();
    ASSERT_EQ(open_output_for_pen(1), 1);
    std::fputs("first", output_stream.stream);
    // Kept to prove that the second pen goes on with the same open stream. The text of both pens
    // then follows in order, "first second".
    std::FILE* first_stream = output_stream.stream;
    ASSERT_EQ(open_output_for_pen(2), 1);
    EXPECT_EQ(output_stream.stream, first_stream);
    std::fputs(" second", output_stream.stream);
    close_file(output_stream);
    unsetenv("DRAVINOX_LPT2");
    EXPECT_EQ(read_file("printer"), "first second");
    EXPECT_EQ(lines.output().find("Creating"), std::string::npos);
}

// A device path that does not exist must make the opening fail with 0 and a message naming the
// port. Creating a plain file there would hide the missing printer.
TEST_F(OutputFiles, MissingServerDeviceIsReportedNotCreated) {
    std::string device = (directory.path() / "no-such-printer").string();
    setenv("DRAVINOX_LPT3", device.c_str(), 1);
    live_configuration.output_device = device_server;
    live_configuration.output_port = 4;
    run_formats.output_format = format_hp75xx;
    name_output_file();
    EXPECT_EQ(open_output_for_pen(1), 0);
    unsetenv("DRAVINOX_LPT3");
    EXPECT_FALSE(file_exists(device));
    EXPECT_NE(lines.output().find("LPT3: "), std::string::npos) << lines.output();
}

}  // namespace
