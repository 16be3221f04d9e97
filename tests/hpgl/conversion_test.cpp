// Whole conversions with the real program: HP-GL written by gnuplot and GNU plotutils (the
// files under tests/hpgl/fixtures/, made by tools/make_hpgl_fixtures.sh) converted from
// HP 75xx to HP 75xx and to HP 74xx. What is compared is what the plots draw: the pen-down
// strokes of input and output, in plotter units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/plot_files.h"
#include "support/run_binary.h"
#include "support/stroke_set.h"
#include "support/temp_dir.h"

namespace {

const std::string fixture_directory = std::string(DRAVINOX_SOURCE_DIR) + "/tests/hpgl/fixtures/";

// Half the HP 75xx page by paper (micrometres), the default P1 and P2 around the centre.
struct PaperCase {
    int paper;  // configuration paper_size
    double half_width;
    double half_height;
};
constexpr PaperCase paper_a3{2, 177121, 127858};
constexpr PaperCase paper_a1{6, 386612, 274378};

// DXCFG_V1 for a disk run from HP 75xx to the given format: Absolute, HP units,
// optimization NO, text vectorizing NO, 80-byte records, Metric paper.
std::string configuration(int output_format, int paper, int coordinates = 0, int record_length = 80) {
    ConfigurationFile file;
    file.output_format = output_format;
    file.output_coordinates = coordinates;
    file.text_vectorizing = 1;
    file.record_length = record_length;
    file.paper_size = paper;
    return file.text();
}

// A pen table with one record for (HP 75xx, output format): input pen n drawn by pen n.
std::string pen_table(int output_format, int pens) {
    std::string file = "DRAVINOX_TOL_V1\n";
    file += static_cast<char>(2);
    file += static_cast<char>(output_format);
    for (int pen = 0; pen < 25; ++pen) {
        int8_t output = pen == 0 || pen > pens ? -1 : static_cast<int8_t>(pen);
        file += static_cast<char>(output);
        file += std::string(5, '\0');
    }
    return file;
}

StrokeReadingOptions hp75xx_defaults(const PaperCase& paper) {
    StrokeReadingOptions options;
    options.p1 = {-paper.half_width / 24.88, -paper.half_height / 24.88};
    options.p2 = {paper.half_width / 24.88, paper.half_height / 24.88};
    return options;
}

std::vector<Stroke> shifted(const std::vector<Stroke>& strokes, double dx, double dy) {
    std::vector<Stroke> out = strokes;
    for (Stroke& s : out)
        for (StrokePoint& p : s) {
            p.x += dx;
            p.y += dy;
        }
    return out;
}

// A centred plot is the input moved as a whole: find the move that carries the first input
// stroke onto an output stroke and makes the two sets equal.
bool same_strokes_moved(const std::vector<Stroke>& input, const std::vector<Stroke>& output, double tolerance) {
    if (input.empty() || output.empty()) return input.empty() && output.empty();
    for (const Stroke& candidate : output) {
        if (candidate.size() != input[0].size()) continue;
        double dx = std::round(candidate[0].x - input[0][0].x);
        double dy = std::round(candidate[0].y - input[0][0].y);
        if (compare_strokes(shifted(input, dx, dy), output, tolerance).empty()) return true;
    }
    return false;
}

std::string report_difference(const StrokeDifference& d) {
    std::string text = std::to_string(d.only_in_first.size()) + " input strokes missing, " +
                       std::to_string(d.only_in_second.size()) + " extra output strokes\n";
    for (std::size_t i = 0; i < d.only_in_first.size() && i < 3; ++i)
        text += "missing " + describe_stroke(d.only_in_first[i]) + "\n";
    for (std::size_t i = 0; i < d.only_in_second.size() && i < 3; ++i)
        text += "extra " + describe_stroke(d.only_in_second[i]) + "\n";
    return text;
}

const std::string many_yes = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "Y\n";
    return s;
}();

class HpglConversion : public ::testing::Test {
protected:
    // Converts the fixture as IN.HP to OUT.HPN; returns the output, empty after a failure.
    std::string convert(const std::string& fixture, int output_format, int paper,
                        std::vector<std::string> options = {}, int coordinates = 0) {
        write_file("DRAVINOX.CFG", configuration(output_format, paper, coordinates));
        write_file("DRAVINOX.PEN", pen_table(output_format, 24));
        input_ = read_file(fixture_directory + fixture);
        EXPECT_FALSE(input_.empty()) << fixture;
        write_file("IN.HP", input_);
        std::vector<std::string> arguments{"IN.HP", "OUT.HPN"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        result_ = run_dravinox(arguments, many_yes);
        EXPECT_EQ(result_.status, 0) << result_.out;
        return read_file("OUT.HPN");
    }

    TempDirectory directory_;
    std::string input_;
    RunResult result_;
};

}  // namespace

TEST_F(HpglConversion, FilesOfOtherProgramsKeepTheirStrokesFromHp75xxToHp75xx) {
    const char* fixtures[] = {"gnuplot_lines.hpgl", "gnuplot_parametric.hpgl", "plotutils_graph.hpgl",
                              "plotutils_arcs.hpgl"};
    for (const char* fixture : fixtures) {
        // A1: the whole drawing lies within the hard-clip area, so nothing moves.
        std::string output = convert(fixture, 2, paper_a1.paper);
        ASSERT_FALSE(output.empty()) << fixture << "\n" << result_.out;
        std::vector<Stroke> in = read_strokes(input_, hp75xx_defaults(paper_a1));
        std::vector<Stroke> out = read_strokes(output);
        EXPECT_GT(in.size(), 3u) << fixture;
        StrokeDifference difference = compare_strokes(in, out, 1.01);
        EXPECT_TRUE(difference.empty()) << fixture << ": " << report_difference(difference);
    }
}

TEST_F(HpglConversion, GnuplotFilesAreReadWithoutQuestionsOrWarnings) {
    // They begin with ESC . Y (plotter on), then IN, then SC and SR on IN's P1 and P2.
    for (const char* fixture : {"gnuplot_lines.hpgl", "gnuplot_parametric.hpgl"}) {
        convert(fixture, 2, paper_a1.paper);
        EXPECT_EQ(input_.rfind("\x1b.Y", 0), 0u) << fixture;
        EXPECT_EQ(result_.out.find("HPGL syntax error"), std::string::npos) << fixture << "\n" << result_.out;
        EXPECT_EQ(result_.out.find("P1,P2 point not defined"), std::string::npos) << fixture << "\n" << result_.out;
    }
}

TEST_F(HpglConversion, UnsupportedCommandsOfAnotherDialectAreAskedOnceEach) {
    // plotutils' HP-GL 1.5: 124 PM, 62 EP, 5 WG and one FP among the strokes.
    convert("plotutils_hpgl15.hpgl", 2, paper_a1.paper);
    std::size_t questions = 0;
    for (std::size_t at = result_.out.find("Unsupported comand\n"); at != std::string::npos;
         at = result_.out.find("Unsupported comand\n", at + 1))
        ++questions;
    EXPECT_EQ(questions, 4u) << result_.out;
    std::string report = read_file("DRAVINOX.REP");
    for (const char* line : {"**** WARNING : PM: Unsupported comand, 123 more passed over\r\n",
                             "**** WARNING : EP: Unsupported comand, 61 more passed over\r\n",
                             "**** WARNING : WG: Unsupported comand, 4 more passed over\r\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << report;
    EXPECT_EQ(report.find("FP: Unsupported comand,"), std::string::npos) << report;
}

TEST_F(HpglConversion, FilesOfOtherProgramsKeepTheirStrokesFromHp75xxToHp74xx) {
    const char* fixtures[] = {"gnuplot_lines.hpgl", "plotutils_arcs.hpgl"};
    for (const char* fixture : fixtures) {
        // Different formats centre the plot: the strokes come out moved as a whole.
        std::string output = convert(fixture, 1, paper_a3.paper, {"-O", "N"});
        ASSERT_FALSE(output.empty()) << fixture << "\n" << result_.out;
        EXPECT_NE(output.find("IN;PS0;PA0,0;"), std::string::npos);
        std::vector<Stroke> in = read_strokes(input_, hp75xx_defaults(paper_a3));
        std::vector<Stroke> out = read_strokes(output);
        EXPECT_TRUE(same_strokes_moved(in, out, 1.01)) << fixture;
    }
}

TEST_F(HpglConversion, IncrementalOutputDrawsTheSameStrokes) {
    std::string output = convert("plotutils_graph.hpgl", 2, paper_a1.paper, {}, 1);
    ASSERT_FALSE(output.empty()) << result_.out;
    EXPECT_NE(output.find("PR"), std::string::npos);
    StrokeDifference difference =
        compare_strokes(read_strokes(input_, hp75xx_defaults(paper_a1)), read_strokes(output), 1.01);
    EXPECT_TRUE(difference.empty()) << report_difference(difference);
}

TEST_F(HpglConversion, RecordsOfTheOutputFile) {
    std::string output = convert("plotutils_arcs.hpgl", 2, paper_a3.paper);
    ASSERT_FALSE(output.empty());
    // Every record but the last is 78 characters and CR LF; the last ends the file.
    std::size_t start = 0;
    int records = 0;
    while (start < output.size()) {
        std::size_t end = output.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        if (end + 2 < output.size()) {
            EXPECT_EQ(end - start, 78u) << records;
        }
        start = end + 2;
        ++records;
    }
    EXPECT_GT(records, 1);
    EXPECT_EQ(output.compare(0, 21, "\x1b.@1024;3:;IN;PA0,0;S"), 0);
    EXPECT_EQ(output.substr(output.size() - 14), "SP;IW;PA0,0;\r\n");
}

TEST_F(HpglConversion, QuestionsOfTheReaderCanBeRefused) {
    write_file("DRAVINOX.CFG", configuration(2, paper_a3.paper));
    write_file("DRAVINOX.PEN", pen_table(2, 24));
    write_file("IN.HP", "IN;SP1;PA0,0;PD;PA100,100;WG5,0,90;PA200,0;PU;");
    RunResult refused = run_dravinox({"IN.HP", "OUT.HPN"}, "N\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("WG: Unsupported comand"), std::string::npos) << refused.out;
    EXPECT_FALSE(file_exists("OUT.HPN"));

    RunResult accepted = run_dravinox({"IN.HP", "OUT.HPN"}, "Y\n");
    EXPECT_EQ(accepted.status, 0) << accepted.out;
    std::vector<Stroke> strokes = read_strokes(read_file("OUT.HPN"));
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].size(), 3u);
}

TEST_F(HpglConversion, LineAlongTheInputWindowBorderIsDrawnOnTheBorder) {
    write_file("DRAVINOX.CFG", configuration(2, paper_a3.paper));
    write_file("DRAVINOX.PEN", pen_table(2, 24));
    write_file("IN.HP", "IN;IW1000,1000,3000,2500;SP1;PA0,1000;PD;PA4000,1000;PU;");
    RunResult run = run_dravinox({"IN.HP", "OUT.HPN"}, many_yes);
    ASSERT_EQ(run.status, 0) << run.out;
    std::vector<Stroke> strokes = read_strokes(read_file("OUT.HPN"));
    ASSERT_EQ(strokes.size(), 1u) << read_file("OUT.HPN");
    EXPECT_EQ(describe_stroke(strokes[0]), describe_stroke({{1000, 1000}, {3000, 1000}}));
}

TEST_F(HpglConversion, BadInputEndsWithAMessage) {
    write_file("DRAVINOX.CFG", configuration(2, paper_a3.paper));
    write_file("DRAVINOX.PEN", pen_table(2, 3));
    std::string garbage;
    uint32_t seed = 99;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        garbage += static_cast<char>(seed >> 24);
    }
    const std::string inputs[] = {
        "",                                   // nothing at all
        "IN;SP1;PU100,100;PU200,200;",        // pen-up moves only
        "IN;SP1;PD;PA100,1",                  // truncated in a number
        garbage,                              // binary garbage
        "IN;SP1;PD;PA" + std::string(258, '7') + ",5;PU;",          // a 258-digit number
        "IN;SP1;PD;PA2147483647,-2147483648,5,5;PU;",             // huge coordinates
        "IN;SP1;PD;PA1,2,3;IP1;IW1,2,3;PU;",                      // odd parameter counts
        "IN;SP9;PD;PA100,100;PU;",                                 // a pen the table lacks
    };
    for (const std::string& input : inputs) {
        write_file("IN.HP", input);
        RunResult run = run_dravinox({"IN.HP", "OUT.HPN"}, many_yes + many_yes + many_yes);
        EXPECT_TRUE(run.status == 0 || run.status == 1) << input.substr(0, 40);
        EXPECT_FALSE(run.out.empty());
        // A failed run leaves no output file behind.
        if (run.status == 1) {
            EXPECT_FALSE(file_exists("OUT.HPN")) << input.substr(0, 40);
        }
        std::remove("OUT.HPN");
    }
}

TEST_F(HpglConversion, OneFilePerPenInputKeepsTheStateButNotThePosition) {
    // Input one file per pen (input_separate_files YES): IN.P01 and IN.P02, IN.P00 passed over.
    std::string config = configuration(2, paper_a3.paper);
    config.replace(config.find(" 1 0 1 0\r\n"), 9, " 0 0 1 0\r\n");
    write_file("DRAVINOX.CFG", config);
    write_file("DRAVINOX.PEN", pen_table(2, 24));
    write_file("IN.P00", "IN;PA0,0;PD;PA500,500;PU;");
    // SP does nothing here; the relative mode set at the end of the first file carries over,
    // while the position starts again at 0, 0.
    write_file("IN.P01", "IN;SP5;PA100,100;PD;PA200,100;PU;PR;");
    write_file("IN.P02", "PU100,100;PD100,0;PU;");
    RunResult run = run_dravinox({"IN", "OUT.HPN"}, many_yes);
    ASSERT_EQ(run.status, 0) << run.out;
    std::string output = read_file("OUT.HPN");
    EXPECT_NE(output.find("SP1;"), std::string::npos);
    EXPECT_NE(output.find("SP2;"), std::string::npos);
    std::vector<Stroke> strokes = read_strokes(output);
    ASSERT_EQ(strokes.size(), 2u) << output;
    for (const Stroke& stroke : strokes) {
        ASSERT_EQ(stroke.size(), 2u);
        EXPECT_DOUBLE_EQ(stroke[0].x, 100);
        EXPECT_DOUBLE_EQ(stroke[0].y, 100);
        EXPECT_DOUBLE_EQ(stroke[1].x, 200);
        EXPECT_DOUBLE_EQ(stroke[1].y, 100);
    }
}
