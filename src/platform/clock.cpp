/*
 * Supplies ticks, sleeps and the date through replaceable function pointers in clock_source, with
 * the system's clocks behind the null ones. use_manual_clock points ticks and sleep at one shared
 * millisecond counter, so a sleep moves the ticks on without waiting. The time of day keeps its
 * own source.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

ClockSource clock_source;

namespace {

struct ManualClock {
    uint64_t milliseconds = 0;
};
ManualClock manual_clock;

// Multiplying before dividing keeps the fraction until the end: 1000 ms gives 182000 / 10000 = 18
// ticks.
uint32_t ticks_of(uint64_t milliseconds) {
    // 18.2 ticks a second: 182 ticks in 10 000 ms.
    return static_cast<uint32_t>(milliseconds * 182 / 10000);
}

uint32_t manual_ticks() { return ticks_of(manual_clock.milliseconds); }
void manual_sleep(int milliseconds) { advance_manual_clock(milliseconds); }

}  // namespace

uint32_t bios_ticks() {
    if (clock_source.ticks) return clock_source.ticks();
    // Set on the first call, so these ticks count from there and not from midnight.
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return ticks_of(static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
}

// With start 0x1800A0 and now 0x10, 0x10 ticks ran before midnight and 0x10 after it: 0x20 in all.
uint32_t ticks_elapsed(uint32_t start, uint32_t now) {
    if (now >= start) return now - start;
    return now + (ticks_per_day - start);
}

void sleep_milliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    if (clock_source.sleep) {
        clock_source.sleep(milliseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void use_manual_clock() {
    manual_clock = ManualClock{};
    clock_source.ticks = manual_ticks;
    clock_source.sleep = manual_sleep;
}

void advance_manual_clock(int milliseconds) {
    if (milliseconds > 0) manual_clock.milliseconds += static_cast<uint64_t>(milliseconds);
}

std::time_t current_time() { return clock_source.now ? clock_source.now() : std::time(nullptr); }

DateTime current_date_time() {
    std::time_t now = current_time();
    std::tm local{};
    localtime_r(&now, &local);
    DateTime result;
    // tm counts years from 1900 and months from 0.
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    result.weekday = local.tm_wday;
    return result;
}
