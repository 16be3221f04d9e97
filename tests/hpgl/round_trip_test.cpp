// The bundled example written as HP-GL with incremental coordinates and read back: the plot
// that comes back draws what the absolute output draws, strokes and labels alike, with the
// labels written as LB (text vectorizing NO) and drawn as strokes (YES).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/stroke_set.h"
#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

std::string example(const std::string& name) {
    return read_file(std::string(DRAVINOX_SOURCE_DIR) + "/examples/" + name);
}

// The example's configuration (HP 75xx in and out, A3, records of 80) without optimization,
// so that no stroke is turned round on the way back, with the given output coordinates
// (0 absolute, 1 incremental) and text vectorizing (0 YES, 1 NO).
std::string configuration(int coordinates, int vectorizing) {
    ConfigurationFile file;
    file.output_coordinates = coordinates;
    file.text_vectorizing = vectorizing;
    return file.text();
}

std::string convert(const std::string& input, const std::string& output, int coordinates, int vectorizing) {
    write_file("DRAVINOX.CFG", configuration(coordinates, vectorizing));
    RunResult result = run_dravinox({input, output}, "Y\nY\nY\n");
    EXPECT_EQ(result.status, 0) << input << " to " << output << "\n" << result.out;
    return read_file(output);
}

// Each LB of our own output with the absolute position it starts from and the character
// commands in force: PA and PR move, and a label moves the pen on by its characters, as the
// plotter does, so a wrong move after a label shows as a label in the wrong place.
std::vector<std::string> placed_labels(const std::string& text) {
    std::vector<std::string> labels;
    long x = 0, y = 0;
    std::string size = "SI;", direction = "DI;";
    std::size_t at = 0;
    auto number = [&](std::size_t& p) {
        std::size_t end = text.find_first_of(",;", p);
        long value = std::atol(text.substr(p, end - p).c_str());
        p = end + 1;
        return value;
    };
    while (at + 1 < text.size()) {
        std::string mnemonic = text.substr(at, 2);
        if (mnemonic == "PA" || mnemonic == "PR") {
            std::size_t p = at + 2;
            long a = number(p), b = number(p);
            x = mnemonic == "PA" ? a : x + a;
            y = mnemonic == "PA" ? b : y + b;
            at = p;
        } else if (mnemonic == "SI" || mnemonic == "DI") {
            std::size_t end = text.find(';', at);
            (mnemonic == "SI" ? size : direction) = text.substr(at, end + 1 - at);
            at = end + 1;
        } else if (mnemonic == "LB") {
            std::size_t end = text.find('\x03', at);
            labels.push_back(std::to_string(x) + "," + std::to_string(y) + " " + size + direction +
                             text.substr(at + 2, end - at - 2));
            at = end + 1;
        } else {
            ++at;
        }
    }
    std::sort(labels.begin(), labels.end());
    return labels;
}

}  // namespace

TEST(HpglRoundTrip, IncrementalOutputReadBackDrawsTheAbsoluteOutput) {
    for (int vectorizing : {1, 0}) {
        SCOPED_TRACE(vectorizing == 0 ? "text vectorizing YES" : "text vectorizing NO");
        TempDirectory directory;
        write_file("PLATE.HP", example("PLATE.HP"));
        write_file("DRAVINOX.PEN", example("DRAVINOX.PEN"));
        std::string absolute = convert("PLATE.HP", "ABS.HPN", 0, vectorizing);
        std::string incremental = convert("PLATE.HP", "INC.HPN", 1, vectorizing);
        ASSERT_NE(incremental.find("PR"), std::string::npos);
        std::string back = convert("INC.HPN", "BACK.HPN", 0, vectorizing);

        std::vector<Stroke> expected = read_strokes(absolute);
        ASSERT_GT(expected.size(), 15u);
        StrokeDifference difference = compare_strokes(expected, read_strokes(back), 1.01);
        EXPECT_TRUE(difference.empty()) << difference.only_in_first.size() << " strokes misplaced, e.g. "
                                        << (difference.only_in_first.empty()
                                                ? std::string()
                                                : describe_stroke(difference.only_in_first[0]));
        std::vector<std::string> labels = placed_labels(absolute);
        EXPECT_EQ(labels.size(), vectorizing == 1 ? 6u : 0u);
        EXPECT_EQ(placed_labels(back), labels);
    }
}
