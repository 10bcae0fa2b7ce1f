// Contact bookkeeping: which pairs touch after a step, and the enter, stay and exit events
// for both sides of each.
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd::detail {

namespace {

// Contacts closer than this count as touching for collision events (Bullet keeps points a
// little before the surfaces meet); triggers need a real overlap.
constexpr float kTouchDistance = 0.005f;

}  // namespace

namespace {

enum class EventKind {
    CollisionEnter,
    CollisionStay,
    CollisionExit,
    TriggerEnter,
    TriggerStay,
    TriggerExit
};

// Every enabled component of the collider's object, and of its body's object when that is an
// ancestor, hears about the contact.
std::vector<Ref<Component>> Receivers(Collider& c) {
    std::vector<Ref<Component>> out;
    auto add = [&](GameObject* go) {
        if (!go || !go->activeInHierarchy())
            return;
        for (auto& comp : go->Components()) out.emplace_back(comp.get());
    };
    add(c.gameObject());
    Rigidbody* body = c.State().body;
    if (body && body->gameObject() != c.gameObject())
        add(body->gameObject());
    return out;
}

void Deliver(EventKind kind, Collider& self, Collider& other, const Collision* collision) {
    for (auto& ref : Receivers(self)) {
        Component* comp = ref.Get();
        if (!comp || !comp->IsEnabledSelf() || !comp->gameObject()->activeInHierarchy())
            continue;
        switch (kind) {
            case EventKind::CollisionEnter:
                comp->OnCollisionEnter(*collision);
                break;
            case EventKind::CollisionStay:
                comp->OnCollisionStay(*collision);
                break;
            case EventKind::CollisionExit:
                comp->OnCollisionExit(*collision);
                break;
            case EventKind::TriggerEnter:
                comp->OnTriggerEnter(other);
                break;
            case EventKind::TriggerStay:
                comp->OnTriggerStay(other);
                break;
            case EventKind::TriggerExit:
                comp->OnTriggerExit(other);
                break;
        }
    }
}

Collision MakeCollision(Collider& self, Collider& other, const Vec3& relativeVelocity) {
    Collision col;
    col.collider = &other;
    col.rigidbody = other.State().body;
    col.gameObject = other.gameObject();
    col.transform = other.transform();
    col.thisCollider = &self;
    col.relativeVelocity = relativeVelocity;
    return col;
}

// Queues one event for one side; it is dropped if that side was disabled, re-enabled or
// destroyed by an earlier handler.
std::function<void()> Queue(EventKind kind, Collider& self, Collider& other,
                            std::shared_ptr<Collision> col) {
    Ref<Collider> s(&self), o(&other);
    std::uint32_t gs = self.State().generation, go = other.State().generation;
    return [kind, s, o, gs, go, col] {
        Collider* a = s.Get();
        Collider* b = o.Get();
        if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled())
            return;
        if (a->State().generation != gs || b->State().generation != go)
            return;
        Deliver(kind, *a, *b, col.get());
    };
}

Vec3 PointVelocity(const detail::BodyState* s, const btVector3& p) {
    if (!s)
        return Vec3(0.0f);
    return detail::FromBt(s->preLinear + s->preAngular.cross(p - s->preCentre));
}

}  // namespace

void WorldState::CollectContacts(std::vector<std::function<void()>>& events) {
    struct Touch {
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        std::vector<ContactPoint> points;  // seen from a
        Vec3 impulseA{0.0f};
        Vec3 relativeVelocityA{0.0f};
        bool haveVelocity = false;
    };
    std::map<PairKey, Touch> current;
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
        if (trigger ? nearest >= 0.0f : nearest > kTouchDistance)
            continue;
        const btManifoldPoint& first = m->getContactPoint(0);
        Collider* c0 = Resolve(m->getBody0(), first.m_index0);
        Collider* c1 = Resolve(m->getBody1(), first.m_index1);
        if (!c0 || !c1 || c0 == c1)
            continue;
        bool swap = c0->GetInstanceID() > c1->GetInstanceID();
        PairKey key{std::min(c0->GetInstanceID(), c1->GetInstanceID()),
                    std::max(c0->GetInstanceID(), c1->GetInstanceID())};
        Touch& t = current[key];
        t.a = swap ? c1 : c0;
        t.b = swap ? c0 : c1;
        t.trigger = trigger;
        if (trigger)
            continue;
        const BodyState* bs0 = w0->body && !w0->collider ? &w0->body->State() : nullptr;
        const BodyState* bs1 = w1->body && !w1->collider ? &w1->body->State() : nullptr;
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            btVector3 mid = 0.5f * (p.getPositionWorldOnA() + p.getPositionWorldOnB());
            // Bullet's normal points from body 1 toward body 0.
            Vec3 normal0 = FromBt(p.m_normalWorldOnB);
            Vec3 normalA = swap ? -normal0 : normal0;
            t.points.push_back(ContactPoint{.point = FromBt(mid),
                                            .normal = normalA,
                                            .separation = p.getDistance(),
                                            .thisCollider = t.a,
                                            .otherCollider = t.b});
            t.impulseA += normalA * p.getAppliedImpulse();
            if (!t.haveVelocity) {
                Vec3 v0 = PointVelocity(bs0, mid), v1 = PointVelocity(bs1, mid);
                t.relativeVelocityA = swap ? v0 - v1 : v1 - v0;
                t.haveVelocity = true;
            }
        }
    }

    auto emit = [&](bool trigger, int phase, Collider& a, Collider& b, const Touch* touch,
                    const Vec3& relA) {
        // phase: 0 enter, 1 stay, 2 exit
        if (trigger) {
            EventKind k = phase == 0   ? EventKind::TriggerEnter
                          : phase == 1 ? EventKind::TriggerStay
                                       : EventKind::TriggerExit;
            events.push_back(Queue(k, a, b, nullptr));
            events.push_back(Queue(k, b, a, nullptr));
            return;
        }
        EventKind k = phase == 0   ? EventKind::CollisionEnter
                      : phase == 1 ? EventKind::CollisionStay
                                   : EventKind::CollisionExit;
        auto ca = std::make_shared<Collision>(MakeCollision(a, b, relA));
        auto cb = std::make_shared<Collision>(MakeCollision(b, a, -relA));
        if (touch) {
            ca->contacts = touch->points;
            ca->impulse = touch->impulseA;
            cb->impulse = -touch->impulseA;
            for (ContactPoint p : touch->points) {
                p.normal = -p.normal;
                std::swap(p.thisCollider, p.otherCollider);
                cb->contacts.push_back(p);
            }
        }
        events.push_back(Queue(k, a, b, ca));
        events.push_back(Queue(k, b, a, cb));
    };

    // Exits first, so a component that loses one contact and gains another hears them in that
    // order.
    for (auto it = pairs.begin(); it != pairs.end();) {
        auto found = current.find(it->first);
        bool same = found != current.end() && found->second.trigger == it->second.trigger;
        if (same) {
            ++it;
            continue;
        }
        Collider* a = it->second.a.Get();
        Collider* b = it->second.b.Get();
        if (a && b)
            emit(it->second.trigger, 2, *a, *b, nullptr, it->second.relativeVelocityA);
        it = pairs.erase(it);
    }
    for (auto& [key, t] : current) {
        auto it = pairs.find(key);
        int phase = it == pairs.end() ? 0 : 1;
        PairInfo& info = pairs[key];
        info.a = Ref<Collider>(t.a);
        info.b = Ref<Collider>(t.b);
        info.trigger = t.trigger;
        info.relativeVelocityA = t.relativeVelocityA;
        emit(t.trigger, phase, *t.a, *t.b, &t, t.relativeVelocityA);
    }
}

void WorldState::EndContactsOf(Collider& c) {
    const std::uint64_t id = c.GetInstanceID();
    std::vector<PairInfo> ended;
    for (auto it = pairs.begin(); it != pairs.end();) {
        if (it->first.a == id || it->first.b == id) {
            ended.push_back(it->second);
            it = pairs.erase(it);
        } else {
            ++it;
        }
    }
    for (const PairInfo& p : ended) {
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        if (!a || !b)
            continue;
        if (p.trigger) {
            Deliver(EventKind::TriggerExit, *a, *b, nullptr);
            Deliver(EventKind::TriggerExit, *b, *a, nullptr);
        } else {
            Collision ca = MakeCollision(*a, *b, p.relativeVelocityA);
            Collision cb = MakeCollision(*b, *a, -p.relativeVelocityA);
            Deliver(EventKind::CollisionExit, *a, *b, &ca);
            Deliver(EventKind::CollisionExit, *b, *a, &cb);
        }
    }
}

}  // namespace sd::detail
