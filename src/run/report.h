#pragma once
// DRAVINOX.REP: a framed header per run, then the run's status lines and reports.
#include <string>

#include "platform/clock.h"

struct RunReportState {
    // Where the header's date and time come from; null is the system clock. Tests fix it.
    DateTime (*date_time)() = nullptr;
};
extern RunReportState run_report;

int write_report_header();

// The 24-character textual form of a date and time, as Tue Dec 21 10:15:00 1994.
std::string textual_date_time(const DateTime& when);
