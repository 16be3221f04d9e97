#pragma once
// The BIOS clock: ticks at 18.2 a second from the steady clock. Tests put in a manual clock,
// so time-outs and waits run instantly.
#include <cstdint>
#include <ctime>

struct ClockSource {
    uint32_t (*ticks)() = nullptr;         // null: the steady clock
    void (*sleep)(int milliseconds) = nullptr;
    std::time_t (*now)() = nullptr;        // null: the system's time of day
};
extern ClockSource clock_source;

uint32_t bios_ticks();
void sleep_milliseconds(int milliseconds);
// The BIOS count starts again from 0 at midnight, after this many ticks.
constexpr uint32_t ticks_per_day = 0x1800B0;
// Ticks from start to now, across midnight when now is below start.
uint32_t ticks_elapsed(uint32_t start, uint32_t now);

// A manual clock for tests: ticks only move when the clock is advanced or slept on.
void use_manual_clock();
void advance_manual_clock(int milliseconds);

// The local date and time for the run report.
struct DateTime {
    int year = 0;  // e.g. 2024
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 0 Sunday
};
DateTime current_date_time();
std::time_t current_time();
