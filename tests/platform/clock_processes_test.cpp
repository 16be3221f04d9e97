/*
 * Checks the clock functions and the running of outside programs. The clock tests share the global
 * clock_source: each sets the source it needs, and the default is put back so that no later test
 * runs on a manual or fixed time. The process tests run real commands inside a temporary directory
 * and compare the outcome, exit code, error and messages file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/processes.h"
#include "support/temp_dir.h"

TEST(PlatformClock, ManualClockTicksAtEighteenPointTwoASecond) {
    use_manual_clock();
    EXPECT_EQ(bios_ticks(), 0u);
    advance_manual_clock(10000);
    // 18.2 ticks a second for 10000 ms make 182; the sleep below brings the clock to 11000 ms,
    // which is 200.2 ticks, read as 200.
    EXPECT_EQ(bios_ticks(), 182u);
    sleep_milliseconds(1000);  // sleeping moves the manual clock, instantly
    EXPECT_EQ(bios_ticks(), 200u);
    clock_source = ClockSource{};
}

TEST(PlatformClock, SteadyClockMovesForward) {
    clock_source = ClockSource{};
    uint32_t before = bios_ticks();
    sleep_milliseconds(120);
    // A tick lasts about 55 ms, so 120 ms are sure to cross a tick boundary wherever the first
    // reading fell.
    EXPECT_GE(bios_ticks(), before + 1);
}

TEST(PlatformClock, TimeOfDayCanBeFixed) {
    clock_source.now = [] { return static_cast<std::time_t>(0); };
    EXPECT_EQ(current_time(), 0);
    clock_source = ClockSource{};
    DateTime now = current_date_time();
    EXPECT_GE(now.year, 2020);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}

TEST(PlatformProcesses, ProgramsAreFoundAsWrittenOrInLowerCaseWithoutExe) {
    EXPECT_NE(find_program("sh"), "");
    EXPECT_EQ(find_program("SH.EXE"), find_program("sh"));
    EXPECT_EQ(find_program("NO-SUCH-PROGRAM.EXE"), "");
}

TEST(PlatformProcesses, RunWaitsAndSendsStandardOutputToTheFile) {
    TempDirectory directory;
    // The argument is passed as it is: no shell ever sees "; exit 9".
    const char* echo[] = {"echo", "one; exit 9", nullptr};
    ProgramResult ran = run_program(echo, "DRAVINOX.ERR");
    EXPECT_EQ(ran.outcome, ProgramOutcome::ended);
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_EQ(read_file("DRAVINOX.ERR"), "one; exit 9\n");
    // Standard error joins standard output; standard input is empty, not the terminal's.
    const char* failing[] = {"sh", "-c", "echo two; echo three >&2; cat; exit 3", nullptr};
    ran = run_program(failing, "DRAVINOX.ERR");
    EXPECT_EQ(ran.exit_code, 3);
    EXPECT_EQ(read_file("DRAVINOX.ERR"), "two\nthree\n");
    const char* killed[] = {"sh", "-c", "kill -9 $$", nullptr};
    // The shell kills itself with signal 9, and a death by signal is reported as 128 plus its
    // number, here 137.
    EXPECT_EQ(run_program(killed, "DRAVINOX.ERR").exit_code, 128 + 9);
    const char* missing[] = {"NO-SUCH-PROGRAM.EXE", nullptr};
    ran = run_program(missing, nullptr);
    EXPECT_EQ(ran.outcome, ProgramOutcome::not_started);
    EXPECT_EQ(ran.error, ENOENT);
    EXPECT_NE(own_program_path(), "");
}

TEST(PlatformProcesses, MessagesFileThatCannotBeMadeIsToldApartAndNeverFollowsALink) {
    TempDirectory directory;
    write_file("TARGET", "kept");
    ASSERT_EQ(symlink("TARGET", "DRAVINOX.ERR"), 0);
    const char* echo[] = {"echo", "overwritten", nullptr};
    ProgramResult ran = run_program(echo, "DRAVINOX.ERR");
    EXPECT_EQ(ran.outcome, ProgramOutcome::output_not_opened);
    EXPECT_EQ(read_file("TARGET"), "kept");
    ran = run_program(echo, "NO-SUCH-DIRECTORY/DRAVINOX.ERR");
    EXPECT_EQ(ran.outcome, ProgramOutcome::output_not_opened);
    // A missing program gives ENOENT too; only the outcome tells the two failures apart.
    EXPECT_EQ(ran.error, ENOENT);
}
