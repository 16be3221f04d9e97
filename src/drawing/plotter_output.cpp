// Spooling a plot and sending it to the plotter port, with the progress row and the figures of
// the run report.
#include "drawing/plotter_output.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "config/configuration.h"
#include "drawing/plotter_port.h"
#include "drawing/run_hooks.h"
#include "files/output_sink.h"
#include "messages/message_table.h"
#include "messages/reporting.h"
#include "platform/clock.h"
#include "platform/codepage866.h"
#include "platform/dos_files.h"

PlotterOutputState plotter_output;

namespace {

// Texts of the plot on its way, beyond the numbered message table; English, and Russian
// (turned into code page 866 at first use). Both keep their conversions in the same order.
enum PlotText { text_progress, text_time_left, text_sent, text_stopped, text_kept, plot_text_count };
struct PlotTextEntry {
    const char* english;
    const char* russian;
};
constexpr PlotTextEntry plot_texts[plot_text_count] = {
    {"Sending to %s: %" PRIu64 " of %" PRIu64 " bytes (%u%%)",
     "Передача в %s: %" PRIu64 " из %" PRIu64 " байт (%u%%)"},
    {", %s left", ", осталось %s"},
    {"%s: %" PRIu64 " bytes sent in %s", "%s: передано %" PRIu64 " байт за %s"},
    {"%s: plot stopped after %" PRIu64 " of %" PRIu64 " bytes (%u%%) in %s",
     "%s: вывод прерван, передано %" PRIu64 " из %" PRIu64 " байт (%u%%) за %s"},
    {"The whole plot is kept in %s", "Весь вывод сохранен в %s"},
};

const char* plot_text(PlotText id) {
    static std::string russian[plot_text_count];
    if (live_configuration.language != 1) return plot_texts[id].english;
    if (russian[id].empty()) russian[id] = utf8_to_cp866(plot_texts[id].russian);
    return russian[id].c_str();
}

constexpr std::size_t piece_size = 256;  // bytes sent between two progress checks
constexpr uint32_t row_interval = 9;     // ticks between two progress rows on the screen
constexpr int spool_names = 9999;

unsigned percent_of(uint64_t part, uint64_t whole) {
    return whole == 0 ? 100u : static_cast<unsigned>(part * 100 / whole);
}

// On the screen the row follows the plot twice a second; as plain lines, once a tenth.
void show_progress(uint64_t sent) {
    PlotterOutputState& state = plotter_output;
    uint32_t now = bios_ticks();
    int tenth = state.plot_size == 0 ? 10 : static_cast<int>(sent * 10 / state.plot_size);
    bool due = tenth != state.last_tenth;
    if (status_on_screen())
        due = state.last_tenth < 0 || sent == state.plot_size || ticks_elapsed(state.last_shown, now) >= row_interval;
    if (!due) return;
    state.last_shown = now;
    state.last_tenth = tenth;
    uint32_t elapsed = ticks_elapsed(state.plot_start, now);
    show_progress_row(plot_progress_text(sent, state.plot_size, elapsed).c_str());
}

void finish_plot(uint64_t sent) {
    PlotterOutputState& state = plotter_output;
    state.run_bytes_sent += sent;
    state.run_ticks += ticks_elapsed(state.plot_start, bios_ticks());
    ++state.plots_sent;
}

int stop_sending() {
    abandon_plot();
    return 0;
}

}  // namespace

std::string duration_text(uint32_t ticks) {
    uint64_t seconds = static_cast<uint64_t>(ticks) * 10 / 182;
    if (seconds >= 3600)
        return text_format("%" PRIu64 ":%02u:%02u", seconds / 3600, static_cast<unsigned>(seconds / 60 % 60),
                           static_cast<unsigned>(seconds % 60));
    return text_format("%" PRIu64 ":%02u", seconds / 60, static_cast<unsigned>(seconds % 60));
}

std::string plot_progress_text(uint64_t sent, uint64_t total, uint32_t elapsed_ticks) {
    std::string text = text_format(plot_text(text_progress), plotter_port_name(), sent, total, percent_of(sent, total));
    // The rate so far tells the time left, once a byte and a tick have gone by.
    if (sent > 0 && sent < total && elapsed_ticks > 0) {
        uint64_t left = (total - sent) * elapsed_ticks / sent;
        if (left > UINT32_MAX) left = UINT32_MAX;
        text += text_format(plot_text(text_time_left), duration_text(static_cast<uint32_t>(left)).c_str());
    }
    return text;
}

int open_plot_spool() {
    PlotterOutputState& state = plotter_output;
    // Only COM1 and COM2 have the handshake lines a plot waits on: refused before anything is
    // written.
    if (!plotter_port()) {
        report_message(plotter_port_name(), message_text(219), report_error);
        return 0;
    }
    // A kept plot of an earlier run keeps its name: the next spool takes the next free one.
    int number = 1;
    for (; number <= spool_names; ++number) {
        std::snprintf(state.spool_name, sizeof state.spool_name, "PLOT%04d.PLT", number);
        if (!dos_file_exists(state.spool_name)) break;
    }
    if (number > spool_names) {
        report_message(state.spool_name, system_error_text(EEXIST), report_error);
        return 0;
    }
    if (!open_file(output_stream, state.spool_name, "w+b")) return 0;
    sink_to_stream(output_stream);
    state.spool_open = true;
    state.sending = false;
    return 1;
}

int send_plot_spool() {
    PlotterOutputState& state = plotter_output;
    if (!state.spool_open) return 1;
    SerialPort* port = plotter_port();
    if (!port) {
        report_message(plotter_port_name(), message_text(219), report_error);
        return stop_sending();
    }
    if (!seek_file(output_stream, 0, seek_end)) return stop_sending();
    long size = stream_position(output_stream);
    if (size < 0 || !seek_file(output_stream, 0, seek_start)) return stop_sending();

    state.plot_size = static_cast<uint64_t>(size);
    state.plot_start = bios_ticks();
    state.last_tenth = -1;
    state.sending = true;
    sink_to_port(*port);
    show_progress(0);
    uint8_t piece[piece_size];
    uint64_t sent = 0;
    while (sent < state.plot_size) {
        std::size_t count = state.plot_size - sent < piece_size ? static_cast<std::size_t>(state.plot_size - sent) : piece_size;
        if (!read_block(piece, 1, count, output_stream) || !write_output(piece, count)) return stop_sending();
        sent += count;
        show_progress(sent);
        if (!check_progress()) return stop_sending();
    }
    state.sending = false;
    state.spool_open = false;
    sink_to_stream(output_stream);
    finish_plot(sent);
    close_file(output_stream);
    dos_remove(state.spool_name);
    return 1;
}

void abandon_plot() {
    PlotterOutputState& state = plotter_output;
    if (!state.spool_open) return;
    // The sink counts what the plotter took; a plot stopped before its sending has none.
    uint64_t sent = state.sending ? output_sink.bytes_written : 0;
    sink_to_stream(output_stream);
    close_file(output_stream);
    state.spool_open = false;
    if (!state.sending) {
        // Unfinished: no plot anybody could send again.
        dos_remove(state.spool_name);
        return;
    }
    state.sending = false;
    finish_plot(sent);
    uint32_t elapsed = ticks_elapsed(state.plot_start, bios_ticks());
    std::string stopped = text_format(plot_text(text_stopped), plotter_port_name(), sent, state.plot_size,
                                      percent_of(sent, state.plot_size), duration_text(elapsed).c_str());
    show_status(stopped.c_str(), 12);
    std::string kept = text_format(plot_text(text_kept), state.spool_name);
    show_status(kept.c_str(), 12);
}

void start_plotter_run() {
    PlotterOutputState& state = plotter_output;
    state.run_bytes_sent = 0;
    state.run_ticks = 0;
    state.plots_sent = 0;
}

void report_plotter_run() {
    PlotterOutputState& state = plotter_output;
    if (state.plots_sent == 0) return;
    std::string line = text_format(plot_text(text_sent), plotter_port_name(), state.run_bytes_sent,
                                   duration_text(state.run_ticks).c_str());
    show_status(line.c_str(), 7);
}
