// Moves are rounded from micrometres to plotter units with a shortcut; these cases check that
// every move comes out exactly as the division by the output unit rounds it, above all the
// points that lie on or within a hair of a half unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "hpgl/writer.h"
#include "hpgl_test_support.h"
#include "support/temp_dir.h"

namespace {

class HpglWriterRounding : public ::testing::Test {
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

TEST_F(HpglWriterRounding, PointsNearHalfUnitsRoundAsTheDivision) {
    expect_moves_as_divided(around_halves(24.88, 0, 20000));
    expect_moves_as_divided(around_halves(24.88, 3000000, 2000));
}

TEST_F(HpglWriterRounding, ExactHalvesRoundAwayFromZero) {
    // 311 um are 12.5 units of 24.88 um (and 933, 1555, 62511 um 37.5, 62.5, 2512.5 units):
    // the quotients lie within a hair of a half, where the division alone decides.
    expect_moves_as_divided({311, 933, 1555, 62200 + 311});
}

TEST_F(HpglWriterRounding, ExtremeValuesRoundAsTheDivision) {
    expect_moves_as_divided({0, 1, 12, 13, INT32_MAX, INT32_MIN, INT32_MAX - 12, INT32_MIN + 12});
}

TEST_F(HpglWriterRounding, AnotherOutputUnitTakesItsOwnReciprocal) {
    // Each writer sets its unit; a unit changed after the first move is used from then on.
    expect_moves_as_divided({100, 250, 1001});
    hpgl_writer.output_unit = 25.4;
    expect_moves_as_divided(around_halves(25.4, 0, 5000));
    hpgl_writer.output_unit = 0.5;
    expect_moves_as_divided({1, 3, 5, 1000000001, INT32_MAX, INT32_MIN});
}

TEST_F(HpglWriterRounding, RandomPointsRoundAsTheDivision) {
    std::vector<int32_t> values;
    uint32_t seed = 2488;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        values.push_back(static_cast<int32_t>(seed));
    }
    expect_moves_as_divided(values);
}

}  // namespace
