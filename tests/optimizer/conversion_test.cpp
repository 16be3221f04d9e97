// The real program converting one HP-GL drawing with each optimization mode: the output pass
// draws exactly what the optimizer wrote, so the three outputs draw the same strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/stroke_set.h"
#include "support/temp_dir.h"

namespace {

constexpr long lattice = 40;  // plotter units

// Polylines of axis and diagonal steps starting on a small lattice, so that many meet end to
// start (Slow joins them) and many continue straight (Slow merges their segments), with arcs
// and circles between them, on two pens.
std::string drawing(uint32_t seed) {
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<long>(random() % static_cast<uint32_t>(n)); };
    std::string text = "IN;";
    for (int pen = 1; pen <= 2; ++pen) {
        text += "SP" + std::to_string(pen) + ";";
        for (int element = 0; element < 150; ++element) {
            long x = (below(10) - 5) * lattice * 4;
            long y = (below(8) - 4) * lattice * 4;
            text += "PU" + std::to_string(x) + "," + std::to_string(y) + ";";
            int pick = below(12);
            if (pick == 0) {
                text += "CI" + std::to_string(lattice) + ";";
                continue;
            }
            int steps = 1 + below(4);
            for (int s = 0; s < steps; ++s) {
                if (below(8) == 0) {
                    // Half a circle around a centre one lattice step to the side.
                    text += "PD;AA" + std::to_string(x + lattice) + "," + std::to_string(y) + "," +
                            (below(2) ? "180" : "-180") + ";";
                    x += 2 * lattice;
                    continue;
                }
                static const int directions[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
                const int* d = directions[below(below(3) == 0 ? 8 : 4)];
                long length = (1 + below(3)) * lattice * 2;
                x += d[0] * length;
                y += d[1] * length;
                text += "PD" + std::to_string(x) + "," + std::to_string(y) + ";";
            }
        }
        text += "PU;";
    }
    return text;
}

// What the output draws, in any order and direction: straight moves cut into lattice steps
// where they lie on the lattice (so that merged runs compare equal), other moves as they are.
using Piece = std::tuple<long, long, long, long>;

std::vector<Piece> pieces_of(const std::string& output) {
    std::vector<Piece> pieces;
    for (const Stroke& stroke : StrokeReader(output).read()) {
        for (std::size_t i = 1; i < stroke.size(); ++i) {
            long ax = std::lround(stroke[i - 1].x), ay = std::lround(stroke[i - 1].y);
            long bx = std::lround(stroke[i].x), by = std::lround(stroke[i].y);
            long dx = bx - ax, dy = by - ay;
            long units = std::max(std::labs(dx), std::labs(dy)) / lattice;
            bool on_lattice = units > 0 && (dx == 0 || dy == 0 || std::labs(dx) == std::labs(dy)) &&
                              dx % lattice == 0 && dy % lattice == 0;
            if (!on_lattice || units > 1000) units = 1;
            for (long u = 0; u < units; ++u) {
                Piece piece{ax + dx / units * u, ay + dy / units * u, ax + dx / units * (u + 1),
                            ay + dy / units * (u + 1)};
                if (std::tie(std::get<2>(piece), std::get<3>(piece)) < std::tie(std::get<0>(piece), std::get<1>(piece)))
                    piece = Piece{std::get<2>(piece), std::get<3>(piece), std::get<0>(piece), std::get<1>(piece)};
                pieces.push_back(piece);
            }
        }
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

std::string configuration_with(int optimization) {
    ConfigurationFile file;
    file.optimization = optimization;
    return file.text();
}

TEST(OptimizerConversion, EveryModeDrawsTheSameStrokes) {
    struct Mode {
        int optimization;
        const char* output;
        const char* total_line;  // how the total line begins, "" when there is none
    } modes[] = {
        {1, "NO.HPN", ""},
        {0, "FAST.HPN", "Total improvement: "},
        {2, "SLOW.HPN", "Total improvement: "},
    };
    for (uint32_t seed : {3u, 4u}) {
        SCOPED_TRACE(seed);
        TempDirectory directory;
        write_file("DRAVINOX.PEN", identity_pen_table(2, 2, 24));
        write_file("DRAWING.HP", drawing(seed));
        std::vector<std::vector<Piece>> drawn;
        for (const Mode& mode : modes) {
            SCOPED_TRACE(mode.output);
            write_file("DRAVINOX.CFG", configuration_with(mode.optimization));
            RunResult result = run_dravinox({"DRAWING.HP", mode.output});
            ASSERT_EQ(result.status, 0) << result.out;
            bool optimized = mode.optimization != 1;
            EXPECT_EQ(result.out.find("Optimization...") != std::string::npos, optimized) << result.out;
            EXPECT_EQ(result.out.find("Total improvement: ") != std::string::npos, optimized) << result.out;
            EXPECT_NE(result.out.find(optimized ? "Tool N 2: number of elements=" : "(Opt= 0%)"), std::string::npos)
                << result.out;
            if (mode.optimization == 2) {
                EXPECT_EQ(result.out.find("(Merged: 0 lines"), std::string::npos) << result.out;
                EXPECT_EQ(result.out.find(", 0 segments)"), std::string::npos) << result.out;
            }
            drawn.push_back(pieces_of(read_file(mode.output)));
            ASSERT_FALSE(drawn.back().empty());
        }
        EXPECT_EQ(drawn[1], drawn[0]) << "Fast draws other strokes than NO";
        EXPECT_EQ(drawn[2], drawn[0]) << "Slow draws other strokes than NO";
    }
}

}  // namespace
