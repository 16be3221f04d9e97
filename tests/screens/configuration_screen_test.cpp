// The configuration screen on the in-memory screen: its 24 fields, the fields that appear and
// vanish, the offers that follow the output format, the language switch, loading another
// configuration file and the question on leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/configuration_screen.h"
#include "screens/screen_support.h"

namespace {

class ConfigurationScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        configuration_saved_flag = true;  // as after loading a file
    }
    // HP 75xx to HP 75xx on disk, record length 80, the offers of HP output in force.
    void hp_output() {
        saved_configuration.output_format = format_hp75xx;
        saved_configuration.output_units = units_hp;
        saved_configuration.output_coordinates = coordinates_absolute;
        saved_configuration.paper_size = paper_a3;
        live_configuration = saved_configuration;
        apply_output_format(format_hp75xx, false);
        saved_configuration = live_configuration;
    }
    // The cursor's row and column when key number step was asked for.
    std::pair<int, int> cursor_at(std::size_t step) const {
        return {console.at(step).cursor_row, console.at(step).cursor_column};
    }
    std::string text_of(int row) const { return console.row_trimmed(row); }
    std::string text_at(std::size_t step, int row) const { return console.trimmed_at(step, row); }
};

TEST_F(ConfigurationScreen, DrawsEveryVisibleFieldAndEditsTheFileNameFirst) {
    keys({key_escape});
    EXPECT_EQ(configuration_screen(), 1);
    ASSERT_EQ(console.steps.size(), 1u);
    const std::string title = std::string(message_text(2)) + message_text(29);
    EXPECT_EQ(console.row_at(0, 1).substr(40 - (title.size() + 1) / 2 - 1, title.size()), title);
    EXPECT_EQ(console.attribute_at_step(0, 29, 1), 14);
    EXPECT_EQ(console.attribute_at_step(0, 38, 1), 15);
    const std::vector<std::pair<int, std::string>> rows = {
        {3, "        Default configuration .... DRAVINOX.CFG"},
        {4, "        Language ............................................ English"},
        {5, "        Output device .......................................... Disk"},
        {6, ""},  // no port for disk output
        {7, ""},
        {9, "        Input file type ................ HP 75xx               [.HP ]"},
        {10, "         Separate file for each pen .............................. NO"},
        {11, ""},
        {12, "        Output file type ............... AP-7252A              [.P00]"},
        {13, "         Separate file for each pen .............................. NO"},
        {14, "         Coordinates ................... Full step        Incremental"},
        {15, "         Perform optimization .................................. Fast"},
        {16, "         Perform text vectorizing ............................... YES"},
        {17, "         Output record length (byte)...........................  1024"},
        {19, "        Paper Size Setting ................................... Metric"},
        {20, "        Default paper size ....................................... A4"},
        {22, "          Enter configuration filename : DRAVINOX.CFG"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(text_at(0, row), text) << row;
    EXPECT_EQ(console.attribute_at_step(0, 36, 3), 10);  // the file name in light green
    EXPECT_EQ(console.attribute_at_step(0, 9, 4), 7);
    EXPECT_EQ(cursor_at(0), std::make_pair(22, 42));
    EXPECT_EQ(program_state.activity, activity_main_menu);  // put back
}

TEST_F(ConfigurationScreen, TheCursorSkipsHiddenFieldsBothWays) {
    // Disk output to AP-7252A: no port, no port parameters, no record length number.
    std::vector<int> script(16, key_down);
    script.push_back(key_up);
    script.push_back(key_up);
    script.push_back(key_escape);
    console.keys.assign(script.begin(), script.end());
    configuration_screen();
    // Field by field: the row of the edit cursor at each key.
    const int rows[] = {22, 4, 5, 9, 9, 10, 12, 12, 13, 14, 14, 15, 16, 17, 19, 20, 22, 20, 19};
    ASSERT_EQ(console.steps.size(), std::size(rows));
    for (std::size_t step = 0; step < std::size(rows); ++step)
        EXPECT_EQ(cursor_at(step).first, rows[step]) << step;
    EXPECT_EQ(cursor_at(4).second, 66);   // the input extension, after "[."
    EXPECT_EQ(cursor_at(10).second, 57);  // the output coordinates
}

TEST_F(ConfigurationScreen, PlotterDeviceMovesAnLptPortOnAndDiskOffersItAgain) {
    hp_output();
    saved_configuration.output_port = 2;  // LPT1
    keys({key_enter, key_down, key_space, key_space, key_enter});  // Disk, Server, Plotter
    keys({key_up, key_space, key_enter, key_escape, key_escape});  // Disk again
    configuration_screen();
    // Plotter: LPT1 is withheld, the port moves to COM1 and its parameters appear.
    EXPECT_EQ(text_at(5, 5), "        Output device ....................................... Plotter");
    EXPECT_EQ(text_at(5, 6), "        Output port ............................................ COM1");
    EXPECT_EQ(text_at(5, 7), "          Port parameters: Rate=9600, Parity=   No, Stop=2,  Length=8");
    EXPECT_EQ(live_configuration.output_port, 0);
    // Disk again: the port vanishes and LPT1 is offered again.
    EXPECT_EQ(choice_lists.output_port[2].offer, offer_offered);
    EXPECT_EQ(text_at(8, 6), "");
    EXPECT_EQ(text_at(8, 7), "");
    EXPECT_EQ(cursor_at(8).first, 9);  // the cursor went on to the input format
    EXPECT_EQ(live_configuration.output_device, device_disk);
}

TEST_F(ConfigurationScreen, SwitchingToApOutputMovesWithheldChoicesOn) {
    hp_output();
    saved_configuration.output_device = device_plotter;
    saved_configuration.text_vectorizing = choice_no;
    saved_configuration.paper_size = paper_a0;
    // To the output format: Language, Device, Port, four port parameters, Input format,
    // extension, separate files, Output format.
    std::vector<int> script = {key_enter};
    for (int i = 0; i < 10; ++i) script.push_back(key_down);
    script.push_back(key_space);  // HP 75xx -> AP-7252A
    script.push_back(key_enter);
    script.push_back(key_escape);
    console.keys.assign(script.begin(), script.end());
    configuration_screen();
    EXPECT_EQ(live_configuration.output_format, format_ap7252a);
    EXPECT_EQ(live_configuration.output_device, device_disk);
    EXPECT_EQ(live_configuration.output_coordinates, coordinates_incremental);
    EXPECT_EQ(live_configuration.output_units, units_full_step);
    EXPECT_EQ(live_configuration.text_vectorizing, choice_yes);
    EXPECT_EQ(live_configuration.paper_size, paper_a4);  // A0 is not offered for AP-7252A
    EXPECT_EQ(offers_of(choice_lists.paper_size), "0101010122");
    std::size_t after = console.steps.size() - 1;
    EXPECT_EQ(text_at(after - 1, 5), "        Output device .......................................... Disk");
    EXPECT_EQ(text_at(after - 1, 6), "");
    EXPECT_EQ(text_at(after - 1, 7), "");
    EXPECT_EQ(text_at(after - 1, 14), "         Coordinates ................... Full step        Incremental");
    EXPECT_EQ(text_at(after - 1, 16), "         Perform text vectorizing ............................... YES");
    EXPECT_EQ(text_at(after - 1, 17), "         Output record length (byte)...........................  1024");
    EXPECT_EQ(text_at(after - 1, 20), "        Default paper size ....................................... A4");
}

TEST_F(ConfigurationScreen, ChangingTheLanguageRedrawsEverythingAndReturnsToTheLanguage) {
    keys({key_enter, key_space, key_enter, key_escape, key_escape});
    configuration_screen();
    ASSERT_EQ(console.steps.size(), 5u);  // the last one answers the save question
    const std::string russian_title = std::string(message_text_in(2, 1)) + message_text_in(29, 1);
    EXPECT_NE(console.row_at(3, 1).find(russian_title), std::string::npos);
    for (int label : {31, 32, 34, 35, 36, 38, 40, 46, 47, 48}) {
        bool found = false;
        for (int row = 3; row <= 20; ++row)
            found = found || console.row_at(3, row).find(message_text_in(label, 1)) != std::string::npos;
        EXPECT_TRUE(found) << label;
    }
    EXPECT_EQ(cursor_at(3).first, 4);  // on the language field
    EXPECT_EQ(live_configuration.language, language_russian);
}

TEST_F(ConfigurationScreen, SeparateFilesMakeTheExtensionFieldsVanish) {
    // Input: separate files YES hides the input extension; output likewise.
    keys({key_enter, key_down, key_down, key_down, key_down, key_space, key_enter});
    keys({key_down, key_down, key_space, key_enter, key_escape, key_escape});
    configuration_screen();
    std::size_t after_input = 7;
    EXPECT_EQ(text_at(after_input - 1, 9), "        Input file type ................ HP 75xx               [.HP ]");
    EXPECT_EQ(text_at(after_input, 9), "        Input file type ................ HP 75xx");
    std::size_t last = console.steps.size() - 1;
    EXPECT_EQ(text_at(last, 12), "        Output file type ............... AP-7252A");
    EXPECT_EQ(text_at(last, 13), "         Separate file for each pen ............................. YES");
    EXPECT_EQ(input_pen_range.last, 24);
    EXPECT_EQ(output_pen_range.last, 24);
}

TEST_F(ConfigurationScreen, LeavingAsksToSaveOnlyWhenSomethingDiffers) {
    struct Case {
        const char* name;
        bool saved_flag;
        std::vector<int> keys;
        bool asked;
    };
    const Case cases[] = {
        {"unchanged from a file: no question", true, {key_escape}, false},
        {"without a configuration file: asked", false, {key_escape, key_escape}, true},
        {"a change: asked", true, {key_enter, key_down, key_down, key_space, key_enter, key_escape, key_escape},
         true},
    };
    for (const Case& c : cases) {
        reset_config_state();
        program_state.menu_mode = true;
        configuration_saved_flag = c.saved_flag;
        console.steps.clear();
        console.keys.assign(c.keys.begin(), c.keys.end());
        EXPECT_EQ(configuration_screen(), 1) << c.name;
        bool asked = false;
        for (std::size_t step = 0; step < console.steps.size(); ++step)
            asked = asked || console.row_at(step, question_row).find("Save this configuration? ") != std::string::npos;
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_FALSE(file_exists("DRAVINOX.CFG")) << c.name;  // never answered yes
    }
}

TEST_F(ConfigurationScreen, YesSavesTheEditedValuesUnderTheFileName) {
    configuration_saved_flag = false;
    keys({key_enter, key_space, key_enter, key_escape, key_space, key_enter});
    EXPECT_EQ(configuration_screen(), 1);
    EXPECT_EQ(read_file("DRAVINOX.CFG").substr(0, 14), "DXCFG_V1 1 0 1");
    EXPECT_TRUE(configuration_saved_flag);
    EXPECT_EQ(saved_configuration.language, language_russian);
}

TEST_F(ConfigurationScreen, EscKeepsTheEditedValuesWhateverTheAnswer) {
    keys({key_enter, key_down, key_space, key_enter, key_escape, key_escape});  // device Server
    configuration_screen();
    EXPECT_EQ(saved_configuration.output_device, device_server);
    EXPECT_EQ(live_configuration.output_device, device_server);
}

TEST_F(ConfigurationScreen, DefaultExtensions) {
    struct Case {
        const char* name;
        std::vector<int> typed;
        const char* stored;
        bool refused;
    };
    const Case cases[] = {
        {"a blank in front is dropped", {' ', 'p', '0'}, "P0", false},
        {"a blank behind is kept", {'p', '0', ' '}, "P0 ", false},
        {"nothing but blanks", {' ', ' '}, "HP", true},
        {"a wildcard is no extension", {'h', 'p', '?'}, "HP", true},
        {"nor is a dot", {'.', 'h'}, "HP", true},
    };
    for (const Case& c : cases) {
        reset_config_state();
        program_state.menu_mode = true;
        configuration_saved_flag = true;
        console.keys.assign({key_enter, key_down, key_down, key_down});
        for (int key : c.typed) console.keys.push_back(key);
        console.keys.push_back(key_enter);
        if (c.refused) console.keys.push_back('k');  // the error's key
        console.keys.push_back(key_escape);
        console.keys.push_back(key_escape);
        configuration_screen();
        EXPECT_STREQ(format_defaults[format_hp75xx].input_extension, c.stored) << c.name;
        EXPECT_FALSE(configuration_saved_flag) << c.name;  // an edited extension: the file differs
        EXPECT_EQ(reporting.error_count, 0) << c.name;     // reset on leaving
    }
}

TEST_F(ConfigurationScreen, RecordLengthUpTo16384) {
    hp_output();
    // To the record length: Language, Device, Input format, extension, separate, Output
    // format, extension, separate, units, coordinates, optimization, vectorizing, length.
    std::vector<int> script = {key_enter};
    for (int i = 0; i < 12; ++i) script.push_back(key_down);
    for (int key : std::initializer_list<int>{'1', '6', '3', '8', '5', key_enter, 'k', '1', '6', '3', '8', '4', key_enter, key_escape})
        script.push_back(key);
    script.push_back(key_escape);
    console.keys.assign(script.begin(), script.end());
    configuration_screen();
    EXPECT_EQ(live_configuration.output_record_length, 16384);
    bool refused = false;
    for (std::size_t step = 0; step < console.steps.size(); ++step)
        refused = refused || console.trimmed_at(step, status_row).find("Number must be less then  16384") !=
                                 std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(ConfigurationScreen, ARecordLengthOfZeroShowsDashes) {
    hp_output();
    saved_configuration.output_record_length = 0;
    keys({key_escape});
    configuration_screen();
    EXPECT_EQ(text_of(17), "         Output record length (byte)...........................   ---");
}

TEST_F(ConfigurationScreen, LoadingAnotherConfigurationFile) {
    write_file("OTHER.CFG", "DXCFG_V1 0 0 1 2 2 1 0 2 0 0 0 80 1 2 3 0 1 1 1 0 1 0\r\n");
    write_file("BAD.CFG", "something else\r\n");
    // A missing file: the name stays, the file is offered for saving on leaving.
    keys({'n', 'e', 'w', key_enter, key_escape, key_escape});
    configuration_screen();
    EXPECT_STREQ(file_names.configuration_file_name, "NEW.CFG");
    EXPECT_FALSE(configuration_saved_flag);

    // A bad file: reported, the old name stays and the field is edited again.
    keys({'b', 'a', 'd', key_enter, 'k', key_escape, key_escape});
    configuration_screen();
    EXPECT_STREQ(file_names.configuration_file_name, "NEW.CFG");

    // A good file: loaded, and the screen drawn again from its values with the cursor on the
    // language.
    console.steps.clear();
    keys({'o', 't', 'h', 'e', 'r', key_enter, key_escape, key_escape});
    configuration_screen();
    EXPECT_STREQ(file_names.configuration_file_name, "OTHER.CFG");
    EXPECT_EQ(saved_configuration.output_format, format_hp75xx);
    std::size_t after = 6;
    EXPECT_EQ(text_at(after, 3), "        Default configuration .... OTHER.CFG");
    EXPECT_EQ(text_at(after, 12), "        Output file type ............... HP 75xx               [.HPN]");
    EXPECT_EQ(cursor_at(after).first, 4);
}

TEST_F(ConfigurationScreen, APatternAsTheFileNameOpensThePicker) {
    write_file("A.CFG", "DXCFG_V1 0 0 1 2 2\r\n");
    write_file("B.CFG", "DXCFG_V1 0 0 1 2 5\r\n");
    keys({'*', key_enter, key_right, key_enter, key_escape, key_escape});
    configuration_screen();
    EXPECT_STREQ(file_names.configuration_file_name, "B.CFG");
    EXPECT_EQ(saved_configuration.output_format, format_cil5000);
}

}  // namespace
