// Paths whose segment records do not follow each other in the segment file, as the optimizer
// leaves them: each path is read from its own offset, wherever the previous one left the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/output_pass.h"
#include "drawing_support.h"
#include "support/temp_dir.h"

namespace {

using namespace drawing_test;

using Calls = std::vector<std::string>;

class OutputPassFileOrder : public ::testing::Test {
protected:
    void SetUp() override { set_up_output_pass_test(); }
    void TearDown() override { free_block(segment_buffer); }

    // Three paths whose element records are stored in the order given (indexes into the paths
    // as their segments were written).
    static void store_reordered(const std::vector<int>& order) {
        PenFiles pen;
        pen.add_path({0, 0}, {line_to(100, 0), line_to(100, 100)});
        pen.add_path({200, 0}, {line_to(300, 0)});
        pen.add_path({400, 0}, {line_to(500, 0), line_to(500, 100), line_to(400, 100)});
        std::vector<WorkElement> elements;
        for (int index : order) elements.push_back(pen.elements[static_cast<std::size_t>(index)]);
        pen.elements = elements;
        pen.write(1);
    }

    static Calls strokes() {
        recording = Recording{};
        EXPECT_EQ(output_pass(), 1);
        return Calls(recording.calls.begin() + 2, recording.calls.end() - 1);
    }

    const Calls first{"down 0,0", "draw 1 100,0", "draw 1 100,100", "up"};
    const Calls second{"down 200,0", "draw 1 300,0", "up"};
    const Calls third{"down 400,0", "draw 1 500,0", "draw 1 500,100", "draw 1 400,100", "up"};

    static Calls joined(std::initializer_list<Calls> parts) {
        Calls all;
        for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    TempDirectory directory;
    LineAnswers lines;
};

TEST_F(OutputPassFileOrder, PathsInFileOrderAreReadOneAfterTheOther) {
    store_reordered({0, 1, 2});
    EXPECT_EQ(strokes(), joined({first, second, third}));
}

TEST_F(OutputPassFileOrder, EachPathIsReadFromItsOwnOffset) {
    // Backwards through the file, then forwards past a path, then back to the start.
    store_reordered({2, 1, 0});
    EXPECT_EQ(strokes(), joined({third, second, first}));
    store_reordered({0, 2, 1});
    EXPECT_EQ(strokes(), joined({first, third, second}));
}

TEST_F(OutputPassFileOrder, StreamedPathsAreReadFromTheirOwnOffsetToo) {
    // Paths above the segment capacity are read record by record from the file.
    memory_figures.free_near_heap = 21 * (200 + 1);
    store_reordered({1, 2, 0});
    EXPECT_EQ(strokes(), joined({second, third, first}));
}

}  // namespace
