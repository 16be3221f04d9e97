#include "run/report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "config/file_names.h"
#include "config/configuration.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "platform/line_io.h"
#include "run/run_state.h"

RunReportState run_report;

namespace {

const char* const weekday_names[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Every line of the header is its own formatted write; a failed one is kept as -1 for the
// progress check even if a later line gets through.
void report_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report_line(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = std::vfprintf(report_stream.stream, format, arguments);
    va_end(arguments);
    if (result < 0) {
        reporting.last_write_result = -1;
        reporting.last_write_error = errno;
    } else if (reporting.last_write_result != -1) {
        reporting.last_write_result = result;
    }
}

constexpr int key_escape = 27;

// Another run holds the directory: say so once, and wait until it ends or the user stops
// the wait with Esc or Ctrl-C (or the program is told to end).
int wait_for_other_run(bool first_wait) {
    if (first_wait) {
        std::string line = language_text(
            "DRAVINOX.REP: another run is at work in this directory; waiting for it (Esc stops)",
            "DRAVINOX.REP: в этом каталоге идёт другой прогон; ожидание его конца (Esc - отмена)");
        show_status(line.c_str(), 7);
    }
    if (termination_requested) return 0;
    if (break_requested) {
        break_requested = 0;
        return 0;
    }
    if (key_waiting() && read_key_code() == key_escape) return 0;
    return 1;
}

}  // namespace

std::string textual_date_time(const DateTime& when) {
    const char* weekday =
        when.weekday >= 0 && when.weekday < 7 ? weekday_names[when.weekday] : "???";
    const char* month = when.month >= 1 && when.month <= 12 ? month_names[when.month - 1] : "???";
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", weekday, month, when.day,
                  when.hour, when.minute, when.second, when.year);
    return text;
}

int write_report_header() {
    // The report is the lock of the directory: one run at a time works in it, for the work
    // files have fixed names.
    if (!report_stream.is_open() && open_report_file(report_stream, "DRAVINOX.REP", wait_for_other_run) == 0)
        return 0;

    std::string now =
        textual_date_time(run_report.date_time ? run_report.date_time() : current_date_time());
    now.resize(24, ' ');
    // Characters 5 to 11 and 21 to 24 are the date (Dec 21 1994), 12 to 19 the time.
    std::string date = now.substr(4, 7) + now.substr(20, 4);
    std::string time = now.substr(11, 8);

    // The pen files are named by the rule of the output files themselves: the digits go after
    // the "." of the name part's extension, never into a directory such as ./ or SUB.D/.
    std::string output_name = file_names.output_file_name;
    if (run_formats.output_separate && !run_output_state.preview) {
        int position = pen_number_position_in(file_names.output_file_name);
        if (position >= 0 && static_cast<std::size_t>(position) <= output_name.size())
            output_name = output_name.substr(0, static_cast<std::size_t>(position)) + message_text(117);
    }

    reporting.last_write_result = 0;
    report_line("\n\n");
    report_line("%%****************************************************************************\n");
    report_line("%% %75c\n", '*');
    report_line("%%     %-69s *\n", message_text(15));
    report_line("%% %75c\n", '*');
    report_line("%%     %-10s:    %-54s *\n", message_text(108), message_text(14));
    report_line("%%     %-10s:    %-54s *\n", message_text(109), date.c_str());
    report_line("%%     %-10s:    %-54s *\n", message_text(110), time.c_str());
    report_line("%%     %-10s:    %-32s {%-20s *\n", message_text(111), file_names.input_file_name,
                plot_format_name(run_formats.input_format));
    report_line("%%     %-10s:    %-32s {%-20s *\n", message_text(112), output_name.c_str(),
                plot_format_name(run_formats.output_format));
    report_line("%% %75c\n", '*');
    report_line("%%****************************************************************************\n");
    return check_progress();
}
