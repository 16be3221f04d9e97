// The user's files under wild names, a full disk, signals, two runs in one directory and odd
// files planted at the program's names: the real program, in a temporary directory.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/started_binary.h"
#include "support/temp_dir.h"
#include "support/texts.h"

namespace {

// Steps one character on from each hit, so overlapping matches count too: "aa" in "aaa" gives 2.
// Tests use it where a message must appear an exact number of times, which contains() cannot tell.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Every file of the directory with its contents (hidden ones too).
std::map<std::string, std::string> directory_files() {
    // Keyed by name, so comparing two of these maps checks in one step that no file was added,
    // removed or changed. FIFOs and directories are passed over, which also keeps read_file from
    // blocking on a FIFO.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path().string());
    return files;
}

// Temporaries of an output being written, or work files, left behind.
std::vector<std::string> leftovers() {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        std::string name = entry.path().filename().string();
        // rfind with position 0 can match only at the start, so this is a prefix test. The order
        // of the list is whatever the directory gives; that does no harm, as the callers compare
        // it only with an empty list.
        if (name.rfind(".DRAVINOX-", 0) == 0 || name.ends_with(".$WF")) left.push_back(name);
    }
    return left;
}

const char* const square = "IN;SP1;PA1000,1000;PD;PA5000,1000;PA5000,5000;PA1000,5000;PA1000,1000;PU;";

// Labels drawn as strokes make an output many times larger than the work files it comes from.
std::string label_drawing(int labels) {
    // Labels go 30 to a row, 300 units apart, with rows 50 units apart: label 31 lands at x 1000 +
    // 1 * 300 = 1300 and y 1000 + 1 * 50 = 1050. The byte \x03 ends each label; without it the
    // following commands would be read as label text. The last stroke uses a second pen.
    std::string text = "IN;SP1;";
    for (int i = 0; i < labels; ++i)
        text += "PA" + std::to_string(1000 + i % 30 * 300) + "," + std::to_string(1000 + i / 30 * 50) +
                ";LBTHE QUICK BROWN FOX JUMPS OVER THE LAZY DOG\x03";
    return text + "SP2;PA1000,1000;PD;PA3000,3000;PU;";
}

// A drawing of its own for each number, so that two outputs never agree by chance.
std::string numbered_drawing(int number, int strokes) {
    // The remainders keep x within 1000 to 8999 and y within 1000 to 5999 however many strokes are
    // asked for. The number shifts three of the four coordinates: stroke 0 runs from 1000,1000 to
    // 1000,1000 for number 0, but from 1011,1001 to 1007,1000 for number 1.
    std::string text = "IN;SP1;";
    for (int i = 0; i < strokes; ++i)
        text += "PA" + std::to_string(1000 + (i * 37 + number * 11) % 8000) + "," +
                std::to_string(1000 + (i * 53 + number) % 5000) + ";PD;PA" +
                std::to_string(1000 + (i * 91 + number * 7) % 8000) + "," + std::to_string(1000 + (i * 13) % 5000) +
                ";PU;";
    return text;
}

std::string yes_lines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "Y\n";
    return lines;
}

// The lock a running conversion holds on its directory, held by the test itself.
class HeldLock {
public:
    HeldLock() {
        // Not handed on to the program the test starts, or it would hold the lock itself.
        descriptor_ = ::open("DRAVINOX.REP", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        // LOCK_NB makes a lock held elsewhere show up as locked() being false instead of hanging
        // the test, so tests assert locked() before they start the program. The flag tells how the
        // constructor fared and stays true after release().
        locked_ = descriptor_ >= 0 && flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock() { release(); }
    bool locked() const { return locked_; }
    // Closing the descriptor gives up the flock, as no other descriptor shares it. Setting it to
    // -1 lets the destructor call this again after an early release without closing a number that
    // may since belong to another file.
    void release() {
        if (descriptor_ >= 0) close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_ = -1;
    bool locked_ = false;
};

// ---- Wildcards that nobody typed ----

TEST(FileSafetyNames, NamesCodePage866CannotHoldAreRefusedAndDeleteNothing) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    // If the é of "café" were turned into a "?", the output name would become a pattern such as
    // "CAF?.HPN" and match both neighbours.
    write_file("CAFE.HPN", "a neighbour");
    write_file("CAFX.HPN", "another neighbour");
    write_file("café.hp", square);
    write_file("日本.hp", square);
    write_file("DRAW.HP", square);
    // The name that cannot be held stands in each place a name can be given here: input, output,
    // configuration after -C and pen table after -P.
    const std::vector<std::vector<std::string>> cases = {
        {"café.hp"}, {"日本.hp"}, {"DRAW.HP", "café"}, {"DRAW.HP", "-C", "café.cfg"}, {"DRAW.HP", "-P", "日本.pen"},
    };
    // DRAVINOX.REP is not taken out of this snapshot, as it is in the full-disk tests, so a
    // refused run may not even leave a report behind. The runs get "Y" to any question, so no
    // prompt can be what saves the files.
    std::map<std::string, std::string> before = directory_files();
    for (const auto& arguments : cases) {
        RunResult run = run_dravinox(arguments, yes_lines(5));
        EXPECT_EQ(run.status, 1) << arguments.back();
        // Before the configuration is loaded (its own name refused) the texts are Russian.
        EXPECT_TRUE(contains(run.out, ": Invalid parameter(s)") ||
                    contains(run.out, ": " + russian(178)))
            << run.out;
        EXPECT_EQ(directory_files(), before) << arguments.back();
    }
}

TEST(FileSafetyNames, WildcardListingsPassOverNamesCodePage866CannotHold) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("café.hp", square);
    write_file("CAFE.HPN", "a neighbour");
    // The only match is the name that cannot be held, so the pattern must count as matching
    // nothing. Once b.hp is there, the same pattern succeeds for that file alone and still leaves
    // café.hp and its neighbour as they were.
    RunResult run = run_dravinox({"*.hp"}, yes_lines(5));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, "*.HP: Not found")) << run.out;
    write_file("b.hp", square);
    run = run_dravinox({"*.hp"}, yes_lines(5));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(file_exists("B.HPN"));
    EXPECT_EQ(read_file("CAFE.HPN"), "a neighbour");
    EXPECT_EQ(read_file("café.hp"), square);
}

// Lines 2 to 8 of the configuration give the default extensions; a word with "*" or "?" there
// is no extension, and the input and its neighbours stay, run after run.
TEST(FileSafetyNames, ExtensionWordsWithWildcardsAreNoExtensions) {
    for (const char* words : {"HP *", "HP HP?", "* HPN", "H?P HPN"}) {
        TempDirectory directory;
        std::string configuration = hp_configuration_text();
        // "HP HPN\r\n" is 8 characters, so adding 8 to the position of the pair leads to the
        // second of the two lines. Replacing 6 characters there swaps "HP HPN" and keeps the line
        // end, whatever the length of the new words. The configuration text must hold the two
        // lines one after the other.
        std::size_t line = configuration.find("HP HPN\r\nHP HPN\r\n") + 8;  // the HP 75xx line
        configuration.replace(line, 6, words);
        write_file("DRAVINOX.CFG", configuration);
        write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
        write_file("DRAW.HP", square);
        write_file("OTHER.HP", "IN;");
        write_file("DRAW.HPX", "a neighbour");
        // The second run meets the output of the first and is told to replace it, which is when a
        // wildcard taken as an extension could reach the input or its neighbours.
        for (int run_number = 0; run_number < 2; ++run_number) {
            RunResult run = run_dravinox({"DRAW.HP"}, yes_lines(5));
            EXPECT_EQ(run.status, 0) << words << "\n" << run.out;
        }
        EXPECT_EQ(read_file("DRAW.HP"), square) << words;
        EXPECT_EQ(read_file("OTHER.HP"), "IN;") << words;
        EXPECT_EQ(read_file("DRAW.HPX"), "a neighbour") << words;
        EXPECT_FALSE(read_file("DRAW.HPN").empty()) << words;
    }
}

TEST(FileSafetyNames, LongNamesAreFoundAndKeptWhole) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("g_surface.hp", square);
    write_file("plot_number_one.hp", square);
    // It differs from the square on purpose: both names share the first eight characters,
    // "plot_num", and if both runs wrote to one file, the comparison of the two outputs below
    // would show it.
    write_file("plot_number_two.hp", "IN;SP1;PA0,0;PD;PA100,100;PU;");
    RunResult run = run_dravinox({"g_surface.hp", "lower_out"}, yes_lines(5));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(file_exists("LOWER_OUT.HPN"));
    // Two inputs that the 8.3 cut would have given one output keep theirs apart.
    ASSERT_EQ(run_dravinox({"plot_number_one.hp"}, yes_lines(5)).status, 0);
    ASSERT_EQ(run_dravinox({"plot_number_two.hp"}, yes_lines(5)).status, 0);
    EXPECT_FALSE(read_file("PLOT_NUMBER_ONE.HPN").empty());
    EXPECT_NE(read_file("PLOT_NUMBER_ONE.HPN"), read_file("PLOT_NUMBER_TWO.HPN"));
    // A name with an extension of its own keeps it.
    ASSERT_EQ(run_dravinox({"g_surface.hp", "plot.hpgl"}, yes_lines(5)).status, 0);
    EXPECT_TRUE(file_exists("PLOT.HPGL"));
}

TEST(FileSafetyNames, DotNamesAreHiddenFromWildcardsOnly) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file(".hidden.hp", square);
    RunResult run = run_dravinox({"*.hp"}, yes_lines(5));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, "*.HP: Not found")) << run.out;
    run = run_dravinox({".hidden.hp", ".keep.hpn"}, yes_lines(5));
    EXPECT_EQ(run.status, 0) << run.out;
    // Kept to compare with after the refused replacement: an "N" must end the run with status 0
    // and leave these very bytes.
    std::string written = read_file(".KEEP.HPN");
    EXPECT_FALSE(written.empty());
    // Replacing it asks as for any other file.
    run = run_dravinox({".hidden.hp", ".keep.hpn"}, "N\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(contains(run.out, ".KEEP.HPN: Existing file(s) will be replaced")) << run.out;
    EXPECT_EQ(read_file(".KEEP.HPN"), written);
}

// ---- Replacing a file ----

TEST(FileSafetyReplace, FullDiskInTheOutputPassLeavesTheOldOutput) {
    for (int separate : {1, 0}) {
        TempDirectory directory;
        ConfigurationFile configuration = configuration_for(2, 2);
        configuration.output_separate = separate;
        write_file("DRAVINOX.CFG", configuration.text());
        write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
        write_file("SMALL.HP", "IN;SP1;PA0,0;PD;PA100,100;PU;SP2;PA0,0;PD;PA100,0;PU;SP3;PD;PA0,100;PU;");
        write_file("BIG.HP", label_drawing(3000));
        ASSERT_EQ(run_dravinox({"SMALL.HP", "OUT"}, yes_lines(5)).status, 0);
        // The whole directory is compared instead of OUT.HPN alone, so the check holds however
        // many files the setting of output_separate gives. The report is left out on both sides
        // because the failing run may write its own.
        std::map<std::string, std::string> before = directory_files();
        before.erase("DRAVINOX.REP");
        // Room for the work files and the report, not for the output.
        StartedRun run({"BIG.HP", "OUT"}, StartOptions{yes_lines(10), 1 << 20});
        EXPECT_EQ(run.wait_for_end(20000), 1) << run.out();
        EXPECT_TRUE(contains(run.out(), ": Write error. Disk full?")) << run.out();
        std::map<std::string, std::string> after = directory_files();
        after.erase("DRAVINOX.REP");
        EXPECT_EQ(after, before) << separate;
        EXPECT_EQ(leftovers(), std::vector<std::string>{}) << separate;
    }
}

// The work files are written on while the drawing is read: a write that fails there is reported
// once, the run stops, and nothing of it is left.
TEST(FileSafetyReplace, FullDiskWhileReadingLeavesTheOldOutputAndNoWorkFiles) {
    TempDirectory directory;
    write_file("DRAVINOX.CFG", configuration_for(2, 2).text());
    write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
    write_file("SMALL.HP", square);
    // 40,000 segments: 840 KB of segment records, more than the files may hold.
    std::string drawing = "IN;SP1;PA0,0;PD";
    // The x value alternates between 0 and 5000 while y climbs, giving 0,0 then 5000,1 then 0,2,
    // so from the second point on each segment crosses the full width and none has zero length.
    for (int i = 0; i < 40000; ++i) drawing += (i ? "," : "") + std::to_string(i % 2 * 5000) + "," + std::to_string(i % 7000);
    write_file("LONG.HP", drawing + ";PU;");
    ASSERT_EQ(run_dravinox({"SMALL.HP", "OUT"}, yes_lines(5)).status, 0);
    std::map<std::string, std::string> before = directory_files();
    before.erase("DRAVINOX.REP");
    // 256 << 10 is 262,144 bytes. At 840 KB for 40,000 segments a record takes 21 bytes, so room
    // ends after roughly 12,480 of them, well before the drawing has been read.
    StartedRun run({"LONG.HP", "OUT"}, StartOptions{yes_lines(10), 256 << 10});
    EXPECT_EQ(run.wait_for_end(20000), 1) << run.out();
    EXPECT_EQ(count_of(run.out(), "Write error. Disk full?"), 1u) << run.out();
    std::map<std::string, std::string> after = directory_files();
    after.erase("DRAVINOX.REP");
    EXPECT_EQ(after, before);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// The signal comes while the output is being written: the program is stopped as soon as the
// file it writes appears, told to end, and let go on.
TEST(FileSafetyReplace, SigtermOrSighupInTheOutputPassLeavesTheOldOutput) {
    for (int signal_number : {SIGTERM, SIGHUP}) {
        TempDirectory directory;
        write_hp_to_hp_setup();
        write_file("SMALL.HP", square);
        write_file("BIG.HP", label_drawing(3000));
        ASSERT_EQ(run_dravinox({"SMALL.HP", "OUT"}, yes_lines(5)).status, 0);
        // Must be read before the second run starts, since that run is on its way to replacing
        // this very file.
        std::string old_output = read_file("OUT.HPN");
        StartedRun run({"BIG.HP", "OUT"}, StartOptions{yes_lines(10)});
        bool stopped = false;
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Polls without a pause because the temporary may exist only briefly; a sleep could miss
        // it. The time limit turns a file that does not appear into a failed assertion instead of
        // an endless loop.
        while (!stopped && std::chrono::steady_clock::now() < give_up) {
            for (const auto& entry : std::filesystem::directory_iterator(".")) {
                if (entry.path().filename().string().rfind(".DRAVINOX-", 0) == 0) {
                    // Freezing the program first pins it in the middle of writing. A SIGTERM sent
                    // straight away could arrive after the output was already finished and prove
                    // nothing.
                    kill(run.pid(), SIGSTOP);
                    stopped = true;
                    break;
                }
            }
        }
        ASSERT_TRUE(stopped);
        // A stopped process does not act on this signal yet; it stays pending until SIGCONT.
        // Sending it before SIGCONT means the program meets it as it resumes, with no time to
        // finish the output in between.
        kill(run.pid(), signal_number);
        kill(run.pid(), SIGCONT);
        EXPECT_EQ(run.wait_for_end(20000), 1) << run.out();
        EXPECT_TRUE(contains(run.out(), "User break!")) << run.out();
        EXPECT_EQ(read_file("OUT.HPN"), old_output);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

TEST(FileSafetyReplace, ClosedStandardOutputEndsNothing) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("DRAW.HP", label_drawing(50));
    ASSERT_EQ(run_dravinox({"DRAW.HP", "FIRST"}, yes_lines(5)).status, 0);
    StartedRun run({"DRAW.HP", "SECOND"}, StartOptions{yes_lines(5)});
    // Writing to a pipe whose reader has gone raises SIGPIPE, which ends a process by default. The
    // run must still finish with status 0 and a complete output. The checks below print no
    // run.out(), as the output is no longer collected.
    run.close_output();
    EXPECT_EQ(run.wait_for_end(20000), 0);
    EXPECT_EQ(read_file("SECOND.HPN"), read_file("FIRST.HPN"));
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// ---- Two runs in one directory ----

TEST(FileSafetyRuns, RunsStartedTogetherEachWriteTheirOwnOutput) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    const int runs = 4;
    for (int i = 0; i < runs; ++i) write_file("IN" + std::to_string(i) + ".HP", numbered_drawing(i, 4000));
    // Outputs of the same inputs converted one at a time, as the measure for the runs started
    // together. As each input is a different drawing, work files mixed up between runs would show
    // as a difference.
    std::vector<std::string> single;
    for (int i = 0; i < runs; ++i) {
        ASSERT_EQ(run_dravinox({"IN" + std::to_string(i) + ".HP", "ONE" + std::to_string(i)}, yes_lines(5)).status, 0);
        single.push_back(read_file("ONE" + std::to_string(i) + ".HPN"));
    }
    // All four are started before the first is waited for, otherwise they would simply run in
    // turn. The wait below is long because a run may first have to wait for the others to let go
    // of the directory.
    std::vector<std::unique_ptr<StartedRun>> started;
    for (int i = 0; i < runs; ++i)
        started.push_back(std::make_unique<StartedRun>(
            std::vector<std::string>{"IN" + std::to_string(i) + ".HP", "TWO" + std::to_string(i)},
            StartOptions{yes_lines(5)}));
    for (int i = 0; i < runs; ++i) {
        EXPECT_EQ(started[i]->wait_for_end(60000), 0) << started[i]->out();
        EXPECT_EQ(read_file("TWO" + std::to_string(i) + ".HPN"), single[i]) << i;
    }
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST(FileSafetyRuns, ASecondRunWaitsAndSaysSo) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("DRAW.HP", square);
    ASSERT_EQ(run_dravinox({"DRAW.HP", "ALONE"}, yes_lines(5)).status, 0);
    // Planted only after the ALONE run, which uses work files of its own. It stands for the data
    // of another run, so it must keep its text for as long as the lock is held.
    write_file("TR1.$WF", "the work file of the run at work");
    HeldLock lock;
    ASSERT_TRUE(lock.locked());
    StartedRun run({"DRAW.HP", "AFTER"}, StartOptions{yes_lines(5)});
    EXPECT_TRUE(run.wait_for_text("another run is at work in this directory", 10000)) << run.out();
    // The message alone does not prove that the run is holding back. The pause gives one that
    // announces the wait but carries on regardless time to touch the work file or write its
    // output, which the next two checks would catch.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(read_file("TR1.$WF"), "the work file of the run at work");
    EXPECT_FALSE(file_exists("AFTER.HPN"));
    lock.release();
    EXPECT_EQ(run.wait_for_end(20000), 0) << run.out();
    // Checked after the end, so that a message repeated on every attempt to get the lock would be
    // counted too.
    EXPECT_EQ(count_of(run.out(), "another run is at work"), 1u) << run.out();
    EXPECT_EQ(read_file("AFTER.HPN"), read_file("ALONE.HPN"));
}

TEST(FileSafetyRuns, CtrlCOrTerminationStopsTheWaitAndTouchesNothing) {
    for (int signal_number : {SIGINT, SIGTERM}) {
        TempDirectory directory;
        write_hp_to_hp_setup();
        write_file("DRAW.HP", square);
        write_file("TR1.$WF", "the work file of the run at work");
        // Held until the end of the loop body, so nothing but the signal can end the wait. Locals
        // go in reverse order: the run first, then the lock, and the directory last.
        HeldLock lock;
        ASSERT_TRUE(lock.locked());
        StartedRun run({"DRAW.HP", "OUT"});
        ASSERT_TRUE(run.wait_for_text("another run is at work", 10000)) << run.out();
        kill(run.pid(), signal_number);
        EXPECT_EQ(run.wait_for_end(5000), 1) << run.out();
        EXPECT_EQ(read_file("TR1.$WF"), "the work file of the run at work");
        EXPECT_FALSE(file_exists("OUT.HPN"));
    }
}

TEST(FileSafetyRuns, AMistypedRunLeavesTheRunningOnesWorkFiles) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("TR1.$WF", "the work file of the run at work");
    HeldLock lock;
    ASSERT_TRUE(lock.locked());
    // This call returns only when the program has ended, while the test goes on holding the lock.
    // The missing input must therefore be reported without waiting for the lock, or neither side
    // would move.
    RunResult run = run_dravinox({"NOSUCH.HP"}, yes_lines(5));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, "NOSUCH.HP: Not found")) << run.out;
    EXPECT_EQ(read_file("TR1.$WF"), "the work file of the run at work");
}

// ---- Odd files at the program's names ----

TEST(FileSafetyOddFiles, FifoAsConfigurationEndsWithAMessageWithinASecond) {
    TempDirectory directory;
    write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
    write_file("DRAW.HP", square);
    ASSERT_EQ(mkfifo("DRAVINOX.CFG", 0644), 0);
    StartedRun run({"DRAW.HP"});
    // Opening a FIFO to read normally blocks until someone opens it to write, and nobody does
    // here. The limit of 1000 ms makes such a hang a failure.
    EXPECT_EQ(run.wait_for_end(1000), 1);
    EXPECT_TRUE(contains(run.out(), "DRAVINOX.CFG: Not a regular file")) << run.out();
}

TEST(FileSafetyOddFiles, FifoDirectoryOrDeviceIsRefusedAtOnce) {
    struct Case {
        const char* planted;  // made a FIFO ("f"), a directory ("d") or a link to a device ("c")
        char kind;
        std::vector<std::string> arguments;
    };
    // The first three cases put the odd file in place of the configuration or pen table and use a
    // good input; the others make the input itself the odd file.
    const std::vector<Case> cases = {
        {"DRAVINOX.CFG", 'd', {"DRAW.HP"}},
        {"DRAVINOX.PEN", 'f', {"DRAW.HP"}},
        {"DRAVINOX.PEN", 'd', {"DRAW.HP"}},
        {"IN.HP", 'f', {"IN.HP"}},
        {"IN.HP", 'd', {"IN.HP"}},
        {"DEV.HP", 'c', {"DEV.HP"}},
    };
    for (const Case& c : cases) {
        TempDirectory directory;
        write_hp_to_hp_setup();
        write_file("DRAW.HP", square);
        if (c.planted) {
            // The setup has already written the configuration and pen table, and mkfifo,
            // create_symlink and create_directory cannot turn an existing file into what is
            // wanted. For IN.HP and DEV.HP there is nothing to remove, which is no error.
            std::filesystem::remove(c.planted);
            if (c.kind == 'f')
                ASSERT_EQ(mkfifo(c.planted, 0644), 0);
            else if (c.kind == 'c')
                std::filesystem::create_symlink("/dev/zero", c.planted);
            else
                std::filesystem::create_directory(c.planted);
        }
        // Started with a time limit on the wait, because a program that did read these would not
        // come back: a FIFO without a writer blocks, and /dev/zero has no end.
        StartedRun run(c.arguments);
        EXPECT_EQ(run.wait_for_end(5000), 1) << c.arguments.back();
        EXPECT_TRUE(contains(run.out(), ": Not a regular file")) << run.out();
    }
}

TEST(FileSafetyOddFiles, LinksAtWorkFileNamesAreNeverFollowed) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    write_file("DRAW.HP", "IN;SP1;PA0,0;PD;PA1000,0;PU;SP2;PA0,500;PD;PA1000,500;PU;");
    ASSERT_EQ(run_dravinox({"DRAW.HP", "PLAIN"}, yes_lines(5)).status, 0);
    // Each link below points to one of these, so a write that followed a link would replace "mine"
    // in the file behind it.
    for (const char* victim : {"VICTIM1.TXT", "VICTIM2.TXT", "VICTIM3.TXT", "VICTIM4.TXT"}) write_file(victim, "mine");
    std::filesystem::create_symlink("VICTIM1.TXT", "TR1.$WF");
    std::filesystem::create_symlink("VICTIM2.TXT", "SG1.$WF");
    std::filesystem::create_symlink("VICTIM3.TXT", "TMP.$WF");
    // The PLAIN run has left a report here, and create_symlink throws if the name is taken.
    std::filesystem::remove("DRAVINOX.REP");
    std::filesystem::create_symlink("VICTIM4.TXT", "DRAVINOX.REP");
    // A FIFO tests another way of going wrong: opening it to write would block for want of a
    // reader, and the run would miss its 10 seconds.
    ASSERT_EQ(mkfifo("SG2.$WF", 0644), 0);
    StartedRun run({"DRAW.HP", "LINKED"}, StartOptions{yes_lines(5)});
    EXPECT_EQ(run.wait_for_end(10000), 0) << run.out();
    for (const char* victim : {"VICTIM1.TXT", "VICTIM2.TXT", "VICTIM3.TXT", "VICTIM4.TXT"})
        EXPECT_EQ(read_file(victim), "mine") << victim;
    EXPECT_EQ(read_file("LINKED.HPN"), read_file("PLAIN.HPN"));
    // The report took the link's place.
    EXPECT_FALSE(std::filesystem::is_symlink("DRAVINOX.REP"));
    EXPECT_TRUE(contains(read_file("DRAVINOX.REP"), "LINKED.HPN"));
}

// ---- Floods ----

TEST(FileSafetyFloods, OneMessageShowsABoundedNumberOfLines) {
    TempDirectory directory;
    write_hp_to_hp_setup();
    // The count constructor keeps the zero bytes, where a string literal would end at the first.
    // Each of the 20,000 bytes counts as one syntax error, and the square after them must still be
    // converted.
    write_file("ZERO.HP", std::string(20000, '\0') + square);
    // More answers than there are errors, so a program that asked again for each one would get
    // through them all and fail on the count of questions.
    RunResult run = run_dravinox({"ZERO.HP", "OUT"}, yes_lines(30000));
    EXPECT_EQ(run.status, 0) << run.out.substr(0, 2000);
    EXPECT_EQ(count_of(run.out, "Continue? "), 1u);
    // The question, ten lines, and the line that tells how many more there were.
    EXPECT_EQ(count_of(run.out, "HPGL syntax error"), 12u);
    // 20,000 errors less the one in the question and the ten listed leave 19,989.
    EXPECT_TRUE(contains(run.out, "HPGL syntax error: 19989 more like this, not shown")) << run.out;
    // Shown in full, 20,000 lines of at least the 17 characters of "HPGL syntax error" would come
    // to over 340,000 bytes, so 5000 separates the two cases clearly, on the screen and in the
    // report.
    EXPECT_LT(run.out.size(), 5000u);
    EXPECT_LT(read_file("DRAVINOX.REP").size(), 5000u);
    EXPECT_FALSE(read_file("OUT.HPN").empty());
}

}  // namespace
