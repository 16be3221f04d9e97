// The README's examples, read from the README itself and run one after the other exactly as
// they stand there, in a directory holding the bundled examples: each must do what its comment
// says. A changed example fails here until its check follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/stroke_set.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

const std::string source_directory = DRAVINOX_SOURCE_DIR;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The commands of the first ```sh block after the line that starts with lead, without their
// "# ..." comments.
std::vector<std::string> example_block(const std::string& lead) {
    std::istringstream readme(read_file(source_directory + "/README.md"));
    std::vector<std::string> commands;
    std::string line;
    bool led = false, inside = false;
    while (std::getline(readme, line)) {
        line.erase(0, line.find_first_not_of(' '));
        if (!led) {
            led = line.rfind(lead, 0) == 0;
            continue;
        }
        if (!inside) {
            inside = line == "```sh";
            continue;
        }
        if (line == "```") break;
        std::size_t comment = line.find(" #");
        std::string command = line.substr(0, comment);
        command.erase(command.find_last_not_of(' ') + 1);
        if (!command.empty()) commands.push_back(command);
    }
    return commands;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string word; in >> word;) list.push_back(word);
    return list;
}

// Runs "dravinox ..." or "yes Y | dravinox ..." (every question answered yes).
RunResult run_as_written(const std::string& command) {
    std::string answers;
    std::string rest = command;
    const std::string yes = "yes Y | ";
    if (rest.rfind(yes, 0) == 0) {
        rest = rest.substr(yes.size());
        for (int i = 0; i < 50; ++i) answers += "Y\n";
    }
    std::vector<std::string> arguments = words(rest);
    EXPECT_FALSE(arguments.empty());
    if (arguments.empty()) return RunResult{};
    EXPECT_TRUE(arguments[0] == "dravinox" || arguments[0] == "../dravinox") << command;
    arguments.erase(arguments.begin());
    return run_dravinox(arguments, answers);
}

struct Box {
    double xmin = 1e18, ymin = 1e18, xmax = -1e18, ymax = -1e18;
    double width() const { return xmax - xmin; }
    double height() const { return ymax - ymin; }
};

Box box_of(const std::vector<Stroke>& strokes) {
    Box box;
    for (const Stroke& stroke : strokes)
        for (const StrokePoint& p : stroke) {
            box.xmin = std::min(box.xmin, p.x);
            box.xmax = std::max(box.xmax, p.x);
            box.ymin = std::min(box.ymin, p.y);
            box.ymax = std::max(box.ymax, p.y);
        }
    return box;
}

std::vector<Stroke> strokes_of(const std::string& file) { return read_strokes(read_file(file)); }

// Turned about the origin by quarter turns (counter-clockwise) and mirrored in x, then moved so
// that the lower-left corner of the whole lies at (0, 0).
std::vector<Stroke> normalised(std::vector<Stroke> strokes, int quarter_turns, bool mirrored) {
    for (Stroke& stroke : strokes)
        for (StrokePoint& p : stroke) {
            for (int i = 0; i < quarter_turns; ++i) p = StrokePoint{-p.y, p.x};
            if (mirrored) p.x = -p.x;
        }
    Box box = box_of(strokes);
    for (Stroke& stroke : strokes)
        for (StrokePoint& p : stroke) p = StrokePoint{p.x - box.xmin, p.y - box.ymin};
    return strokes;
}

std::vector<Stroke> scaled(std::vector<Stroke> strokes, double factor) {
    for (Stroke& stroke : strokes)
        for (StrokePoint& p : stroke) p = StrokePoint{p.x * factor, p.y * factor};
    return strokes;
}

// The straight pieces of the strokes, each from its lower end: the optimizer may turn a stroke
// round or join two, which changes no piece.
std::vector<Stroke> pieces(const std::vector<Stroke>& strokes) {
    std::vector<Stroke> list;
    for (const Stroke& stroke : strokes)
        for (std::size_t i = 0; i + 1 < stroke.size() || (i == 0 && stroke.size() == 1); ++i) {
            StrokePoint a = stroke[i], b = stroke.size() == 1 ? stroke[i] : stroke[i + 1];
            if (b.x < a.x || (b.x == a.x && b.y < a.y)) std::swap(a, b);
            list.push_back({a, b});
        }
    return list;
}

void expect_same_drawing(const std::vector<Stroke>& expected, const std::vector<Stroke>& written, double tolerance) {
    ASSERT_GT(expected.size(), 10u);
    StrokeDifference difference = compare_strokes(pieces(expected), pieces(written), tolerance);
    EXPECT_TRUE(difference.empty()) << difference.only_in_first.size() << " strokes differ, e.g. "
                                    << (difference.only_in_first.empty() ? std::string()
                                                                         : describe_stroke(difference.only_in_first[0]));
}

using Check = std::function<void(const RunResult&)>;

// What each example says it does. Placement moves strokes by whole plotter units, so the
// comparisons allow a unit, and half a unit more where the drawing is scaled.
const std::map<std::string, Check> checks = {
    {"dravinox PLATE.HP",
     [](const RunResult& run) {
         EXPECT_EQ(run.status, 0) << run.out;
         ASSERT_TRUE(file_exists("PLATE.HPN"));
         // The same format in and out: placed as in the input file.
         expect_same_drawing(strokes_of("PLATE.HP"), strokes_of("PLATE.HPN"), 1.01);
     }},
    {"dravinox PLATE.HP OUT -S 0.5 -O R -W C 29 5 413 290",
     [](const RunResult& run) {
         EXPECT_EQ(run.status, 0) << run.out;
         ASSERT_TRUE(file_exists("OUT.HPN"));
         EXPECT_FALSE(contains(run.out, "unused")) << run.out;
         std::vector<Stroke> input = strokes_of("PLATE.HP");
         expect_same_drawing(normalised(scaled(input, 0.5), 1, false), normalised(strokes_of("OUT.HPN"), 0, false),
                             1.51);
     }},
    {"dravinox PLATE.HP MIRROR -I -W C 40 40 340 260",
     [](const RunResult& run) {
         EXPECT_EQ(run.status, 0) << run.out;
         ASSERT_TRUE(file_exists("MIRROR.HPN"));
         expect_same_drawing(normalised(strokes_of("PLATE.HP"), 0, true), normalised(strokes_of("MIRROR.HPN"), 0, false),
                             1.01);
         // Centred in the window of 40 to 340 and 40 to 260 mm on the sheet. The area HP 75xx
         // reaches on A3, x 29 to 413.1 and y 5 to 290.6 mm there, is -192.0 to 192.0 and
         // -142.8 to 142.8 mm around the plotter's origin.
         Box box = box_of(strokes_of("MIRROR.HPN"));
         EXPECT_NEAR((box.xmin + box.xmax) / 2 * 0.02488, (40 + 340) / 2.0 - 29 - 192.049, 0.5);
         EXPECT_NEAR((box.ymin + box.ymax) / 2 * 0.02488, (40 + 260) / 2.0 - 5 - 142.787, 0.5);
     }},
    {"dravinox PLATE.HP PLATE2 -C PLOTTER2",
     [](const RunResult& run) {
         EXPECT_EQ(run.status, 0) << run.out;
         std::string written = read_file("PLATE2.HPN");
         // HP 74xx on A3 (PS0), the labels drawn as strokes.
         EXPECT_EQ(written.rfind("\x1b.@1024;3:;IN;PS0;", 0), 0u) << written.substr(0, 40);
         EXPECT_FALSE(contains(written, "LB")) << written;
         EXPECT_TRUE(contains(read_file("DRAVINOX.REP"), "{HP 74xx"));
         EXPECT_GT(strokes_of("PLATE2.HPN").size(), strokes_of("PLATE.HP").size());
     }},
    {"yes Y | dravinox PLATE.HP PLATE",
     [](const RunResult& run) {
         EXPECT_EQ(run.status, 0) << run.out;
         EXPECT_TRUE(contains(run.out, "PLATE.HPN: Existing file(s) will be replaced")) << run.out;
         expect_same_drawing(strokes_of("PLATE.HP"), strokes_of("PLATE.HPN"), 1.01);
     }},
};

void copy_examples() {
    for (const auto& entry : std::filesystem::directory_iterator(source_directory + "/examples"))
        write_file(entry.path().filename().string(), read_file(entry.path().string()));
}

}  // namespace

TEST(Readme, ConvertingExamplesDoWhatTheirCommentsSay) {
    std::vector<std::string> examples = example_block("Examples, in a directory that holds");
    std::vector<std::string> checked;
    for (const auto& [command, check] : checks) checked.push_back(command);
    std::vector<std::string> sorted = examples;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, checked) << "the README's examples and their checks differ";

    TempDirectory directory;
    copy_examples();
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        checks.at(example)(run_as_written(example));
    }
}

TEST(Readme, FirstConversionWritesTheExampleAndAsksWhenRunAgain) {
    // The last step of the first command of "Two commands on a fresh machine", in the folder
    // the example is copied to.
    std::vector<std::string> block = example_block("1. Build, and convert the bundled example");
    ASSERT_EQ(block.size(), 1u);
    std::string command = block[0].substr(block[0].rfind("&& ") + 3);
    ASSERT_EQ(command, "../dravinox PLATE.HP PLATE");

    TempDirectory directory;
    std::filesystem::create_directory("example");
    std::filesystem::current_path("example");
    copy_examples();
    RunResult first = run_as_written(command);
    EXPECT_EQ(first.status, 0) << first.out;
    EXPECT_TRUE(file_exists("PLATE.HPN"));
    EXPECT_TRUE(file_exists("DRAVINOX.REP"));
    std::string written = read_file("PLATE.HPN");
    RunResult again = run_dravinox(words(command.substr(command.find(' ') + 1)), "N\n");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_TRUE(contains(again.out, "PLATE.HPN: Existing file(s) will be replaced\n")) << again.out;
    EXPECT_EQ(read_file("PLATE.HPN"), written);
    std::filesystem::current_path("..");
}
