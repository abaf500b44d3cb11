#include "engine/physics/broad_phase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>

namespace engine {

namespace {

constexpr int MORTON_BITS = 10;  // per axis: a grid of 1024 cells along the longest side
constexpr int RADIX_BITS = 8;    // four passes cover the 30 bits of a code
constexpr uint32_t RADIX_MASK = (1u << RADIX_BITS) - 1u;

[[maybe_unused]] bool IsFinite(const Bounds& _b) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(_b.min[i]) || !std::isfinite(_b.max[i])) return false;
    return true;
}

int LongestAxis(Vector3 _size) {
    if (_size.x >= _size.y && _size.x >= _size.z) return 0;
    return _size.y >= _size.z ? 1 : 2;
}

float SizeSum(const Bounds& _b) {
    Vector3 s = _b.GetSize();
    return s.x + s.y + s.z;
}

// Each 10-bit cell index with its bits spread to every third bit, so that the
// three axes interleave into one Morton code.
constexpr std::array<uint32_t, 1u << MORTON_BITS> SPREAD_BITS = [] {
    std::array<uint32_t, 1u << MORTON_BITS> table{};
    for (uint32_t v = 0; v < table.size(); ++v)
        for (int bit = 0; bit < MORTON_BITS; ++bit) table[v] |= ((v >> bit) & 1u) << (3 * bit);
    return table;
}();

void AddPair(int _a, int _b, std::vector<BroadPhase::Pair>& _pairs) {
    _pairs.emplace_back(std::min(_a, _b), std::max(_a, _b));
}

}  // namespace

void BroadPhase::Reserve(size_t _boxes) {
    items_.reserve(_boxes);
    sorted_.reserve(_boxes);
    order_.reserve(_boxes);
    orderScratch_.reserve(_boxes);
    nodes_.reserve(2 * _boxes + 1);
}

void BroadPhase::Add(int _key, const Bounds& _box) {
    assert(IsFinite(_box));
    // Halves first: the sum of two huge coordinates would overflow.
    items_.push_back({_box, _box.min * 0.5f + _box.max * 0.5f, _key, 0});
}

void BroadPhase::FindPairs(std::vector<Pair>& _pairs) {
    _pairs.clear();
    nodes_.clear();
    if (items_.size() < 2) return;
    SortByMortonCode();
    Build(0, static_cast<int>(items_.size()));
    PairsWithin(0, _pairs);
    std::sort(_pairs.begin(), _pairs.end());
}

// The grid has the same cell size on every axis, so a thin slab is cut across
// its broad sides and never along its thin one.
void BroadPhase::SortByMortonCode() {
    Bounds centres{items_[0].centre, items_[0].centre};
    for (const Item& item : items_) centres.Encapsulate({item.centre, item.centre});
    const Vector3 size = centres.GetSize();
    const float longest = std::max(size.x, std::max(size.y, size.z));
    const float cells = static_cast<float>(1u << MORTON_BITS);
    const float scale = longest > 0.0f ? (cells - 0.5f) / longest : 0.0f;
    order_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        item.code = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float cell = (item.centre[axis] - centres.min[axis]) * scale;
            const uint32_t index = cell > 0.0f ? static_cast<uint32_t>(std::min(cell, cells - 1.0f)) : 0u;
            item.code |= SPREAD_BITS[index] << axis;
        }
        order_.push_back(static_cast<uint64_t>(item.code) << 32 | i);
    }
    // Least significant digit first; each pass is stable, so equal codes keep
    // the order the boxes were added in.
    orderScratch_.resize(order_.size());
    for (int pass = 0; pass * RADIX_BITS < 3 * MORTON_BITS; ++pass) {
        const int shift = 32 + pass * RADIX_BITS;
        size_t start[RADIX_MASK + 2] = {};
        for (uint64_t v : order_) ++start[((v >> shift) & RADIX_MASK) + 1];
        for (size_t d = 1; d <= RADIX_MASK + 1; ++d) start[d] += start[d - 1];
        for (uint64_t v : order_) orderScratch_[start[(v >> shift) & RADIX_MASK]++] = v;
        order_.swap(orderScratch_);
    }
    sorted_.clear();
    for (uint64_t v : order_) sorted_.push_back(items_[static_cast<size_t>(v & 0xFFFFFFFFu)]);
    items_.swap(sorted_);
}

// Returns the new node. A range is cut where the highest Morton bit that differs
// across it turns on, so every node is one cell of an octree over the centres
// and siblings barely overlap; each cut uses up a bit, so the tree is at most
// 30 levels deep above the cells, whatever the layout.
int BroadPhase::Build(int _begin, int _end) {
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back({items_[static_cast<size_t>(_begin)].box, _begin, _end});
    if (_end - _begin <= LEAF_SIZE) {
        for (int i = _begin + 1; i < _end; ++i)
            nodes_[static_cast<size_t>(index)].box.Encapsulate(items_[static_cast<size_t>(i)].box);
        return index;
    }
    const uint32_t first = items_[static_cast<size_t>(_begin)].code;
    const uint32_t last = items_[static_cast<size_t>(_end - 1)].code;
    const int middle = first == last ? SplitAtMedianCentre(_begin, _end) : SplitAtHighestBit(_begin, _end);
    const int left = Build(_begin, middle);
    const int right = Build(middle, _end);
    Node& node = nodes_[static_cast<size_t>(index)];
    node.left = left;
    node.right = right;
    node.box = nodes_[static_cast<size_t>(left)].box;
    node.box.Encapsulate(nodes_[static_cast<size_t>(right)].box);
    return index;
}

// The first item of the sorted range with the highest differing bit set.
int BroadPhase::SplitAtHighestBit(int _begin, int _end) const {
    const uint32_t differ = items_[static_cast<size_t>(_begin)].code ^ items_[static_cast<size_t>(_end - 1)].code;
    const uint32_t bit = std::bit_floor(differ);
    int lo = _begin, hi = _end - 1;  // the bit is clear at lo and set at hi
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (items_[static_cast<size_t>(mid)].code & bit) hi = mid;
        else lo = mid;
    }
    return hi;
}

// For boxes that share one Morton cell: the median of their centres along the
// axis they spread most on, ties by key. Halving keeps this part balanced.
int BroadPhase::SplitAtMedianCentre(int _begin, int _end) {
    Bounds centres{items_[static_cast<size_t>(_begin)].centre, items_[static_cast<size_t>(_begin)].centre};
    for (int i = _begin + 1; i < _end; ++i) {
        const Vector3 c = items_[static_cast<size_t>(i)].centre;
        centres.Encapsulate({c, c});
    }
    const int axis = LongestAxis(centres.GetSize());
    const int middle = _begin + (_end - _begin) / 2;
    std::nth_element(items_.begin() + _begin, items_.begin() + middle, items_.begin() + _end,
                     [axis](const Item& _a, const Item& _b) {
                         if (_a.centre[axis] != _b.centre[axis]) return _a.centre[axis] < _b.centre[axis];
                         return _a.key < _b.key;
                     });
    return middle;
}

void BroadPhase::PairsWithin(int _node, std::vector<Pair>& _pairs) const {
    const Node& node = nodes_[static_cast<size_t>(_node)];
    if (!node.IsLeaf()) {
        PairsWithin(node.left, _pairs);
        PairsWithin(node.right, _pairs);
        PairsBetween(node.left, node.right, _pairs);
        return;
    }
    for (int i = node.begin; i < node.end; ++i)
        for (int j = i + 1; j < node.end; ++j) {
            const Item& a = items_[static_cast<size_t>(i)];
            const Item& b = items_[static_cast<size_t>(j)];
            if (a.box.Intersects(b.box)) AddPair(a.key, b.key, _pairs);
        }
}

// Pairs with one box under `_a` and the other under `_b` (two disjoint subtrees).
void BroadPhase::PairsBetween(int _a, int _b, std::vector<Pair>& _pairs) const {
    const Node& a = nodes_[static_cast<size_t>(_a)];
    const Node& b = nodes_[static_cast<size_t>(_b)];
    if (!a.box.Intersects(b.box)) return;
    if (a.IsLeaf() && b.IsLeaf()) {
        PairsOfItems(a, b, _pairs);
        return;
    }
    // Open the larger side, so that both shrink towards boxes of a like size.
    if (b.IsLeaf() || (!a.IsLeaf() && SizeSum(a.box) >= SizeSum(b.box))) {
        PairsBetween(a.left, _b, _pairs);
        PairsBetween(a.right, _b, _pairs);
    } else {
        PairsBetween(_a, b.left, _pairs);
        PairsBetween(_a, b.right, _pairs);
    }
}

void BroadPhase::PairsOfItems(const Node& _a, const Node& _b, std::vector<Pair>& _pairs) const {
    for (int i = _a.begin; i < _a.end; ++i) {
        const Item& a = items_[static_cast<size_t>(i)];
        if (!a.box.Intersects(_b.box)) continue;
        for (int j = _b.begin; j < _b.end; ++j) {
            const Item& b = items_[static_cast<size_t>(j)];
            if (a.box.Intersects(b.box)) AddPair(a.key, b.key, _pairs);
        }
    }
}

}  // namespace engine
