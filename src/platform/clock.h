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
