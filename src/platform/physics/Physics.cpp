// Layers, tags and settings, then the scene queries.
#include "platform/physics/Physics.h"

#include <nlohmann/json.hpp>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsState.h"

namespace sd {

namespace detail {

namespace {
Settings BuiltInSettings() {
    // The engine's own layers and tags; a game names the rest in its physics settings file,
    // where every layer meets every other unless the file says otherwise.
    Settings s;
    s.layerNames[0] = "Default";
    s.layerNames[1] = "TransparentFX";
    s.layerNames[2] = "CastTransparent";
    s.layerNames[4] = "Water";
    s.layerNames[5] = "UI";
    s.collides.fill(~0u);
    s.tags = {"Untagged",   "Respawn", "Finish",        "EditorOnly",
              "MainCamera", "Player",  "GameController"};
    return s;
}
}  // namespace

// Built at the first call and then shared by all the functions here, so layers and tags can be
// looked up before a world exists or a file is loaded.
Settings& PhysicsSettings() {
    static Settings settings = BuiltInSettings();
    return settings;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Layers, tags, settings

int LayerMask::NameToLayer(std::string_view name) {
    SD_ASSERT_MAIN_THREAD();
    const auto& names = detail::PhysicsSettings().layerNames;
    // Layers without a name hold an empty text, so an empty name is refused instead of matching
    // the first of them.
    for (int i = 0; i < 32; ++i)
        if (!name.empty() && names[static_cast<std::size_t>(i)] == name)
            return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    SD_ASSERT_MAIN_THREAD();
    if (layer < 0 || layer > 31)
        return {};
    return detail::PhysicsSettings().layerNames[static_cast<std::size_t>(layer)];
}

// Names that match no layer are skipped. With the built-in names, "Default" and "Water" give (1 <<
// 0) | (1 << 4) = 17.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    SD_ASSERT_MAIN_THREAD();
    unsigned mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0)
            mask |= 1u << l;
    return static_cast<int>(mask);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    SD_ASSERT_MAIN_THREAD();
    if (a < 0 || a > 31 || b < 0 || b > 31)
        return false;
    // Bit b of row a is set when the two layers meet, so the answer is its opposite. Layers out of
    // range count as not ignored.
    return !((detail::PhysicsSettings().collides[static_cast<std::size_t>(a)] >> b) & 1u);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    SD_ASSERT_MAIN_THREAD();
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::Warning("IgnoreLayerCollision: layers {} and {} must be 0..31", a, b);
        return;
    }
    auto& c = detail::PhysicsSettings().collides;
    // Called for both orders of the pair, which keeps the matrix symmetric: row a and row b must
    // give the same answer whichever layer is asked first.
    auto set = [&](int x, int y) {
        if (ignore)
            c[static_cast<std::size_t>(x)] &= ~(1u << y);
        else
            c[static_cast<std::size_t>(x)] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    // Pairs already formed were filtered under the old matrix.
    if (PhysicsWorld* pw = PhysicsWorld::Current()) {
        auto& w = pw->State().world;
        auto& objects = w.getCollisionObjectArray();
        // Cleaning a proxy makes Bullet drop the collision algorithm it cached for each of the
        // proxy's pairs, and the old contacts with it. An object without a broadphase handle has
        // no pairs to clean.
        for (int i = 0; i < objects.size(); ++i)
            if (auto* proxy = objects[i]->getBroadphaseHandle())
                w.getPairCache()->cleanProxyFromPairs(proxy, w.getDispatcher());
    }
}

void Physics::SetLayerName(int layer, std::string name) {
    SD_ASSERT_MAIN_THREAD();
    if (layer < 0 || layer > 31)
        return;
    detail::PhysicsSettings().layerNames[static_cast<std::size_t>(layer)] = std::move(name);
}

bool Physics::IsTagDefined(std::string_view tag) {
    SD_ASSERT_MAIN_THREAD();
    const auto& tags = detail::PhysicsSettings().tags;
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

const std::vector<std::string>& Physics::Tags() {
    SD_ASSERT_MAIN_THREAD();
    return detail::PhysicsSettings().tags;
}

void Physics::ResetSettings() {
    SD_ASSERT_MAIN_THREAD();
    detail::PhysicsSettings() = detail::BuiltInSettings();
    // This flag lives outside the settings struct, so the assignment above does not reach it.
    queriesHitTriggers = true;
}

// Fills a fresh settings object and puts it in place only after the whole document has passed, so
// a refused file leaves the current settings as they were. Without "layers" or "tags" the current
// lists carry over; without "collisions" every layer starts out meeting every other; without
// "gravity" the struct's own default applies, not the current value.
bool Physics::LoadSettings(const Json& doc, std::string_view file) {
    SD_ASSERT_MAIN_THREAD();
    auto fail = [&](std::string_view what) {
        log::Error("{}: {}", file, what);
        return false;
    };
    if (!doc.is_object())
        return fail("expected an object");
    detail::Settings s;
    s.collides.fill(~0u);
    if (auto it = doc.find("layers"); it != doc.end()) {
        if (!it->is_object())
            return fail("\"layers\" must map layer numbers to names");
        for (auto& [key, value] : it->items()) {
            int index = -1;
            // stoi throws on a key that is no number or does not fit an int. The index then stays
            // -1 and the range test below refuses the key.
            try {
                index = std::stoi(key);
            } catch (...) {
            }
            if (index < 0 || index > 31 || !value.is_string())
                return fail("layer '" + key + "' must be a number 0..31 naming a text");
            s.layerNames[static_cast<std::size_t>(index)] = value.get<std::string>();
        }
    } else {
        s.layerNames = detail::PhysicsSettings().layerNames;
    }
    // Names are looked up in the table being read, not in the current one, so the layers have to
    // be settled before any pair is resolved. A number is passed on as it is; the callers test the
    // range.
    auto layerOf = [&](const Json& j) -> int {
        if (j.is_number_integer())
            return j.get<int>();
        if (!j.is_string())
            return -1;
        for (int i = 0; i < 32; ++i)
            if (s.layerNames[static_cast<std::size_t>(i)] == j.get<std::string>())
                return i;
        return -1;
    };
    // "collisions" lists the pairs of layers that meet; every pair it leaves out never meets.
    if (auto it = doc.find("collisions"); it != doc.end()) {
        if (!it->is_array())
            return fail("\"collisions\" must be a list of layer pairs");
        // Once a list is given the matrix starts empty, so an empty list means that no layers
        // meet.
        s.collides.fill(0u);
        for (const Json& pair : *it) {
            if (!pair.is_array() || pair.size() != 2)
                return fail("each colliding pair must list two layers");
            int a = layerOf(pair[0]), b = layerOf(pair[1]);
            if (a < 0 || a > 31 || b < 0 || b > 31)
                return fail("colliding pair " + pair.dump() + " names an unknown layer");
            // The pair [0, 4] sets bit 4 in row 0 and bit 0 in row 4, so both rows agree.
            s.collides[static_cast<std::size_t>(a)] |= 1u << b;
            s.collides[static_cast<std::size_t>(b)] |= 1u << a;
        }
    }
    // Handled after "collisions", so a pair named in both lists ends up ignored.
    if (auto it = doc.find("ignoreCollisions"); it != doc.end()) {
        if (!it->is_array())
            return fail("\"ignoreCollisions\" must be a list of layer pairs");
        for (const Json& pair : *it) {
            if (!pair.is_array() || pair.size() != 2)
                return fail("each ignored pair must list two layers");
            int a = layerOf(pair[0]), b = layerOf(pair[1]);
            if (a < 0 || a > 31 || b < 0 || b > 31)
                return fail("ignored pair " + pair.dump() + " names an unknown layer");
            s.collides[static_cast<std::size_t>(a)] &= ~(1u << b);
            s.collides[static_cast<std::size_t>(b)] &= ~(1u << a);
        }
    }
    if (auto it = doc.find("tags"); it != doc.end()) {
        if (!it->is_array())
            return fail("\"tags\" must be a list of names");
        for (const Json& t : *it) {
            if (!t.is_string())
                return fail("each tag must be a text");
            s.tags.push_back(t.get<std::string>());
        }
    } else {
        s.tags = detail::PhysicsSettings().tags;
    }
    if (auto it = doc.find("gravity"); it != doc.end()) {
        if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
            !(*it)[2].is_number())
            return fail("\"gravity\" must be [x, y, z] in m/s^2");
        s.gravity = Vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
    }
    // Kept in a local until the end, because the flag is global and a later refusal must not leave
    // it changed.
    bool hitTriggers = queriesHitTriggers;
    if (auto it = doc.find("queriesHitTriggers"); it != doc.end()) {
        if (!it->is_boolean())
            return fail("\"queriesHitTriggers\" must be true or false");
        hitTriggers = it->get<bool>();
    }
    detail::PhysicsSettings() = s;
    queriesHitTriggers = hitTriggers;
    // A running world holds its own gravity, so storing the value in the settings is not enough.
    if (PhysicsWorld* pw = PhysicsWorld::Current())
        pw->SetGravity(s.gravity);
    return true;
}

bool Physics::LoadSettingsFile(const std::string& path) {
    SD_ASSERT_MAIN_THREAD();
    std::ifstream in(path);
    if (!in) {
        log::Error("{}: cannot be read", path);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off; bad text comes back as a discarded value,
    // which is tested next.
    Json doc = Json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) {
        log::Error("{}: not valid JSON", path);
        return false;
    }
    return LoadSettings(doc, path);
}

Vec3 Physics::gravity() {
    SD_ASSERT_MAIN_THREAD();
    // The world's own value wins while there is one; the settings answer otherwise.
    if (PhysicsWorld* pw = PhysicsWorld::Current())
        return pw->gravity();
    return detail::PhysicsSettings().gravity;
}

void Physics::SetGravity(const Vec3& g) {
    SD_ASSERT_MAIN_THREAD();
    // Stored in the settings too, so that gravity() gives this value when there is no world.
    detail::PhysicsSettings().gravity = g;
    if (PhysicsWorld* pw = PhysicsWorld::Current())
        pw->SetGravity(g);
}

void Physics::Simulate(float dt) {
    SD_ASSERT_MAIN_THREAD();
    if (PhysicsWorld* pw = PhysicsWorld::Current())
        pw->Step(dt);
}

void Physics::SyncTransforms() {
    SD_ASSERT_MAIN_THREAD();
    if (PhysicsWorld* pw = PhysicsWorld::Current())
        pw->Sync();
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// Far enough for any arena; Bullet rays need an end point.
constexpr float kFar = 10000.0f;

// Decides whether a collider counts for a query, by layer and by trigger flag. Bullet's own groups
// are bypassed in the collectors below, so this is the one place where candidates are refused. A
// null collider, or one without an object, is never accepted.
struct Filter {
    int mask = LayerMask::AllLayers;
    bool triggers = true;
    bool Accepts(const Collider* c) const {
        if (!c || !c->gameObject())
            return false;
        if (c->isTrigger && !triggers)
            return false;
        // The unsigned shift keeps the sign bit from spreading when layer 31 is in the mask. Mask
        // 17 accepts layer 4, as 17 >> 4 = 1, and refuses layer 1, as 17 >> 1 = 8 has a clear low
        // bit.
        return (static_cast<unsigned>(mask) >> c->gameObject()->layer) & 1u;
    }
};

// The global flag is read once here, when the query starts. A value other than Collide or
// UseGlobal leaves triggers out.
Filter MakeFilter(int mask, QueryTriggerInteraction q) {
    bool triggers = q == QueryTriggerInteraction::Collide ||
                    (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
    return Filter{mask, triggers};
}

// Brings the world up to date before it is searched, so results follow transforms moved since the
// last step. Null means there is no world, which the callers turn into an empty result.
detail::WorldState* ReadyWorld() {
    PhysicsWorld* pw = PhysicsWorld::Current();
    if (!pw)
        return nullptr;
    pw->State().PrepareQuery();
    return &pw->State();
}

// The collider must not be null; the collectors ask the filter first, which refuses null.
RaycastHit MakeHit(Collider* c, const Vec3& point, const Vec3& normal, float distance) {
    RaycastHit h;
    h.point = point;
    // A zero normal is passed on as it is, since normalizing it would divide by zero.
    h.normal = glm::length(normal) > 0.0f ? glm::normalize(normal) : normal;
    h.distance = distance;
    h.collider = c;
    h.rigidbody = c->State().body;
    h.transform = c->transform();
    return h;
}

// Keeps the nearest hit per collider.
void AddHit(std::vector<RaycastHit>& hits, const RaycastHit& h) {
    for (auto& e : hits)
        if (e.collider == h.collider) {
            // Only a strictly smaller distance replaces the entry, so of two equal hits the first
            // reported one stays.
            if (h.distance < e.distance)
                e = h;
            return;
        }
    hits.push_back(h);
}

// The collider a ray or sweep result names (its triangle, for a mesh), and its normal in world
// space.
Collider* ResolveHit(const detail::WorldState* world, const btCollisionObject* object,
                     const btCollisionWorld::LocalShapeInfo* shape, const btVector3& normal,
                     bool normalInWorldSpace, btVector3& worldNormal) {
    // Bullet says for each result whether the normal is already in world space; if not, the
    // object's rotation turns it. Only the basis is used, because a direction must not be shifted
    // by the position.
    worldNormal = normalInWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
    // Results without shape information pass -1 in place of a triangle index.
    return world->Resolve(object, shape ? shape->m_triangleIndex : -1);
}

// Gathers what Bullet's ray test reports. The returned fraction tells Bullet how far along the ray
// it still has to look: when all hits are wanted it stays at its starting value, otherwise it
// shrinks to each accepted hit. A refused collider leaves it alone, so an ignored trigger does not
// hide what lies behind it.
struct RayCollector : btCollisionWorld::RayResultCallback {
    const detail::WorldState* world = nullptr;
    Filter filter;
    bool all = false;
    btVector3 from, to;
    float length = 0.0f;
    std::vector<RaycastHit> hits;

    // Lets every object through Bullet's group and mask test, so that the filter alone decides.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        btVector3 n;
        Collider* c = ResolveHit(world, r.m_collisionObject, r.m_localShapeInfo, r.m_hitNormalLocal,
                                 normalInWorldSpace, n);
        if (!filter.Accepts(c))
            return m_closestHitFraction;
        btVector3 p = from.lerp(to, r.m_hitFraction);
        // The fraction runs from 0 to 1 along the ray: 0.25 on a 20 m ray is a distance of 5 m.
        AddHit(hits, MakeHit(c, detail::FromBt(p), detail::FromBt(n), r.m_hitFraction * length));
        m_collisionObject = r.m_collisionObject;
        if (!all)
            m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

// The counterpart of the ray collector for a moving shape. The distance it stores is how far the
// shape's centre has travelled when it touches, not how far the contact point lies from the
// origin.
struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    const detail::WorldState* world = nullptr;
    Filter filter;
    bool all = false;
    float length = 0.0f;
    std::vector<RaycastHit> hits;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        btVector3 n;
        Collider* c = ResolveHit(world, r.m_hitCollisionObject, r.m_localShapeInfo,
                                 r.m_hitNormalLocal, normalInWorldSpace, n);
        if (!filter.Accepts(c))
            return m_closestHitFraction;
        // Despite its name, m_hitPointLocal is in world space for a sweep, so it needs no
        // transform here.
        AddHit(hits, MakeHit(c, detail::FromBt(r.m_hitPointLocal), detail::FromBt(n),
                             r.m_hitFraction * length));
        if (!all)
            m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

void SortByDistance(std::vector<RaycastHit>& hits) {
    // A stable sort keeps hits at the same distance in the order they were found, such as several
    // colliders at 0.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance;
    });
}

// Shared by both ray queries. Even when only the nearest hit is wanted, several may be gathered
// while the ray is being shortened, so the list is sorted and the caller takes the front.
std::vector<RaycastHit> CastRay(const Vec3& origin, const Vec3& direction, float maxDistance,
                                int mask, QueryTriggerInteraction q, bool all) {
    detail::WorldState* w = ReadyWorld();
    Vec3 dir = math::Normalize(direction);
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones. A zero direction has no ray to cast.
    if (!w || !(maxDistance > 0.0f) || glm::length(dir) == 0.0f)
        return {};
    // An infinite distance is allowed and ends up as kFar, which keeps the end point finite.
    float length = std::min(maxDistance, kFar);
    RayCollector cb;
    cb.world = w;
    cb.filter = MakeFilter(mask, q);
    cb.all = all;
    cb.from = detail::ToBt(origin);
    cb.to = detail::ToBt(origin + dir * length);
    cb.length = length;
    w->world.rayTest(cb.from, cb.to, cb);
    SortByDistance(cb.hits);
    return cb.hits;
}

// Shared by both sphere queries. It joins two searches: a sweep for what the sphere runs into and
// an overlap test for what it touches at the start. How the two are combined depends on `all`.
std::vector<RaycastHit> Sweep(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, int mask, QueryTriggerInteraction q, bool all) {
    detail::WorldState* w = ReadyWorld();
    Vec3 dir = math::Normalize(direction);
    if (!w || !(maxDistance > 0.0f) || glm::length(dir) == 0.0f)
        return {};
    // A radius of zero or below, or NaN, makes no sphere, so the query becomes a plain ray.
    if (!(radius > 0.0f))
        return CastRay(origin, direction, maxDistance, mask, q, all);
    float length = std::min(maxDistance, kFar);
    btSphereShape sphere(radius);
    SweepCollector cb;
    cb.world = w;
    cb.filter = MakeFilter(mask, q);
    cb.all = true;  // the closest hit is chosen below, once the starting overlaps are known
    cb.length = length;
    btTransform from = detail::MakeTransform(origin, math::Identity);
    btTransform to = detail::MakeTransform(origin + dir * length, math::Identity);
    w->world.convexSweepTest(&sphere, from, to, cb, 0.0f);
    // A sphere that starts inside a collider: the sweep alone may miss it or meet it anywhere.
    // Every hit reports it at 0; the closest hit is the first collider it runs into instead.
    std::vector<Collider*> inside = Physics::OverlapSphere(origin, radius, mask, q);
    auto startsInside = [&](const Collider* c) {
        return std::find(inside.begin(), inside.end(), c) != inside.end();
    };
    // With a sphere that starts inside A and reaches B after 3 m, all hits are A at 0 and B at 3,
    // while the closest hit is B alone.
    if (all) {
        for (Collider* c : inside) {
            bool met = false;
            for (RaycastHit& h : cb.hits)
                if (h.collider == c) {
                    h.distance = 0.0f;
                    h.point = origin;
                    met = true;
                }
            if (!met)
                cb.hits.push_back(MakeHit(c, origin, -dir, 0.0f));
        }
    } else {
        std::erase_if(cb.hits, [&](const RaycastHit& h) { return startsInside(h.collider); });
    }
    SortByDistance(cb.hits);
    // The list is sorted by now, so cutting it to one entry keeps the nearest.
    if (!all && cb.hits.size() > 1)
        cb.hits.resize(1);
    return cb.hits;
}

}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction triggers) {
    SD_ASSERT_MAIN_THREAD();
    // On a miss `hit` is not written and keeps what the caller had in it.
    auto hits = CastRay(origin, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty())
        return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    SD_ASSERT_MAIN_THREAD();
    // The list holds at most one hit per collider, nearest first, however many triangles of a mesh
    // the ray crosses.
    return CastRay(origin, direction, maxDistance, layerMask, triggers, true);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    SD_ASSERT_MAIN_THREAD();
    // As with Raycast, `hit` is left alone when nothing is met. Colliders the sphere already
    // overlaps at its origin do not count as met.
    auto hits = Sweep(origin, radius, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty())
        return false;
    hit = hits.front();
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vec3& origin, float radius,
                                               const Vec3& direction, float maxDistance,
                                               int layerMask, QueryTriggerInteraction triggers) {
    SD_ASSERT_MAIN_THREAD();
    // Unlike SphereCast, this keeps the colliders overlapped at the origin, and they come first
    // with distance 0.
    return Sweep(origin, radius, direction, maxDistance, layerMask, triggers, true);
}

// Tests a temporary sphere against the world and gives each touching collider once, in the order
// Bullet finds them. A radius that is not above 0 gives an empty list.
std::vector<Collider*> Physics::OverlapSphere(const Vec3& centre, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    SD_ASSERT_MAIN_THREAD();
    detail::WorldState* w = ReadyWorld();
    if (!w || !(radius > 0.0f))
        return {};
    btSphereShape sphere(radius);
    // The probe is never added to the world. It and its shape live on the stack and are needed
    // only until contactTest returns.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(detail::MakeTransform(centre, math::Identity));
    struct Collector : btCollisionWorld::ContactResultCallback {
        const detail::WorldState* world = nullptr;
        const btCollisionObject* probe = nullptr;
        Filter filter;
        std::vector<Collider*> found;
        bool needsCollision(btBroadphaseProxy*) const override { return true; }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int i0, const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet also reports pairs that are merely close, with a positive distance. More than
            // 0.1 mm apart does not count as an overlap.
            if (cp.getDistance() > 1e-4f)
                return 0;
            // Bullet may put the probe on either side of the pair, so the collider and its
            // triangle index are taken from the other one.
            bool probeFirst = w0->getCollisionObject() == probe;
            Collider* c =
                world->Resolve(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                               probeFirst ? i1 : i0);
            // One collider can give many contacts, so it is added only if it is not in the list
            // yet.
            if (filter.Accepts(c) && std::find(found.begin(), found.end(), c) == found.end())
                found.push_back(c);
            return 0;
        }
    } cb;
    cb.world = w;
    cb.probe = &probe;
    cb.filter = MakeFilter(layerMask, triggers);
    w->world.contactTest(&probe, cb);
    return cb.found;
}

// Takes the point into the collider's own space, finds the nearest point there by shape type and
// takes it back to the world. The result starts out as the point itself, so a branch that finds it
// inside has nothing to change.
Vec3 Physics::ClosestPoint(const Vec3& point, const Collider& collider) {
    SD_ASSERT_MAIN_THREAD();
    // Naming the collider makes the update cover direct edits of its fields too, not only moved
    // transforms. An unregistered collider is measured with the shape it has.
    if (PhysicsWorld* pw = PhysicsWorld::Current(); pw && collider.State().registered)
        pw->State().PrepareQuery(&collider);
    const auto& s = collider.State();
    if (!s.shape)
        return point;
    btTransform pose = detail::ColliderWorldPose(collider);
    btVector3 local = pose.invXform(detail::ToBt(point));
    btVector3 result = local;
    switch (s.shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            auto* box = static_cast<btBoxShape*>(s.shape.get());
            // With half extents (0.5, 1, 0.5), the local point (2, 0.3, 0) is clamped to (0.5,
            // 0.3, 0). A point inside is within all three ranges and stays put.
            btVector3 h = box->getHalfExtentsWithMargin();
            result.setValue(std::clamp(local.x(), -h.x(), h.x()),
                            std::clamp(local.y(), -h.y(), h.y()),
                            std::clamp(local.z(), -h.z(), h.z()));
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<btSphereShape*>(s.shape.get())->getRadius();
            // Being longer than the radius also means the vector is not zero, so it can be
            // normalized.
            if (local.length() > r)
                result = local.normalized() * r;
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* cap = static_cast<btCapsuleShape*>(s.shape.get());
            int up = cap->getUpAxis();
            // Bullet's half height leaves out the caps: a capsule 2 m long with radius 0.5 has 0.5
            // here. The nearest point on that inner segment then serves as the centre of a ball,
            // and the rest goes as for a sphere.
            float half = cap->getHalfHeight(), r = cap->getRadius();
            btVector3 onAxis(0, 0, 0);
            onAxis[up] = std::clamp(local[up], -half, half);
            btVector3 d = local - onAxis;
            if (d.length() > r)
                result = onAxis + d.normalized() * r;
            break;
        }
        case CONVEX_HULL_SHAPE_PROXYTYPE: {
            // A sphere of radius 0 stands for the point, which turns the question into a distance
            // between two convex shapes.
            btSphereShape dot(0.0f);
            btVoronoiSimplexSolver simplex;
            btGjkEpaPenetrationDepthSolver epa;
            btGjkPairDetector gjk(&dot, static_cast<btConvexShape*>(s.shape.get()), &simplex, &epa);
            btGjkPairDetector::ClosestPointInput in;
            in.m_transformA = detail::MakeTransform(point, math::Identity);
            in.m_transformB = pose;
            btPointCollector out;
            gjk.getClosestPoints(in, out, nullptr);
            // The point found lies on the hull and is already in world space, so it skips the
            // transform at the end. No result, or a distance not above 0, is taken to mean that
            // the point is inside.
            if (out.m_hasResult && out.m_distance > 0.0f)
                return detail::FromBt(out.m_pointInWorld);
            return point;
        }
        default: {
            // Triangle meshes: the nearest point of their box is the best cheap answer.
            btVector3 lo, hi;
            // The identity transform gives the box in the mesh's own space, where `local` already
            // is.
            s.shape->getAabb(btTransform::getIdentity(), lo, hi);
            result.setValue(std::clamp(local.x(), lo.x(), hi.x()),
                            std::clamp(local.y(), lo.y(), hi.y()),
                            std::clamp(local.z(), lo.z(), hi.z()));
            break;
        }
    }
    return detail::FromBt(pose * result);
}

}  // namespace sd
