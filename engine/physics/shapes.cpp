/*
 * Measures how far apart two world-space shapes are and finds when a moving one first touches
 * another. MeasureShapes picks a routine by the pair of types: spheres and capsules reduce to
 * closest points between their cores, with the radii taken off afterwards, while box pairs compare
 * projections on separating axes. SweepShapes solves box pairs directly and walks other pairs
 * forward through repeated MeasureShapes calls. No state is kept between calls, and the normal's
 * direction depends on argument order, so swapping a pair means flipping it.
 */
#include "engine/physics/shapes.h"

#include <cmath>
#include <utility>

namespace engine {

namespace {

// Compared both with squared axis lengths and with plain distances, so changing it moves both
// limits. As a squared length it drops axes shorter than 0.001.
constexpr float PARALLEL_EPSILON = 1e-6f;
constexpr int SWEEP_ITERATIONS = 32;
// Each pass keeps about 0.618 of the interval, so forty passes leave roughly 4e-9 of the segment.
constexpr int SEGMENT_SEARCH_ITERATIONS = 40;

// Closest points between two cores, before radii are taken off.
struct CorePair {
    Vector3 onA;
    Vector3 onB;
};

Vector3 AnyPerpendicular(Vector3 _v) {
    // Crossing with a nearly parallel vector gives a tiny result with an unreliable direction, so
    // up replaces right once a unit input lies mostly along x.
    Vector3 other = std::fabs(_v.x) < 0.9f ? Vector3::right() : Vector3::up();
    return Vector3::Cross(_v, other).Normalized();
}

Vector3 ClosestOnSegment(Vector3 _p, Vector3 _a, Vector3 _b) {
    Vector3 ab = _b - _a;
    float len2 = ab.SqrMagnitude();
    // A segment without length would divide by almost zero below; its ends coincide, so either one
    // serves.
    if (len2 < 1e-12f) return _a;
    float t = Mathf::Clamp01(Vector3::Dot(_p - _a, ab) / len2);
    return _a + ab * t;
}

// Closest points of segments p1q1 and p2q2 (the classic clamped solution).
CorePair ClosestSegmentSegment(Vector3 _p1, Vector3 _q1, Vector3 _p2, Vector3 _q2) {
    Vector3 d1 = _q1 - _p1, d2 = _q2 - _p2, r = _p1 - _p2;
    float a = d1.SqrMagnitude(), e = d2.SqrMagnitude(), f = Vector3::Dot(d2, r);
    float s = 0.0f, t = 0.0f;
    if (a < 1e-12f && e < 1e-12f) return {_p1, _p2};
    if (a < 1e-12f) {
        t = Mathf::Clamp01(f / e);
    } else {
        float c = Vector3::Dot(d1, r);
        if (e < 1e-12f) {
            s = Mathf::Clamp01(-c / a);
        } else {
            float b = Vector3::Dot(d1, d2);
            float denom = a * e - b * b;
            // For parallel segments the denominator vanishes and many pairs are equally close, so
            // s stays at the first segment's start and t is solved from it.
            s = denom > 1e-12f ? Mathf::Clamp01((b * f - c * e) / denom) : 0.0f;
            t = (b * s + f) / e;
            // When t falls off the second segment it is pinned to that end, and s must be solved
            // again for the pinned point. The earlier s belonged to a point that is no longer
            // used.
            if (t < 0.0f) {
                t = 0.0f;
                s = Mathf::Clamp01(-c / a);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = Mathf::Clamp01((b - c) / a);
            }
        }
    }
    return {_p1 + d1 * s, _p2 + d2 * t};
}

// Clamps the offset from the centre along each box axis. With a half extent of 1, an offset of 3
// becomes 1 and an offset of 0.4 is kept, so a point inside comes back as itself. Callers read
// that near-zero distance as "inside".
Vector3 ClosestOnBox(Vector3 _p, const WorldShape& _box) {
    Vector3 d = _p - _box.center;
    Vector3 q = _box.center;
    for (int i = 0; i < 3; ++i) {
        float h = _box.halfExtents[i];
        q += _box.axes[i] * Mathf::Clamp(Vector3::Dot(d, _box.axes[i]), -h, h);
    }
    return q;
}

void SegmentEnds(const WorldShape& _s, Vector3& _p, Vector3& _q) {
    _p = _s.center - _s.axis * _s.halfLength;
    _q = _s.center + _s.axis * _s.halfLength;
}

// Projected half-size of a box on a unit axis.
float BoxRadiusOn(const WorldShape& _box, Vector3 _axis) {
    return _box.halfExtents.x * std::fabs(Vector3::Dot(_box.axes[0], _axis)) +
           _box.halfExtents.y * std::fabs(Vector3::Dot(_box.axes[1], _axis)) +
           _box.halfExtents.z * std::fabs(Vector3::Dot(_box.axes[2], _axis));
}

// Two cores with radii (points and segments), from their closest points.
ShapeContact RoundedContact(CorePair _c, float _ra, float _rb, Vector3 _fallbackNormal) {
    Vector3 d = _c.onA - _c.onB;
    float dist = d.Magnitude();
    ShapeContact out;
    // Coinciding cores give no direction to normalise, so the caller supplies one that suits its
    // shapes.
    out.normal = dist > PARALLEL_EPSILON ? d / dist : _fallbackNormal;
    // Cores 3 apart with radii 1 and 1.5 are separated by 0.5; cores 2 apart overlap by 0.5,
    // giving -0.5.
    out.separation = dist - _ra - _rb;
    // Pushes b's core point out by b's radius, which places the contact on b's surface.
    out.point = _c.onB + out.normal * _rb;
    return out;
}

// The axis of least overlap among `_axes` between a segment core and a box core.
ShapeContact SegmentBoxOverlap(Vector3 _segCenter, Vector3 _segAxis, float _segHalf, float _radius,
                               const WorldShape& _box) {
    Vector3 delta = _segCenter - _box.center;
    Vector3 candidates[6] = {_box.axes[0], _box.axes[1], _box.axes[2],
                             Vector3::Cross(_segAxis, _box.axes[0]), Vector3::Cross(_segAxis, _box.axes[1]),
                             Vector3::Cross(_segAxis, _box.axes[2])};
    ShapeContact best;
    best.separation = -Mathf::Infinity;
    for (Vector3 axis : candidates) {
        // A segment parallel to a box axis makes their cross product almost zero, and normalising
        // it would test a meaningless direction.
        if (axis.SqrMagnitude() < PARALLEL_EPSILON) continue;
        Vector3 n = axis.Normalized();
        float along = Vector3::Dot(delta, n);
        float reach = _segHalf * std::fabs(Vector3::Dot(_segAxis, n)) + BoxRadiusOn(_box, n);
        float sep = std::fabs(along) - reach;
        // Overlaps are negative, so the largest value is the shallowest one: -0.2 wins over -1.5.
        if (sep > best.separation) {
            best.separation = sep;
            // The sign of the centre offset turns the normal from the box towards the segment.
            best.normal = along >= 0.0f ? n : -n;
        }
    }
    // The radius shortens the gap equally on every axis, so it can be taken off once after the
    // best axis is chosen.
    best.separation -= _radius;
    best.point = ClosestOnBox(_segCenter, _box);
    return best;
}

ShapeContact PointBox(Vector3 _p, float _radius, const WorldShape& _box) {
    Vector3 q = ClosestOnBox(_p, _box);
    Vector3 d = _p - q;
    float dist = d.Magnitude();
    // Outside the box, the closest point gives the exact distance, and the normal runs from it to
    // the given point.
    if (dist > PARALLEL_EPSILON) return {dist - _radius, d / dist, q};
    // Inside the box: leave through the nearest face.
    Vector3 local = _p - _box.center;
    ShapeContact out;
    out.separation = Mathf::Infinity;
    for (int i = 0; i < 3; ++i) {
        float along = Vector3::Dot(local, _box.axes[i]);
        float depth = _box.halfExtents[i] - std::fabs(along);
        if (-depth < out.separation) {
            out.separation = -depth;
            out.normal = along >= 0.0f ? _box.axes[i] : -_box.axes[i];
        }
    }
    out.separation -= _radius;
    out.point = _p;
    return out;
}

// The segment's distance to a box is convex along the segment, so a golden-section
// search finds its closest point.
ShapeContact SegmentBox(const WorldShape& _cap, const WorldShape& _box) {
    Vector3 p, q;
    SegmentEnds(_cap, p, q);
    const float ratio = 0.6180339887f;
    float lo = 0.0f, hi = 1.0f;
    float x1 = hi - ratio * (hi - lo), x2 = lo + ratio * (hi - lo);
    // Squared distance has its minimum at the same place as distance, so the search saves the
    // square roots.
    auto distAt = [&](float _s) {
        Vector3 point = Vector3::LerpUnclamped(p, q, _s);
        return (point - ClosestOnBox(point, _box)).SqrMagnitude();
    };
    float f1 = distAt(x1), f2 = distAt(x2);
    for (int i = 0; i < SEGMENT_SEARCH_ITERATIONS; ++i) {
        // The lower sample tells which end to drop. The golden ratio makes the surviving sample
        // fall where the narrower interval needs one, so each pass measures only one new point.
        if (f1 <= f2) {
            hi = x2; x2 = x1; f2 = f1;
            x1 = hi - ratio * (hi - lo);
            f1 = distAt(x1);
        } else {
            lo = x1; x1 = x2; f1 = f2;
            x2 = lo + ratio * (hi - lo);
            f2 = distAt(x2);
        }
    }
    // The ends are checked too: the search cannot land exactly on them.
    float best = 0.5f * (lo + hi), bestDist = distAt(best);
    if (float d0 = distAt(0.0f); d0 < bestDist) { best = 0.0f; bestDist = d0; }
    if (float d1 = distAt(1.0f); d1 < bestDist) { best = 1.0f; bestDist = d1; }
    Vector3 onSeg = Vector3::LerpUnclamped(p, q, best);
    // bestDist is squared, hence the squared epsilon. Once the core touches or enters the box,
    // closest points no longer give a direction, and the overlap axes take over.
    if (bestDist > PARALLEL_EPSILON * PARALLEL_EPSILON)
        return RoundedContact({onSeg, ClosestOnBox(onSeg, _box)}, _cap.radius, 0.0f, Vector3::up());
    return SegmentBoxOverlap(_cap.center, _cap.axis, _cap.halfLength, _cap.radius, _box);
}

// Separating-axis test over the fifteen axes of two boxes.
ShapeContact BoxBox(const WorldShape& _a, const WorldShape& _b) {
    // Unlike the distance of closest points, the best axis gap can understate the distance between
    // boxes that are apart corner to corner. When they overlap, it is the smallest push found
    // among the tested axes.
    Vector3 delta = _a.center - _b.center;
    ShapeContact best;
    best.separation = -Mathf::Infinity;
    auto tryAxis = [&](Vector3 _axis) {
        if (_axis.SqrMagnitude() < PARALLEL_EPSILON) return;
        Vector3 n = _axis.Normalized();
        float along = Vector3::Dot(delta, n);
        float sep = std::fabs(along) - BoxRadiusOn(_a, n) - BoxRadiusOn(_b, n);
        if (sep > best.separation) {
            best.separation = sep;
            best.normal = along >= 0.0f ? n : -n;
        }
    };
    for (int i = 0; i < 3; ++i) tryAxis(_a.axes[i]);
    for (int i = 0; i < 3; ++i) tryAxis(_b.axes[i]);
    // Face axes alone miss boxes that are separated edge against edge; the nine cross products
    // cover those cases.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) tryAxis(Vector3::Cross(_a.axes[i], _b.axes[j]));
    best.point = ClosestOnBox(_a.center, _b);
    return best;
}

// Swapping a pair leaves the separation as it is and reverses the normal; the point stays where it
// was measured.
ShapeContact Flipped(ShapeContact _c) {
    _c.normal = -_c.normal;
    return _c;
}

// Exact first contact of two translating boxes: the latest entry time over all
// separating axes, provided it comes before the earliest exit.
bool SweepBoxBox(const WorldShape& _a, const WorldShape& _b, Vector3 _motion, float _tolerance, SweepHit& _hit) {
    Vector3 delta = _a.center - _b.center;
    float enter = -Mathf::Infinity, exit = Mathf::Infinity;
    Vector3 enterNormal = Vector3::up();
    // Narrows the shared time window by the span in which the boxes overlap on one axis. It
    // returns false as soon as the window is empty, since one axis that keeps them apart rules out
    // contact.
    auto clipAxis = [&](Vector3 _axis) {
        // Parallel edges define no axis of their own, so the window is left unchanged.
        if (_axis.SqrMagnitude() < PARALLEL_EPSILON) return true;
        Vector3 n = _axis.Normalized();
        float s0 = Vector3::Dot(delta, n);
        float reach = BoxRadiusOn(_a, n) + BoxRadiusOn(_b, n) + _tolerance;
        float v = Vector3::Dot(_motion, n);
        // Without motion along the axis the overlap there never changes: either the boxes are
        // apart for the whole step or the axis sets no limit. Returning here also avoids dividing
        // by almost zero.
        if (std::fabs(v) < 1e-9f) return std::fabs(s0) <= reach;
        // An offset of 5, reach 2 and speed -6 give 1.167 and 0.5, swapped into entry at 0.5 and
        // exit at 1.167.
        float t1 = (-reach - s0) / v, t2 = (reach - s0) / v;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            // Motion against n means a comes from the side n points to, so n itself points from b
            // to a.
            enterNormal = v < 0.0f ? n : -n;
        }
        exit = std::min(exit, t2);
        return enter <= exit;
    };
    for (int i = 0; i < 3; ++i)
        if (!clipAxis(_a.axes[i]) || !clipAxis(_b.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!clipAxis(Vector3::Cross(_a.axes[i], _b.axes[j]))) return false;
    // The window is in step fractions: entry after 1 belongs to a later step, and exit before 0
    // means the boxes are already moving apart.
    if (enter > 1.0f || exit < 0.0f) return false;
    // Already within reach at the start, so the entry time lies in the past. Measuring at rest
    // gives the actual separation and the least-overlap normal instead.
    if (enter <= 0.0f) {
        ShapeContact now = BoxBox(_a, _b);
        _hit = {0.0f, now.separation, now.normal, now.point};
        return true;
    }
    WorldShape moved = _a;
    moved.center += _motion * enter;
    _hit = {enter, 0.0f, enterNormal, ClosestOnBox(moved.center, _b)};
    return true;
}

}  // namespace

WorldShape WorldShape::MakeSphere(Vector3 _center, float _radius) {
    WorldShape s;
    s.type = ShapeType::Sphere;
    s.center = _center;
    s.radius = _radius;
    return s;
}

WorldShape WorldShape::MakeCapsule(Vector3 _center, Vector3 _axis, float _halfLength, float _radius) {
    WorldShape s;
    s.type = ShapeType::Capsule;
    s.center = _center;
    s.axis = _axis.Normalized();
    // A zero direction has nothing to normalise. Up stands in for it, because the measuring code
    // relies on a unit axis.
    if (s.axis.SqrMagnitude() == 0.0f) s.axis = Vector3::up();
    s.halfLength = _halfLength > 0.0f ? _halfLength : 0.0f;
    s.radius = _radius;
    return s;
}

// The rotation must be a unit quaternion, as projections and clamping treat the three axes as unit
// length. Half extents are stored as given and need to be non-negative.
WorldShape WorldShape::MakeBox(Vector3 _center, Quaternion _rotation, Vector3 _halfExtents) {
    WorldShape s;
    s.type = ShapeType::Box;
    s.center = _center;
    s.axes[0] = _rotation * Vector3::right();
    s.axes[1] = _rotation * Vector3::up();
    s.axes[2] = _rotation * Vector3::forward();
    s.halfExtents = _halfExtents;
    return s;
}

Bounds GetShapeBounds(const WorldShape& _s) {
    Vector3 e;
    switch (_s.type) {
    case ShapeType::Sphere:
        e = Vector3(_s.radius, _s.radius, _s.radius);
        break;
    case ShapeType::Capsule: {
        // The core reaches as far as its absolute components on each world axis, and the radius
        // then adds the same amount all round.
        Vector3 a = _s.axis * _s.halfLength;
        e = Vector3(std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)) + Vector3(_s.radius, _s.radius, _s.radius);
        break;
    }
    case ShapeType::Box:
        for (int i = 0; i < 3; ++i) {
            // Summing the absolute parts of the three scaled axes gives the tightest world-aligned
            // box: unit half extents turned 45 degrees about y reach about 1.414 in x and z.
            Vector3 a = _s.axes[i] * _s.halfExtents[i];
            e += Vector3(std::fabs(a.x), std::fabs(a.y), std::fabs(a.z));
        }
        break;
    }
    return {_s.center - e, _s.center + e};
}

// The ordering relies on the numeric order of ShapeType, so a reordered or extended enum needs
// this dispatch changed with it. The swapped call is already in order, so it recurses once at
// most.
ShapeContact MeasureShapes(const WorldShape& _a, const WorldShape& _b) {
    // Order the pair as sphere < capsule < box and flip the answer back.
    if (static_cast<int>(_a.type) > static_cast<int>(_b.type)) return Flipped(MeasureShapes(_b, _a));
    Vector3 fallback = Vector3::up();
    switch (_a.type) {
    case ShapeType::Sphere:
        if (_b.type == ShapeType::Sphere) return RoundedContact({_a.center, _b.center}, _a.radius, _b.radius, fallback);
        if (_b.type == ShapeType::Capsule) {
            Vector3 p, q;
            SegmentEnds(_b, p, q);
            return RoundedContact({_a.center, ClosestOnSegment(_a.center, p, q)}, _a.radius, _b.radius,
                                  AnyPerpendicular(_b.axis));
        }
        return PointBox(_a.center, _a.radius, _b);
    case ShapeType::Capsule:
        if (_b.type == ShapeType::Capsule) {
            Vector3 p1, q1, p2, q2;
            SegmentEnds(_a, p1, q1);
            SegmentEnds(_b, p2, q2);
            // Crossing cores separate along the direction perpendicular to both. Parallel cores
            // have no such direction, so a perpendicular of one axis is used.
            Vector3 cross = Vector3::Cross(_a.axis, _b.axis).Normalized();
            return RoundedContact(ClosestSegmentSegment(p1, q1, p2, q2), _a.radius, _b.radius,
                                  cross.SqrMagnitude() > 0.0f ? cross : AnyPerpendicular(_a.axis));
        }
        return SegmentBox(_a, _b);
    case ShapeType::Box:
        return BoxBox(_a, _b);
    }
    return {};
}

bool SweepShapes(const WorldShape& _a, const WorldShape& _b, Vector3 _motion, float _tolerance, SweepHit& _hit) {
    if (_a.type == ShapeType::Box && _b.type == ShapeType::Box) return SweepBoxBox(_a, _b, _motion, _tolerance, _hit);
    // Conservative advancement: nothing can touch before shape a has crossed the
    // gap along the separating normal, so each advance is safe and a flat face is
    // reached in one.
    WorldShape moved = _a;
    float t = 0.0f;
    for (int i = 0; i < SWEEP_ITERATIONS; ++i) {
        moved.center = _a.center + _motion * t;
        ShapeContact c = MeasureShapes(moved, _b);
        if (c.separation <= _tolerance) {
            _hit = {t, c.separation, c.normal, c.point};
            return true;
        }
        // The normal bounds a plane between two convex shapes. If the motion does not approach
        // across it, a can never reach b in this step.
        float approach = -Vector3::Dot(_motion, c.normal);
        if (approach <= 1e-9f) return false;
        // Aiming for half the tolerance lands the next measurement inside the limit despite
        // rounding. A gap of 5, motion of 10 and tolerance of 0.01 advance t to 0.4995, where the
        // remaining 0.005 counts as a hit.
        t += (c.separation - 0.5f * _tolerance) / approach;
        if (t > 1.0f) return false;
    }
    // Still closing in after every iteration: a grazing path. Report it rather
    // than risk letting it through.
    moved.center = _a.center + _motion * t;
    ShapeContact c = MeasureShapes(moved, _b);
    _hit = {t, c.separation, c.normal, c.point};
    return true;
}

bool SegmentCrossesBox(Vector3 _from, Vector3 _to, const WorldShape& _box) {
    // Starting from 0 and 1 limits the test to the segment, not its infinite line. With half
    // extent 1, start -3 and travel 4, the overlap runs from 0.5 to 1; with travel 1 entry would
    // be 2, so it fails.
    float enter = 0.0f, exit = 1.0f;
    Vector3 d = _to - _from, rel = _from - _box.center;
    for (int i = 0; i < 3; ++i) {
        float s = Vector3::Dot(rel, _box.axes[i]), v = Vector3::Dot(d, _box.axes[i]);
        float h = _box.halfExtents[i];
        // A segment parallel to these faces is either outside the slab for its whole length or not
        // limited by it.
        if (std::fabs(v) < 1e-12f) {
            if (std::fabs(s) > h) return false;
            continue;
        }
        float t1 = (-h - s) / v, t2 = (h - s) / v;
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
        if (enter > exit) return false;
    }
    return true;
}

}  // namespace engine
