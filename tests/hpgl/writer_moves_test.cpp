// Moves are rounded from micrometres to plotter units without a division and their numbers
// are written without a format string; these cases check that every move comes out exactly as the
// division by the output unit rounds it and "%li" writes it, above all the points on or within
// a hair of a half unit, and numbers of every length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "hpgl/writer.h"
#include "support/run_globals.h"
#include "support/temp_dir.h"

namespace {

class HpglWriterMoves : public ::testing::Test {
protected:
    void SetUp() override {
        reset_hpgl_run_state();
        live_configuration.output_device = device_disk;
        live_configuration.output_record_length = 0;
        live_configuration.output_coordinates = coordinates_absolute;
        hpgl_writer = HpglWriterState{};
    }

    // The moves to the points (value, -value), as written, and as the division gives them.
    void expect_moves_as_divided(const std::vector<int32_t>& values) {
        std::string expected;
        ASSERT_EQ(open_file(output_stream, "OUT.HPN", "wb"), 1);
        for (int32_t value : values) {
            int32_t negated = static_cast<int32_t>(0u - static_cast<uint32_t>(value));
            ASSERT_EQ(write_hpgl_move(Point{value, negated}), 1);
            expected += "PA" + std::to_string(round_quotient(value, hpgl_writer.output_unit)) + "," +
                        std::to_string(round_quotient(negated, hpgl_writer.output_unit)) + ";";
        }
        ASSERT_EQ(flush_hpgl_output(), 1);
        close_file(output_stream);
        EXPECT_EQ(read_file("OUT.HPN"), expected);
    }

    TempDirectory directory;
};

// Micrometre values around every half plotter unit up to n units: the nearest whole
// micrometres to (k + 0.5) units and their neighbours.
std::vector<int32_t> around_halves(double unit, int32_t first, int32_t count) {
    std::vector<int32_t> values;
    for (int32_t k = first; k < first + count; ++k) {
        auto near = static_cast<int32_t>((k + 0.5) * unit);
        for (int32_t step = -2; step <= 2; ++step) values.push_back(near + step);
    }
    return values;
}

TEST_F(HpglWriterMoves, PointsNearHalfUnitsRoundAsTheDivision) {
    expect_moves_as_divided(around_halves(24.88, 0, 20000));
    expect_moves_as_divided(around_halves(24.88, 3000000, 2000));
}

TEST_F(HpglWriterMoves, ExactHalvesRoundAwayFromZero) {
    // 311 um are 12.5 units of 24.88 um (and 933, 1555, 62511 um 37.5, 62.5, 2512.5 units):
    // the quotients lie within a hair of a half, where the division alone decides.
    expect_moves_as_divided({311, 933, 1555, 62200 + 311});
}

TEST_F(HpglWriterMoves, ExtremeValuesRoundAsTheDivision) {
    expect_moves_as_divided({0, 1, 12, 13, INT32_MAX, INT32_MIN, INT32_MAX - 12, INT32_MIN + 12});
}

TEST_F(HpglWriterMoves, OtherOutputUnitsRoundAsTheirDivision) {
    // The unit in force at each move counts, also when it changes between moves.
    expect_moves_as_divided({100, 250, 1001});
    hpgl_writer.output_unit = 25.4;
    expect_moves_as_divided(around_halves(25.4, 0, 5000));
    // 127 um are 12.5 units of 10.16 um: a multiplication by 1 / 10.16 would round it down.
    hpgl_writer.output_unit = 10.16;
    expect_moves_as_divided(around_halves(10.16, 0, 20000));
    hpgl_writer.output_unit = 0.5;
    expect_moves_as_divided({1, 3, 5, 1000000001, INT32_MAX, INT32_MIN});
}

TEST_F(HpglWriterMoves, NumbersOfEveryLengthAreWrittenWhole) {
    // An output unit of 1 writes the micrometres as they are: 1 to 10 digits, either sign,
    // each next to a comma or a semicolon.
    hpgl_writer.output_unit = 1.0;
    std::vector<int32_t> values;
    uint32_t seed = 7;
    for (uint32_t bound = 1; bound != 0 && bound <= 1000000000u; bound *= 10) {
        for (uint32_t near : {bound - 1, bound, bound + 1}) values.push_back(static_cast<int32_t>(near));
        for (int i = 0; i < 50; ++i) {
            seed = seed * 1664525u + 1013904223u;
            values.push_back(static_cast<int32_t>(seed % (bound * 9u + 1u) + bound - 1u));
        }
    }
    values.push_back(INT32_MAX);
    values.push_back(INT32_MIN);
    expect_moves_as_divided(values);
}

TEST_F(HpglWriterMoves, RandomPointsRoundAsTheDivision) {
    std::vector<int32_t> values;
    uint32_t seed = 2488;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        values.push_back(static_cast<int32_t>(seed));
    }
    expect_moves_as_divided(values);
}

}  // namespace
