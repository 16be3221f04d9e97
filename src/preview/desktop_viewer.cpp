// The desktop's viewer for a preview file: xdg-open, which hands the file to whatever the
// user's desktop opens SVG files with.
#include "preview/desktop_viewer.h"

#include <string>

#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "platform/dos_files.h"
#include "platform/processes.h"

namespace {

// Checks for a desktop session, runs the opener on the file's host path and turns the outcome into
// 1 or 0, keeping the error file when the opener exits with a nonzero code.
constexpr const char* opener = "xdg-open";
constexpr const char* error_file = "DRAVINOX.ERR";

}  // namespace

bool desktop_session() {
    // A variable set to an empty string counts as unset.
    return !environment_value("DISPLAY").empty() || !environment_value("WAYLAND_DISPLAY").empty();
}

int show_on_desktop(const char* name) {
    if (!desktop_session()) return 1;
    std::string path = host_path(name);
    // The array borrows path's buffer, so path must outlive the run; the null ends the list.
    const char* const arguments[] = {opener, path.c_str(), nullptr};
    ProgramResult result = run_program(arguments, error_file);
    if (result.outcome == ProgramOutcome::ended && result.exit_code == 0) {
        dos_remove(error_file);
        return 1;
    }
    if (result.outcome == ProgramOutcome::ended) {
        program_state.error_file_offered = true;
        report_message(opener, message_text(148), report_warning);
    } else {
        // When the output could not be opened, the system error concerns the error file, so that
        // is named instead of the opener.
        const char* subject = result.outcome == ProgramOutcome::output_not_opened ? error_file : opener;
        report_message(subject, system_error_text(result.error), report_warning);
    }
    return 0;
}
