#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/processes.h"
#include "support/temp_dir.h"

TEST(PlatformClock, ManualClockTicksAtEighteenPointTwoASecond) {
    use_manual_clock();
    EXPECT_EQ(bios_ticks(), 0u);
    advance_manual_clock(10000);
    EXPECT_EQ(bios_ticks(), 182u);
    sleep_milliseconds(1000);  // sleeping moves the manual clock, instantly
    EXPECT_EQ(bios_ticks(), 200u);
    clock_source = ClockSource{};
}

TEST(PlatformClock, SteadyClockMovesForward) {
    clock_source = ClockSource{};
    uint32_t before = bios_ticks();
    sleep_milliseconds(120);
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
    EXPECT_EQ(run_program(echo, "DRAVINOX.ERR"), 0);
    EXPECT_EQ(read_file("DRAVINOX.ERR"), "one; exit 9\n");
    const char* failing[] = {"sh", "-c", "echo two; exit 3", nullptr};
    EXPECT_EQ(run_program(failing, "DRAVINOX.ERR"), 3);
    EXPECT_EQ(read_file("DRAVINOX.ERR"), "two\n");
    const char* missing[] = {"NO-SUCH-PROGRAM.EXE", nullptr};
    EXPECT_EQ(run_program(missing, nullptr), -1);
    EXPECT_NE(own_program_path(), "");
}
