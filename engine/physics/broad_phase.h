// The broad phase: which of a list of boxes overlap. Owns a bounding-volume tree
// rebuilt over the boxes on every call: the boxes are put in Morton order of
// their centres (a radix sort, so no comparisons to mispredict) and the order is
// cut where the octree over the centres splits, which keeps the nodes compact.
// Boxes too close together for the Morton grid to tell apart are cut at the
// median of their centres along their longest spread instead. Finding the
// pairs so costs about n log n plus the pairs found whatever the layout: a thin
// slab, a dense cube, a stream of bullets, one huge box among tiny ones.
//
// Pairs come out as (a, b) with a < b, sorted, each once, so whatever the
// caller does with them never depends on how the tree happened to be cut.
// Ties in the cuts go by key, never by address. Storage is kept from call to
// call: a world of steady size allocates nothing. Boxes must be finite.
// This file knows nothing of colliders or bodies.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/shapes.h"

namespace engine {

class BroadPhase {
public:
    using Pair = std::pair<int, int>;

    void Clear() { items_.clear(); }
    void Reserve(size_t _boxes);
    // `_key` names the box in the pairs found; keys must differ.
    void Add(int _key, const Bounds& _box);
    // Replaces `_pairs` with the keys of every two boxes that overlap (touching
    // faces count).
    void FindPairs(std::vector<Pair>& _pairs);

private:
    static constexpr int LEAF_SIZE = 4;

    struct Item {
        Bounds box;
        Vector3 centre;
        int key;
        uint32_t code;  // Morton code of the centre
    };
    struct Node {
        Bounds box;
        int begin, end;  // items of the subtree
        int left = -1, right = -1;  // children; -1 in a leaf
        bool IsLeaf() const { return left < 0; }
    };

    void SortByMortonCode();
    int Build(int _begin, int _end);
    int SplitAtHighestBit(int _begin, int _end) const;
    int SplitAtMedianCentre(int _begin, int _end);
    void PairsWithin(int _node, std::vector<Pair>& _pairs) const;
    void PairsBetween(int _a, int _b, std::vector<Pair>& _pairs) const;
    void PairsOfItems(const Node& _a, const Node& _b, std::vector<Pair>& _pairs) const;

    std::vector<Item> items_;
    std::vector<Item> sorted_;
    std::vector<uint64_t> order_, orderScratch_;  // code << 32 | item, while sorting
    std::vector<Node> nodes_;
};

}  // namespace engine
