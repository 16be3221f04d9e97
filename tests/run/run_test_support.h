#pragma once
// A fresh state of the globals every run test starts from: English texts, the default
// configuration in both copies, no names, no prepared formats, no reports, start-up state.
#include "config/configuration.h"
#include "config/file_names.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "run/run_state.h"

inline void reset_run_globals() {
    live_configuration = Configuration{};
    live_configuration.language = language_english;
    saved_configuration = live_configuration;
    file_names = FileNames{};
    run_formats = RunFormats{};
    reporting = ReportingState{};
    program_state = ProgramState{};
}
