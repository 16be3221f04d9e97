// The index must answer every search exactly as the linear scan does, ties included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "drawing/work_files.h"
#include "optimizer/nearest_index.h"

namespace {

struct Drawing {
    std::vector<uint8_t> bytes;
    int32_t count() const { return static_cast<int32_t>(bytes.size() / element_record_size); }
    void add(Point start, Point end, uint8_t kind, uint16_t segments = 1) {
        WorkElement element;
        element.segment_offset = count() * 21;
        element.start = start;
        element.end = end;
        element.segment_count = segments;
        element.kind = kind;
        bytes.resize(bytes.size() + element_record_size);
        encode_element(element, bytes.data() + bytes.size() - element_record_size);
    }
};

// A drawing generator: points on a lattice of the given step inside a square, so that many
// distances are equal; some elements repeated, some of zero length, points and labels, and
// paths too long for the segment capacity (their ends take no part).
struct DrawingShape {
    const char* name;
    int count;
    int32_t step;       // lattice step in micrometres
    int32_t cells;      // the square is cells x cells steps
    int32_t stroke;     // longest stroke, in steps
    int repeat_percent;
    int zero_length_percent;
    int other_kind_percent;
    int long_path_percent;
};

constexpr uint16_t capacity = 50;

Drawing generate(const DrawingShape& shape, uint32_t seed) {
    std::mt19937 random(seed);
    auto below = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    Drawing drawing;
    for (int i = 0; i < shape.count; ++i) {
        if (drawing.count() > 0 && below(100) < shape.repeat_percent) {
            int32_t copied = below(drawing.count());
            drawing.bytes.insert(drawing.bytes.end(), drawing.bytes.begin() + copied * element_record_size,
                                 drawing.bytes.begin() + (copied + 1) * element_record_size);
            continue;
        }
        Point start{below(shape.cells) * shape.step, below(shape.cells) * shape.step};
        Point end{start.x + (below(2 * shape.stroke + 1) - shape.stroke) * shape.step,
                  start.y + (below(2 * shape.stroke + 1) - shape.stroke) * shape.step};
        if (below(100) < shape.zero_length_percent) end = start;
        uint8_t kind = element_path;
        uint16_t segments = static_cast<uint16_t>(1 + below(3));
        int pick = below(100);
        if (pick < shape.other_kind_percent)
            kind = pick % 2 ? element_point : element_label;
        else if (pick < shape.other_kind_percent + shape.long_path_percent)
            segments = capacity + 1;
        drawing.add(start, end, kind, segments);
    }
    return drawing;
}

void expect_same(const NearestChoice& scan, const NearestChoice& indexed, const Point& from) {
    EXPECT_EQ(scan.element, indexed.element) << "from " << from.x << "," << from.y;
    EXPECT_EQ(scan.direction, indexed.direction) << "from " << from.x << "," << from.y;
    if (scan.element >= 0) {
        EXPECT_EQ(scan.distance, indexed.distance);
    }
}

// Both searches from current: true when they agree on a choice (false with nothing left).
bool agree_on_choice(const Drawing& drawing, const NearestIndex& index, const Point& current,
                     uint16_t segment_capacity, NearestChoice& choice) {
    NearestChoice scan = scan_nearest(drawing.bytes.data(), drawing.count(), current, segment_capacity);
    choice = find_nearest(index, current);
    expect_same(scan, choice, current);
    return scan.element == choice.element && scan.direction == choice.direction && scan.element >= 0;
}

// The choice's element is taken; the pen goes on from its other end.
Point take_choice(Drawing& drawing, const NearestChoice& choice) {
    Point next = choice.direction == 1 ? element_end_at(drawing.bytes.data(), choice.element)
                                       : element_start_at(drawing.bytes.data(), choice.element);
    drawing.bytes[static_cast<std::size_t>(choice.element) * element_record_size + 22] = element_none;
    return next;
}

// Places every element the way the orderings do, asking both searches at every step.
void tour_both(Drawing drawing, uint16_t segment_capacity) {
    NearestIndex index;
    ASSERT_TRUE(build_nearest_index(index, drawing.bytes.data(), drawing.count(), segment_capacity));
    Point current{0, 0};
    for (int32_t placed = 0; placed < drawing.count(); ++placed) {
        NearestChoice choice;
        if (!agree_on_choice(drawing, index, current, segment_capacity, choice)) break;
        current = take_choice(drawing, choice);
        remove_from_index(index, choice);
    }
    NearestChoice after_all = find_nearest(index, current);
    EXPECT_EQ(after_all.element, -1);
    release_nearest_index(index);
}

const DrawingShape shapes[] = {
    {"coarse lattice, many ties", 600, 100, 8, 2, 0, 0, 0, 0},
    {"repeated elements", 500, 100, 12, 3, 40, 0, 0, 0},
    {"zero length and at distance 0", 500, 50, 6, 1, 10, 30, 0, 0},
    {"points, labels and long paths", 600, 100, 10, 2, 10, 10, 30, 20},
    {"one spot, everything equal", 300, 100, 1, 0, 50, 0, 10, 10},
    {"sparse strokes", 2000, 1, 1000000, 500, 5, 5, 5, 5},
    {"fine lattice, long strokes", 1500, 7, 300, 300, 10, 5, 10, 5},
};

TEST(NearestIndex, ToursMatchTheScanStepByStep) {
    for (const DrawingShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        for (uint32_t seed = 1; seed <= 3; ++seed) tour_both(generate(shape, seed), capacity);
    }
}

TEST(NearestIndex, SearchesFromAnyPointMatchTheScan) {
    std::mt19937 random(7);
    for (const DrawingShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Drawing drawing = generate(shape, 11);
        NearestIndex index;
        ASSERT_TRUE(build_nearest_index(index, drawing.bytes.data(), drawing.count(), capacity));
        int64_t span = static_cast<int64_t>(shape.step) * shape.cells;
        for (int query = 0; query < 400; ++query) {
            Point from{static_cast<int32_t>(static_cast<int64_t>(random() % (3 * span + 1)) - span),
                       static_cast<int32_t>(static_cast<int64_t>(random() % (3 * span + 1)) - span)};
            NearestChoice indexed = find_nearest(index, from);
            expect_same(scan_nearest(drawing.bytes.data(), drawing.count(), from, capacity), indexed, from);
            // Every fourth answer is taken out, so that the elements go in scattered order.
            if (query % 4 == 0 && indexed.element >= 0) {
                drawing.bytes[static_cast<std::size_t>(indexed.element) * element_record_size + 22] = element_none;
                remove_from_index(index, indexed);
            }
        }
        release_nearest_index(index);
    }
}

// The records moved to the places the build gives, as the optimizer moves them.
struct LaidOut {
    const Drawing* drawing;
    std::vector<uint8_t> bytes;
    std::vector<int> uses;
};

int lay_out(void* context, const uint32_t* place_of) {
    auto* laid = static_cast<LaidOut*>(context);
    int32_t count = laid->drawing->count();
    laid->bytes.assign(laid->drawing->bytes.size(), 0);
    laid->uses.assign(static_cast<std::size_t>(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        if (place_of[i] >= static_cast<uint32_t>(count)) return 0;
        laid->uses[place_of[i]] += 1;
        std::copy_n(laid->drawing->bytes.begin() + i * static_cast<std::ptrdiff_t>(element_record_size),
                    element_record_size, laid->bytes.begin() + place_of[i] * element_record_size);
    }
    return 1;
}

// Laid out, the tours stay those of the scan, the choice being taken out in two halves, and
// every choice tells where its own record went.
TEST(NearestIndex, LaidOutRecordsKeepTheToursAndEachChoiceFindsItsRecord) {
    for (const DrawingShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Drawing drawing = generate(shape, 5);
        LaidOut laid{&drawing, {}, {}};
        NearestIndex index;
        ASSERT_EQ(build_laid_out_index(index, drawing.bytes.data(), drawing.count(), capacity, lay_out, &laid), 1);
        EXPECT_EQ(std::count(laid.uses.begin(), laid.uses.end(), 1), drawing.count());
        Drawing original = drawing;
        Point current{0, 0};
        for (int32_t placed = 0; placed < drawing.count(); ++placed) {
            NearestChoice scan;
            if (!agree_on_choice(drawing, index, current, capacity, scan)) break;
            PendingRemoval removal = begin_removal(index, scan);
            int32_t place = -1;
            finish_removal(index, removal, nullptr, &place);
            ASSERT_GE(place, 0);
            ASSERT_LT(place, drawing.count());
            EXPECT_TRUE(std::equal(laid.bytes.begin() + place * static_cast<std::ptrdiff_t>(element_record_size),
                                   laid.bytes.begin() + (place + 1) * static_cast<std::ptrdiff_t>(element_record_size),
                                   original.bytes.begin() + scan.element * static_cast<std::ptrdiff_t>(element_record_size)));
            current = take_choice(drawing, scan);
        }
        EXPECT_EQ(find_nearest(index, current).element, -1);
        release_nearest_index(index);
    }
}

TEST(NearestIndex, FailedLayingOutBuildsNothing) {
    Drawing drawing = generate(shapes[0], 1);
    NearestIndex index;
    auto refuse = [](void*, const uint32_t*) { return 0; };
    EXPECT_EQ(build_laid_out_index(index, drawing.bytes.data(), drawing.count(), capacity, refuse, nullptr), -1);
    EXPECT_EQ(find_nearest(index, {0, 0}).element, -1);
    release_nearest_index(index);
}

TEST(NearestIndex, TiesGoToTheEarliestElementThenToItsStart) {
    Drawing drawing;
    drawing.add({10, 0}, {0, 10}, element_path);    // 0: start and end both at 10
    drawing.add({0, -10}, {-10, 0}, element_path);  // 1: both at 10 too, later in the array
    drawing.add({0, 0}, {0, 0}, element_point);     // 2: at 0
    NearestIndex index;
    ASSERT_TRUE(build_nearest_index(index, drawing.bytes.data(), drawing.count(), capacity));
    struct Case {
        Point from;
        int32_t element;
        uint8_t direction;
        int32_t distance;
    } cases[] = {
        {{0, 0}, 2, 1, 0},
        {{20, 20}, 0, 1, 22},  // start (10,0) and end (0,10) both truncate to 22: start first
        {{0, 10}, 0, 2, 0},
    };
    for (const Case& c : cases) {
        NearestChoice scan = scan_nearest(drawing.bytes.data(), drawing.count(), c.from, capacity);
        NearestChoice indexed = find_nearest(index, c.from);
        EXPECT_EQ(scan.element, c.element);
        EXPECT_EQ(scan.direction, c.direction);
        EXPECT_EQ(scan.distance, c.distance);
        expect_same(scan, indexed, c.from);
    }
    // Without element 2 the two equal paths at 10 from the origin: the earlier one, at its start.
    drawing.bytes[2 * element_record_size + 22] = element_none;
    remove_from_index(index, find_nearest(index, {0, 0}));
    NearestChoice indexed = find_nearest(index, {0, 0});
    EXPECT_EQ(indexed.element, 0);
    EXPECT_EQ(indexed.direction, 1);
    expect_same(scan_nearest(drawing.bytes.data(), drawing.count(), {0, 0}, capacity), indexed, {0, 0});
    release_nearest_index(index);
}

// The search starts where the pen was left; an equal distance found there must still lose to
// an earlier element that lies in another part of the tree.
TEST(NearestIndex, TieFoundWhereThePenWasLeftLosesToAnEarlierElementElsewhere) {
    Drawing drawing;
    drawing.add({2000, -2000}, {2000, -2000}, element_point);  // 0: at 2000 from the pen, right
    for (int32_t i = 0; i < 22; ++i) {
        if (i < 20) drawing.add({-2100 - 10 * i, -2000}, {-2100 - 10 * i, -2000}, element_point);
        drawing.add({4100 + 10 * i, -2000}, {4100 + 10 * i, -2000}, element_point);
    }
    int32_t competitor = drawing.count();
    drawing.add({0, -4000}, {0, -4000}, element_point);  // at 2000 too, beside the pen
    int32_t stroke = drawing.count();
    drawing.add({0, 0}, {0, -2000}, element_path);  // leaves the pen at (0, -2000)
    NearestIndex index;
    ASSERT_TRUE(build_nearest_index(index, drawing.bytes.data(), drawing.count(), capacity));
    NearestChoice first = find_nearest(index, {0, 0});
    ASSERT_EQ(first.element, stroke);
    drawing.bytes[static_cast<std::size_t>(stroke) * element_record_size + 22] = element_none;
    remove_from_index(index, first);
    uint32_t start_leaf = index.hint_leaf;

    Point pen{0, -2000};
    NearestChoice chosen = find_nearest(index, pen);
    EXPECT_EQ(chosen.element, 0);
    EXPECT_EQ(chosen.distance, 2000);
    expect_same(scan_nearest(drawing.bytes.data(), drawing.count(), pen, capacity), chosen, pen);
    // The search began in one half of the tree and the winner lies in the other.
    uint32_t half = index.leaf_count / 2;
    ASSERT_GT(half, 0u);
    EXPECT_NE(chosen.leaf / half, start_leaf / half);
    drawing.bytes[22] = element_none;
    remove_from_index(index, chosen);
    NearestChoice next = find_nearest(index, pen);
    EXPECT_EQ(next.element, competitor);
    EXPECT_EQ(next.distance, 2000);
    EXPECT_EQ(next.leaf / half, start_leaf / half);  // the tie it lost was found first
    expect_same(scan_nearest(drawing.bytes.data(), drawing.count(), pen, capacity), next, pen);
    release_nearest_index(index);
}

TEST(NearestIndex, NothingAtOrBeyondTheLimitIsChosen) {
    struct Case {
        Point start;
        int32_t element;  // expected choice from the origin
    } cases[] = {
        {{99999998, 0}, 0},
        {{99999999, 0}, -1},
        {{70710677, 70710677}, 0},   // 99 999 997.4
        {{70710678, 70710677}, -1},  // 99 999 999.1 truncates to the limit itself
        {{-2147483647 - 1, 2147483647}, -1},
        {{2147483647, -2147483647 - 1}, -1},
    };
    for (const auto& c : cases) {
        Drawing drawing;
        drawing.add(c.start, c.start, element_point);
        NearestIndex index;
        ASSERT_TRUE(build_nearest_index(index, drawing.bytes.data(), drawing.count(), capacity));
        NearestChoice scan = scan_nearest(drawing.bytes.data(), drawing.count(), {0, 0}, capacity);
        EXPECT_EQ(scan.element, c.element) << c.start.x << "," << c.start.y;
        expect_same(scan, find_nearest(index, {0, 0}), {0, 0});
        release_nearest_index(index);
    }
}

TEST(NearestIndex, EndsOfLongPathsPointsAndLabelsAreNeverReached) {
    Drawing drawing;
    drawing.add({500, 0}, {1, 0}, element_path, capacity + 1);
    drawing.add({600, 0}, {2, 0}, element_point);
    drawing.add({700, 0}, {3, 0}, element_label, 5);
    drawing.add({800, 0}, {4, 0}, element_path, capacity);
    NearestIndex index;
    ASSERT_TRUE(build_nearest_index(index, drawing.bytes.data(), drawing.count(), capacity));
    NearestChoice indexed = find_nearest(index, {0, 0});
    EXPECT_EQ(indexed.element, 3);
    EXPECT_EQ(indexed.direction, 2);
    expect_same(scan_nearest(drawing.bytes.data(), drawing.count(), {0, 0}, capacity), indexed, {0, 0});
    release_nearest_index(index);
}

TEST(NearestIndex, EmptyArrayChoosesNothing) {
    NearestIndex index;
    ASSERT_TRUE(build_nearest_index(index, nullptr, 0, capacity));
    EXPECT_EQ(find_nearest(index, {0, 0}).element, -1);
    release_nearest_index(index);
}

}  // namespace
