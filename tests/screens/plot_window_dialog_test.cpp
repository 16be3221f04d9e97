// The plot window dialog on the in-memory screen: its fields in order, Esc stepping back one
// field, the window limits and their checks, and the rows that move up when fields are not
// asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/hard_clip.h"
#include "drawing/run_data.h"
#include "files/file_services.h"
#include "platform/codepage866.h"
#include "platform/serial_port.h"
#include "screens/plot_window_dialog.h"
#include "screens/screen_support.h"

namespace {

class PlotWindowDialog : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        write_file("DRAW.HP", "IN;SP1;PA0,0;PD1000,1000;PU;");
        run_settings = RunSettings{};
        program_state.activity = activity_main_menu;
        prepare_run_formats();
    }
    void TearDown() override {
        close_file(input_stream);
        run_settings = RunSettings{};
        ScreenTest::TearDown();
    }
    void same_formats() {
        live_configuration.output_format = format_hp75xx;
        live_configuration.output_units = units_hp;
        saved_configuration = live_configuration;
        apply_output_format(format_hp75xx, false);
        prepare_run_formats();
    }
    int row_at(std::size_t step) const { return console.at(step).cursor_row; }
    // The input file typed by name (four letters and Enter), then a script.
    void script(std::initializer_list<int> codes) {
        console.keys.assign({'D', 'R', 'A', 'W', key_enter});
        for (int code : codes) console.keys.push_back(code);
    }
    bool shown_anywhere(const std::string& text) const {
        for (std::size_t step = 0; step < console.steps.size(); ++step)
            for (int row = 1; row <= 25; ++row)
                if (console.row_at(step, row).find(text) != std::string::npos) return true;
        return false;
    }
};

const std::vector<int> accept_everything = {key_enter, key_enter, key_enter, key_enter, key_enter, key_enter,
                                            key_enter, key_enter, key_enter, key_enter, key_enter, key_enter};

TEST_F(PlotWindowDialog, EveryFieldInTurnWhenTheFormatsDiffer) {
    console.keys.assign(accept_everything.begin(), accept_everything.end());
    EXPECT_EQ(plot_window_dialog(), 1);
    EXPECT_EQ(console.keys.size(), 0u);
    EXPECT_EQ(program_state.activity, activity_plot_window_dialog);
    EXPECT_EQ(cells(console, 36, 1, 8), "DRAVINOX");
    EXPECT_EQ(console.attribute_at(36, 1), 14);
    const std::vector<std::pair<int, std::string>> rows = {
        {2, "                            HP 75xx  ---> AP-7252A"},
        {5, "     Input filename  : DRAW.HP"},
        {7, "     Output filename : DRAW.P00"},
        {9, "     Paper size: A4"},
        {11, "     Plot window:  Centered"},
        {12, "       Minimum x,y :    0.00mm,   0.00mm"},
        {13, "       Maximum x,y :  297.00mm, 210.00mm"},
        {15, "     Plot orientation:  Normal"},
        {17, "     Scale factor: 1.000"},
        {19, "     Plot image (Normal/Mirror): Normal"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(console.row_trimmed(row), text) << row;
    EXPECT_EQ(console.attribute_at(24, 5), 10);  // the names in light green
    EXPECT_EQ(console.attribute_at(8, 12), 10);  // and the limits
    EXPECT_EQ(run_settings.window_mode, window_centered);
    EXPECT_EQ(run_settings.orientation, 0);  // automatic became Normal
    EXPECT_STREQ(file_names.input_file_name, "DRAW.HP");
    EXPECT_TRUE(input_stream.is_open());
    // The input field starts from "*." and the default extension: Enter alone opened the picker.
    EXPECT_EQ(console.trimmed_at(0, 5), "     Input filename  : *.HP");
    EXPECT_NE(console.row_at(1, 1).find(" *.HP "), std::string::npos);
}

TEST_F(PlotWindowDialog, EscOnTheInputFieldLeavesAndForgetsThePattern) {
    std::snprintf(file_names.input_file_pattern, sizeof file_names.input_file_pattern, "D*.HP");
    keys({key_escape});
    EXPECT_EQ(plot_window_dialog(), dialog_left_with_escape);
    EXPECT_EQ(console.trimmed_at(0, 5), "     Input filename  : D*.HP");  // offered again
    EXPECT_STREQ(file_names.input_file_pattern, "");
}

TEST_F(PlotWindowDialog, EscStepsBackOneField) {
    struct Case {
        const char* name;
        int fields_accepted;  // fields accepted before the Esc, the input file among them
        int row_after;        // the row being edited after the Esc
    };
    const Case cases[] = {
        {"output back to input", 1, 5},
        {"paper back to output", 2, 7},
        {"window mode back to paper", 3, 9},
        {"first window field back to the window mode", 4, 11},
        {"second window field back to the window mode", 5, 11},
        {"orientation back to the first window field", 8, 12},
        {"scale back to orientation", 9, 15},
        {"image back to scale", 10, 17},
    };
    for (const Case& c : cases) {
        console.steps.clear();
        script({});
        for (int i = 1; i < c.fields_accepted; ++i) console.keys.push_back(key_enter);
        console.keys.push_back(key_escape);
        console.keys.push_back(key_escape);  // then leave, field by field
        for (int i = 0; i < 12; ++i) console.keys.push_back(key_escape);
        EXPECT_EQ(plot_window_dialog(), dialog_left_with_escape) << c.name;
        std::size_t after = static_cast<std::size_t>(c.fields_accepted) + 5;
        EXPECT_EQ(row_at(after), c.row_after) << c.name;
    }
}

TEST_F(PlotWindowDialog, LeavingAWindowFieldAfterTheFirstClearsTheLimits) {
    script({key_enter, key_enter, key_enter, key_enter, key_escape, key_escape});
    keys({key_escape, key_escape, key_escape, key_escape});
    plot_window_dialog();
    EXPECT_EQ(console.trimmed_at(9, 12).substr(0, 19), "       Minimum x,y ");
    EXPECT_EQ(console.trimmed_at(10, 12), "");  // back on the window mode, the limits gone
    EXPECT_EQ(console.trimmed_at(10, 13), "");
    EXPECT_EQ(row_at(10), 11);
}

TEST_F(PlotWindowDialog, WithinOnePassTheLimitsOnlyShrink) {
    // Minimum x 10 (Up ends that edit, the field is edited again), then 5 is below it.
    script({key_enter, key_enter, key_enter, '1', '0', key_up, '5', key_enter, 'k', key_escape});
    // Back on the window mode: the limits come back from the hard-clip area; 5 is taken now.
    keys({key_enter, '5', key_enter, key_escape, key_escape, key_escape, key_escape, key_escape, key_escape});
    plot_window_dialog();
    EXPECT_NE(console.row_at(13, status_row).find("Bad number (allowed 10.000...297.000)"), std::string::npos);
    EXPECT_EQ(console.at(18).cursor_column, 32);  // 5 taken: on to the minimum y
    EXPECT_EQ(console.at(18).cursor_row, 12);
}

TEST_F(PlotWindowDialog, WindowValuesAreChecked) {
    struct Case {
        const char* name;
        int field;  // 0 to 3: minimum x, minimum y, maximum x, maximum y
        const char* typed;
        const char* refusal;
    };
    const Case cases[] = {
        {"minimum x below the sheet", 0, "-1", "Bad number (allowed 0.000...297.000)"},
        {"minimum y above the sheet", 1, "211", "Bad number (allowed 0.000...210.000)"},
        {"text that is no number", 2, "abc", "Bad number (allowed 0.000...297.000)"},
    };
    for (const Case& c : cases) {
        console.steps.clear();
        script({key_enter, key_enter, key_enter});
        for (int i = 0; i < c.field; ++i) console.keys.push_back(key_enter);
        for (const char* p = c.typed; *p; ++p) console.keys.push_back(*p);
        console.keys.push_back(key_enter);
        console.keys.push_back('k');
        for (int i = 0; i < 14; ++i) console.keys.push_back(key_escape);
        plot_window_dialog();
        EXPECT_TRUE(shown_anywhere(c.refusal)) << c.name;
    }
}

TEST_F(PlotWindowDialog, TheScaleGoesFrom0001To1000) {
    script({key_enter, key_enter, key_enter, key_enter, key_enter, key_enter, key_enter, key_enter, '0',
            key_enter, 'k', '2', '.', '5', key_enter, key_enter});
    EXPECT_EQ(plot_window_dialog(), 1);
    EXPECT_TRUE(shown_anywhere("Bad number (allowed 0.001...1000)"));
    EXPECT_EQ(run_settings.scale_factor, 2.5);
    EXPECT_EQ(console.row_trimmed(17), "     Scale factor: 2.500");
}

TEST_F(PlotWindowDialog, SameFormatsPlaceAsInTheInputAndMoveTheImageUp) {
    same_formats();
    // Input, output, paper (A3 for HP 75xx), window mode As_in_the_input_file, image.
    // Input, output, paper (A3 for HP 75xx), window mode As_in_the_input_file, then Esc on
    // the image; Centered, the four window fields, orientation, scale, image.
    script({key_enter, key_enter, key_enter, key_escape, key_space, key_enter});
    keys({key_enter, key_enter, key_enter, key_enter, key_enter, key_enter, key_enter});
    EXPECT_EQ(plot_window_dialog(), 1);
    // The first image question came on row 15; Esc went back to the window mode on row 11.
    EXPECT_EQ(row_at(8), 15);
    EXPECT_EQ(console.trimmed_at(8, 11), "     Plot window:  As_in_the_input_file");
    EXPECT_EQ(row_at(9), 11);
    // Then Centered: the window fields, orientation and scale follow as usual.
    EXPECT_EQ(console.row_trimmed(11), "     Plot window:  Centered");
    EXPECT_EQ(console.row_trimmed(19), "     Plot image (Normal/Mirror): Normal");
}

TEST_F(PlotWindowDialog, AsInTheInputFileSkipsWindowOrientationAndScale) {
    same_formats();
    script({key_enter, key_enter, key_enter, key_space, key_enter});
    EXPECT_EQ(plot_window_dialog(), 1);
    EXPECT_EQ(run_settings.window_mode, window_as_input);
    EXPECT_EQ(run_settings.mirror, 1);
    EXPECT_EQ(console.row_trimmed(15), "     Plot image (Normal/Mirror): Mirror");
    EXPECT_EQ(console.row_trimmed(12), "       Minimum x,y :   29.00mm,   5.00mm");
    EXPECT_EQ(run_settings.orientation, 2);  // not asked: still automatic
}

TEST_F(PlotWindowDialog, UsPaperShowsTheLimitsInInches) {
    live_configuration.paper_system = paper_us;
    mark_paper_sizes(paper_us);
    live_configuration.paper_size = paper_a;
    saved_configuration = live_configuration;
    script({key_enter, key_enter, key_enter, key_escape, key_escape, key_escape, key_escape, key_escape});
    plot_window_dialog();
    EXPECT_EQ(console.trimmed_at(8, 12), "       Minimum x,y :   0.000\",   0.000\"");
    EXPECT_EQ(console.trimmed_at(8, 13), "       Maximum x,y :  11.000\",   8.500\"");
}

TEST_F(PlotWindowDialog, RussianLimitsKeepTheirNumbersUnderTheWindowFields) {
    live_configuration.language = language_russian;
    script({key_enter, key_enter, key_enter, key_escape, key_escape, key_escape, key_escape, key_escape});
    plot_window_dialog();
    EXPECT_EQ(console.row_at(8, 12).substr(7, 14), utf8_to_cp866("Мин.    x,y : "));
    EXPECT_EQ(console.row_at(8, 12).substr(21, 10), "   0.00mm,");
    EXPECT_EQ(console.row_at(8, 13).substr(7, 14), utf8_to_cp866("Макс.   x,y : "));
}

TEST_F(PlotWindowDialog, AnExistingOutputIsReplacedOnlyAfterAYes) {
    write_file("DRAW.P00", "old");
    // No: the output field again; then yes.
    script({key_enter, key_enter, key_enter, key_space, key_enter});
    keys({key_escape, key_escape, key_escape});
    plot_window_dialog();
    EXPECT_TRUE(shown_anywhere("DRAW.P00: Existing file(s) will be replaced"));
    EXPECT_EQ(row_at(7), 7);  // after the no: the output field again
    EXPECT_EQ(row_at(10), 9);  // after the yes: the paper
}

TEST_F(PlotWindowDialog, ATypedWildcardOutputNameIsRefused) {
    script({'*', key_enter, 'k', key_escape, key_escape});
    plot_window_dialog();
    EXPECT_TRUE(shown_anywhere("*: Invalid parameter(s)"));
}

TEST_F(PlotWindowDialog, ThePaperChosenHoldsForTheRun) {
    script({key_enter, key_space, key_enter, key_escape, key_escape, key_escape, key_escape});
    plot_window_dialog();
    EXPECT_EQ(live_configuration.paper_size, paper_a3);
    EXPECT_EQ(saved_configuration.paper_size, paper_a3);  // a run starts from the saved copy
    EXPECT_FALSE(configuration_saved_flag);
}

TEST_F(PlotWindowDialog, AFailedHardClipStartsAgainFromTheInputFile) {
    same_formats();
    live_configuration.output_device = device_plotter;  // HP 75xx plotter: its own paper
    MemorySerialPort unplugged;
    unplugged.connected = false;
    install_serial_port(0, &unplugged);
    // The wait for the plotter polls the keyboard once (x goes there); "Plotter not ready"
    // answered no: the dialog starts again with the input file.
    script({'x', key_enter, key_escape});
    EXPECT_EQ(plot_window_dialog(), dialog_left_with_escape);
    install_serial_port(0, nullptr);
    EXPECT_NE(console.row_at(6, status_row).find("COM1: Plotter not ready"), std::string::npos);
    EXPECT_EQ(row_at(7), 5);
    EXPECT_EQ(console.trimmed_at(7, 7), "");
}

TEST_F(PlotWindowDialog, AnHp75xxPlotterSkipsThePaperAndMovesTheRowsUpByTwo) {
    same_formats();
    live_configuration.output_device = device_plotter;
    MemorySerialPort plotter;
    plotter.answer_after("OH;", "-16180,-11090,16180,11090\r");
    install_serial_port(0, &plotter);
    // Input; no output field (the port) and no paper; window mode; the image.
    script({key_enter, key_enter});
    EXPECT_EQ(plot_window_dialog(), 1);
    install_serial_port(0, nullptr);
    EXPECT_EQ(console.row_trimmed(7), "     Output filename : COM1");
    EXPECT_EQ(console.row_trimmed(9), "     Plot window:  As_in_the_input_file");
    EXPECT_EQ(console.row_trimmed(10).substr(0, 20), "       Minimum x,y :");
    EXPECT_EQ(console.row_trimmed(13), "     Plot image (Normal/Mirror): Normal");
    EXPECT_NE(plotter.sent.find("OH;"), std::string::npos);
}

}  // namespace
