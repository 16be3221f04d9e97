#pragma once
// A plot for the plotter port is written first into a spool file, so that its size is known
// before its first byte goes; the spool is then sent through the output sink, with a progress
// row. A plot broken off on its way keeps its spool, named in the message, for sending again.
#include <cstdint>
#include <string>

struct PlotterOutputState {
    char spool_name[16] = {};
    bool spool_open = false;  // the output stream holds the spool of the plot being written
    bool sending = false;     // the spool is complete and on its way to the plotter
    uint64_t plot_size = 0;
    uint32_t plot_start = 0;  // ticks when the plot's first byte went
    // Every plot of the run, for the report's closing line.
    uint64_t run_bytes_sent = 0;
    uint32_t run_ticks = 0;
    int plots_sent = 0;
    // When the progress row was last shown, and its tenth of the plot then.
    uint32_t last_shown = 0;
    int last_tenth = -1;
};
extern PlotterOutputState plotter_output;

// A fresh spool file in the output stream; 0 after a reported failure.
int open_plot_spool();
// Sends the spooled plot to the plotter port and removes the spool; 1 when the plotter has it
// all, 0 when it was stopped (reported, with how far it got and where the plot is kept).
int send_plot_spool();
// The run stops: a plot on its way tells how far it got and keeps its spool; an unfinished
// spool is removed.
void abandon_plot();
void start_plotter_run();
// The run report's closing line: the bytes sent and the time taken.
void report_plotter_run();

// "Sending to COM1: 1200 of 4800 bytes (25%), 0:03 left"; the time left once it can be told.
std::string plot_progress_text(uint64_t sent, uint64_t total, uint32_t elapsed_ticks);
// m:ss, or h:mm:ss from an hour on.
std::string duration_text(uint32_t ticks);
