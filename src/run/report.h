#pragma once
// DRAVINOX.REP: a framed header per run, then the run's status lines and reports.
int write_report_header();
