// The outside import of the PDIF file and the outside viewer, run from argument vectors,
// never through a shell; the import's messages are kept in DRAVINOX.ERR when it fails.
#include "pcad/outside_programs.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "config/file_names.h"
#include "drawing/run_hooks.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "messages/reporting.h"
#include "pcad/pdif_writer.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "platform/line_io.h"
#include "platform/processes.h"

namespace {

constexpr const char* error_file = "DRAVINOX.ERR";
constexpr const char* pdif_file = "OUTPDIF.$WF";
constexpr const char* schematic_file = "$VIEW.SCH";

int failed_import() {
    discard_schematic_files();
    return 0;
}

// The PDIF file under the input's base name with the extension PDF, in the current directory.
std::string saved_pdif_name() {
    const char* input = file_names.input_file_name;
    char name[name_buffer_size];
    set_name(name, input + dos_name_offset(input));
    // A leading "." belongs to the name (".plot.hpn" is saved as .PLOT.PDF).
    char* dot = name[0] != '\0' ? std::strchr(name + 1, '.') : nullptr;
    if (dot != nullptr) *dot = '\0';
    add_default_extension(name, "PDF");
    return name;
}

// No import program: the PDIF file is what the user gets. A file of that name is replaced
// only when the user agrees; it may be a document that has nothing to do with the plot.
int keep_pdif_file() {
    report_message(nullptr, message_text(238), report_warning);
    std::string name = saved_pdif_name();
    if (dos_file_exists(name.c_str())) {
        if (report_message(name.c_str(), message_text(227), report_question) != answer_yes)
            return failed_import();
        dos_remove(name.c_str());
    }
    if (!rename_or_report(pdif_file, name.c_str())) return failed_import();
    show_status(text_format(message_text(234), name.c_str()).c_str(), 7);
    return failed_import();
}

void offer_error_file() {
    if (file_exists(error_file)) program_state.error_file_offered = true;
}

}  // namespace

bool file_exists(const char* name) { return dos_file_exists(name); }

std::string pdifin1_option() {
    std::string option = environment_value("DRAVINOX_PDIFIN1_OPTION");
    return option.empty() ? "-nc" : option;
}

void discard_schematic_files() {
    close_schematic_streams();
    for (const char* name : {error_file, pdif_file, "PDIFIN.LOG"}) dos_remove(name);
}

int run_outside_program(OutsideMode mode, const char* program, const char* const* arguments) {
    if (!check_progress()) return 0;
    if (mode == outside_replace) {
        // The viewer takes the terminal over: it gets it back in its ordinary state, and
        // everything this program wrote so far goes out first.
        end_text_mode();
        restore_terminal();
        plain_flush();
        replace_program(arguments);
        report_message(program, system_error_text(errno), report_error);
        return 0;
    }
    ProgramResult result = run_program(arguments, error_file);
    if (result.outcome == ProgramOutcome::output_not_opened) {
        report_message(error_file, system_error_text(result.error), report_error);
        return 0;
    }
    if (result.outcome == ProgramOutcome::not_started) {
        report_message(program, system_error_text(result.error), report_error);
        return 0;
    }
    if (result.exit_code > 0) {
        offer_error_file();
        report_message(program, message_text(148), report_error);
        return 0;
    }
    return 1;
}

int import_schematic() {
    reporting.error_count = 0;
    reporting.warning_count = 0;
    reporting.last_write_result = 0;
    if (!check_progress()) return failed_import();
    std::string third = pdifin1_option();
    const char* const pdifin1[] = {"PDIFIN1.EXE", pdif_file, schematic_file, third.c_str(), nullptr};
    const char* const pdifin[] = {"PDIFIN.EXE", pdif_file, schematic_file, "-a", "-i", "-nc", nullptr};
    const char* const* arguments = nullptr;
    if (!find_program("PDIFIN1.EXE").empty())
        arguments = pdifin1;
    else if (!find_program("PDIFIN.EXE").empty())
        arguments = pdifin;
    if (arguments == nullptr) return keep_pdif_file();
    // A schematic left over from an earlier view must not pass for this one.
    dos_remove(schematic_file);
    if (!run_outside_program(outside_wait, arguments[0], arguments)) return 0;
    if (file_exists(schematic_file)) {
        for (const char* name : {error_file, pdif_file, "PDIFIN.LOG"}) dos_remove(name);
        return 1;
    }
    offer_error_file();
    report_message(arguments[0], message_text(148), report_error);
    return 0;
}
