#pragma once
// Shared pieces of the configuration tests: the run globals in menu mode (reset_config_state),
// line-mode answers with the lines written collected, and the offers of a choice list.
#include <cstdio>
#include <cstring>
#include <string>

#include "config/configuration.h"
#include "config/file_names.h"
#include "config/pen_table.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/line_io.h"
#include "run/output_files.h"
#include "run/run_state.h"
#include "support/line_answers.h"
#include "support/run_globals.h"

using LineCapture = LineAnswers;

// The offer flags of a choice list as digits, "0110" and so on.
inline std::string offers_of(const Choice* list) {
    std::string flags;
    for (int i = 0; list[i].message != 0; ++i) flags += static_cast<char>('0' + list[i].offer);
    return flags;
}
