// The input's bytes as the readers take them from their block in memory: in file order across
// blocks, one byte given back and taken again, the place of the next byte for the reports, and
// nothing of a closed stream left for the one opened after it.
#include "files/input_bytes.h"

#include <gtest/gtest.h>

#include <string>

#include "files/file_services.h"
#include "messages/reporting.h"
#include "support/line_answers.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

class InputBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        program_state.menu_mode = false;
        program_state.activity = activity_plot_window_dialog;
    }
    void TearDown() override { close_file(input_stream); }

    // Bytes that tell their own place: byte n is n modulo 251.
    static std::string numbered(std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 251);
        return bytes;
    }

    TempDirectory directory;
    LineAnswers lines;
};

TEST_F(InputBytesTest, BytesComeInFileOrderAcrossBlocksWithOneGivenBack) {
    const std::size_t size = 3 * input_block_size + 123;
    write_file("IN.HP", numbered(size));
    ASSERT_EQ(open_file(input_stream, "IN.HP", "rb"), 1);
    for (std::size_t i = 0; i < size; ++i) {
        int c = take_input_byte();
        ASSERT_EQ(c, static_cast<int>(i % 251)) << i;
        if (i % 1000 == 0 || i % input_block_size == 0) {
            // The first byte of a block can be given back as well as any other.
            put_back_input_byte(c);
            ASSERT_EQ(input_position(), static_cast<long>(i));
            ASSERT_EQ(take_input_byte(), c);
        }
        ASSERT_EQ(input_position(), static_cast<long>(i + 1));
    }
    EXPECT_EQ(take_input_byte(), EOF);
    EXPECT_EQ(take_input_byte(), EOF);
    EXPECT_EQ(input_position(), static_cast<long>(size));
}

TEST_F(InputBytesTest, ReportsNameThePlaceOfTheNextByte) {
    write_file("IN.HP", numbered(input_block_size + 10));
    ASSERT_EQ(open_file(input_stream, "IN.HP", "rb"), 1);
    for (std::size_t i = 0; i < input_block_size + 5; ++i) take_input_byte();
    report_at_position("PA", "Unsupported comand", report_warning);
    EXPECT_NE(lines.output().find("(fpos=0x10005) PA"), std::string::npos) << lines.output();
}

TEST_F(InputBytesTest, TheNextFileInTheSlotStartsAtItsOwnFirstByte) {
    write_file("A.HP", "AAAAAAAAAA");
    write_file("B.HP", "BBBB");
    ASSERT_EQ(open_file(input_stream, "A.HP", "rb"), 1);
    EXPECT_EQ(take_input_byte(), 'A');
    // The next pen file takes the slot (its stream is often the same object again).
    ASSERT_EQ(open_file(input_stream, "B.HP", "rb"), 1);
    EXPECT_EQ(input_position(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(take_input_byte(), 'B');
    EXPECT_EQ(take_input_byte(), EOF);
    close_file(input_stream);
    EXPECT_EQ(take_input_byte(), EOF);
    EXPECT_EQ(input_position(), -1);
}

}  // namespace
