// Pen-travel optimizer: Fast and Slow on generated work files, with the index and with the
// plain scan, and the nearest search alone. Run from a Release build:
//   build-rel/bench/optimizer_bench --benchmark_counters_tabular=true
// "per_element" is the time per element of the drawing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "messages/message_table.h"
#include "messages/program_state.h"
#include "optimizer/nearest_index.h"
#include "optimizer/optimizer.h"

namespace {

// Chooses between 1 and 50 segments per element, that is, between many pen lifts with little
// drawing and few lifts with much of it.
enum Shape { short_strokes, long_polylines };

// Work files of one pen, in memory.
struct Drawing {
    // Encoded records back to back, as TR1.$WF holds them. They point into the segments string by
    // byte offset, so the two strings have to come from the same make_drawing call.
    std::string elements;
    std::string segments;
    int32_t count = 0;
};

// Short strokes: one straight segment of up to 5 mm, starting anywhere on an A0 sheet.
// Long polylines: random walks of 50 steps of up to 2 mm each.
Drawing make_drawing(Shape shape, int32_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> sheet_x(0, 1189000);
    std::uniform_int_distribution<int32_t> sheet_y(0, 841000);
    // Both axes vary on their own by up to 5000, so an end may lie a little beyond the sheet on
    // which the starts are placed.
    std::uniform_int_distribution<int32_t> stroke(-5000, 5000);
    std::uniform_int_distribution<int32_t> walk(-2000, 2000);
    Drawing drawing;
    drawing.count = count;
    drawing.elements.reserve(static_cast<std::size_t>(count) * element_record_size);
    uint8_t bytes[element_record_size];
    for (int32_t i = 0; i < count; ++i) {
        WorkElement element;
        // A byte offset, taken before this element's own segments are appended. With short strokes
        // element 3 starts at 3 * segment_record_size.
        element.segment_offset = static_cast<int32_t>(drawing.segments.size());
        // Braces evaluate from left to right, so x is drawn before y. With parentheses the order
        // would be open and the drawing could change with the compiler.
        element.start = Point{sheet_x(random), sheet_y(random)};
        element.kind = element_path;
        Point at = element.start;
        int steps = shape == short_strokes ? 1 : 50;
        for (int s = 0; s < steps; ++s) {
            SegmentRecord record;
            record.kind = segment_line;
            if (shape == short_strokes)
                at = Point{at.x + stroke(random), at.y + stroke(random)};
            else
                at = Point{at.x + walk(random), at.y + walk(random)};
            record.end = at;
            uint8_t segment[segment_record_size];
            encode_segment(record, segment);
            drawing.segments.append(reinterpret_cast<const char*>(segment), segment_record_size);
        }
        // The element ends where its last segment ends; the optimizer looks at these two points
        // when it measures the travel between elements.
        element.end = at;
        element.segment_count = static_cast<uint16_t>(steps);
        encode_element(element, bytes);
        drawing.elements.append(reinterpret_cast<const char*>(bytes), element_record_size);
    }
    return drawing;
}

void write_bytes(const char* name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh working directory on the same disk as the temporary files of a real run.
struct BenchDirectory {
    std::filesystem::path path;
    // This initializer runs before the constructor's body, so it records the old directory while
    // that is still the current one.
    std::filesystem::path previous = std::filesystem::current_path();
    BenchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dravinox-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
        std::filesystem::current_path(path);
    }
    ~BenchDirectory() {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(path);
    }
};

// The statistics lines of every iteration go to /dev/null, not into the benchmark's table.
struct QuietStdout {
    // The value -1 means that there is nothing to put back. It lets restore() be called by hand
    // and again by the destructor without touching the descriptors twice.
    int saved = -1;
    QuietStdout() {
        // Text buffered so far belongs to the real output and has to leave before descriptor 1 is
        // redirected; restore() flushes for the opposite reason.
        std::fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            close(null);
        }
    }
    void restore() {
        if (saved < 0) return;
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        saved = -1;
    }
    ~QuietStdout() { restore(); }
};

// Puts the globals back to their defaults and then sets what a quiet run needs. The linear_scan
// flag comes last, because assigning a fresh OptimizerState would wipe it.
void quiet_run_state(int16_t mode, bool linear_scan) {
    live_configuration = Configuration{};
    live_configuration.language = language_english;
    live_configuration.optimization = mode;
    program_state = ProgramState{};
    program_state.menu_mode = false;
    program_state.activity = activity_main_menu;
    optimizer_state = OptimizerState{};
    optimizer_state.linear_scan = linear_scan;
}

// optimize_pen on one pen's work files, written afresh (untimed) before every iteration.
void optimize_one_pen(benchmark::State& state, int16_t mode, Shape shape, bool linear_scan) {
    int32_t count = static_cast<int32_t>(state.range(0));
    Drawing drawing = make_drawing(shape, count, 1);
    BenchDirectory directory;
    quiet_run_state(mode, linear_scan);
    QuietStdout quiet;
    for (auto _ : state) {
        // The drawing is generated once, outside the loop. Writing its files and clearing the
        // counters stays out of the measured time.
        state.PauseTiming();
        write_bytes("TR1.$WF", drawing.elements);
        write_bytes("SG1.$WF", drawing.segments);
        emission = EmissionState{};
        // Has to equal the number of records in TR1.$WF, since the files carry no count of their
        // own. The same field is read after the loop as the number of elements left.
        emission.pen_element_counts[1] = count;
        optimizer_totals = OptimizerTotals{};
        state.ResumeTiming();
        if (!optimize_pen(1)) {
            state.SkipWithError("optimize_pen failed");
            break;
        }
    }
    quiet.restore();
    // The inverted rate gives time per element: 10000 elements in 20 ms per iteration show as 2
    // microseconds.
    state.counters["per_element"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["elements_out"] = emission.pen_element_counts[1];
    // The travel that remains, in percent of the travel before: 400 reduced to 100 gives 25. A
    // drawing without travel shows 0 instead of dividing by zero.
    state.counters["travel_kept_percent"] =
        optimizer_totals.travel_before ? 100.0 * static_cast<double>(optimizer_totals.travel_after) /
                                             static_cast<double>(optimizer_totals.travel_before)
                                       : 0.0;
}

// The nearest search alone: a whole tour over the starts and ends, as the orderings take it.
void search_tour(benchmark::State& state, bool linear_scan) {
    int32_t count = static_cast<int32_t>(state.range(0));
    Drawing drawing = make_drawing(short_strokes, count, 2);
    std::vector<uint8_t> elements(drawing.elements.begin(), drawing.elements.end());
    const uint16_t capacity = 49732;
    for (auto _ : state) {
        state.PauseTiming();
        // The tour below marks the elements as used, so the records are restored before the next
        // one. The vector already has the right size and nothing is allocated.
        std::copy(drawing.elements.begin(), drawing.elements.end(), elements.begin());
        state.ResumeTiming();
        // Building the index is inside the timed part, so the comparison with the plain scan
        // includes what the index costs to set up.
        NearestIndex index;
        if (!linear_scan && !build_nearest_index(index, elements.data(), count, capacity)) {
            state.SkipWithError("out of memory");
            break;
        }
        Point current{0, 0};
        for (int32_t placed = 0; placed < count; ++placed) {
            NearestChoice choice = linear_scan ? scan_nearest(elements.data(), count, current, capacity)
                                               : find_nearest(index, current);
            // An element entered at its start, direction 1, leaves the pen at its end; one entered
            // at its end leaves it at its start. The next search begins from there.
            current = choice.direction == 1 ? element_end_at(elements.data(), choice.element)
                                            : element_start_at(elements.data(), choice.element);
            // Marks the record as placed so that the scan does not choose it again. The index
            // keeps its own entries, hence the separate removal on the next line.
            elements[static_cast<std::size_t>(choice.element) * element_record_size + 22] = element_none;
            if (!linear_scan) remove_from_index(index, choice);
        }
        release_nearest_index(index);
    }
    state.counters["per_element"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// The arguments are chained on after the macro. Real time is used because CPU time would leave out
// the waiting for the work files.
#define PEN_BENCH(name, mode, shape, scan) \
    BENCHMARK_CAPTURE(optimize_one_pen, name, mode, shape, scan)->Unit(benchmark::kMillisecond)->UseRealTime()

PEN_BENCH(fast_strokes_index, optimization_fast, short_strokes, false)->Arg(10000)->Arg(100000)->Arg(1000000);
PEN_BENCH(fast_strokes_scan, optimization_fast, short_strokes, true)->Arg(10000)->Arg(100000)->Arg(1000000);
PEN_BENCH(slow_strokes_index, optimization_slow, short_strokes, false)->Arg(10000)->Arg(100000)->Arg(1000000);
PEN_BENCH(slow_strokes_scan, optimization_slow, short_strokes, true)->Arg(10000)->Arg(30000);
PEN_BENCH(fast_polylines_index, optimization_fast, long_polylines, false)->Arg(10000)->Arg(100000);
PEN_BENCH(fast_polylines_scan, optimization_fast, long_polylines, true)->Arg(10000)->Arg(100000);
PEN_BENCH(slow_polylines_index, optimization_slow, long_polylines, false)->Arg(10000)->Arg(100000);
PEN_BENCH(slow_polylines_scan, optimization_slow, long_polylines, true)->Arg(10000);

BENCHMARK_CAPTURE(search_tour, index, false)
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The scan goes through the records again for each element placed, so its work grows with the
// square of the count: up to 900 million looks at 30000 elements. That is why its sizes stop far
// below those of the index.
BENCHMARK_CAPTURE(search_tour, scan, true)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
