// Contact bookkeeping: which pairs touch after a step, and the enter, stay and exit events
// for both sides of each. Every list here is kept from step to step, so a scene whose contacts
// do not change needs no heap.
#include <algorithm>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd::detail {

namespace {

// Contacts closer than this count as touching for collision events (Bullet keeps points a
// little before the surfaces meet); triggers need a real overlap.
constexpr float kTouchDistance = 0.005f;

// The collision kinds dereference the pointer, so it must be set for them; the trigger kinds
// ignore it and are passed null.
void Tell(Component& comp, EventKind kind, Collider& other, const Collision* collision) {
    switch (kind) {
        case EventKind::CollisionEnter:
            comp.OnCollisionEnter(*collision);
            break;
        case EventKind::CollisionStay:
            comp.OnCollisionStay(*collision);
            break;
        case EventKind::CollisionExit:
            comp.OnCollisionExit(*collision);
            break;
        case EventKind::TriggerEnter:
            comp.OnTriggerEnter(other);
            break;
        case EventKind::TriggerStay:
            comp.OnTriggerStay(other);
            break;
        case EventKind::TriggerExit:
            comp.OnTriggerExit(other);
            break;
    }
}

// Describes the contact as self sees it, with other as the thing hit. Collision objects are reused
// between steps, so the impulse and contact list are reset here; clearing the list keeps its
// memory.
void FillCollision(Collision& col, Collider& self, Collider& other, const Vec3& relativeVelocity) {
    col.collider = &other;
    col.rigidbody = other.State().body;
    col.gameObject = other.gameObject();
    col.transform = other.transform();
    col.thisCollider = &self;
    col.relativeVelocity = relativeVelocity;
    col.impulse = Vec3(0.0f);
    col.contacts.clear();
}

// Velocity of the body at a world point: linear plus angular cross offset from the centre. A spin
// of (0, 0, 2) at offset (1, 0, 0) adds (0, 2, 0). It uses the stored pre values, not the body's
// present velocity, and a side without body state counts as standing still.
Vec3 PointVelocity(const BodyState* s, const btVector3& p) {
    if (!s)
        return Vec3(0.0f);
    return FromBt(s->preLinear + s->preAngular.cross(p - s->preCentre));
}

// Ordering for binary searches in pairs, which therefore has to stay sorted by key.
bool ByKey(const PairInfo& p, const PairKey& k) {
    return p.key < k;
}

}  // namespace

std::vector<Ref<Component>>& WorldState::ReceiverLease::list() {
    return world.receiverLists[depth];
}

// Gives each nesting level of Deliver its own receiver list. If a handler sets off another Deliver
// while level 0 is being walked, the inner call uses level 1 and leaves the outer list untouched.
// Lists stay allocated for later use.
WorldState::ReceiverLease::ReceiverLease(WorldState& w) : world(w), depth(w.receiverDepth++) {
    if (world.receiverLists.size() <= depth)
        world.receiverLists.emplace_back();
    world.receiverLists[depth].clear();
}

WorldState::ReceiverLease::~ReceiverLease() {
    world.receiverLists[depth].clear();
    --world.receiverDepth;
}

// Every enabled component of the collider's object, and of its body's object when that is an
// ancestor, hears about the contact.
void WorldState::Deliver(EventKind kind, Collider& self, Collider& other,
                         const Collision* collision) {
    // The receivers are gathered before the first handler runs, so components added by a handler
    // do not hear this event.
    ReceiverLease lease(*this);
    auto& out = lease.list();
    auto add = [&](GameObject* go) {
        if (!go || !go->activeInHierarchy())
            return;
        for (auto& comp : go->Components()) out.emplace_back(comp.get());
    };
    add(self.gameObject());
    Rigidbody* body = self.State().body;
    // The body's object is added only when it differs from the collider's own, otherwise its
    // components would be told twice.
    if (body && body->gameObject() != self.gameObject())
        add(body->gameObject());
    // A handler may destroy or disable the others; each is looked at again just before.
    for (std::size_t i = 0; i < out.size(); ++i) {
        Component* comp = out[i].Get();
        if (!comp || !comp->IsEnabledSelf() || !comp->gameObject()->activeInHierarchy())
            continue;
        Tell(*comp, kind, other, collision);
    }
}

// Records the event without calling anyone. The collision is an index into batch.collisions, not a
// pointer, because that vector can still grow; -1 means a trigger event without one. The
// generations are noted so DeliverBatch can tell whether either side has changed since.
void WorldState::Queue(EventBatch& batch, EventKind kind, Collider& self, Collider& other,
                       int collision) {
    batch.events.push_back(QueuedEvent{.kind = kind,
                                       .self = Ref<Collider>(&self),
                                       .other = Ref<Collider>(&other),
                                       .selfGeneration = self.State().generation,
                                       .otherGeneration = other.State().generation,
                                       .collision = collision});
}

int WorldState::NewCollision(EventBatch& batch) {
    // Collisions of earlier steps are filled again, their contact lists kept.
    if (batch.collisions.size() <= batch.collisionCount)
        batch.collisions.emplace_back();
    // The count, not the vector's size, marks how many entries are in use, so this returns the
    // index of the slot just taken.
    return static_cast<int>(batch.collisionCount++);
}

// Runs the handlers for events queued by CollectContacts, in queue order. Collecting and
// delivering are separate so that no handler runs while the touch, group and pair lists are being
// worked on.
void WorldState::DeliverBatch(EventBatch& batch) {
    // An event is dropped if either side was disabled, re-enabled or destroyed by an earlier
    // handler.
    for (std::size_t i = 0; i < batch.events.size(); ++i) {
        const QueuedEvent& e = batch.events[i];
        Collider* a = e.self.Get();
        Collider* b = e.other.Get();
        if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled())
            continue;
        // A collider switched off and on again passes the enabled test above; its generation is
        // what gives it away.
        if (a->State().generation != e.selfGeneration || b->State().generation != e.otherGeneration)
            continue;
        const Collision* col =
            e.collision >= 0 ? &batch.collisions[static_cast<std::size_t>(e.collision)] : nullptr;
        Deliver(e.kind, *a, *b, col);
    }
}

// Turns Bullet's manifolds into queued events in four stages: gather touches, sort and merge them
// into one group per collider pair, queue exits for pairs that ended, then queue an enter or stay
// for each group. The pairs list carries the result over to the next call.
void WorldState::CollectContacts(EventBatch& batch) {
    // One entry per touching manifold, its points (seen from a) in touchPoints.
    touches.clear();
    touchPoints.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0)
            continue;
        auto* w0 = static_cast<Owner*>(m->getBody0()->getUserPointer());
        auto* w1 = static_cast<Owner*>(m->getBody1()->getUserPointer());
        if (!w0 || !w1)
            continue;
        bool trigger = w0->trigger || w1->trigger;
        float nearest = std::numeric_limits<float>::max();
        for (int k = 0; k < count; ++k)
            nearest = std::min(nearest, m->getContactPoint(k).getDistance());
        // The nearest point decides. A 3 mm gap counts as touching between solid colliders, while
        // a trigger at a distance of exactly 0 does not count yet.
        if (trigger ? nearest >= 0.0f : nearest > kTouchDistance)
            continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        // The first point's indices pick the collider on each side, and the whole manifold is
        // credited to that pair.
        Collider* c0 = Resolve(m->getBody0(), first.m_index0);
        Collider* c1 = Resolve(m->getBody1(), first.m_index1);
        if (!c0 || !c1 || c0 == c1)
            continue;
        // Bullet may report the two bodies in either order, so the lower instance ID becomes a.
        // IDs 9 and 4 give key (4, 9) both ways round, which lets the pair be recognised from step
        // to step.
        bool swap = c0->GetInstanceID() > c1->GetInstanceID();
        Touch t;
        t.key = PairKey{std::min(c0->GetInstanceID(), c1->GetInstanceID()),
                        std::max(c0->GetInstanceID(), c1->GetInstanceID())};
        // Position before sorting. It breaks ties between equal keys, as std::sort does not keep
        // their order by itself.
        t.order = static_cast<int>(touches.size());
        t.a = swap ? c1 : c0;
        t.b = swap ? c0 : c1;
        t.trigger = trigger;
        t.first = static_cast<std::uint32_t>(touchPoints.size());
        if (!trigger) {
            // Only an owner without a collider of its own stands for a moving body; for standalone
            // objects the pointer stays null and PointVelocity returns zero.
            const BodyState* bs0 = w0->body && !w0->collider ? &w0->body->State() : nullptr;
            const BodyState* bs1 = w1->body && !w1->collider ? &w1->body->State() : nullptr;
            for (int k = 0; k < count; ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                btVector3 mid = 0.5f * (p.getPositionWorldOnA() + p.getPositionWorldOnB());
                // Bullet's normal points from body 1 toward body 0.
                Vec3 normal0 = FromBt(p.m_normalWorldOnB);
                // After the possible flip the normal points toward a, so the impulse summed below
                // is the push that a receives.
                Vec3 normalA = swap ? -normal0 : normal0;
                touchPoints.push_back(ContactPoint{.point = FromBt(mid),
                                                   .normal = normalA,
                                                   .separation = p.getDistance(),
                                                   .thisCollider = t.a,
                                                   .otherCollider = t.b});
                t.impulseA += normalA * p.getAppliedImpulse();
                if (!t.haveVelocity) {
                    Vec3 v0 = PointVelocity(bs0, mid), v1 = PointVelocity(bs1, mid);
                    // Velocity of b as seen from a, taken at the first point only. If a falls at
                    // (0, -5, 0) onto something still, the result is (0, 5, 0).
                    t.relativeVelocityA = swap ? v0 - v1 : v1 - v0;
                    t.haveVelocity = true;
                }
            }
        }
        t.count = static_cast<std::uint32_t>(touchPoints.size()) - t.first;
        touches.push_back(t);
    }
    // Several manifolds of one pair (compound children, mesh parts) make one contact.
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        return x.key < y.key || (!(y.key < x.key) && x.order < y.order);
    });
    groups.clear();
    for (std::size_t i = 0; i < touches.size();) {
        // Equal keys are now neighbours, so each group is a half-open range of touches: keys K, K,
        // L give [0, 2) and [2, 3). Impulses add up over the range, and the relative velocity
        // comes from the first touch that has one.
        std::size_t j = i;
        Group g{.key = touches[i].key, .begin = i};
        for (; j < touches.size() && !(touches[i].key < touches[j].key); ++j) {
            g.trigger = touches[j].trigger;
            g.impulseA += touches[j].impulseA;
            if (touches[j].haveVelocity && !g.haveVelocity) {
                g.relativeVelocityA = touches[j].relativeVelocityA;
                g.haveVelocity = true;
            }
        }
        g.end = j;
        groups.push_back(g);
        i = j;
    }
    // Binary search, valid because groups were built from sorted touches. Returns null when the
    // pair no longer touches.
    auto findGroup = [&](const PairKey& k) -> const Group* {
        auto it = std::lower_bound(groups.begin(), groups.end(), k,
                                   [](const Group& g, const PairKey& key) { return g.key < key; });
        return it != groups.end() && !(k < it->key) ? &*it : nullptr;
    };

    // Queues one event for each side. Velocity, impulse and normals are stored from a's view, so
    // b's copy gets them negated with the two colliders exchanged. Exits have no group and carry
    // no points or impulse.
    auto emit = [&](bool trigger, int phase, Collider& a, Collider& b, const Group* group,
                    const Vec3& relA) {
        // phase: 0 enter, 1 stay, 2 exit
        if (trigger) {
            EventKind k = phase == 0   ? EventKind::TriggerEnter
                          : phase == 1 ? EventKind::TriggerStay
                                       : EventKind::TriggerExit;
            Queue(batch, k, a, b, -1);
            Queue(batch, k, b, a, -1);
            return;
        }
        EventKind k = phase == 0   ? EventKind::CollisionEnter
                      : phase == 1 ? EventKind::CollisionStay
                                   : EventKind::CollisionExit;
        // Both slots are taken before either reference is formed, since adding the second may move
        // the vector's contents.
        const int ia = NewCollision(batch);
        const int ib = NewCollision(batch);
        Collision& colA = batch.collisions[static_cast<std::size_t>(ia)];
        Collision& colB = batch.collisions[static_cast<std::size_t>(ib)];
        FillCollision(colA, a, b, relA);
        FillCollision(colB, b, a, -relA);
        if (group) {
            colA.impulse = group->impulseA;
            colB.impulse = -group->impulseA;
            for (std::size_t t = group->begin; t < group->end; ++t) {
                const Touch& touch = touches[t];
                for (std::uint32_t p = touch.first; p < touch.first + touch.count; ++p) {
                    ContactPoint cp = touchPoints[p];
                    colA.contacts.push_back(cp);
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                    colB.contacts.push_back(cp);
                }
            }
        }
        Queue(batch, k, a, b, ia);
        Queue(batch, k, b, a, ib);
    };

    // Exits first, so a component that loses one contact and gains another hears them in that
    // order. A pair that turned from trigger to solid (or back) leaves and comes again.
    nextPairs.clear();
    // Walking pairs in key order leaves nextPairs sorted as well. If either collider has been
    // destroyed, its pair is dropped without an event.
    for (const PairInfo& old : pairs) {
        const Group* g = findGroup(old.key);
        if (g && g->trigger == old.trigger) {
            nextPairs.push_back(old);  // stays; refreshed below
            continue;
        }
        Collider* a = old.a.Get();
        Collider* b = old.b.Get();
        if (a && b)
            emit(old.trigger, 2, *a, *b, nullptr, old.relativeVelocityA);
    }
    pairs.swap(nextPairs);  // the pairs that stay, still in key order
    nextPairs.clear();
    for (const Group& g : groups) {
        const Touch& last = touches[g.end - 1];
        // Finding the key here means the pair touched last time and still has the same kind, so it
        // is a stay; otherwise it is an enter. A pair that changed between trigger and solid was
        // left out above and so enters again.
        auto it = std::lower_bound(pairs.begin(), pairs.end(), g.key, ByKey);
        int phase = it != pairs.end() && !(g.key < it->key) ? 1 : 0;
        // Stored afresh even for a stay, so a later exit reports the velocity from the last step
        // in which the pair touched. Groups come in key order, which keeps the list sorted for the
        // next search.
        nextPairs.push_back(PairInfo{.key = g.key,
                                     .a = Ref<Collider>(last.a),
                                     .b = Ref<Collider>(last.b),
                                     .trigger = g.trigger,
                                     .relativeVelocityA = g.relativeVelocityA});
        emit(g.trigger, phase, *last.a, *last.b, &g, g.relativeVelocityA);
    }
    // Swapping instead of copying lets both vectors keep their memory.
    pairs.swap(nextPairs);
    nextPairs.clear();
}

// Ends all the collider's contacts and tells both sides at once, without going through a batch.
void WorldState::EndContactsOf(Collider& c) {
    const std::uint64_t id = c.GetInstanceID();
    std::vector<PairInfo> ended;
    auto gone = [&](const PairInfo& p) { return p.key.a == id || p.key.b == id; };
    for (const PairInfo& p : pairs)
        if (gone(p))
            ended.push_back(p);
    if (ended.empty())
        return;
    // The pairs go before any handler runs. If a handler leads back here for the same collider,
    // nothing is found and the exits are not sent twice; CollectContacts will not report them
    // again either.
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), gone), pairs.end());
    for (const PairInfo& p : ended) {
        // Looked up anew for each pair, because a handler called for an earlier one may have
        // destroyed a collider.
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        if (!a || !b)
            continue;
        if (p.trigger) {
            Deliver(EventKind::TriggerExit, *a, *b, nullptr);
            Deliver(EventKind::TriggerExit, *b, *a, nullptr);
        } else {
            // These are local, not batch slots, so a nested call cannot overwrite them. They hold
            // the last known relative velocity, no points and zero impulse, like the exits queued
            // by CollectContacts.
            Collision ca, cb;
            FillCollision(ca, *a, *b, p.relativeVelocityA);
            FillCollision(cb, *b, *a, -p.relativeVelocityA);
            Deliver(EventKind::CollisionExit, *a, *b, &ca);
            Deliver(EventKind::CollisionExit, *b, *a, &cb);
        }
    }
}

}  // namespace sd::detail
