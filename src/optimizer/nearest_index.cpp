#include "optimizer/nearest_index.h"

#include <algorithm>
#include <cstdlib>

#include "drawing/work_files.h"
#include "files/file_services.h"

namespace {

// Work element layout: offset 0 segment offset, 4 start, 12 end, 20 segment count, 22 kind.
int32_t read_int32(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 |
                                static_cast<uint32_t>(bytes[3]) << 24);
}

const uint8_t* element_bytes(const uint8_t* elements, int32_t element) {
    return elements + static_cast<std::size_t>(element) * element_record_size;
}

int64_t magnitude(int64_t value) { return value < 0 ? -value : value; }

// The best answer so far in the scan's order: smaller distance, then smaller key.
struct Best {
    int64_t distance = nearest_limit;
    int64_t key = -1;  // below every key: at the limit itself nothing is taken
};

// Distance from a coordinate to the interval lo..hi (0 inside).
int64_t gap(int32_t q, int32_t lo, int32_t hi) {
    if (q < lo) return static_cast<int64_t>(lo) - q;
    if (q > hi) return static_cast<int64_t>(q) - hi;
    return 0;
}

// Squared distance from the point to the node's box, or -1 when no entry of the node can beat
// the best. point_distance truncates a square root computed in double precision: a true
// distance of best + 2 or more always gives more than best, and best + 1 or more gives at
// least best (so only a smaller key could still win the tie). The margins cover the rounding.
int64_t reach(const IndexNode& node, const Point& q, const Best& best) {
    if (node.min_key == removed_key) return -1;
    int64_t dx = gap(q.x, node.xmin, node.xmax);
    int64_t dy = gap(q.y, node.ymin, node.ymax);
    int64_t beyond = best.distance + 2;
    if (dx >= beyond || dy >= beyond) return -1;
    int64_t squared = dx * dx + dy * dy;
    if (squared >= beyond * beyond) return -1;
    if (static_cast<int64_t>(node.min_key) > best.key) {
        int64_t tie = best.distance + 1;
        if (best.distance == 0 || squared >= tie * tie) return -1;
    }
    return squared;
}

void scan_leaf(const NearestIndex& index, uint32_t leaf, const Point& q, Best& best) {
    const IndexEntry* entry = index.entries + index.leaf_first[leaf];
    const IndexEntry* last = index.entries + index.leaf_first[leaf + 1];
    for (; entry != last; ++entry) {
        if (entry->key == removed_key) continue;
        // The distance is never below |dx| or |dy|, so these cannot win.
        if (magnitude(static_cast<int64_t>(q.x) - entry->x) > best.distance) continue;
        if (magnitude(static_cast<int64_t>(q.y) - entry->y) > best.distance) continue;
        int64_t d = point_distance(q, Point{entry->x, entry->y});
        if (d < best.distance || (d == best.distance && static_cast<int64_t>(entry->key) < best.key)) {
            best.distance = d;
            best.key = entry->key;
        }
    }
}

uint32_t smallest_key(const IndexEntry* first, const IndexEntry* last) {
    uint32_t smallest = removed_key;
    for (; first != last; ++first) smallest = std::min(smallest, first->key);
    return smallest;
}

IndexNode empty_box() { return IndexNode{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, removed_key}; }

IndexNode live_box(const IndexEntry* first, const IndexEntry* last) {
    IndexNode box = empty_box();
    for (; first != last; ++first) {
        if (first->key == removed_key) continue;
        box.xmin = std::min(box.xmin, first->x);
        box.ymin = std::min(box.ymin, first->y);
        box.xmax = std::max(box.xmax, first->x);
        box.ymax = std::max(box.ymax, first->y);
        box.min_key = std::min(box.min_key, first->key);
    }
    return box;
}

IndexNode merged_box(const IndexNode& a, const IndexNode& b) {
    return IndexNode{std::min(a.xmin, b.xmin), std::min(a.ymin, b.ymin), std::max(a.xmax, b.xmax),
                     std::max(a.ymax, b.ymax), std::min(a.min_key, b.min_key)};
}

void build_node(NearestIndex& index, uint32_t node, uint32_t lo, uint32_t hi) {
    IndexNode& box = index.nodes[node];
    box = empty_box();
    for (uint32_t i = lo; i < hi; ++i) {
        const IndexEntry& e = index.entries[i];
        box.xmin = std::min(box.xmin, e.x);
        box.ymin = std::min(box.ymin, e.y);
        box.xmax = std::max(box.xmax, e.x);
        box.ymax = std::max(box.ymax, e.y);
    }
    if (node >= index.leaf_count) {
        uint32_t leaf = node - index.leaf_count;
        index.leaf_first[leaf] = lo;
        for (uint32_t i = lo; i < hi; ++i) index.leaf_of_key[index.entries[i].key] = leaf;
        box.min_key = smallest_key(index.entries + lo, index.entries + hi);
        return;
    }
    uint32_t mid = lo + (hi - lo) / 2;
    if (hi - lo > 1) {
        bool along_x = static_cast<int64_t>(box.xmax) - box.xmin >= static_cast<int64_t>(box.ymax) - box.ymin;
        // Equal coordinates are ordered by key, so the earliest elements lie leftmost.
        auto by_x = [](const IndexEntry& a, const IndexEntry& b) { return a.x != b.x ? a.x < b.x : a.key < b.key; };
        auto by_y = [](const IndexEntry& a, const IndexEntry& b) { return a.y != b.y ? a.y < b.y : a.key < b.key; };
        if (along_x)
            std::nth_element(index.entries + lo, index.entries + mid, index.entries + hi, by_x);
        else
            std::nth_element(index.entries + lo, index.entries + mid, index.entries + hi, by_y);
    }
    build_node(index, 2 * node, lo, mid);
    build_node(index, 2 * node + 1, mid, hi);
    box.min_key = std::min(index.nodes[2 * node].min_key, index.nodes[2 * node + 1].min_key);
}

constexpr uint32_t leaf_size = 8;

}  // namespace

uint8_t element_kind_at(const uint8_t* elements, int32_t element) { return element_bytes(elements, element)[22]; }

Point element_start_at(const uint8_t* elements, int32_t element) {
    const uint8_t* bytes = element_bytes(elements, element);
    return Point{read_int32(bytes + 4), read_int32(bytes + 8)};
}

Point element_end_at(const uint8_t* elements, int32_t element) {
    const uint8_t* bytes = element_bytes(elements, element);
    return Point{read_int32(bytes + 12), read_int32(bytes + 16)};
}

uint16_t element_segment_count_at(const uint8_t* elements, int32_t element) {
    const uint8_t* bytes = element_bytes(elements, element);
    return static_cast<uint16_t>(bytes[20] | bytes[21] << 8);
}

bool element_end_takes_part(const uint8_t* elements, int32_t element, uint16_t segment_capacity) {
    return element_kind_at(elements, element) == element_path &&
           element_segment_count_at(elements, element) <= segment_capacity;
}

NearestChoice scan_nearest(const uint8_t* elements, int32_t count, const Point& current,
                           uint16_t segment_capacity) {
    NearestChoice choice;
    int32_t best = nearest_limit;
    auto test = [&](const Point& p, int32_t element, uint8_t direction) {
        int64_t dx = magnitude(static_cast<int64_t>(current.x) - p.x);
        int64_t dy = magnitude(static_cast<int64_t>(current.y) - p.y);
        if (dx > best || dy > best) return;
        int32_t d = point_distance(current, p);
        if (d < best) {
            best = d;
            choice = NearestChoice{element, d, direction};
        }
    };
    for (int32_t i = 0; i < count; ++i) {
        if (element_kind_at(elements, i) == element_none) continue;
        test(element_start_at(elements, i), i, 1);
        if (element_end_takes_part(elements, i, segment_capacity)) test(element_end_at(elements, i), i, 2);
    }
    return choice;
}

int build_nearest_index(NearestIndex& index, const uint8_t* elements, int32_t count,
                        uint16_t segment_capacity) {
    release_nearest_index(index);
    uint32_t entry_count = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (element_kind_at(elements, i) == element_none) continue;
        entry_count += element_end_takes_part(elements, i, segment_capacity) ? 2 : 1;
    }
    uint32_t leaf_count = 1;
    while (static_cast<uint64_t>(leaf_count) * leaf_size < entry_count) leaf_count *= 2;

    std::size_t keys = static_cast<std::size_t>(count > 0 ? count : 0) * 2;
    index.entries = static_cast<IndexEntry*>(std::malloc(std::max<std::size_t>(entry_count, 1) * sizeof(IndexEntry)));
    index.nodes = static_cast<IndexNode*>(std::malloc(2 * static_cast<std::size_t>(leaf_count) * sizeof(IndexNode)));
    index.leaf_first = static_cast<uint32_t*>(std::malloc((leaf_count + 1) * sizeof(uint32_t)));
    index.leaf_of_key = static_cast<uint32_t*>(std::malloc(std::max<std::size_t>(keys, 1) * sizeof(uint32_t)));
    if (!index.entries || !index.nodes || !index.leaf_first || !index.leaf_of_key) {
        release_nearest_index(index);
        return 0;
    }
    index.entry_count = entry_count;
    index.leaf_count = leaf_count;

    uint32_t next = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t key = 2 * static_cast<uint32_t>(i);
        index.leaf_of_key[key] = index.leaf_of_key[key + 1] = removed_key;
        if (element_kind_at(elements, i) == element_none) continue;
        Point start = element_start_at(elements, i);
        index.entries[next++] = IndexEntry{start.x, start.y, key};
        if (element_end_takes_part(elements, i, segment_capacity)) {
            Point end = element_end_at(elements, i);
            index.entries[next++] = IndexEntry{end.x, end.y, key + 1};
        }
    }
    build_node(index, 1, 0, entry_count);
    index.leaf_first[leaf_count] = entry_count;
    return 1;
}

NearestChoice find_nearest(const NearestIndex& index, const Point& current) {
    Best best;
    if (index.leaf_count == 0) return NearestChoice{};
    // Depth first, the nearer child first; at most one waiting sibling per level.
    uint32_t stack[80];
    int top = 0;
    stack[top++] = 1;
    while (top > 0) {
        uint32_t node = stack[--top];
        if (reach(index.nodes[node], current, best) < 0) continue;
        if (node >= index.leaf_count) {
            scan_leaf(index, node - index.leaf_count, current, best);
            continue;
        }
        uint32_t left = 2 * node;
        uint32_t right = left + 1;
        int64_t left_reach = reach(index.nodes[left], current, best);
        int64_t right_reach = reach(index.nodes[right], current, best);
        bool left_first;
        if (left_reach < 0 || right_reach < 0)
            left_first = right_reach < 0;
        else if (left_reach != right_reach)
            left_first = left_reach < right_reach;
        else
            left_first = index.nodes[left].min_key <= index.nodes[right].min_key;
        uint32_t first = left_first ? left : right;
        uint32_t second = left_first ? right : left;
        if ((left_first ? right_reach : left_reach) >= 0) stack[top++] = second;
        if ((left_first ? left_reach : right_reach) >= 0) stack[top++] = first;
    }
    if (best.key < 0) return NearestChoice{};
    uint32_t key = static_cast<uint32_t>(best.key);
    return NearestChoice{static_cast<int32_t>(key / 2), static_cast<int32_t>(best.distance),
                         static_cast<uint8_t>(key % 2 + 1)};
}

void remove_from_index(NearestIndex& index, int32_t element) {
    for (uint32_t side = 0; side < 2; ++side) {
        uint32_t key = 2 * static_cast<uint32_t>(element) + side;
        uint32_t leaf = index.leaf_of_key[key];
        if (leaf == removed_key) continue;
        index.leaf_of_key[key] = removed_key;
        IndexEntry* first = index.entries + index.leaf_first[leaf];
        IndexEntry* last = index.entries + index.leaf_first[leaf + 1];
        for (IndexEntry* e = first; e != last; ++e)
            if (e->key == key) e->key = removed_key;
        // The boxes shrink to what is left, so that emptied ground stops drawing the search in.
        uint32_t node = index.leaf_count + leaf;
        IndexNode shrunk = live_box(first, last);
        while (node >= 1) {
            IndexNode& box = index.nodes[node];
            if (box.min_key == shrunk.min_key && box.xmin == shrunk.xmin && box.ymin == shrunk.ymin &&
                box.xmax == shrunk.xmax && box.ymax == shrunk.ymax)
                break;
            box = shrunk;
            node /= 2;
            if (node >= 1) shrunk = merged_box(index.nodes[2 * node], index.nodes[2 * node + 1]);
        }
    }
}

void release_nearest_index(NearestIndex& index) {
    std::free(index.entries);
    std::free(index.nodes);
    std::free(index.leaf_first);
    std::free(index.leaf_of_key);
    index = NearestIndex{};
}
