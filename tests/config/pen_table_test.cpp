// The pen table in memory and its DRAVINOX_TOL_V1 file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <string>

#include "config_support.h"
#include "support/temp_dir.h"

namespace {

// Tests loading, saving and choosing pen table files, which consist of a 16-byte header and
// records of 152 bytes, one for a pair of input and output formats. A load looks for the record of
// the configured pair, fills pen_table and remembers the pair and the record position. A save
// relies on these remembered values to rewrite the record in place, to append it or, after a bad
// file, to start the file anew. A table marked as loaded is not read again, so tests that need a
// second read clear that flag first.
const std::string header = "DRAVINOX_TOL_V1\n";

// One record: the pair, then 25 entries; entry n has output pen n + offset, size n * 300 + 1.
std::string record(int input_format, int output_format, int offset) {
    std::string bytes;
    bytes += static_cast<char>(input_format);
    bytes += static_cast<char>(output_format);
    for (int pen = 0; pen < pen_entry_count; ++pen) {
        // The size takes two bytes, low byte first: pen 7 has 2101 = 0x0835, stored as 35 08. With
        // six bytes an entry and two for the pair, a record has 2 + 25 * 6 = 152 bytes.
        int size = pen * 300 + 1;
        bytes += static_cast<char>(pen + offset);
        bytes += static_cast<char>(size & 0xff);
        bytes += static_cast<char>(size >> 8);
        bytes += static_cast<char>(pen);
        bytes += static_cast<char>(pen + 1);
        bytes += static_cast<char>(pen + 2);
    }
    return bytes;
}

class PenTableFile : public ::testing::Test {
protected:
    void SetUp() override {
        reset_config_state();
        live_configuration.input_format = format_hp75xx;
        live_configuration.output_format = format_ap7252a;
    }
    void TearDown() override { reset_config_state(); }

    // The name is copied to a member buffer because load_pen_table completes it in place: "t"
    // comes back as "T.PEN", which the tests can then check.
    int load(const char* name) {
        set_name(buffer_, name);
        return load_pen_table(buffer_);
    }
    // Gives the entries known values, so that a test can see whether a load replaced them or left
    // them alone.
    void fill_memory(int8_t output_pen) {
        for (PenEntry& entry : pen_table.entries) entry = PenEntry{output_pen, 1234, 1, 2, 3};
    }

    TempDirectory directory_;
    LineCapture lines_;
    char buffer_[name_buffer_size] = "";
};

// In a child process: the save with the files it may write limited to a size, a write past
// it failing; the child ends with the save's result.
[[noreturn]] void save_with_size_limit(rlim_t bytes, const char* name) {
    // By default this signal ends the process at the size limit. Ignored, it lets the write return
    // an error, which the save can then handle.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::exit(save_pen_table(name));
}

TEST_F(PenTableFile, EntriesAreReadLittleEndianFromTheRecordOfThePair) {
    // The first record shares only the output format with the wanted pair and the third only the
    // input format, so both bytes have to be compared. The offsets show which record was read:
    // entry 7 would have output pen 47 or 57 in the other two.
    write_file("T.PEN", header + record(1, 3, 40) + record(2, 3, 0) + record(2, 4, 50));
    EXPECT_EQ(load("t"), 1);
    EXPECT_STREQ(buffer_, "T.PEN");
    EXPECT_TRUE(pen_table.loaded);
    EXPECT_TRUE(pen_table.file_valid);
    EXPECT_EQ(pen_table.record_position, 16 + 152);
    EXPECT_EQ(pen_table.pair_input_format, format_hp75xx);
    EXPECT_EQ(pen_table.pair_output_format, format_ap7252a);
    const PenEntry& entry = pen_table.entries[7];
    EXPECT_EQ(entry.output_pen, 7);
    EXPECT_EQ(entry.pen_size, 2101);
    EXPECT_EQ(entry.pen_speed, 7);
    EXPECT_EQ(entry.pen_acceleration, 8);
    EXPECT_EQ(entry.pen_force, 9);
    EXPECT_EQ(pen_table.entries[24].pen_size, 7201);
}

TEST_F(PenTableFile, LoadedTableIsNotReadAgain) {
    write_file("T.PEN", header + record(2, 3, 0));
    ASSERT_EQ(load("T.PEN"), 1);
    write_file("T.PEN", "garbage");
    // The file is unreadable as a table by now, so a result of 1 without a message shows that the
    // load did not look at it.
    EXPECT_EQ(load("T.PEN"), 1);
    EXPECT_EQ(pen_table.entries[3].output_pen, 3);
    EXPECT_EQ(lines_.output(), "");
}

TEST_F(PenTableFile, HeaderOnlyFileGivesANewTableAppendedAtSixteen) {
    write_file("H.PEN", header);
    fill_memory(9);
    EXPECT_EQ(load("H.PEN"), 1);
    // A valid file without the pair gives an empty table that does not count as loaded. Its record
    // position is the end of the file, where the save appends.
    EXPECT_FALSE(pen_table.loaded);
    EXPECT_TRUE(pen_table.file_valid);
    EXPECT_EQ(pen_table.record_position, 16);
    for (const PenEntry& entry : pen_table.entries) {
        EXPECT_EQ(entry.output_pen, -1);
        EXPECT_EQ(entry.pen_size, 0);
        EXPECT_EQ(entry.pen_force, 0);
    }
    pen_table.entries[2] = PenEntry{-1, 0x1234, 10, 20, 30};
    ASSERT_EQ(save_pen_table("H.PEN"), 1);
    std::string file = read_file("H.PEN");
    ASSERT_EQ(file.size(), 16u + 152u);
    EXPECT_EQ(file.substr(0, 16), header);
    EXPECT_EQ(file.substr(16, 2), std::string("\x02\x03", 2));
    // Entry 2 starts at 16 + 2 + 2 * 6 = 30. Output pen -1 is stored as ff and size 0x1234 as 34
    // 12.
    EXPECT_EQ(file.substr(18 + 12, 6), std::string("\xff\x34\x12\x0a\x14\x1e", 6));
    EXPECT_NE(lines_.output().find("Saving Pen Table file... "), std::string::npos);
}

struct BadFileCase {
    const char* what;
    std::string bytes;
};

// Behind the header the length must be a multiple of 152, so 151 and 153 bytes both fail. The
// garbage needs its explicit length of 13 because its first byte is zero, which would end a plain
// C string at once.
const BadFileCase bad_file_cases[] = {
    {"16 + 151 bytes", header + record(2, 3, 0).substr(0, 151)},
    {"a record and a byte", header + record(2, 3, 0) + "x"},
    {"other magic", "DRAVINOX_TOL_V2\n" + record(2, 3, 0)},
    {"empty file", ""},
    {"binary garbage", std::string("\0\xff\x01\x02 DRAVINOX", 13) + std::string(300, '\x7f')},
    {"magic after 79 bytes", std::string(80, 'x') + header},
};

TEST_F(PenTableFile, BadFileLeavesTheTableInMemoryAlone) {
    for (const BadFileCase& c : bad_file_cases) {
        reset_config_state();
        live_configuration.input_format = format_hp75xx;
        live_configuration.output_format = format_ap7252a;
        LineCapture lines;
        fill_memory(5);
        // The position 999 and the other input format differ from what this pair would give, so a
        // load that changed them before finding the file bad would show.
        pen_table.record_position = 999;
        pen_table.pair_input_format = format_cil5000;
        write_file("BAD.PEN", c.bytes);
        EXPECT_EQ(load("BAD.PEN"), 0) << c.what;
        EXPECT_EQ(lines.output().rfind("BAD.PEN: Bad pen table file\n", 0), 0u) << c.what;
        EXPECT_FALSE(pen_table.file_valid) << c.what;
        EXPECT_FALSE(pen_table.loaded) << c.what;
        EXPECT_EQ(pen_table.record_position, 999) << c.what;
        EXPECT_EQ(pen_table.pair_input_format, format_cil5000) << c.what;
        for (const PenEntry& entry : pen_table.entries) {
            EXPECT_EQ(entry.output_pen, 5) << c.what;
            EXPECT_EQ(entry.pen_size, 1234) << c.what;
        }
    }
}

TEST_F(PenTableFile, SaveAfterBadFileWritesTheWholeFileAnew) {
    write_file("BAD.PEN", header + record(1, 1, 0) + record(2, 3, 0).substr(0, 151));
    fill_memory(2);
    // The pair is set by hand because a failed load leaves it alone, while the save takes the two
    // format bytes of the record from it.
    pen_table.pair_input_format = format_hp75xx;
    pen_table.pair_output_format = format_ap7252a;
    ASSERT_EQ(load("BAD.PEN"), 0);
    ASSERT_EQ(save_pen_table("BAD.PEN"), 1);
    EXPECT_TRUE(pen_table.file_valid);
    EXPECT_EQ(pen_table.record_position, 16);
    std::string file = read_file("BAD.PEN");
    // The leading record was complete but is not kept: the new file holds the header and the one
    // record from memory.
    ASSERT_EQ(file.size(), 16u + 152u);
    EXPECT_EQ(file.substr(0, 18), header + std::string("\x02\x03", 2));
    EXPECT_EQ(file.substr(18, 6), std::string("\x02\xd2\x04\x01\x02\x03", 6));
}

TEST_F(PenTableFile, SavingAPairAgainRewritesOnlyItsRecord) {
    // No file: a new table, and saving creates the file.
    program_state.menu_mode = true;
    EXPECT_EQ(load("TWO.PEN"), 1);
    EXPECT_FALSE(pen_table.file_valid);
    pen_table.entries[1].output_pen = 1;
    ASSERT_EQ(save_pen_table("TWO.PEN"), 1);

    // A second pair goes behind the first.
    live_configuration.output_format = format_hp74xx;
    // Without this the load would return at once and keep the table of the first pair.
    pen_table.loaded = false;
    EXPECT_EQ(load("TWO.PEN"), 1);
    // The new pair is not in the file, so its position is the end of the first record, 168.
    EXPECT_EQ(pen_table.record_position, 16 + 152);
    EXPECT_EQ(pen_table.entries[1].output_pen, -1);
    pen_table.entries[1].output_pen = 6;
    ASSERT_EQ(save_pen_table("TWO.PEN"), 1);
    std::string before = read_file("TWO.PEN");
    ASSERT_EQ(before.size(), 16u + 2 * 152u);
    EXPECT_EQ(before.substr(168, 2), std::string("\x02\x01", 2));

    // The first pair again: loaded from its record, changed, saved in place.
    live_configuration.output_format = format_ap7252a;
    pen_table.loaded = false;
    EXPECT_EQ(load("TWO.PEN"), 1);
    EXPECT_EQ(pen_table.record_position, 16);
    EXPECT_EQ(pen_table.entries[1].output_pen, 1);
    pen_table.entries[1].output_pen = 3;
    pen_table.entries[24].pen_force = 100;
    ASSERT_EQ(save_pen_table("TWO.PEN"), 1);
    std::string after = read_file("TWO.PEN");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // Bytes 16 to 167 are the first record. The header before it and the second record behind
        // it must not change.
        if (i < 16 || i > 167) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    // Byte 24 is the output pen of entry 1. Byte 167 = 18 + 24 * 6 + 5 is the force of entry 24,
    // the last byte of the record.
    EXPECT_EQ(after[16 + 2 + 6], 3);
    EXPECT_EQ(static_cast<uint8_t>(after[167]), 100);
}

TEST_F(PenTableFile, SaveFilesTheTableUnderThePairItWasLoadedFor) {
    write_file("P.PEN", header + record(2, 3, 0) + record(2, 0, 0));
    ASSERT_EQ(load("P.PEN"), 1);
    // The configuration moves on (as during the view) before the table is saved.
    live_configuration.input_format = format_ap7252a;
    live_configuration.output_format = format_sch;
    // The save goes by the pair remembered from the load. Going by the configuration would put the
    // table under formats it was not made for.
    ASSERT_EQ(save_pen_table("P.PEN"), 1);
    std::string file = read_file("P.PEN");
    EXPECT_EQ(file.substr(16, 2), std::string("\x02\x03", 2));
    EXPECT_EQ(file.substr(168, 2), std::string("\x02\x00", 2));
}

TEST_F(PenTableFile, MissingFile) {
    // A command-line run cannot go on without its pen table.
    program_state.menu_mode = false;
    program_state.activity = activity_plot_window_dialog;
    EXPECT_EQ(load("none"), 0);
    EXPECT_EQ(lines_.output().rfind("NONE.PEN: Not found\n", 0), 0u);

    // With the menu: a new table, silently.
    reset_config_state();
    LineCapture quiet;
    // Filled first, so that the -1 expected below proves the table was cleared.
    fill_memory(4);
    EXPECT_EQ(load("none"), 1);
    EXPECT_FALSE(pen_table.file_valid);
    EXPECT_FALSE(pen_table.loaded);
    EXPECT_EQ(pen_table.entries[4].output_pen, -1);
    EXPECT_EQ(quiet.output(), "");

    // In the pen table editor the new table is announced and counts as edited.
    reset_config_state();
    LineCapture editor;
    program_state.activity = activity_pen_table_editor;
    EXPECT_EQ(load("none"), 1);
    EXPECT_TRUE(pen_table.loaded);
    EXPECT_TRUE(pen_table.modified);
    EXPECT_NE(editor.output().find("Creating new table"), std::string::npos);
}

TEST_F(PenTableFile, WriteFailureKeepsTheValidFlag) {
    pen_table.file_valid = false;
    EXPECT_EQ(save_pen_table("NODIR/X.PEN"), 0);
    EXPECT_FALSE(pen_table.file_valid);
    EXPECT_NE(lines_.output().find("NODIR/X.PEN: "), std::string::npos);
}

// The table is written anew beside the old file: a save that fails leaves the old file byte
// for byte, and nothing beside it.
TEST_F(PenTableFile, FailingSaveLeavesTheOldFileWhole) {
    std::string old_file = header + record(1, 2, 20) + record(2, 3, 10);
    write_file("KEEP.PEN", old_file);
    ASSERT_EQ(load("KEEP.PEN"), 1);
    // Entry 3 has output pen 13 in the file, so the successful save at the end must change a byte.
    pen_table.entries[3].output_pen = 5;
    // The whole file needs 16 + 2 * 152 = 320 bytes, so the write fails at 100, and exit code 0 is
    // the result of the failed save. The limit ends with the child process; the parent keeps its
    // edited table and can save it below.
    EXPECT_EXIT(save_with_size_limit(100, "KEEP.PEN"), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file("KEEP.PEN"), old_file);
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_NE(entry.path().filename().string().rfind(".DRAVINOX-", 0), 0u) << entry.path();
    ASSERT_EQ(save_pen_table("KEEP.PEN"), 1);
    std::string saved = read_file("KEEP.PEN");
    ASSERT_EQ(saved.size(), old_file.size());
    EXPECT_EQ(saved.substr(0, 16 + 152), old_file.substr(0, 16 + 152));
    EXPECT_NE(saved, old_file);
}

TEST_F(PenTableFile, FileNameCheck) {
    write_file("OTHER.PEN", header + record(2, 3, 10));
    write_file("B2.PEN", header + record(2, 3, 20));
    write_file("B1.PEN", header + record(2, 3, 30));

    char name[name_buffer_size] = "other";
    EXPECT_EQ(set_pen_table_file(name), 1);
    EXPECT_STREQ(file_names.pen_table_file_name, "OTHER.PEN");
    EXPECT_EQ(pen_table.entries[1].output_pen, 11);

    // An empty name keeps the current file, loaded already.
    write_file("OTHER.PEN", "changed");
    char empty[name_buffer_size] = "";
    // The buffer receives the current name. The file has been overwritten with text that is no pen
    // table, so result 1 shows that it was not read again.
    EXPECT_EQ(set_pen_table_file(empty), 1);
    EXPECT_STREQ(empty, "OTHER.PEN");
    EXPECT_EQ(pen_table.entries[1].output_pen, 11);

    // A pattern takes the first matching file.
    char pattern[name_buffer_size] = "b*";
    // A different file is loaded even though a table was loaded already: entry 1 becomes 1 + 30.
    // B1 is taken although B2 was written first.
    EXPECT_EQ(set_pen_table_file(pattern), 1);
    EXPECT_STREQ(file_names.pen_table_file_name, "B1.PEN");
    EXPECT_EQ(pen_table.entries[1].output_pen, 31);

    char nothing[name_buffer_size] = "Z*";
    EXPECT_EQ(set_pen_table_file(nothing), 0);
    EXPECT_STREQ(file_names.pen_table_file_name, "B1.PEN");
    EXPECT_NE(lines_.output().find("Z*.PEN: Not found"), std::string::npos);
}

struct QuestionCase {
    const char* answers;
    int result;
};

TEST_F(PenTableFile, ChangeQuestionAndContinue) {
    // The second answer sets the result: N then Y gives 1, Y then N gives 0. Input that ends
    // without an answer counts as no.
    const QuestionCase cases[] = {{"Y\nY\n", 1}, {"N\nY\n", 1}, {"N\nN\n", 0}, {"Y\nN\n", 0}, {"", 0}};
    for (const QuestionCase& c : cases) {
        LineCapture lines(c.answers);
        EXPECT_EQ(ask_change_pen_table("Pen pair not defined in Pen Table 3"), c.result) << c.answers;
        std::string output = lines.output();
        std::size_t text = output.find("Pen pair not defined in Pen Table 3");
        std::size_t change = output.find("Change Tool Table? ");
        std::size_t go_on = output.find("Continue? ");
        EXPECT_NE(text, std::string::npos) << output;
        EXPECT_LT(text, change) << output;
        EXPECT_LT(change, go_on) << output;
        // npos is the largest value, so the comparison of change with go_on would pass even if the
        // second question were absent. This line rules that out.
        EXPECT_NE(go_on, std::string::npos) << output;
    }
}

}  // namespace
