// The HP-GL writer's operations called directly, as the output pass calls them, with the
// output compared byte for byte to the files under tests/hpgl/expected/ (see the README there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "drawing/clipping.h"
#include "drawing/output_pass.h"
#include "drawing/pen_mapping.h"
#include "drawing/placement.h"
#include "hpgl/writer.h"
#include "support/expected_files.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

// 1 plotter unit = 24.88 um: these points are whole plotter units.
Point units(int32_t x, int32_t y) { return Point{truncate_to_int32(x * 24.88), truncate_to_int32(y * 24.88)}; }

class HpglWriter : public ::testing::Test {
protected:
    void SetUp() override {
        reset_hpgl_run_state();
        live_configuration.output_device = device_disk;
        live_configuration.output_record_length = 0;
        live_configuration.output_coordinates = coordinates_absolute;
        live_configuration.paper_size = paper_a4;
        output_pass_state = OutputPassState{};
        placement = PlacementState{};
        current_pen_parameters = PenParameters{};
        hpgl_writer = HpglWriterState{};
        clipping = ClippingState{};
    }

    void use_format(int16_t format) {
        live_configuration.output_format = format;
        run_formats.output_format = format;
    }

    // Runs body with the output going to a fresh file and returns what was written.
    std::string output_of(const std::function<void()>& body) {
        EXPECT_EQ(open_file(output_stream, "OUT.HPN", "wb"), 1);
        body();
        flush_hpgl_output();
        close_file(output_stream);
        return read_file("OUT.HPN");
    }

    void expect_matches_file(const std::string& name, const std::string& output) {
        expect_matches_expected_file("hpgl", name, output);
    }

    // A straight segment in the line type the plotter holds, so that no LT is written.
    static SegmentRecord line_to(const Point& end) {
        SegmentRecord record;
        record.kind = segment_line;
        record.end = end;
        record.line_type = static_cast<int8_t>(hpgl_writer.line_type);
        record.pattern_length = hpgl_writer.pattern_length;
        return record;
    }

    // The output pass's side of a segment: its state, then the current point at its end.
    static void draw(const SegmentRecord& record) {
        output_pass_state.segment_state = record.kind;
        EXPECT_EQ(hpgl_draw_segment(record), 1);
        emission.current_point = record.end;
    }

    static void arc(uint8_t kind, const Point& start, const Point& centre, const Point& end, uint8_t chord) {
        emission.current_point = start;
        SegmentRecord record = line_to(end);
        record.kind = kind;
        record.centre = centre;
        record.chord_angle = chord;
        draw(record);
    }

    TempDirectory directory_;
};

}  // namespace

TEST_F(HpglWriter, RecordsOfTwentyBytesArePaddedAndNeverSplitACommand) {
    use_format(format_hp74xx);
    live_configuration.output_record_length = 20;
    std::string out = output_of([] {
        EXPECT_EQ(hpgl_begin_output(), 1);
        EXPECT_EQ(hpgl_begin_pen(7), 1);  // pen 7 of a 6-pen carousel is pen 1
        EXPECT_EQ(hpgl_move_pen_down(units(100, 200)), 1);
        draw(line_to(units(1000, 200)));
        EXPECT_EQ(hpgl_pen_up(), 1);
        EXPECT_EQ(hpgl_end_output(), 1);
    });
    expect_matches_file("records_20_hp74xx.hpgl", out);
    EXPECT_DOUBLE_EQ(hpgl_output_unit(), 24.88);
}

TEST_F(HpglWriter, RecordLengthZeroWritesOneLine) {
    use_format(format_hp75xx);
    std::string out = output_of([] {
        hpgl_begin_output();
        hpgl_begin_pen(2);
        hpgl_move_pen_down(units(100, 200));
        draw(line_to(units(1000, 200)));
        hpgl_pen_up();
        hpgl_end_output();
    });
    expect_matches_file("record_0_hp75xx.hpgl", out);
}

TEST_F(HpglWriter, IncrementalMovesAreRelativeToTheLastPosition) {
    use_format(format_hp75xx);
    live_configuration.output_coordinates = coordinates_incremental;
    std::string out = output_of([] {
        hpgl_begin_output();
        hpgl_begin_pen(1);
        hpgl_move_pen_down(units(100, 100));
        draw(line_to(Point{3732, 1990}));  // 150, 79.98 plotter units: rounds to 80
        hpgl_pen_up();
        hpgl_end_output();
    });
    expect_matches_file("incremental_moves.hpgl", out);
}

TEST_F(HpglWriter, ArcSweepsInTheTwoPrecisions) {
    struct Case {
        const char* file;
        int16_t format;
        int16_t coordinates;
    };
    const Case cases[] = {
        {"arcs_hp75xx.hpgl", format_hp75xx, coordinates_absolute},
        {"arcs_hp74xx.hpgl", format_hp74xx, coordinates_absolute},
    };
    for (const Case& c : cases) {
        SetUp();
        use_format(c.format);
        live_configuration.output_coordinates = c.coordinates;
        std::string out = output_of([] {
            hpgl_begin_output();
            hpgl_begin_pen(1);
            const Point start{248800, 0};
            const Point quarter_and_a_half{-2172, 248791};  // 90.5002 degrees round the origin
            hpgl_move_pen_down(start);
            arc(segment_counter_clockwise, start, Point{}, quarter_and_a_half, 5);
            // A circle (end = start) is 360 degrees, counter-clockwise, whatever its record says.
            arc(segment_clockwise, quarter_and_a_half, Point{}, quarter_and_a_half, 5);
            // A chord angle not below the sweep is cut to one degree less.
            arc(segment_clockwise, Point{24880, 0}, Point{}, Point{0, -24880}, 100);
            hpgl_pen_up();
            hpgl_end_output();
        });
        expect_matches_file(c.file, out);
    }
}

// A sweep written as 0 would be a whole circle to the plotter: such an arc is a straight move.
TEST_F(HpglWriter, ArcTooShortForItsPrecisionIsAStraightMove) {
    struct Case {
        int16_t format;
        Point end;  // round the origin from (248800, 0)
    };
    const Case cases[] = {
        {format_hp74xx, {248800, 1300}},  // 0.3 degrees: 0 in whole degrees
        {format_hp75xx, {248800, 17}},    // 0.004 degrees: 0.00
    };
    for (const Case& c : cases) {
        SetUp();
        use_format(c.format);
        live_configuration.output_coordinates = coordinates_absolute;
        std::string out = output_of([&] {
            hpgl_begin_output();
            hpgl_begin_pen(1);
            const Point start{248800, 0};
            hpgl_move_pen_down(start);
            arc(segment_counter_clockwise, start, Point{}, c.end, 5);
            hpgl_pen_up();
            hpgl_end_output();
        });
        EXPECT_EQ(out.find("AA"), std::string::npos) << out;
        std::string move = "PA10000," + std::to_string(round_quotient(c.end.y, 24.88)) + ";";
        EXPECT_NE(out.find("PD;" + move), std::string::npos) << out;
    }
}

TEST_F(HpglWriter, IncrementalArcsGiveTheCentreFromTheLastPosition) {
    use_format(format_hp75xx);
    live_configuration.output_coordinates = coordinates_incremental;
    std::string out = output_of([] {
        hpgl_begin_output();
        hpgl_begin_pen(1);
        hpgl_move_pen_down(Point{248800, 0});
        arc(segment_counter_clockwise, Point{248800, 0}, Point{}, Point{-2172, 248791}, 5);
        draw(line_to(Point{}));
        hpgl_pen_up();
        hpgl_end_output();
    });
    expect_matches_file("arcs_incremental.hpgl", out);
}

TEST_F(HpglWriter, PointsAndLineTypeChanges) {
    use_format(format_hp75xx);
    std::string out = output_of([] {
        hpgl_begin_output();
        hpgl_begin_pen(1);
        emission.element_being_built = WorkElement{0, units(100, 200), units(100, 200), 3, element_point};
        EXPECT_EQ(hpgl_write_point(), 1);
        hpgl_move_pen_down(Point{});
        // A4 P1-P2 of HP 75xx: 288510.6 um; 28851 um is 10 % of it, 11540 um the default 4 %.
        const struct {
            int8_t type;
            uint16_t length;
        } types[] = {{2, 28851}, {127, 11540}, {0, 11540}, {0, 11540}, {-3, 28851}};
        int32_t x = 0;
        for (auto t : types) {
            SegmentRecord record = line_to(units(x += 100, 0));
            record.line_type = t.type;
            record.pattern_length = t.length;
            draw(record);
        }
        hpgl_pen_up();
        hpgl_end_output();
    });
    expect_matches_file("points_and_line_types.hpgl", out);
}

TEST_F(HpglWriter, InputWindowIsRepeatedInEveryOutputFile) {
    use_format(format_hp75xx);
    run_formats.output_separate = true;
    emission.input_window.in_force = true;
    placement.output_window = OutputWindow{-2488, -2488, 24880, 12440};
    std::string out = output_of([] {
        // Every file of the run repeats the input's window.
        for (int16_t pen : {1, 2}) {
            hpgl_begin_output();
            output_pass_state.first_file_pending = false;
            hpgl_begin_pen(pen);
            hpgl_end_output();
        }
    });
    expect_matches_file("input_window_two_files.hpgl", out);
}

TEST_F(HpglWriter, PenSelectionAndParameters) {
    struct Case {
        int16_t format;
        bool separate;
        int16_t pen;
        PenParameters parameters;
        const char* expected;
    };
    const Case cases[] = {
        {format_hp74xx, false, 7, {}, "SP1;"},
        {format_hp74xx, false, 6, {}, "SP6;"},
        {format_hp74xx, false, 12, {}, "SP6;"},
        {format_hp75xx, false, 24, {}, "SP24;"},
        {format_hp75xx, true, 5, {}, "SP1;"},
        {format_hp74xx, false, 1, {300, 50, 0, 0}, "SP1;PT0.300;VS19.05,1;"},
        {format_hp74xx, false, 2, {6477, 1, 100, 100}, "SP2;PT6.477;VS0.38,2;"},  // no AS or FS on 74xx
        {format_hp75xx, false, 2, {0, 50, 10, 100}, "SP2;VS30.00,2;AS1,2;FS8,2;"},
        {format_hp75xx, false, 3, {0, 1, 26, 13}, "SP3;VS1.00,3;AS1,3;FS1,3;"},
        {format_hp75xx, false, 4, {0, 33, 100, 50}, "SP4;VS19.80,4;AS4,4;FS4,4;"},
    };
    for (const Case& c : cases) {
        SetUp();
        use_format(c.format);
        run_formats.output_separate = c.separate;
        current_pen_parameters = c.parameters;
        std::string out = output_of([&] { EXPECT_EQ(hpgl_begin_pen(c.pen), 1); });
        EXPECT_EQ(out, c.expected) << c.expected;
    }
}

TEST_F(HpglWriter, ServerOutputHasNoRecords) {
    use_format(format_hp75xx);
    live_configuration.output_device = device_server;
    live_configuration.output_record_length = 20;
    std::string out = output_of([] {
        hpgl_begin_output();
        hpgl_begin_pen(1);
        hpgl_move_pen_down(units(100, 200));
        hpgl_end_output();
    });
    EXPECT_EQ(out, "\x1b.@1024;3:;IN;PA0,0;SP1;PA100,200;PD;SP;IW;PA0,0;\r\n");
}

// A plot for the plotter goes into its spool as a disk file without records would: every byte
// the same, the closing CR LF included, whatever the record length.
TEST_F(HpglWriter, PlotterOutputIsDiskOutputWithoutRecords) {
    use_format(format_hp74xx);
    auto plot = [] {
        EXPECT_EQ(hpgl_begin_output(), 1);
        EXPECT_EQ(hpgl_begin_pen(2), 1);
        EXPECT_EQ(hpgl_move_pen_down(units(100, 200)), 1);
        EXPECT_EQ(hpgl_pen_up(), 1);
        EXPECT_EQ(hpgl_end_output(), 1);
    };
    live_configuration.output_record_length = 0;
    std::string disk = output_of(plot);
    SetUp();
    use_format(format_hp74xx);
    live_configuration.output_device = device_plotter;
    live_configuration.output_record_length = 20;
    std::string plotter = output_of(plot);
    EXPECT_EQ(plotter, "\x1b.@1024;3:;IN;PS4;PA0,0;SP2;PA100,200;PD;PU;SP;IW;PA0,0;\r\n");
    EXPECT_EQ(plotter, disk);
}

TEST_F(HpglWriter, WriteFailureStopsTheOutput) {
    use_format(format_hp75xx);
    close_file(output_stream);
    testing::internal::CaptureStdout();
    // Commands wait in the writer and go out in blocks: the failure shows when they do.
    EXPECT_EQ(hpgl_begin_output(), 1);
    EXPECT_EQ(hpgl_end_output(), 0);
    EXPECT_EQ(hpgl_writer.pending_length, 0u);
    std::string long_text(70000, 'A');
    EXPECT_EQ(write_hpgl_command(long_text.c_str()), 0);
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_NE(shown.find("Write error. Disk full?"), std::string::npos) << shown;
}
