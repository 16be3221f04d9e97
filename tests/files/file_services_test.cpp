/*
 * Opens, reads, writes, seeks, deletes and replaces real files in a temporary directory through
 * stream slots, and checks both the bytes on disk and the messages shown. A slot is opened under a
 * name, used by block or stdio calls and closed; a failed open or transfer returns 0 and its
 * message, ending in a bell, is captured in lines. Writes can be handed to a background thread,
 * and a later seek, position, read or close must take them into account. A replacement stays apart
 * from the old file until the slot that opened it commits.
 */
#include "files/file_services.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "config/configuration.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/line_io.h"
#include "platform/memory_figures.h"
#include "support/line_answers.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

// Reports go to plain lines captured in a file; the activity is one where errors do not end
// the program.
class FileServices : public ::testing::Test {
protected:
    void SetUp() override {
        reset_run_globals();
        program_state.menu_mode = false;
        program_state.activity = activity_plot_window_dialog;
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave any of these open. Closing an empty slot
        // is harmless, so all are closed without asking, before the globals are reset.
        for (StreamSlot* slot : {&input_stream, &output_stream, &report_stream, &element_stream,
                                 &segment_stream, &reorder_stream, &slot_a, &slot_b})
            close_file(*slot);
        reset_run_globals();
    }

    TempDirectory directory;
    LineAnswers lines;
    StreamSlot slot_a;
    StreamSlot slot_b;
};

}  // namespace

TEST_F(FileServices, TextModeWritesCrLfAndReadsBothLineEnds) {
    ASSERT_EQ(open_file(slot_a, "NOTES.TXT", "wt"), 1);
    std::fprintf(slot_a.stream, "first %d\nsecond\n", 1);
    std::fputs("third", slot_a.stream);
    ASSERT_EQ(close_file(slot_a), 1);
    EXPECT_EQ(read_file("NOTES.TXT"), "first 1\r\nsecond\r\nthird");

    write_file("MIXED.TXT", "a\r\nb\nc\rd\r\n\r\ne");
    ASSERT_EQ(open_file(slot_a, "MIXED.TXT", "rt"), 1);
    std::vector<std::string> got;
    char line[32];
    while (std::fgets(line, sizeof line, slot_a.stream)) got.push_back(line);
    // A lone CR is not a line end and stays.
    EXPECT_EQ(got, (std::vector<std::string>{"a\n", "b\n", "c\rd\n", "\n", "e"}));
    EXPECT_EQ(check_stream_error(slot_a), 1);
}

TEST_F(FileServices, TextStreamPositionsAreFilePositions) {
    write_file("POS.TXT", "ab\r\ncd\r\n");
    ASSERT_EQ(open_file(slot_a, "POS.TXT", "rt"), 1);
    char line[16];
    ASSERT_TRUE(std::fgets(line, sizeof line, slot_a.stream));
    // The caller got three characters, a, b and a newline, but the position counts the CR too, and
    // leaves out bytes the stream may have read ahead.
    EXPECT_EQ(stream_position(slot_a), 4);
    ASSERT_EQ(seek_file(slot_a, 0, seek_start), 1);
    EXPECT_EQ(std::fgetc(slot_a.stream), 'a');
}

TEST_F(FileServices, ReadingFindsTheNameInAnyCaseAndCreatingKeepsIt) {
    write_file("lower.dat", "xyz");
    // The file on disk is lower.dat, yet the slot reports the name it was asked for. A new file
    // gets exactly the spelling given, which the checks on NEW.DAT and new.dat can tell apart only
    // on a case-sensitive file system.
    ASSERT_EQ(open_file(slot_a, "LOWER.DAT", "rb"), 1);
    EXPECT_STREQ(stream_file_name(slot_a), "LOWER.DAT");
    char bytes[3];
    ASSERT_EQ(read_block(bytes, 1, 3, slot_a), 1);
    EXPECT_EQ(std::string(bytes, 3), "xyz");
    ASSERT_EQ(open_file(slot_b, "NEW.DAT", "wb"), 1);
    ASSERT_EQ(close_file(slot_b), 1);
    EXPECT_TRUE(std::filesystem::exists("NEW.DAT"));
    EXPECT_FALSE(std::filesystem::exists("new.dat"));
    EXPECT_EQ(lines.output(), "");
}

TEST_F(FileServices, FailedOpenReportsTheSystemTextAndLeavesTheSlotEmpty) {
    EXPECT_EQ(open_file(slot_a, "NOPE.DAT", "rb"), 0);
    EXPECT_FALSE(slot_a.is_open());
    EXPECT_EQ(reporting.error_count, 1);
    EXPECT_STREQ(stream_file_name(slot_a), "");
    // A missing directory gets a text of its own, for reading as well as writing, whereas a
    // missing file gets the system's.
    EXPECT_EQ(open_file(slot_a, "NODIR\\X.DAT", "wb"), 0);
    EXPECT_EQ(open_file(slot_a, "NODIR\\X.DAT", "rb"), 0);
    EXPECT_EQ(lines.output(), "NOPE.DAT: No such file or directory\n\a"
                       "NODIR\\X.DAT: Path not found\n\aNODIR\\X.DAT: Path not found\n\a");
}

TEST_F(FileServices, ClosingAnEmptySlotOrTwiceDoesNothing) {
    EXPECT_EQ(close_file(slot_a), 1);
    ASSERT_EQ(open_file(slot_a, "A.DAT", "wb"), 1);
    EXPECT_EQ(close_file(slot_a), 1);
    EXPECT_EQ(close_file(slot_a), 1);
    EXPECT_FALSE(slot_a.is_open());
    EXPECT_EQ(lines.output(), "");
    EXPECT_EQ(reporting.error_count, 0);
}

TEST_F(FileServices, ReopeningASlotClosesTheOldStreamFirst) {
    ASSERT_EQ(open_file(slot_a, "OLD.DAT", "wb"), 1);
    ASSERT_EQ(write_block("old", 1, 3, slot_a), 1);
    ASSERT_EQ(open_file(slot_a, "NEW.DAT", "wb"), 1);
    // The old stream was closed, so its data is in its file; the slot names the new one.
    EXPECT_EQ(read_file("OLD.DAT"), "old");
    EXPECT_STREQ(stream_file_name(slot_a), "NEW.DAT");
}

TEST_F(FileServices, ShortReadReportsTheFileNameAndReadError) {
    std::string records(4 * 23, 'r');
    write_file("TR3.$WF", records);
    ASSERT_EQ(open_pen_element_file(3, "rb"), 1);
    EXPECT_STREQ(stream_file_name(element_stream), "TR3.$WF");
    char buffer[5 * 23];
    // The file holds 92 bytes and 115 are asked for. Four whole records are there, yet the call
    // returns 0: a block is read in full or counts as failed.
    EXPECT_EQ(read_block(buffer, 23, 5, element_stream), 0);
    EXPECT_EQ(lines.output(), "TR3.$WF: Read error\n\a");
    EXPECT_EQ(reporting.error_count, 1);
}

TEST_F(FileServices, FailedWriteReportsTheFileName) {
    write_file("RO.DAT", "x");
    // The stream is opened for reading only, so the write fails without needing a full disk.
    ASSERT_EQ(open_file(slot_a, "RO.DAT", "rb"), 1);
    EXPECT_EQ(write_block("abc", 1, 3, slot_a), 0);
    EXPECT_EQ(lines.output(), "RO.DAT: Write error. Disk full?\n\a");
}

TEST_F(FileServices, HugeTransfersMoveEveryByteInSeveralPasses) {
    struct Case {
        uint32_t free_near_heap;  // staging = this less 500, at most 64 KB
        std::size_t record_size;
        uint32_t records;
    };
    // With 20500 free the staging is 20000 bytes: 70000 bytes take four passes, and 869 records of
    // 23 bytes fill 19987 of it. With 600 free it is 100 bytes, room for 14 records of 7.
    const Case cases[] = {
        {1048576, 1, 70000},  // more records than a 16-bit count holds
        {20500, 1, 70000},    // four passes of 20 000 bytes
        {20500, 23, 3100},    // records do not divide the staging buffer
        {600, 7, 100},
    };
    for (const Case& c : cases) {
        memory_figures.free_near_heap = c.free_near_heap;
        std::vector<unsigned char> block(c.record_size * c.records);
        // The term i * 7 alone would repeat every 256 bytes; i / 251 shifts it, so a pass of 20000
        // bytes put in another's place changes the contents.
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7 + i / 251);
        ASSERT_EQ(open_file(slot_a, "HUGE.$WF", "w+b"), 1);
        ASSERT_EQ(filerdwr_huge(1, block.data(), c.record_size, c.records, slot_a), 1);
        // Besides going back to the start, the seek is what a C stream requires between writing
        // and reading.
        ASSERT_EQ(seek_file(slot_a, 0, seek_start), 1);
        std::vector<unsigned char> back(block.size());
        ASSERT_EQ(filerdwr_huge(0, back.data(), c.record_size, c.records, slot_a), 1);
        ASSERT_EQ(close_file(slot_a), 1);
        std::string file = read_file("HUGE.$WF");
        EXPECT_EQ(file, std::string(block.begin(), block.end())) << c.free_near_heap << " " << c.record_size;
        EXPECT_EQ(back, block);
    }
    EXPECT_EQ(lines.output(), "");
}

TEST_F(FileServices, HugeTransferWithNoRoomForOneRecordTouchesNothing) {
    memory_figures.free_near_heap = 600;  // 100 bytes of staging
    std::vector<unsigned char> block(1000, 1);
    ASSERT_EQ(open_file(slot_a, "HUGE.$WF", "w+b"), 1);
    // A record of 200 bytes does not fit the 100 bytes of staging. The call is refused before a
    // byte moves, so the position stays 0, and the message names the routine instead of the file.
    EXPECT_EQ(filerdwr_huge(1, block.data(), 200, 5, slot_a), 0);
    EXPECT_EQ(lines.output(), "FILERDWR_HUGE Error\n\a");
    EXPECT_EQ(stream_position(slot_a), 0);
}

TEST_F(FileServices, HugeReadPastTheEndFails) {
    write_file("SHORT.$WF", std::string(100, 's'));
    ASSERT_EQ(open_file(slot_a, "SHORT.$WF", "rb"), 1);
    std::vector<unsigned char> block(200);
    EXPECT_EQ(filerdwr_huge(0, block.data(), 1, 200, slot_a), 0);
    EXPECT_EQ(lines.output(), "SHORT.$WF: Read error\n\a");
}

TEST_F(FileServices, NumberedExtensionsAreDeletedOnlyFromOneUp) {
    for (const char* name : {"OUT.P00", "OUT.P01", "OUT.P12", "out.p07", "OUT.PEN", "OUT.PRN",
                             "OUT.P1", "OUT.P99", "OTHER.P01"})
        write_file(name, "x");
    EXPECT_EQ(delete_matching_files("OUT.P??"), 4);
    for (const char* kept : {"OUT.P00", "OUT.PEN", "OUT.PRN", "OUT.P1", "OTHER.P01"})
        EXPECT_TRUE(file_exists(kept)) << kept;
    for (const char* gone : {"OUT.P01", "OUT.P12", "out.p07", "OUT.P99"})
        EXPECT_FALSE(file_exists(gone)) << gone;
}

TEST_F(FileServices, WorkFilesGoByTheirOwnNames) {
    EXPECT_EQ(delete_work_files(), 0);
    for (const char* name : {"TR1.$WF", "SG24.$WF", "tmp.$wf", "OUTPDIF.$WF", "OLD.$WF", "KEEP.TXT",
                             "$CFGPEN.WF"})
        write_file(name, "x");
    std::filesystem::create_directory("TR2.$WF");
    // Letter case does not matter, so tmp.$wf is among the four. OLD.$WF shows that the extension
    // alone is not enough, and the directory TR2.$WF is neither removed, counted nor reported.
    EXPECT_EQ(delete_work_files(), 4);
    for (const char* gone : {"TR1.$WF", "SG24.$WF", "tmp.$wf", "OUTPDIF.$WF"}) EXPECT_FALSE(file_exists(gone)) << gone;
    for (const char* kept : {"OLD.$WF", "KEEP.TXT", "$CFGPEN.WF", "TR2.$WF"}) EXPECT_TRUE(file_exists(kept)) << kept;
    EXPECT_EQ(lines.output(), "");
}

// Only NAME.P?? on a base without wildcards deletes more than one file; any other name
// deletes the one file it names, and a pattern of any other form nothing at all.
TEST_F(FileServices, OnlyThePenFilePatternDeletesMoreThanOneFile) {
    const std::vector<std::string> files = {"A1.HP", "a1.hp", "B.HP", "OUT.P01", "OUT.P02", "X.$WF", "CAFE.HPN"};
    for (const std::string& name : files) write_file(name, "x");
    for (const char* pattern : {"*.$WF", "*", "*.*", "*.HP", "A?.HP", "?UT.P??", "*.P??", "OUT.*", "CAF?.HPN"}) {
        EXPECT_EQ(delete_matching_files(pattern), 0) << pattern;
        for (const std::string& name : files) EXPECT_TRUE(file_exists(name)) << pattern << " took " << name;
    }
    // A plain name deletes only the file in its exact case, so a1.hp survives, unlike with the pen
    // pattern, which ignores case.
    EXPECT_EQ(delete_matching_files("A1.HP"), 1);
    EXPECT_FALSE(file_exists("A1.HP"));
    EXPECT_TRUE(file_exists("a1.hp"));
    EXPECT_EQ(delete_matching_files("OUT.P??"), 2);
    EXPECT_TRUE(file_exists("B.HP"));
}

TEST_F(FileServices, PenFilesAreNamedByPenAndDeletedTogether) {
    ASSERT_EQ(open_pen_element_file(7, "wb"), 1);
    ASSERT_EQ(open_pen_segment_file(7, "wb"), 1);
    EXPECT_STREQ(stream_file_name(element_stream), "TR7.$WF");
    EXPECT_STREQ(stream_file_name(segment_stream), "SG7.$WF");
    EXPECT_TRUE(file_exists("TR7.$WF"));
    // Both streams are still open on these files and the call closes them itself. It returns 1
    // again below, when nothing is left to delete.
    EXPECT_EQ(delete_pen_files(7), 1);
    EXPECT_FALSE(element_stream.is_open());
    EXPECT_FALSE(segment_stream.is_open());
    EXPECT_FALSE(file_exists("TR7.$WF"));
    EXPECT_FALSE(file_exists("SG7.$WF"));
    EXPECT_EQ(delete_pen_files(7), 1);
}

// Written by the writing thread: whatever is done next with the stream finds every byte in
// place, in the order given, blocks of any size among them.
TEST_F(FileServices, BackgroundWritesAreInPlaceForWhatComesNext) {
    std::string expected;
    ASSERT_EQ(open_pen_segment_file(4, "wb"), 1);
    write_slot_in_background(segment_stream);
    for (std::size_t size : {21u, 65536u, 3u, 200000u, 65535u, 1u, 70000u}) {
        std::string block(size, '\0');
        // The letters run on across block borders with a period of 23, and none of the sizes is a
        // multiple of 23, so a lost block breaks the sequence.
        for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<char>('a' + (expected.size() + i) % 23);
        ASSERT_EQ(write_block(block.data(), 1, size, segment_stream), 1);
        expected += block;
    }
    // Blocks that the thread has not written yet must count as well: the seven sizes add up to
    // 401096.
    EXPECT_EQ(stream_position(segment_stream), static_cast<long>(expected.size()));
    ASSERT_EQ(close_file(segment_stream), 1);
    EXPECT_EQ(read_file("SG4.$WF"), expected);

    // Appended to after a seek, then read back through the same stream.
    ASSERT_EQ(open_pen_segment_file(4, "rb+"), 1);
    ASSERT_EQ(seek_file(segment_stream, 0, seek_end), 1);
    write_slot_in_background(segment_stream);
    ASSERT_EQ(write_block("tail", 1, 4, segment_stream), 1);
    // Starting two bytes before the old end, the six bytes read span old data and the appended
    // tail, which must have been written by then.
    ASSERT_EQ(seek_file(segment_stream, static_cast<long>(expected.size()) - 2, seek_start), 1);
    char back[7] = {};
    ASSERT_EQ(read_block(back, 1, 6, segment_stream), 1);
    EXPECT_EQ(std::string(back), expected.substr(expected.size() - 2) + "tail");
    EXPECT_EQ(lines.output(), "");
}

// Enough blocks for the thread to take them, for two streams in turn: each file holds its own
// bytes in their order.
TEST_F(FileServices, BackgroundWritesOfTwoStreamsKeepEachInOrder) {
    ASSERT_EQ(open_pen_segment_file(6, "wb"), 1);
    ASSERT_EQ(open_pen_element_file(6, "wb"), 1);
    write_slot_in_background(segment_stream);
    write_slot_in_background(element_stream);
    std::string segments;
    std::string elements;
    // The blocks grow by 97 and 31 bytes a round and change their letter, so a block out of order
    // shows in the contents. Over nine million bytes are written in all.
    for (int i = 0; i < 120; ++i) {
        std::string block(40000 + i * 97, static_cast<char>('A' + i % 26));
        std::string other(30000 + i * 31, static_cast<char>('a' + i % 26));
        ASSERT_EQ(write_block(block.data(), 1, block.size(), segment_stream), 1);
        ASSERT_EQ(write_block(other.data(), 1, other.size(), element_stream), 1);
        segments += block;
        elements += other;
    }
    ASSERT_EQ(close_file(segment_stream), 1);
    ASSERT_EQ(close_file(element_stream), 1);
    EXPECT_TRUE(read_file("SG6.$WF") == segments);
    EXPECT_TRUE(read_file("TR6.$WF") == elements);
    EXPECT_EQ(lines.output(), "");
}

// A write that fails on the thread is reported once, at the next write, naming the file.
TEST_F(FileServices, ABackgroundWriteThatFailsIsReportedOnceAtTheNextWrite) {
    write_file("SG5.$WF", "x");
    // The stream is read-only, so the write is bound to fail, but on the thread, where write_block
    // cannot return the result at once.
    ASSERT_EQ(open_pen_segment_file(5, "rb"), 1);
    write_slot_in_background(segment_stream);
    int refused = 0;
    for (int i = 0; i < 100 && refused == 0; ++i) {
        // The failure is known only after the thread has tried, so a later write returns 0 and
        // ends the loop. The pause gives the thread time; if 100 writes pass without a refusal,
        // the check below fails.
        if (write_block("abc", 1, 3, segment_stream) == 0) refused = i;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(refused, 0);
    // The failure has already been reported, so the close returns 1 and adds no second message.
    EXPECT_EQ(close_file(segment_stream), 1);
    EXPECT_EQ(lines.output(), "SG5.$WF: Write error. Disk full?\n\a");
}

TEST_F(FileServices, BlocksLeaveTheirSlotConsistent) {
    BlockSlot block;
    ASSERT_EQ(alloc_block(block, 100), 1);
    EXPECT_NE(block.block, nullptr);
    EXPECT_EQ(block.size, 100u);
    ASSERT_EQ(alloc_block(block, 50), 1);
    EXPECT_EQ(block.size, 50u);
    free_block(block);
    EXPECT_EQ(block.block, nullptr);
    free_block(block);
    EXPECT_EQ(block.size, 0u);
}

TEST(FileServicesPoints, DistanceIsTruncated) {
    struct Case {
        Point a, b;
        int32_t distance;
    };
    // The last pair lies 199999998 apart on each axis, whose square does not fit 32 bits. The
    // distance is about 282842709.6, which truncates to 282842709 where rounding would give
    // 282842710.
    const Case cases[] = {
        {{0, 0}, {3, 4}, 5},
        {{0, 0}, {1, 1}, 1},
        {{-3, -4}, {0, 0}, 5},
        {{10, 10}, {10, 10}, 0},
        {{-99999999, -99999999}, {99999999, 99999999}, 282842709},
    };
    for (const Case& c : cases) EXPECT_EQ(point_distance(c.a, c.b), c.distance);
    Point p{5, -6};
    Point q;
    copy_point(q, p);
    EXPECT_EQ(q, p);
    zero_point(q);
    EXPECT_EQ(q, (Point{0, 0}));
}

namespace {

// Lists what unfinished replacements would leave in the working directory, by the prefix
// .DRAVINOX- on the name; rfind from position 0 matches only at the start.
std::vector<std::string> hidden_files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind(".DRAVINOX-", 0) == 0) names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace

TEST_F(FileServices, AReplacementTakesTheOldFilesPlaceOnlyWhenCommitted) {
    write_file("OUT.HPN", "old");
    ASSERT_EQ(open_replacement(slot_a, "OUT.HPN", "w+b", false), 1);
    EXPECT_STREQ(stream_file_name(slot_a), "OUT.HPN");
    std::fputs("new", slot_a.stream);
    // Closing ends the writing but not the replacement: until the commit the old contents stay
    // under the name, and one replacement is counted as pending.
    ASSERT_EQ(close_file(slot_a), 1);
    EXPECT_EQ(read_file("OUT.HPN"), "old");
    EXPECT_EQ(replacements_pending(), 1);
    // Another slot's commit leaves it pending.
    EXPECT_EQ(commit_replacements(slot_b, "OUT.HPN"), 1);
    EXPECT_EQ(read_file("OUT.HPN"), "old");
    ASSERT_EQ(commit_replacements(slot_a, "OUT.HPN"), 1);
    EXPECT_EQ(read_file("OUT.HPN"), "new");
    EXPECT_EQ(replacements_pending(), 0);
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});

    // Thrown away, open or closed: the old file as it was, nothing left beside it.
    ASSERT_EQ(open_replacement(slot_a, "OUT.HPN", "w+b", false), 1);
    std::fputs("half", slot_a.stream);
    // The slot is still open here; abandoning closes it as well as dropping the new contents.
    abandon_replacements(slot_a);
    EXPECT_FALSE(slot_a.is_open());
    EXPECT_EQ(read_file("OUT.HPN"), "new");
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});
    EXPECT_EQ(lines.output(), "");
}

// In a child process: a replacement whose bytes wait in the stream's buffer, written out only
// at the close, where the file may grow no further. The child ends with the commit's result.
// closed_first: the close fails before the commit (and its result is not looked at).
[[noreturn]] void commit_past_the_size_limit(bool closed_first) {
    StreamSlot slot;
    // Status 9 keeps a failed setup apart from the commit's own results, 0 and 1.
    if (open_replacement(slot, "OUT.HPN", "w+b", false) != 1) std::exit(9);
    std::fputs(std::string(1000, 'n').c_str(), slot.stream);
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored
    // the write fails with an error instead, which the commit has to notice.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only 100 bytes are allowed against 1000 buffered. The limit holds for the whole process, and
    // an ordinary process cannot raise a lowered hard limit again, so this must not run in the
    // test process itself.
    rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    if (closed_first) close_file(slot);
    std::exit(commit_replacements(slot, "OUT.HPN"));
}

TEST_F(FileServices, AReplacementThatCannotBeWrittenOutNeverTakesThePlace) {
    for (bool closed_first : {false, true}) {
        write_file("OUT.HPN", "old");
        // Status 0 is the commit's refusal. It must come in both orders: when the stream is still
        // open at the commit, and when an earlier close has already failed to write the bytes.
        EXPECT_EXIT(commit_past_the_size_limit(closed_first), ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(read_file("OUT.HPN"), "old");
        EXPECT_EQ(hidden_files(), std::vector<std::string>{});
    }
}

TEST_F(FileServices, ANewPenFileSetReplacesTheOldSetWhole) {
    for (const char* name : {"out.p01", "OUT.P02", "OUT.P07", "OUT.P00", "OUT.PEN", "OTHER.P01"}) write_file(name, "old");
    for (const char* name : {"OUT.P01", "OUT.P02"}) {
        // The second open on the same slot leaves the first file's replacement pending, so a
        // single commit puts both in place.
        ASSERT_EQ(open_replacement(output_stream, name, "w+b", false), 1);
        std::fputs(name, output_stream.stream);
    }
    // Besides putting the new files in place, the commit deletes files that match the pattern but
    // were not written this time. The pattern covers numbers from 01 up, so P00 and PEN stay.
    ASSERT_EQ(commit_replacements(output_stream, "OUT.P??"), 1);
    EXPECT_EQ(read_file("OUT.P01"), "OUT.P01");
    EXPECT_EQ(read_file("OUT.P02"), "OUT.P02");
    // The old set's pens not drawn again, and the other spelling of a new one, go.
    EXPECT_FALSE(file_exists("OUT.P07"));
    EXPECT_FALSE(file_exists("out.p01"));
    for (const char* kept : {"OUT.P00", "OUT.PEN", "OTHER.P01"}) EXPECT_EQ(read_file(kept), "old") << kept;
    // A run that wrote nothing leaves the old files.
    ASSERT_EQ(commit_replacements(output_stream, "OUT.P??"), 1);
    EXPECT_TRUE(file_exists("OUT.P01"));
}

TEST_F(FileServices, AReplacementKeepsALinkToTheFileItReplacesWhenAsked) {
    std::filesystem::create_directory("shared");
    write_file("shared/PLOT.CFG", "old");
    std::filesystem::create_symlink("shared/PLOT.CFG", "DRAVINOX.CFG");
    // With true the link is followed and the file it points to gets the new contents; with false,
    // as below, the link itself gives way to a plain file and its target is untouched.
    ASSERT_EQ(open_replacement(slot_a, "DRAVINOX.CFG", "wt", true), 1);
    std::fputs("new\n", slot_a.stream);
    // The slot is still open, so the commit also has to get the buffered text into the file. The
    // nullptr gives no name or pattern of old files.
    ASSERT_EQ(commit_replacements(slot_a, nullptr), 1);
    EXPECT_TRUE(std::filesystem::is_symlink("DRAVINOX.CFG"));
    EXPECT_EQ(read_file("shared/PLOT.CFG"), "new\r\n");
    // An output replaces the link itself.
    std::filesystem::create_symlink("shared/PLOT.CFG", "OUT.HPN");
    ASSERT_EQ(open_replacement(slot_a, "OUT.HPN", "w+b", false), 1);
    ASSERT_EQ(commit_replacements(slot_a, "OUT.HPN"), 1);
    EXPECT_FALSE(std::filesystem::is_symlink("OUT.HPN"));
    EXPECT_EQ(read_file("shared/PLOT.CFG"), "new\r\n");
}

TEST_F(FileServices, ADeviceIsWrittenAsItIsAndADirectoryIsRefused) {
    // A device has no contents to swap by name, so it is opened directly and nothing becomes
    // pending.
    ASSERT_EQ(open_replacement(slot_a, "/dev/null", "w+b", false), 1);
    EXPECT_EQ(replacements_pending(), 0);
    close_file(slot_a);
    std::filesystem::create_directory("OUT.HPN");
    // The directory is refused at the open, before any output is produced, and no hidden file
    // stays behind.
    EXPECT_EQ(open_replacement(slot_a, "OUT.HPN", "w+b", false), 0);
    EXPECT_EQ(lines.output(), "OUT.HPN: Permission denied\n\a");
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});
}
