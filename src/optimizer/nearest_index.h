#pragma once
// The nearest search of the optimizer: which element not yet taken has its start, or its end,
// nearest to the current point. The linear scan is the rule; the index gives the same answers
// in about log n per search.
//
// The rule: the smallest truncated distance (point_distance) below 99 999 999 wins; among equal
// distances the element earliest in the array, and within one element its start before its end.
// An end takes part only for a path (kind 1) whose segments fit the segment capacity.
#include <cstdint>

#include "files/point.h"

constexpr int32_t nearest_limit = 99999999;
constexpr uint32_t removed_key = 0xFFFFFFFFu;

struct NearestChoice {
    int32_t element = -1;           // index in the element array, -1 when nothing was chosen
    int32_t distance = nearest_limit;
    uint8_t direction = 0;          // 1 reached at its start (forwards), 2 at its end (backwards)
    uint32_t leaf = removed_key;    // where the index found it
};

// Fields of a 23-byte work element in the element array, read in place.
uint8_t element_kind_at(const uint8_t* elements, int32_t element);
Point element_start_at(const uint8_t* elements, int32_t element);
Point element_end_at(const uint8_t* elements, int32_t element);
uint16_t element_segment_count_at(const uint8_t* elements, int32_t element);
bool element_end_takes_part(const uint8_t* elements, int32_t element, uint16_t segment_capacity);

// The scan over the whole array, element by element, with the |dx|, |dy| <= best prefilter.
NearestChoice scan_nearest(const uint8_t* elements, int32_t count, const Point& current,
                           uint16_t segment_capacity);

// A k-d tree over the starts and the ends that take part: median splits across the wider side,
// down to leaves of about eight entries, stored as a complete binary tree. Each entry carries the key
// 2 * element + side (side 0 start, 1 end), so that comparing keys is the scan's tie order;
// every node keeps the smallest key and the bounding box of what is left in its subtree, which
// skips emptied ground and subtrees that can only lose a tie.
struct IndexEntry {
    int32_t x;
    int32_t y;
    uint32_t key;           // removed_key once taken
    uint32_t partner_leaf;  // leaf of the other point of the same element, removed_key if none
};
struct IndexNode {
    int32_t xmin, ymin, xmax, ymax;  // bounding box of the entries not yet removed
    uint32_t min_key;                // smallest key not yet removed
};

// The part of the plane a node's splits leave it; it holds every entry below the node.
struct IndexCell {
    int64_t xmin, ymin, xmax, ymax;
};

struct NearestIndex {
    IndexEntry* entries = nullptr;  // grouped by leaf, leaves in tree order
    uint32_t entry_count = 0;
    IndexNode* nodes = nullptr;     // heap order: root 1, children 2k and 2k + 1
    uint32_t leaf_count = 1;        // a power of two; leaf j is node leaf_count + j
    uint32_t leaf_shift = 0;        // leaf j holds entries j * entry_count >> leaf_shift onwards
    uint32_t hint_leaf = removed_key;  // where the next search starts, none before the first removal
    const uint8_t* elements = nullptr;  // the element array, only to ask early for a choice's record
    // Node k below the leaves is cut at splits[k] across the wider side of its cell. The cells
    // from the root down to the hint leaf, depth d at d, tell the search when nothing beyond the
    // subtree it has searched can be nearer.
    int32_t* splits = nullptr;
    bool cells_known = false;
    uint32_t path_leaf = removed_key;
    IndexCell path_cells[33];
};

// Enters every element whose kind is not 0. Returns 0 when memory runs out (nothing reported).
int build_nearest_index(NearestIndex& index, const uint8_t* elements, int32_t count,
                        uint16_t segment_capacity);
NearestChoice find_nearest(const NearestIndex& index, const Point& current);
// Takes both points of the chosen element out of the search.
// True when the element had its other point in the index too; partner, if given, then holds it
// (where the pen goes on from).
bool remove_from_index(NearestIndex& index, const NearestChoice& choice, Point* partner = nullptr);
void release_nearest_index(NearestIndex& index);
