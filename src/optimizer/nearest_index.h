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
    // Beside the box, so that no array of its own is read on the way: a node below the leaves is
    // cut here across the wider side of its cell; a leaf, when the records are laid out, has the
    // place of its first start here.
    int32_t split_or_place;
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
    bool laid_out = false;  // the records are laid out in the index's order (a leaf's starts first)
    // The cells from the root down to the hint leaf, depth d at d, tell the search when nothing
    // beyond the subtree it has searched can be nearer.
    bool cells_known = false;
    uint32_t path_leaf = removed_key;
    IndexCell path_cells[33];
};

// Enters every element whose kind is not 0. Returns 0 when memory runs out (nothing reported).
int build_nearest_index(NearestIndex& index, const uint8_t* elements, int32_t count,
                        uint16_t segment_capacity);
// The same for records to be laid out in the order of the index's starts (the elements left out
// after them, in their order), so that consecutive choices, near each other on paper, find their
// records near each other in memory. Once the places are known, place is called with place_of,
// each element's place by its number, and moves the records there; 0 from it (it reports its
// failure) gives -1, with nothing built. The keys, and with them every choice and tie, stay those
// of the original order; remove_from_index tells where a chosen record lies.
using PlaceRecords = int (*)(void* context, const uint32_t* place_of);
int build_laid_out_index(NearestIndex& index, const uint8_t* elements, int32_t count, uint16_t segment_capacity,
                         PlaceRecords place, void* context);
NearestChoice find_nearest(const NearestIndex& index, const Point& current);
// Takes both points of the chosen element out of the search.
// True when the element had its other point in the index too; partner, if given, then holds it
// (where the pen goes on from). place, if given, receives where the element's record lies: its
// number, or its place when the index laid the records out.
bool remove_from_index(NearestIndex& index, const NearestChoice& choice, Point* partner = nullptr,
                       int32_t* place = nullptr);
// remove_from_index in two halves: the chosen point out, and later its partner, whose leaf may
// lie far away in memory and, asked for when the search found the choice, be on its way
// meanwhile; nothing else may touch the index between.
struct PendingRemoval {
    int32_t element = -1;
    uint32_t key = removed_key;
    uint32_t leaf = removed_key;
    uint32_t slot = 0;
    uint32_t partner_leaf = removed_key;
};
PendingRemoval begin_removal(NearestIndex& index, const NearestChoice& choice);
bool finish_removal(NearestIndex& index, const PendingRemoval& pending, Point* partner = nullptr,
                    int32_t* place = nullptr);
void release_nearest_index(NearestIndex& index);
