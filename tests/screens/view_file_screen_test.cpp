// The graphics view's screen on the in-memory screen: the proposed file, the mirror image
// under it, and Esc stepping back.
#include <gtest/gtest.h>

#include "drawing/run_data.h"
#include "files/file_services.h"
#include "screens/screen_support.h"
#include "screens/view_file_screen.h"

namespace {

class ViewFileScreen : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        run_settings = RunSettings{};
        write_file("PLOT.P00", "x");  // AP-7252A output, the view's input
    }
    void TearDown() override {
        close_file(input_stream);
        run_settings = RunSettings{};
        ScreenTest::TearDown();
    }
};

TEST_F(ViewFileScreen, ProposesTheLastOutputAndAsksForTheMirrorUnderIt) {
    set_name(file_names.output_file_name, "PLOT.HPG");
    keys({key_enter, key_space, key_enter});
    EXPECT_EQ(choose_view_file(), 1);
    EXPECT_EQ(program_state.activity, activity_graphics_view);
    const std::string title = std::string(message_text(2)) + message_text(10);
    EXPECT_NE(console.row_at(0, 1).find(title), std::string::npos);
    EXPECT_EQ(console.trimmed_at(0, 3), "     Input format    : AP-7252A");
    EXPECT_EQ(console.trimmed_at(0, 5), "     Input filename  : PLOT.P00");  // PLOT with the view's extension
    EXPECT_EQ(console.row_trimmed(7), "     Plot image (Normal/Mirror): Mirror");
    EXPECT_EQ(run_settings.mirror, 1);
    EXPECT_TRUE(input_stream.is_open());
    EXPECT_STREQ(file_names.output_file_name, "PLOT");  // the proposal cut it
}

TEST_F(ViewFileScreen, EscOnTheMirrorGoesBackAndEscOnTheFileLeaves) {
    keys({key_enter, key_enter, key_escape, key_escape});
    EXPECT_EQ(choose_view_file(), 27);
    // "*.P00" opened the picker; after the mirror's Esc the file field again, row 7 cleared.
    EXPECT_EQ(console.trimmed_at(0, 5), "     Input filename  : *.P00");
    EXPECT_EQ(console.at(2).cursor_row, 7);
    EXPECT_EQ(console.at(3).cursor_row, 5);
    EXPECT_EQ(console.trimmed_at(3, 7), "");
}

}  // namespace
