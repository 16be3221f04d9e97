#include "optimizer/nearest_index.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "drawing/work_files.h"
#include "files/file_services.h"

namespace {

constexpr uint32_t leaf_size = 8;  // about as many entries per leaf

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
[[gnu::always_inline]] inline int64_t gap(int32_t q, int32_t lo, int32_t hi) {
    if (q < lo) return static_cast<int64_t>(lo) - q;
    if (q > hi) return static_cast<int64_t>(q) - hi;
    return 0;
}

// Whether points at this squared distance or more, with keys from min_key up, can still beat
// the best. point_distance truncates a square root computed in double precision: a true
// distance of best + 2 or more always gives more than best, and best + 1 or more gives at
// least best (so only a smaller key could still win the tie). The margins cover the rounding.
[[gnu::always_inline]] inline bool can_beat(int64_t squared, uint32_t min_key, const Best& best) {
    int64_t beyond = best.distance + 2;
    if (squared >= beyond * beyond) return false;
    if (static_cast<int64_t>(min_key) > best.key) {
        int64_t tie = best.distance + 1;
        if (best.distance == 0 || squared >= tie * tie) return false;
    }
    return true;
}

// Squared distance from the point to the node's box, or -1 when no entry of the node can beat
// the best.
[[gnu::always_inline]] inline int64_t reach(const IndexNode& node, const Point& q, const Best& best) {
    if (node.min_key == removed_key) return -1;
    int64_t dx = gap(q.x, node.xmin, node.xmax);
    int64_t dy = gap(q.y, node.ymin, node.ymax);
    int64_t beyond = best.distance + 2;
    if (dx >= beyond || dy >= beyond) return -1;
    int64_t squared = dx * dx + dy * dy;
    return can_beat(squared, node.min_key, best) ? squared : -1;
}

uint32_t leaf_begin(const NearestIndex& index, uint32_t leaf) {
    return static_cast<uint32_t>((static_cast<uint64_t>(leaf) * index.entry_count) >> index.leaf_shift);
}

// The leftmost leaf under a node at the given depth.
uint32_t first_leaf(const NearestIndex& index, uint32_t node, uint32_t depth) {
    return (node - (1u << depth)) << (index.leaf_shift - depth);
}

// What a choice will need next, its element's record and its partner's leaf, may lie far away in
// memory: it is asked for as soon as the search finds it, while the search goes on. Laid out, a
// record lies at its start's place, which an end does not know.
void prefetch_choice(const NearestIndex& index, uint32_t leaf, const IndexEntry& entry) {
    if (index.elements) {
        std::size_t record = entry.key / 2;
        if (index.laid_out)
            record = entry.key % 2 == 0 ? static_cast<uint32_t>(index.nodes[index.leaf_count + leaf].split_or_place) +
                                              static_cast<uint32_t>(&entry - (index.entries + leaf_begin(index, leaf)))
                                        : removed_key;
        if (record != removed_key) __builtin_prefetch(index.elements + record * element_record_size);
    }
    if (entry.partner_leaf == removed_key) return;
    __builtin_prefetch(index.entries + leaf_begin(index, entry.partner_leaf), 1);
    __builtin_prefetch(index.nodes + index.leaf_count + entry.partner_leaf, 1);
}

void scan_leaf(const NearestIndex& index, uint32_t leaf, const Point& q, Best& best, uint32_t& best_leaf) {
    const IndexEntry* entry = index.entries + leaf_begin(index, leaf);
    const IndexEntry* last = index.entries + leaf_begin(index, leaf + 1);
    for (; entry != last; ++entry) {
        if (entry->key == removed_key) continue;
        // The distance is never below |dx| or |dy|, so these cannot win.
        int64_t dx = magnitude(static_cast<int64_t>(q.x) - entry->x);
        int64_t dy = magnitude(static_cast<int64_t>(q.y) - entry->y);
        if (dx > best.distance || dy > best.distance) continue;
        // Nor can these, by the same margins as for the boxes; the rest is measured exactly.
        if (!can_beat(dx * dx + dy * dy, entry->key, best)) continue;
        int64_t d = point_distance(q, Point{entry->x, entry->y});
        if (d < best.distance || (d == best.distance && static_cast<int64_t>(entry->key) < best.key)) {
            best.distance = d;
            best.key = entry->key;
            best_leaf = leaf;
            prefetch_choice(index, leaf, *entry);
        }
    }
}

// Depth first below a node that can hold a better answer, the nearer child first; at most one
// waiting sibling per level, each with the squared distance to its box, checked again when its
// turn comes.
void search_below(const NearestIndex& index, uint32_t node, const Point& current, Best& best, uint32_t& best_leaf) {
    struct Waiting {
        uint32_t node;
        int64_t squared;
    } stack[64];
    int top = 0;
    while (true) {
        if (node >= index.leaf_count) {
            scan_leaf(index, node - index.leaf_count, current, best, best_leaf);
        } else {
            uint32_t left = 2 * node;
            uint32_t right = left + 1;
            int64_t left_reach = reach(index.nodes[left], current, best);
            int64_t right_reach = reach(index.nodes[right], current, best);
            if (left_reach >= 0 || right_reach >= 0) {
                bool left_first;
                if (left_reach < 0 || right_reach < 0)
                    left_first = right_reach < 0;
                else if (left_reach != right_reach)
                    left_first = left_reach < right_reach;
                else
                    left_first = index.nodes[left].min_key <= index.nodes[right].min_key;
                int64_t farther = left_first ? right_reach : left_reach;
                if (farther >= 0) stack[top++] = Waiting{left_first ? right : left, farther};
                node = left_first ? left : right;
                continue;
            }
        }
        do {
            if (top == 0) return;
            --top;
        } while (!can_beat(stack[top].squared, index.nodes[stack[top].node].min_key, best));
        node = stack[top].node;
    }
}

IndexNode empty_box() { return IndexNode{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, removed_key, 0}; }

// The box and the smallest key, the node's own split or place kept.
void set_box(IndexNode& node, const IndexNode& box) {
    node.xmin = box.xmin;
    node.ymin = box.ymin;
    node.xmax = box.xmax;
    node.ymax = box.ymax;
    node.min_key = box.min_key;
}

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
                     std::max(a.ymax, b.ymax), std::min(a.min_key, b.min_key), 0};
}

bool same_box(const IndexNode& a, const IndexNode& b) {
    return a.min_key == b.min_key && a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

// Takes the key out of its leaf; the boxes shrink to what is left, up to the first that stays.
// Returns the leaf of the entry's partner; slot tells where in its leaf the entry was.
uint32_t remove_entry(NearestIndex& index, uint32_t leaf, uint32_t key, Point& removed, uint32_t& slot) {
    IndexEntry* first = index.entries + leaf_begin(index, leaf);
    IndexEntry* last = index.entries + leaf_begin(index, leaf + 1);
    uint32_t partner_leaf = removed_key;
    for (IndexEntry* e = first; e != last; ++e) {
        if (e->key != key) continue;
        e->key = removed_key;
        partner_leaf = e->partner_leaf;
        removed = Point{e->x, e->y};
        slot = static_cast<uint32_t>(e - first);
    }
    uint32_t node = index.leaf_count + leaf;
    // An entry strictly inside its leaf's box, and not its smallest key, leaves every box as it was.
    const IndexNode& box = index.nodes[node];
    if (removed.x > box.xmin && removed.x < box.xmax && removed.y > box.ymin && removed.y < box.ymax &&
        key != box.min_key)
        return partner_leaf;
    IndexNode shrunk = live_box(first, last);
    while (node >= 1 && !same_box(index.nodes[node], shrunk)) {
        set_box(index.nodes[node], shrunk);
        node /= 2;
        if (node >= 1) shrunk = merged_box(index.nodes[2 * node], index.nodes[2 * node + 1]);
    }
    return partner_leaf;
}

// Splits at the median across the wider side of the node's cell (the part of the plane its
// parents' splits leave it), down to the leaves. The split points are the leaves' first entries,
// so that every leaf lies where leaf_begin says.

template <bool by_x>
int32_t coordinate(const IndexEntry& entry) {
    return by_x ? entry.x : entry.y;
}

// Moves the entries below the pivot (at_most: up to the pivot) to the front and returns where
// the others begin. A drawing's coordinates give the processor no pattern to guess, so blocks
// of entries are first classified without a branch, and only those on the wrong side swapped.
template <bool by_x, bool at_most>
IndexEntry* partition_entries(IndexEntry* first, IndexEntry* last, int32_t pivot) {
    auto front = [pivot](const IndexEntry& entry) {
        int32_t value = coordinate<by_x>(entry);
        return at_most ? value <= pivot : value < pivot;
    };
    constexpr int block = 64;
    uint8_t wrong_left[block];
    uint8_t wrong_right[block];
    int left_count = 0, left_start = 0, right_count = 0, right_start = 0;
    // Entries before left are in front, entries from right on behind.
    IndexEntry* left = first;
    IndexEntry* right = last;
    while (right - left >= 2 * block) {
        if (left_count == 0) {
            left_start = 0;
            for (int i = 0; i < block; ++i) {
                wrong_left[left_count] = static_cast<uint8_t>(i);
                left_count += !front(left[i]);
            }
        }
        if (right_count == 0) {
            right_start = 0;
            for (int i = 0; i < block; ++i) {
                wrong_right[right_count] = static_cast<uint8_t>(i);
                right_count += front(*(right - 1 - i));
            }
        }
        int swaps = std::min(left_count, right_count);
        for (int k = 0; k < swaps; ++k)
            std::swap(left[wrong_left[left_start + k]], *(right - 1 - wrong_right[right_start + k]));
        left_count -= swaps;
        right_count -= swaps;
        left_start += swaps;
        right_start += swaps;
        if (left_count == 0) left += block;
        if (right_count == 0) right -= block;
    }
    // What is left between the two, at most three blocks, the plain way.
    while (true) {
        while (left < right && front(*left)) ++left;
        while (left < right && !front(*(right - 1))) --right;
        if (right - left < 2) return left;
        std::swap(*left, *(right - 1));
        ++left;
        --right;
    }
}

int32_t median_of_three(int32_t a, int32_t b, int32_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

// Places at middle the entry that belongs there in the coordinate's order, none greater before
// it and none smaller after. A large range is first narrowed to the entries between two values
// that a sample places just below and just above the middle; runs of equal coordinates, common
// on a plotter's grid, are set aside whole. Should the pivots keep choosing badly the library's
// selection takes over.
template <bool by_x>
void select_entries(IndexEntry* first, IndexEntry* middle, IndexEntry* last) {
    constexpr std::ptrdiff_t samples = 64;
    int rounds = 0;
    for (std::ptrdiff_t n = last - first; n > 16; n = last - first) {
        if (++rounds > 64) {
            std::nth_element(first, middle, last, [](const IndexEntry& a, const IndexEntry& b) {
                return coordinate<by_x>(a) < coordinate<by_x>(b);
            });
            return;
        }
        if (n >= 32 * samples) {
            int32_t sample[samples];
            for (std::ptrdiff_t i = 0; i < samples; ++i) sample[i] = coordinate<by_x>(first[i * n / samples]);
            std::sort(sample, sample + samples);
            std::ptrdiff_t rank = (middle - first) * samples / n;
            int32_t low = sample[std::max<std::ptrdiff_t>(rank - 4, 0)];
            int32_t high = sample[std::min<std::ptrdiff_t>(rank + 4, samples - 1)];
            IndexEntry* below_end = partition_entries<by_x, false>(first, last, low);
            if (middle < below_end) {
                last = below_end;
                continue;
            }
            IndexEntry* between_end = partition_entries<by_x, true>(below_end, last, high);
            if (middle >= between_end) {
                first = between_end;
                continue;
            }
            if (low == high) return;  // all between are equal
            if (between_end - below_end < n) {
                first = below_end;
                last = between_end;
                continue;
            }
        }
        int32_t pivot = median_of_three(coordinate<by_x>(first[n / 4]), coordinate<by_x>(first[n / 2]),
                                        coordinate<by_x>(first[n - 1 - n / 4]));
        IndexEntry* below_end = partition_entries<by_x, false>(first, last, pivot);
        if (middle < below_end) {
            last = below_end;
            continue;
        }
        IndexEntry* equal_end = partition_entries<by_x, true>(below_end, last, pivot);
        if (middle < equal_end) return;
        first = equal_end;
    }
    std::sort(first, last, [](const IndexEntry& a, const IndexEntry& b) { return coordinate<by_x>(a) < coordinate<by_x>(b); });
}

bool wider_in_x(const IndexCell& cell) { return cell.xmax - cell.xmin >= cell.ymax - cell.ymin; }

// The splits go to their nodes once the nodes have room.
void build_node(NearestIndex& index, int32_t* splits, uint32_t node, uint32_t depth, uint32_t lo, uint32_t hi,
                IndexCell cell) {
    if (depth == index.leaf_shift) return;
    if (hi - lo < 2) {
        index.cells_known = false;  // a node without a split: its children's cells are not known
        return;
    }
    uint32_t mid = leaf_begin(index, first_leaf(index, 2 * node + 1, depth + 1));
    IndexEntry* first = index.entries + lo;
    IndexEntry* middle = index.entries + mid;
    IndexEntry* last = index.entries + hi;
    IndexCell left = cell;
    IndexCell right = cell;
    if (wider_in_x(cell)) {
        select_entries<true>(first, middle, last);
        left.xmax = right.xmin = splits[node] = middle->x;
    } else {
        select_entries<false>(first, middle, last);
        left.ymax = right.ymin = splits[node] = middle->y;
    }
    build_node(index, splits, 2 * node, depth + 1, lo, mid, left);
    build_node(index, splits, 2 * node + 1, depth + 1, mid, hi, right);
}

// Whether every point at margin or less from q lies inside the cell.
bool deep_inside(const IndexCell& cell, const Point& q, int64_t margin) {
    return q.x - cell.xmin >= margin && cell.xmax - q.x >= margin && q.y - cell.ymin >= margin &&
           cell.ymax - q.y >= margin;
}

// The next search starts at the leaf; the cells on its path are worked out from the first
// depth where it leaves the path of the one before.
void set_hint(NearestIndex& index, uint32_t leaf) {
    index.hint_leaf = leaf;
    if (!index.cells_known) return;
    uint32_t from = 0;
    if (index.path_leaf != removed_key)
        from = index.leaf_shift - static_cast<uint32_t>(std::bit_width(index.path_leaf ^ leaf));
    uint32_t path = index.leaf_count + leaf;
    for (uint32_t depth = from; depth < index.leaf_shift; ++depth) {
        uint32_t node = path >> (index.leaf_shift - depth);
        bool right = (path >> (index.leaf_shift - depth - 1)) & 1;
        IndexCell cell = index.path_cells[depth];
        int32_t split = index.nodes[node].split_or_place;
        if (wider_in_x(cell))
            (right ? cell.xmin : cell.xmax) = split;
        else
            (right ? cell.ymin : cell.ymax) = split;
        index.path_cells[depth + 1] = cell;
    }
    index.path_leaf = leaf;
}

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

namespace {

// Within a leaf the starts go before the ends, each in the order the build left them: the order
// of the leaf's entries makes no difference to a search, and a start's place is then its leaf's
// first place and its slot in the leaf.
void starts_first(IndexEntry* first, IndexEntry* last) {
    IndexEntry held[leaf_size];
    std::size_t ends = 0;
    IndexEntry* next = first;
    for (IndexEntry* e = first; e != last; ++e) {
        if (e->key % 2 == 0)
            *next++ = *e;
        else
            held[ends++] = *e;
    }
    std::copy(held, held + ends, next);
}

struct LayOut {
    PlaceRecords place = nullptr;
    void* context = nullptr;
};

int build_index(NearestIndex& index, const uint8_t* elements, int32_t count, uint16_t segment_capacity,
                const LayOut& lay_out) {
    release_nearest_index(index);
    if (count == INT32_MAX) return 0;  // its last key would read as removed
    uint32_t entry_count = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (element_kind_at(elements, i) == element_none) continue;
        entry_count += element_end_takes_part(elements, i, segment_capacity) ? 2 : 1;
    }
    uint32_t leaf_count = 1;
    uint32_t leaf_shift = 0;
    while (static_cast<uint64_t>(leaf_count) * leaf_size < entry_count) {
        leaf_count *= 2;
        leaf_shift += 1;
    }

    // The parts are had one after the other, the key map only between the build and the boxes,
    // so that no two of the large ones but the entries are held at once.
    std::size_t keys = static_cast<std::size_t>(count > 0 ? count : 0) * 2;
    std::size_t items = std::max<std::size_t>(entry_count, 1);
    index.entries = static_cast<IndexEntry*>(std::malloc(items * sizeof(IndexEntry)));
    // The splits, and the leaves' places, wait here until the nodes have room.
    auto* splits = static_cast<int32_t*>(std::calloc(leaf_count, sizeof(int32_t)));
    uint32_t* leaf_places = nullptr;
    if (lay_out.place)
        leaf_places = static_cast<uint32_t*>(std::malloc(static_cast<std::size_t>(leaf_count) * sizeof(uint32_t)));
    auto fail = [&](int result) {
        std::free(splits);
        std::free(leaf_places);
        release_nearest_index(index);
        return result;
    };
    if (!index.entries || !splits || (lay_out.place && !leaf_places)) return fail(0);
    index.entry_count = entry_count;
    index.elements = elements;
    index.leaf_count = leaf_count;
    index.leaf_shift = leaf_shift;

    uint32_t next = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (element_kind_at(elements, i) == element_none) continue;
        uint32_t key = 2 * static_cast<uint32_t>(i);
        Point start = element_start_at(elements, i);
        index.entries[next++] = IndexEntry{start.x, start.y, key, removed_key};
        if (element_end_takes_part(elements, i, segment_capacity)) {
            Point end = element_end_at(elements, i);
            index.entries[next++] = IndexEntry{end.x, end.y, key + 1, removed_key};
        }
    }
    IndexCell drawing{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (uint32_t i = 0; i < entry_count; ++i) {
        drawing.xmin = std::min<int64_t>(drawing.xmin, index.entries[i].x);
        drawing.ymin = std::min<int64_t>(drawing.ymin, index.entries[i].y);
        drawing.xmax = std::max<int64_t>(drawing.xmax, index.entries[i].x);
        drawing.ymax = std::max<int64_t>(drawing.ymax, index.entries[i].y);
    }
    index.cells_known = true;
    index.path_cells[0] = drawing;
    build_node(index, splits, 1, 0, 0, entry_count, drawing);
    for (uint32_t leaf = 0; leaf < leaf_count; ++leaf)
        starts_first(index.entries + leaf_begin(index, leaf), index.entries + leaf_begin(index, leaf + 1));

    auto* leaf_of_key = static_cast<uint32_t*>(std::malloc(std::max<std::size_t>(keys, 1) * sizeof(uint32_t)));
    if (!leaf_of_key) return fail(0);
    std::fill(leaf_of_key, leaf_of_key + keys, removed_key);
    for (uint32_t leaf = 0; leaf < leaf_count; ++leaf)
        for (uint32_t i = leaf_begin(index, leaf); i < leaf_begin(index, leaf + 1); ++i)
            leaf_of_key[index.entries[i].key] = leaf;
    for (uint32_t i = 0; i < entry_count; ++i) index.entries[i].partner_leaf = leaf_of_key[index.entries[i].key ^ 1];
    if (lay_out.place) {
        // The key map's room now tells each record its place, before the boxes take their room.
        uint32_t* place_of = leaf_of_key;
        std::fill(place_of, place_of + count, removed_key);
        uint32_t place = 0;
        for (uint32_t leaf = 0; leaf < leaf_count; ++leaf) {
            leaf_places[leaf] = place;
            for (uint32_t i = leaf_begin(index, leaf); i < leaf_begin(index, leaf + 1); ++i)
                if (index.entries[i].key % 2 == 0) place_of[index.entries[i].key / 2] = place++;
        }
        for (int32_t i = 0; i < count; ++i)
            if (place_of[i] == removed_key) place_of[i] = place++;
        if (!lay_out.place(lay_out.context, place_of)) {
            std::free(leaf_of_key);
            return fail(-1);
        }
    }
    std::free(leaf_of_key);

    index.nodes = static_cast<IndexNode*>(std::malloc(2 * static_cast<std::size_t>(leaf_count) * sizeof(IndexNode)));
    if (!index.nodes) return fail(0);
    for (uint32_t leaf = 0; leaf < leaf_count; ++leaf) {
        IndexNode& node = index.nodes[leaf_count + leaf];
        node = live_box(index.entries + leaf_begin(index, leaf), index.entries + leaf_begin(index, leaf + 1));
        if (leaf_places) node.split_or_place = static_cast<int32_t>(leaf_places[leaf]);
    }
    for (uint32_t node = leaf_count - 1; node >= 1; --node) {
        index.nodes[node] = merged_box(index.nodes[2 * node], index.nodes[2 * node + 1]);
        index.nodes[node].split_or_place = splits[node];
    }
    index.laid_out = leaf_places != nullptr;
    std::free(splits);
    std::free(leaf_places);
    return 1;
}

}  // namespace

int build_nearest_index(NearestIndex& index, const uint8_t* elements, int32_t count,
                        uint16_t segment_capacity) {
    return build_index(index, elements, count, segment_capacity, LayOut{});
}

int build_laid_out_index(NearestIndex& index, const uint8_t* elements, int32_t count, uint16_t segment_capacity,
                         PlaceRecords place, void* context) {
    return build_index(index, elements, count, segment_capacity, LayOut{place, context});
}

NearestChoice find_nearest(const NearestIndex& index, const Point& current) {
    Best best;
    uint32_t best_leaf = removed_key;
    if (!index.nodes) return NearestChoice{};
    // The search starts at the leaf where the last choice left the pen, which usually holds the
    // answer or lies next to it; the rest of the tree is then the siblings on the way up to the
    // root, each searched depth first, nearer child first, and mostly passed over whole.
    // The way up ends where the point lies so deep inside the searched subtree's cell that
    // everything outside it is farther than the best by the rounding margin.
    bool hinted = index.hint_leaf < index.leaf_count;
    uint32_t node = hinted ? index.leaf_count + index.hint_leaf : 1;
    bool cells = hinted && index.cells_known && index.path_leaf == index.hint_leaf;
    int64_t squared = reach(index.nodes[node], current, best);
    if (squared >= 0) search_below(index, node, current, best, best_leaf);
    for (uint32_t depth = index.leaf_shift; node > 1; node /= 2, --depth) {
        if (cells && deep_inside(index.path_cells[depth], current, best.distance + 2)) break;
        squared = reach(index.nodes[node ^ 1], current, best);
        if (squared >= 0) search_below(index, node ^ 1, current, best, best_leaf);
    }
    if (best.key < 0) return NearestChoice{};
    uint32_t key = static_cast<uint32_t>(best.key);
    return NearestChoice{static_cast<int32_t>(key / 2), static_cast<int32_t>(best.distance),
                         static_cast<uint8_t>(key % 2 + 1), best_leaf};
}

PendingRemoval begin_removal(NearestIndex& index, const NearestChoice& choice) {
    PendingRemoval pending;
    if (choice.element < 0 || choice.leaf == removed_key) return pending;
    pending.element = choice.element;
    pending.key = 2 * static_cast<uint32_t>(choice.element) + (choice.direction == 2 ? 1 : 0);
    pending.leaf = choice.leaf;
    Point removed;
    // The partner's leaf was asked for when the search found the choice.
    pending.partner_leaf = remove_entry(index, choice.leaf, pending.key, removed, pending.slot);
    return pending;
}

bool finish_removal(NearestIndex& index, const PendingRemoval& pending, Point* partner, int32_t* place) {
    if (pending.element < 0) return false;
    uint32_t start_leaf = pending.leaf;
    uint32_t slot = pending.slot;
    bool partnered = pending.partner_leaf != removed_key;
    // The pen goes on from the partner when there is one, else from near the chosen point.
    if (partnered) {
        Point removed;
        uint32_t partner_slot = 0;
        remove_entry(index, pending.partner_leaf, pending.key ^ 1, removed, partner_slot);
        if (pending.key % 2 == 1) {
            start_leaf = pending.partner_leaf;
            slot = partner_slot;
        }
        set_hint(index, pending.partner_leaf);
        if (partner) *partner = removed;
    } else {
        set_hint(index, pending.leaf);
    }
    if (place)
        *place = index.laid_out ? index.nodes[index.leaf_count + start_leaf].split_or_place + static_cast<int32_t>(slot)
                                : pending.element;
    return partnered;
}

bool remove_from_index(NearestIndex& index, const NearestChoice& choice, Point* partner, int32_t* place) {
    return finish_removal(index, begin_removal(index, choice), partner, place);
}

void release_nearest_index(NearestIndex& index) {
    std::free(index.entries);
    std::free(index.nodes);
    index = NearestIndex{};
}
