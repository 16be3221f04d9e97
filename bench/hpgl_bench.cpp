// The two halves of an HP-GL conversion on their own: reading a polyline drawing into the
// work files, and writing moves and arcs as HP-GL records. Whole conversions, compared with
// hp2xx, are timed by bench/hpgl_conversion.sh.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/configuration.h"
#include "config/pen_table.h"
#include "drawing/output_pass.h"
#include "drawing/work_files.h"
#include "files/file_services.h"
#include "hpgl/labels.h"
#include "hpgl/lexer.h"
#include "hpgl/reader.h"
#include "hpgl/writer.h"
#include "messages/program_state.h"
#include "run/run_state.h"

namespace {

// A random walk of points, one PD with a thousand pairs per line.
std::string polyline_drawing(int lines) {
    std::string text = "IN;SP1;";
    // The start value is fixed, so the same line count gives the same text each time and results
    // of separate runs can be compared.
    uint32_t seed = 7;
    int x = 0, y = 0;
    for (int line = 0; line < lines; ++line) {
        text += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
        for (int i = 0; i < 1000; ++i) {
            // A linear congruential step. Unsigned arithmetic wraps at 32 bits by definition, and
            // the upper bits are used below because the low bits of such a generator repeat
            // quickly.
            seed = seed * 1103515245u + 12345u;
            // The top byte, 0 to 255, is folded to 0 to 80 and shifted to a step of -40 to 40. The
            // remainder keeps the sign of x, so from 0 a first step of -40 gives -40, and x stays
            // within -4999 to 4999.
            x = (x + static_cast<int>(seed >> 24) % 81 - 40) % 5000;
            y = (y + static_cast<int>((seed >> 16) & 0xff) % 81 - 40) % 3700;
            if (i != 0) text += ',';
            text += std::to_string(x);
            text += ',';
            text += std::to_string(y);
        }
        text += ";\n";
    }
    return text + "PU;";
}

// A gnuplot surface: one short command a line, each point in user units after SC.
std::string surface_drawing(int lines) {
    std::string text = "IN;SC0,10000,0,7500;SP1;";
    uint32_t seed = 11;
    for (int line = 0; line < lines; ++line) {
        // Both coordinates of a line come from this one step, through different shifts. The
        // remainders keep x in 0 to 9999 and y in 0 to 7499, inside the window that SC sets.
        seed = seed * 1103515245u + 12345u;
        // Even lines travel to their point with the pen up and odd lines draw to theirs, so 200000
        // lines make 100000 separate strokes.
        text += line % 2 == 0 ? "PU;PA" : "PD;PA";
        text += std::to_string((seed >> 8) % 10000) + "," + std::to_string((seed >> 4) % 7500) + ";\n";
    }
    return text + "PU;";
}

// Sets by hand the global settings that a full run would have prepared, with the same format on
// both sides. Fields not assigned here keep the values they had.
void prepare_run() {
    program_state.menu_mode = false;
    program_state.activity = activity_conversion_run;
    live_configuration.input_format = format_hp75xx;
    live_configuration.output_format = format_hp75xx;
    live_configuration.output_device = device_disk;
    live_configuration.output_record_length = 80;
    live_configuration.output_coordinates = coordinates_absolute;
    run_formats = RunFormats{format_hp75xx, format_hp75xx, false, false};
    input_pen_range = PenRange{1, 24};
    output_pen_range = PenRange{1, 24};
    // Entry 0 is left alone; from 1 on, a pen is mapped to itself, so pens keep their numbers from
    // input to output.
    for (int pen = 1; pen < pen_entry_count; ++pen) pen_table.entries[pen].output_pen = static_cast<int8_t>(pen);
}

// Makes a private directory current for as long as the object lives, so that relative file names
// such as OUT.HPN land there and vanish with it.
class WorkDirectory {
public:
    WorkDirectory() {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/dravinox-bench-XXXXXX";
        path_ = mkdtemp(pattern);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~WorkDirectory() {
        // Leave the directory before deleting it, or the process would be left with a current
        // directory that no longer exists.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path path_, previous_;
};

// Reads the drawing into the work files again and again.
void read_drawing(benchmark::State& state, std::string text) {
    WorkDirectory directory;
    prepare_run();
    for (auto _ : state) {
        // Element counts and the pen position would otherwise carry over from the previous
        // iteration, and the passes would not read the drawing from the same start.
        emission = EmissionState{};
        plotter_position = Point{};
        // The stream reads straight from the text's own buffer, so the text has to stay alive and
        // unchanged until fclose below.
        input_stream.stream = fmemopen(text.data(), text.size(), "rb");
        if (read_hpgl_file() != 1) state.SkipWithError("reading failed");
        std::fclose(input_stream.stream);
        input_stream.stream = nullptr;
        // Closing the work files belongs to the timed part, so its cost is counted in the result.
        close_file(element_stream);
        close_file(segment_stream);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ReadPolylines(benchmark::State& state) {
    read_drawing(state, polyline_drawing(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ReadPolylines)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ReadSurface(benchmark::State& state) {
    read_drawing(state, surface_drawing(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ReadSurface)->Arg(200000)->Unit(benchmark::kMillisecond);

// The coordinate pairs alone, as plotter units and as user units, without the work files.
void BM_ReadPoints(benchmark::State& state) {
    const bool scaled = state.range(0) != 0;
    std::string text;
    uint32_t seed = 5;
    for (int i = 0; i < 400000; ++i) {
        seed = seed * 1103515245u + 12345u;
        int value = static_cast<int>(seed >> 16) % 20000 - 10000;
        // The divisor runs from 1 to 16, which mixes short and long numbers: -10000 can appear as
        // it is or shrink to -625.
        text += std::to_string(value / static_cast<int>(1 + (seed >> 8) % 16));
        text += ',';
    }
    text += ';';
    for (auto _ : state) {
        hpgl_coordinates = HpglCoordinateState{};
        input_unit = 24.88;
        if (scaled) {
            hpgl_coordinates.scaling = true;
            hpgl_coordinates.user_window[1] = 10000;
            hpgl_coordinates.user_window[3] = 7500;
            // The divisors are the window's ranges times input_unit: 10000 * 24.88 = 248800 and
            // 7500 * 24.88 = 186600.
            hpgl_coordinates.user_factors[0] = 10000.0 / 248800;
            hpgl_coordinates.user_factors[1] = 7500.0 / 186600;
        }
        input_stream.stream = fmemopen(text.data(), text.size(), "rb");
        // Called after the new stream is in place and again before it is closed, so that no
        // iteration begins with bytes held back from another one's stream.
        forget_input_bytes();
        Point plotter;
        Point micrometres;
        int64_t sum = 0;
        while (read_point(plotter, micrometres) == read_ok) sum += micrometres.x + plotter.y;
        // Without a use of the sum the compiler could drop the work whose result nobody reads.
        benchmark::DoNotOptimize(sum);
        forget_input_bytes();
        std::fclose(input_stream.stream);
        input_stream.stream = nullptr;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WriteMoves(benchmark::State& state) {
    WorkDirectory directory;
    prepare_run();
    const int moves = static_cast<int>(state.range(0));
    for (auto _ : state) {
        open_file(output_stream, "OUT.HPN", "wb");
        output_pass_state.first_file_pending = true;
        hpgl_begin_output();
        hpgl_begin_pen(1);
        // Puts the pen down at 0,0, which is where the first segment of the loop starts.
        hpgl_move_pen_down(Point{});
        SegmentRecord record;
        record.kind = segment_line;
        record.line_type = line_type_solid;
        record.pattern_length = hpgl_writer.pattern_length;
        // No output pass is running here to announce the kind of segment, so the state is set by
        // hand to agree with record.kind.
        output_pass_state.segment_state = segment_line;
        for (int i = 0; i < moves; ++i) {
            record.end = Point{(i * 7919) % 130000 - 65000, (i * 104729) % 90000 - 45000};
            hpgl_draw_segment(record);
        }
        hpgl_pen_up();
        hpgl_end_output();
        close_file(output_stream);
    }
    state.SetItemsProcessed(state.iterations() * moves);
}
BENCHMARK(BM_WriteMoves)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
