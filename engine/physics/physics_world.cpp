/*
 * Moves registered bodies through one fixed step and reports new contacts. Bodies and colliders
 * are held as plain pointers, and each stores its own index in slot_, which also ties it to its
 * entry in the per-step lists. A step works on those entries alone: wanted motions are computed,
 * cut short by sweeps, corrected by contact response and only then copied to the transforms. Slots
 * must therefore stay put until the poses are written, which is why callbacks run last, from
 * records that hold pointers and ids. Only the world held in Services registers anything or steps.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/services.h"

namespace engine {

namespace {

// Returns a reference to the pointer kept in Services, so the constructor and destructor can
// assign through it.
PhysicsWorld*& CurrentWorld() { return Services::Current().physics; }
constexpr int SWEEP_PASSES = 3;

// The smaller id goes into the high half, so the order of the arguments does not matter: (7, 3)
// and (3, 7) both give 3 * 2^32 + 7.
uint64_t PairKey(uint32_t _a, uint32_t _b) {
    uint32_t lo = std::min(_a, _b), hi = std::max(_a, _b);
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// Guards the shifts and the array index below: layerMask_ has 32 entries, and shifting a 32-bit
// value by 32 or more is undefined.
bool IsValidLayer(int _layer) { return _layer >= 0 && _layer < 32; }

// Turns `_q` by the angular velocity `_w` (radians per second) for `_dt`.
Quaternion Integrate(Quaternion _q, Vector3 _w, float _dt) {
    float speed = _w.Magnitude();
    // Without this a body at rest would divide by zero when the axis is formed.
    if (speed <= 0.0f) return _q;
    // A quaternion holds half the angle it turns by. With `_w` = (0, 2, 0) and `_dt` = 0.02, half
    // is 0.02 and the turn is 0.04 radians about y.
    float half = 0.5f * speed * _dt;
    Vector3 axis = _w / speed;
    float s = Mathf::Sin(half);
    Quaternion turn(axis.x * s, axis.y * s, axis.z * s, Mathf::Cos(half));
    // Multiplying from the left turns about world axes. Normalizing keeps rounding errors from
    // building up over many steps.
    return (turn * _q).Normalized();
}

// Compares exactly, without a tolerance, so that even a very slow drift is written back.
bool SamePose(Vector3 _p, Quaternion _q, Vector3 _p2, Quaternion _q2) {
    return _p.x == _p2.x && _p.y == _p2.y && _p.z == _p2.z && _q == _q2;
}

bool IsFinite(Vector3 _v) { return std::isfinite(_v.x) && std::isfinite(_v.y) && std::isfinite(_v.z); }
bool IsFinite(Quaternion _q) {
    return std::isfinite(_q.x) && std::isfinite(_q.y) && std::isfinite(_q.z) && std::isfinite(_q.w);
}

// Radius of a sphere around the shape's centre that encloses it in any rotation. A box uses its
// half diagonal, so half extents (1, 2, 2) give 3; a radius of 0.5 with a half length of 1 gives
// 1.5.
float BoundingRadius(const WorldShape& _s) {
    if (_s.type == ShapeType::Box) return _s.halfExtents.Magnitude();
    return _s.radius + _s.halfLength;
}

}  // namespace

// ---- Lifetime and registration ---------------------------------------------

PhysicsWorld::PhysicsWorld() {
    // Every bit set: all layers touch each other until IgnoreLayerCollision clears a bit.
    std::fill(std::begin(layerMask_), std::end(layerMask_), 0xFFFFFFFFu);
    // The first world wins. A second one never becomes current through this constructor, so its
    // AddBody, AddCollider and FixedStep return at once.
    if (CurrentWorld()) {
        Log::Info("Physics", "a physics world already exists; this one stays idle");
        return;
    }
    CurrentWorld() = this;
    // Components enabled before this world existed had nowhere to register, so they are picked up
    // here.
    if (Engine::Exists() && Engine::Get().GetScene()) RegisterExisting(*Engine::Get().GetScene());
}

PhysicsWorld::~PhysicsWorld() {
    // Components may outlive the world. A slot of -1 marks them as unregistered, so that a later
    // world accepts them and nobody uses an old index.
    for (Rigidbody* b : bodies_) b->slot_ = -1;
    for (Collider* c : colliders_) c->slot_ = -1;
    // An idle world must not clear the pointer that belongs to the active one.
    if (CurrentWorld() == this) CurrentWorld() = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return CurrentWorld(); }

void PhysicsWorld::RegisterExisting(Scene& _scene) {
    // Bodies first, so that the colliders find them.
    for (Component* c : _scene.GetComponents())
        if (auto* b = dynamic_cast<Rigidbody*>(c); b && b->IsActiveAndEnabled()) AddBody(b);
    for (Component* c : _scene.GetComponents())
        if (auto* col = dynamic_cast<Collider*>(c); col && col->IsActiveAndEnabled()) AddCollider(col);
}

// Forgets everything tied to the scene's objects, while gravity, the layer mask and the id counter
// carry over. The slots are reset before the lists are cleared, since the lists are the only way
// to reach the components.
void PhysicsWorld::SceneUnloading(Scene&) {
    for (Rigidbody* b : bodies_) b->slot_ = -1;
    for (Collider* c : colliders_) c->slot_ = -1;
    bodies_.clear();
    colliders_.clear();
    ignoredPairs_.clear();
    touching_.clear();
    previousTouching_.clear();
    pending_.clear();
    expectedBodies_ = expectedColliders_ = 0;
}

void PhysicsWorld::AddBody(Rigidbody* _body) {
    // Adding a body twice is harmless because a registered one has a slot of 0 or more. The
    // invariant from here on is bodies_[b->slot_] == b.
    if (CurrentWorld() != this || _body->slot_ >= 0) return;
    _body->slot_ = static_cast<int>(bodies_.size());
    bodies_.push_back(_body);
    // A new body may now own colliders that were static.
    attachmentsDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody* _body, bool _destroyed) {
    if (_body->slot_ >= 0) {
        // Removes in constant time by moving the last body into the gap: taking B out of A, B, C,
        // D leaves A, D, C. The removed body's slot is cleared last, because when it is itself the
        // last one, the line that updates the moved body writes to it too.
        size_t slot = static_cast<size_t>(_body->slot_);
        bodies_[slot] = bodies_.back();
        bodies_[slot]->slot_ = static_cast<int>(slot);
        bodies_.pop_back();
        _body->slot_ = -1;
    }
    // A body that is merely disabled keeps its colliders attached; PrepareColliders skips them
    // while its slot is -1. Only destruction cuts the link, and the dirty flag then lets those
    // colliders look for another body further up the hierarchy.
    if (!_destroyed) return;
    for (Collider* c : colliders_)
        if (c->body_ == _body) c->body_ = nullptr;
    attachmentsDirty_ = true;
}

void PhysicsWorld::AddCollider(Collider* _collider) {
    if (CurrentWorld() != this || _collider->slot_ >= 0) return;
    _collider->slot_ = static_cast<int>(colliders_.size());
    // Each registration gets a fresh id. A collider that is disabled and enabled again therefore
    // matches no earlier touching key, and its contacts count as new.
    _collider->id_ = nextColliderId_++;
    colliders_.push_back(_collider);
    ResolveAttachment(*_collider);
    // Torques applied before the first step already need the body's size.
    if (Rigidbody* b = _collider->body_) {
        WorldShape shape = _collider->ComputeWorldShape();
        // Distance from the body's position to the farthest point the collider could reach: a
        // centre 2 away with a bounding radius of 0.5 gives 2.5. The first measurement replaces
        // whatever radius was there, later ones can only enlarge it.
        float reach = (shape.center - b->GetPosition()).Magnitude() + BoundingRadius(shape);
        if (reach > 0.0f) b->inertiaRadius_ = b->inertiaMeasured_ ? std::max(b->inertiaRadius_, reach) : reach;
        b->inertiaMeasured_ = true;
    }
}

void PhysicsWorld::RemoveCollider(Collider* _collider, bool _destroyed) {
    if (_collider->slot_ >= 0) {
        // Same swap with the last entry as in RemoveBody, with the same need to clear the slot
        // last.
        size_t slot = static_cast<size_t>(_collider->slot_);
        colliders_[slot] = colliders_.back();
        colliders_[slot]->slot_ = static_cast<int>(slot);
        colliders_.pop_back();
        _collider->slot_ = -1;
    }
    // Ignored pairs survive disabling but not destruction: a stale pointer could otherwise match a
    // new collider created at the same address.
    if (!_destroyed) return;
    ignoredPairs_.erase(std::remove_if(ignoredPairs_.begin(), ignoredPairs_.end(),
                                       [&](const auto& _p) { return _p.first == _collider || _p.second == _collider; }),
                        ignoredPairs_.end());
}

void PhysicsWorld::ResolveAttachment(Collider& _c) {
    _c.body_ = _c.GetGameObject().GetComponentInParent<Rigidbody>();
    // Remembering the version lets PrepareColliders repeat the parent search for a static collider
    // only after its transform has changed.
    _c.seenVersion_ = _c.GetTransform().GetWorldVersion();
}

// ---- Settings --------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int _a, int _b, bool _ignore) {
    if (!IsValidLayer(_a) || !IsValidLayer(_b)) {
        Log::Info("Physics", "layers must lie in 0..31, not " + std::to_string(_a) + " and " + std::to_string(_b));
        return;
    }
    // Both entries are changed so that a lookup gives the same answer in either order. For layers
    // 3 and 5 that is bit 5 of entry 3 and bit 3 of entry 5.
    uint32_t bitA = 1u << _a, bitB = 1u << _b;
    if (_ignore) {
        layerMask_[_a] &= ~bitB;
        layerMask_[_b] &= ~bitA;
    } else {
        layerMask_[_a] |= bitB;
        layerMask_[_b] |= bitA;
    }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int _a, int _b) const {
    // Layers out of range count as not ignored.
    if (!IsValidLayer(_a) || !IsValidLayer(_b)) return false;
    return (layerMask_[_a] & (1u << _b)) == 0;
}

void PhysicsWorld::IgnoreCollision(const Collider* _a, const Collider* _b, bool _ignore) {
    if (!_a || !_b) return;
    // Looking first keeps a pair from being stored twice, in either order, so ignoring it again
    // changes nothing.
    bool present = GetIgnoreCollision(_a, _b);
    if (_ignore && !present) ignoredPairs_.emplace_back(_a, _b);
    if (!_ignore && present)
        ignoredPairs_.erase(std::remove_if(ignoredPairs_.begin(), ignoredPairs_.end(),
                                           [&](const auto& _p) {
                                               return (_p.first == _a && _p.second == _b) ||
                                                      (_p.first == _b && _p.second == _a);
                                           }),
                            ignoredPairs_.end());
}

bool PhysicsWorld::GetIgnoreCollision(const Collider* _a, const Collider* _b) const {
    for (const auto& p : ignoredPairs_)
        if ((p.first == _a && p.second == _b) || (p.first == _b && p.second == _a)) return true;
    return false;
}

bool PhysicsWorld::WereTouching(const Collider* _a, const Collider* _b) const {
    // The id of an unregistered collider belongs to its last registration, so it must not be
    // looked up.
    if (!_a || !_b || _a->slot_ < 0 || _b->slot_ < 0) return false;
    // Relies on touching_ being sorted, which CollectEnters does at its end.
    return std::binary_search(touching_.begin(), touching_.end(), PairKey(_a->id_, _b->id_));
}

// ---- The step --------------------------------------------------------------

void PhysicsWorld::FixedStep(float _dt) {
    // The flag refuses a nested call while the lists are in use. The time must be positive because
    // kinematic velocities are divided by it.
    if (stepping_ || CurrentWorld() != this || _dt <= 0.0f) return;
    stepping_ = true;
    ReserveScratch();
    PrepareBodies(_dt);
    PrepareColliders();
    FindCandidates();
    // A body stopped short may now be out of another's path, or in it: sweep again
    // with the shortened motions, a few times at most.
    for (int pass = 0; pass < SWEEP_PASSES; ++pass) {
        SweepCandidates();
        if (!StopAtFirstContacts()) break;
    }
    // Must come before Respond, since it records the velocities from before the contact that
    // callbacks are given.
    CollectEnters();
    Respond();
    WritePoses();
    // From here on slots may change: callbacks can enable, disable or remove components, and they
    // see the finished poses and velocities.
    stepping_ = false;
    Deliver();
}

namespace {

size_t Change(size_t _count, int _change) {
    // Stops at zero instead of wrapping, for example when components leave after SceneUnloading
    // has already reset the counts. Otherwise the unsigned sum wraps to the right result: 5 with a
    // change of -2 gives 3.
    return _change < 0 && static_cast<size_t>(-_change) > _count ? 0 : _count + static_cast<size_t>(_change);
}

// Room for `_want`, at least doubling, so that a pool joining one by one grows
// its lists a few times rather than at every member.
template <class T>
void Grow(std::vector<T>& _list, size_t _want) {
    // With a capacity of 4, a want of 5 reserves 8.
    if (_list.capacity() < _want) _list.reserve(std::max(_want, 2 * _list.capacity()));
}

}  // namespace

void PhysicsWorld::ExpectBodies(int _change) {
    expectedBodies_ = Change(expectedBodies_, _change);
    // Room is only ever added; a shrinking scene keeps its capacity.
    if (_change > 0) ReserveScratch();
}

void PhysicsWorld::ExpectColliders(int _change) {
    expectedColliders_ = Change(expectedColliders_, _change);
    if (_change > 0) ReserveScratch();
}

// Sized for every body and collider the scene holds, enabled or not, with room
// for twice as many contacts as colliders, so that a steady scene never
// allocates because one step happened to find a few more than the last.
void PhysicsWorld::ReserveScratch() {
    const size_t bodies = std::max(bodies_.size(), expectedBodies_);
    const size_t colliders = std::max(colliders_.size(), expectedColliders_);
    Grow(bodies_, bodies);
    Grow(colliders_, colliders);
    Grow(bodySteps_, bodies);
    Grow(colliderSteps_, colliders);
    // The capacity of hits_ stands for all the contact lists, which grow together below, so the
    // call made in every step normally ends here. Ten colliders get the minimum of 64, a hundred
    // get at least 200.
    if (hits_.capacity() >= std::max<size_t>(64, 2 * colliders)) return;
    Grow(hits_, std::max<size_t>(64, 2 * colliders));
    const size_t want = hits_.capacity();
    pending_.reserve(want);
    touching_.reserve(want);
    previousTouching_.reserve(want);
    broadPhase_.Reserve(want);
    candidates_.reserve(want);
}

void PhysicsWorld::PrepareBodies(float _dt) {
    // bodySteps_[i] belongs to bodies_[i] for the whole step, and ColliderStep::body is an index
    // into both.
    bodySteps_.resize(bodies_.size());
    for (size_t i = 0; i < bodies_.size(); ++i) IntegrateBody(*bodies_[i], bodySteps_[i], _dt);
}

// A body that was sent to infinity or NaN comes back to rest at the origin, once,
// with a log line: one bad value must not spoil the sort of the whole world.
void PhysicsWorld::RepairBody(Rigidbody& _b) const {
    Transform& t = _b.GetTransform();
    // Pose and motion are judged apart: a body with only a bad velocity or force stops where it
    // is, and just a bad pose sends it to the origin. Either one clears all motion.
    bool badPose = !IsFinite(t.GetPosition()) || !IsFinite(t.GetRotation());
    bool badMotion = !IsFinite(_b.velocity_) || !IsFinite(_b.angularVelocity_) || !IsFinite(_b.linearAccel_) ||
                     !IsFinite(_b.angularAccel_);
    if (!badPose && !badMotion) return;
    Log::Info("Physics", "body '" + _b.GetGameObject().GetName() + "' had a non-finite " +
                             (badPose ? "pose" : "velocity or force") + "; stopped");
    if (badPose) t.SetPositionAndRotation(Vector3::zero(), Quaternion::identity());
    _b.velocity_ = _b.angularVelocity_ = _b.linearAccel_ = _b.angularAccel_ = Vector3::zero();
}

// Computes where the body would end if nothing were in its way. The transform stays as it is until
// WritePoses, so sweeps can still shorten the motion.
void PhysicsWorld::IntegrateBody(Rigidbody& _b, BodyStep& _s, float _dt) const {
    RepairBody(_b);
    const Transform& t = _b.GetTransform();
    _s.startPosition = t.GetPosition();
    _s.startRotation = t.GetRotation();
    _s.hitTime = 1.0f;
    _s.reach = 0.0f;
    _s.dynamic = !_b.isKinematic_;
    if (_b.isKinematic_) {
        _s.endPosition = _b.hasMovePosition_ ? _b.movePosition_ : _s.startPosition;
        _s.endRotation = _b.hasMoveRotation_ ? _b.moveRotation_ : _s.startRotation;
        // Derived from the distance covered, so that a contact sees a moving platform as moving:
        // 0.1 units in 0.02 seconds is a velocity of 5. The zero inverse mass below makes Respond
        // treat the body as immovable.
        _s.velocity = (_s.endPosition - _s.startPosition) / _dt;
        _s.inverseMass = 0.0f;
    } else {
        Vector3 accel = _b.linearAccel_ + (_b.useGravity_ ? gravity_ : Vector3::zero());
        // Dividing by 1 + drag * dt lets a large drag slow the body towards zero without ever
        // reversing it. At 0.02 seconds a drag of 1 turns 10 into about 9.8, and a drag of 100
        // leaves a third.
        Vector3 v = (_b.velocity_ + accel * _dt) * (1.0f / (1.0f + _b.drag_ * _dt));
        Vector3 w = (_b.angularVelocity_ + _b.angularAccel_ * _dt) * (1.0f / (1.0f + _b.angularDrag_ * _dt));
        w = Vector3::ClampMagnitude(w, _b.maxAngularVelocity_);
        _b.velocity_ = v;
        _b.angularVelocity_ = w;
        // Uses the velocity just updated, not the one the step began with. A requested move
        // replaces the end position, but contacts still work with the integrated velocity.
        _s.endPosition = _b.hasMovePosition_ ? _b.movePosition_ : _s.startPosition + v * _dt;
        _s.endRotation = _b.hasMoveRotation_ ? _b.moveRotation_ : Integrate(_s.startRotation, w, _dt);
        _s.velocity = v;
        _s.inverseMass = 1.0f / _b.mass_;
    }
    // Forces and requested moves last for one step; whoever wants them to go on must apply them
    // again.
    _b.linearAccel_ = Vector3::zero();
    _b.angularAccel_ = Vector3::zero();
    _b.hasMovePosition_ = false;
    _b.hasMoveRotation_ = false;
}

void PhysicsWorld::PrepareColliders() {
    colliderSteps_.resize(colliders_.size());
    // Set when a body joins or is destroyed. Either may change the owner of a collider whose own
    // transform never moved, so the version check alone would miss it.
    bool recheckStatic = attachmentsDirty_;
    attachmentsDirty_ = false;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider& c = *colliders_[i];
        ColliderStep& s = colliderSteps_[i];
        const Transform& ct = c.GetTransform();
        // Re-parenting can move a collider to another body, or to none.
        if (c.body_ ? !ct.IsChildOf(c.body_->GetTransform()) : (recheckStatic || ct.GetWorldVersion() != c.seenVersion_))
            ResolveAttachment(c);
        Rigidbody* b = c.body_;
        // Colliders of a disabled body, or of one with detection switched off, take no part in
        // this step; they do not turn into static ones.
        s.skip = b && (b->slot_ < 0 || !b->detectCollisions_);
        s.body = b ? b->slot_ : -1;
        if (s.skip) continue;
        Vector3 position = ct.GetPosition();
        Vector3 scale = ct.GetLossyScale();
        if (!b) {
            s.start = c.MakeWorldShape(position, ct.GetRotation(), scale);
            s.motion = Vector3::zero();
        } else {
            BodyStep& bs = bodySteps_[static_cast<size_t>(s.body)];
            Vector3 endPosition = bs.endPosition;
            Quaternion endRotation = bs.endRotation;
            if (&ct != &b->GetTransform()) {
                // Carry the collider's pose relative to its body to the body's end pose.
                Quaternion toLocal = bs.startRotation.Inverse();
                // The offset is taken into the body's own frame and out again at the end pose. An
                // offset of (2, 0, 0) on a body that makes a half turn about y and ends at (0, 0,
                // 5) puts the collider at (-2, 0, 5).
                endPosition = bs.endPosition + bs.endRotation * (toLocal * (position - bs.startPosition));
                endRotation = (bs.endRotation * (toLocal * ct.GetRotation())).Normalized();
            }
            // The sweep is given only a straight motion, so the whole turn of the step is applied
            // up front.
            s.start = c.MakeWorldShape(position, endRotation, scale);
            s.motion = endPosition - position;
            bs.reach = std::max(bs.reach, (s.start.center - bs.startPosition).Magnitude() + BoundingRadius(s.start));
        }
        Bounds here = GetShapeBounds(s.start);
        // Encloses the shape at both ends of its path. The extra margin lets the broad phase find
        // pairs that are within touching distance without overlapping.
        s.swept = here;
        s.swept.Encapsulate(here.Translated(s.motion));
        s.swept = s.swept.Expanded(CONTACT_OFFSET);
        // A collider sent to infinity or given NaN sizes drops out until it is sane again.
        s.skip = !IsFinite(s.swept.min) || !IsFinite(s.swept.max) || !IsFinite(s.motion);
    }
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodySteps_[i].reach > 0.0f) {
            // Replaces the estimate from AddCollider with the reach measured in this step. A body
            // without active colliders keeps its last value.
            bodies_[i]->inertiaRadius_ = bodySteps_[i].reach;
            bodies_[i]->inertiaMeasured_ = true;
        }
}

bool PhysicsWorld::ShouldTest(int _i, int _j) const {
    const ColliderStep& a = colliderSteps_[static_cast<size_t>(_i)];
    const ColliderStep& b = colliderSteps_[static_cast<size_t>(_j)];
    // Parts of one body never collide with each other. Two static colliders both have -1 and are
    // turned away by the dynamic test below instead.
    if (a.body >= 0 && a.body == b.body) return false;
    bool dynamicA = a.body >= 0 && bodySteps_[static_cast<size_t>(a.body)].dynamic;
    bool dynamicB = b.body >= 0 && bodySteps_[static_cast<size_t>(b.body)].dynamic;
    if (!dynamicA && !dynamicB) return false;
    const Collider* ca = colliders_[static_cast<size_t>(_i)];
    const Collider* cb = colliders_[static_cast<size_t>(_j)];
    if (GetIgnoreLayerCollision(ca->GetGameObject().GetLayer(), cb->GetGameObject().GetLayer())) return false;
    return ignoredPairs_.empty() || !GetIgnoreCollision(ca, cb);
}

void PhysicsWorld::FindCandidates() {
    broadPhase_.Clear();
    // The collider's slot serves as its id in the broad phase, so the pairs that come back index
    // colliderSteps_ directly.
    for (size_t i = 0; i < colliderSteps_.size(); ++i)
        if (!colliderSteps_[i].skip) broadPhase_.Add(static_cast<int>(i), colliderSteps_[i].swept);
    broadPhase_.FindPairs(candidates_);
    // Filtering keeps the remaining pairs in their order, on which the order of response and
    // callbacks depends.
    std::erase_if(candidates_, [&](const BroadPhase::Pair& _p) { return !ShouldTest(_p.first, _p.second); });
}

void PhysicsWorld::SweepCandidates() {
    // Each pass starts afresh, so after the loop hits_ holds only the results of the last sweep.
    hits_.clear();
    for (const auto& [i, j] : candidates_) TestPair(i, j);
}

void PhysicsWorld::TestPair(int _i, int _j) {
    const ColliderStep& a = colliderSteps_[static_cast<size_t>(_i)];
    const ColliderStep& b = colliderSteps_[static_cast<size_t>(_j)];
    SweepHit hit;
    // Treats b as standing still and gives a the relative motion: if a moves 3 along x and b moves
    // 1, a is swept by 2.
    if (!SweepShapes(a.start, b.start, a.motion - b.motion, CONTACT_OFFSET, hit)) return;
    // The point was found against b where it started; move it to where b is at that time.
    hit.point += b.motion * hit.time;
    hits_.push_back({_i, _j, hit});
}

void PhysicsWorld::CollectEnters() {
    // Swapping keeps the storage of both lists, so nothing is allocated. The old keys were sorted
    // at the end of the last step, as the binary search below needs.
    std::swap(previousTouching_, touching_);
    touching_.clear();
    pending_.clear();
    for (const Hit& h : hits_) {
        Collider* a = colliders_[static_cast<size_t>(h.a)];
        Collider* b = colliders_[static_cast<size_t>(h.b)];
        uint64_t key = PairKey(a->id_, b->id_);
        touching_.push_back(key);
        // The pair was already touching, so it stays in touching_ but causes no new callback.
        if (std::binary_search(previousTouching_.begin(), previousTouching_.end(), key)) continue;
        int bodyA = colliderSteps_[static_cast<size_t>(h.a)].body;
        int bodyB = colliderSteps_[static_cast<size_t>(h.b)].body;
        Vector3 va = bodyA >= 0 ? bodySteps_[static_cast<size_t>(bodyA)].velocity : Vector3::zero();
        Vector3 vb = bodyB >= 0 ? bodySteps_[static_cast<size_t>(bodyB)].velocity : Vector3::zero();
        pending_.push_back({a, b, a->id_, b->id_, h.sweep.point, h.sweep.normal, va, vb});
    }
    std::sort(touching_.begin(), touching_.end());
}

// A trigger on either side lets the pair be reported without stopping or pushing anything.
bool PhysicsWorld::IsSolid(const Hit& _h) const {
    return !colliders_[static_cast<size_t>(_h.a)]->isTrigger_ && !colliders_[static_cast<size_t>(_h.b)]->isTrigger_;
}

bool PhysicsWorld::StopAtFirstContacts() {
    // Every dynamic body stops at its first solid contact of the step that it runs
    // into; one that only slides along a surface moves on.
    for (BodyStep& s : bodySteps_) s.hitTime = 1.0f;
    for (const Hit& h : hits_) {
        if (!IsSolid(h)) continue;
        Vector3 motion = colliderSteps_[static_cast<size_t>(h.a)].motion - colliderSteps_[static_cast<size_t>(h.b)].motion;
        // The normal points from b to a, so approaching motion has a negative dot product. With a
        // normal of (0, 1, 0), a motion of (0, -0.2, 0) gives 0.2, above the limit of 0.005, and
        // stops the body; (0.2, 0, 0) gives 0 and slides on.
        if (-Vector3::Dot(motion, h.sweep.normal) <= 0.5f * CONTACT_OFFSET) continue;
        for (int body : {colliderSteps_[static_cast<size_t>(h.a)].body, colliderSteps_[static_cast<size_t>(h.b)].body}) {
            if (body < 0) continue;
            BodyStep& s = bodySteps_[static_cast<size_t>(body)];
            // The earliest contact wins. Kinematic bodies keep their full motion.
            if (s.dynamic) s.hitTime = std::min(s.hitTime, h.sweep.time);
        }
    }
    bool changed = false;
    for (BodyStep& s : bodySteps_) {
        if (!s.dynamic || s.hitTime >= 1.0f) continue;
        Vector3 motion = s.endPosition - s.startPosition;
        // The time is a fraction of the current motion, so passes compound: a motion of 2 cut at
        // 0.25 becomes 0.5, and a later cut at 0.5 leaves 0.25. The rotation is not shortened.
        s.endPosition = s.startPosition + motion * s.hitTime;
        // Creeping up to a contact already reached changes nothing worth another pass.
        changed = changed || motion.Magnitude() * (1.0f - s.hitTime) > 0.5f * CONTACT_OFFSET;
    }
    // Colliders are shortened along with their body. The shorter path still lies inside the swept
    // bounds, so the candidates need not be searched for again.
    for (ColliderStep& c : colliderSteps_)
        if (!c.skip && c.body >= 0) c.motion *= bodySteps_[static_cast<size_t>(c.body)].hitTime;
    return changed;
}

void PhysicsWorld::Respond() {
    for (const Hit& h : hits_) {
        if (!IsSolid(h)) continue;
        int ia = colliderSteps_[static_cast<size_t>(h.a)].body, ib = colliderSteps_[static_cast<size_t>(h.b)].body;
        BodyStep* sa = ia >= 0 ? &bodySteps_[static_cast<size_t>(ia)] : nullptr;
        BodyStep* sb = ib >= 0 ? &bodySteps_[static_cast<size_t>(ib)] : nullptr;
        float wa = sa ? sa->inverseMass : 0.0f, wb = sb ? sb->inverseMass : 0.0f;
        // Neither side can give way, and the divisions below would be by zero.
        if (wa + wb <= 0.0f) continue;
        Vector3 n = h.sweep.normal;
        Vector3 va = sa ? sa->velocity : Vector3::zero(), vb = sb ? sb->velocity : Vector3::zero();
        float approach = Vector3::Dot(va - vb, n);
        if (approach < 0.0f) {
            // Cancels exactly the closing speed, shared by inverse mass. With masses 1 and 3
            // closing at 4, j is 3: a changes by 3 and b by 1 the other way. Hits are handled in
            // order, each seeing the velocities left by those before it.
            float j = -approach / (wa + wb);
            if (sa) sa->velocity += n * (j * wa);
            if (sb) sb->velocity -= n * (j * wb);
        }
        // Already overlapping at the start of the step: push apart.
        if (h.sweep.separation < 0.0f) {
            // Shares the overlap in the same way: 0.04 between masses 1 and 3 moves a by 0.03 and
            // b by 0.01.
            float push = -h.sweep.separation / (wa + wb);
            if (sa) sa->endPosition += n * (push * wa);
            if (sb) sb->endPosition -= n * (push * wb);
        }
    }
    for (size_t i = 0; i < bodies_.size(); ++i)
        if (bodySteps_[i].dynamic) bodies_[i]->velocity_ = bodySteps_[i].velocity;
}

void PhysicsWorld::WritePoses() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        const BodyStep& s = bodySteps_[i];
        if (SamePose(s.startPosition, s.startRotation, s.endPosition, s.endRotation)) continue;
        bodies_[i]->GetTransform().SetPositionAndRotation(s.endPosition, s.endRotation);
    }
}

// ---- Callbacks -------------------------------------------------------------

bool PhysicsWorld::IsLive(const Collider* _c, uint32_t _id) const {
    // The id tells apart a collider that was disabled and enabled again by a callback: it has a
    // slot, but it is no longer the registration that made this contact.
    return _c->slot_ >= 0 && _c->id_ == _id && _c->IsActiveAndEnabled();
}

void PhysicsWorld::Deliver() {
    for (size_t i = 0; i < pending_.size(); ++i) {
        // A copy, with the size read anew on each turn, because a callback that unloads the scene
        // clears pending_ while this loop runs.
        const Pending p = pending_[i];
        // An earlier callback may have switched either collider off.
        if (!IsLive(p.a, p.idA) || !IsLive(p.b, p.idB)) continue;
        DeliverTo(*p.a, *p.b, p, true);
        DeliverTo(*p.b, *p.a, p, false);
    }
    pending_.clear();
}

void PhysicsWorld::DeliverTo(Collider& _self, Collider& _other, const Pending& _p, bool _selfIsA) {
    // For a collider on a child object, the callback goes to the object with the body, while the
    // info still names the other side's own collider object.
    GameObject& receiver = _self.body_ ? _self.body_->GetGameObject() : _self.GetGameObject();
    Collision info;
    info.collider = &_other;
    info.rigidbody = _other.body_;
    info.gameObject = &_other.GetGameObject();
    info.transform = &_other.GetTransform();
    info.point = _p.point;
    // The contact was stored from a's point of view, so b gets the normal and the velocity
    // difference reversed.
    info.normal = _selfIsA ? _p.normal : -_p.normal;
    info.relativeVelocity = _selfIsA ? _p.velocityA - _p.velocityB : _p.velocityB - _p.velocityA;
    // Indexed: a callback may add components to the receiver.
    const auto& components = receiver.GetComponents();
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->IsActiveAndEnabled()) c->OnCollisionEnter(info);
    }
}

// ---- Physics ---------------------------------------------------------------

namespace {
// Used by the setters, whose change would otherwise be lost without a trace. The getters ask
// Current() directly and fall back to a default in silence.
PhysicsWorld* RequireWorld() {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) Log::Info("Physics", "no physics world");
    return w;
}
}  // namespace

Vector3 Physics::GetGravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    // Without a world this gives the same value a new world starts with.
    return w ? w->GetGravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::SetGravity(Vector3 _g) {
    if (PhysicsWorld* w = RequireWorld()) w->SetGravity(_g);
}

void Physics::IgnoreLayerCollision(int _a, int _b, bool _ignore) {
    if (PhysicsWorld* w = RequireWorld()) w->IgnoreLayerCollision(_a, _b, _ignore);
}

bool Physics::GetIgnoreLayerCollision(int _a, int _b) {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w && w->GetIgnoreLayerCollision(_a, _b);
}

void Physics::IgnoreCollision(const Collider* _a, const Collider* _b, bool _ignore) {
    if (PhysicsWorld* w = RequireWorld()) w->IgnoreCollision(_a, _b, _ignore);
}

}  // namespace engine
