/*
 * Checks the transform hierarchy and the math helpers beneath it against values worked out by hand
 * or in double precision. The CoreTest cases build small parent chains, write to one level and
 * read the world pose at another, so a stale result from an earlier read would show. The MathTest
 * cases need no world: they pin down axis and angle conventions, tolerances, interpolation and the
 * seeded random numbers. Angles given to the math helpers are in degrees.
 */
#include "CoreFixture.h"

#include <random>

namespace sd::test {
namespace {

TEST_F(CoreTest, SetParentKeepsWorldPoseOrLocalPose) {
    GameObject* p = GameObject::Create("P");
    p->transform()->SetLocalPose(Vec3(10, 0, 0), math::Euler(Vec3(0, 90, 0)), Vec3(2));
    GameObject* c = GameObject::Create("C");
    c->transform()->SetPosition(Vec3(10, 0, 2));
    c->transform()->SetParent(p->transform(), true);
    EXPECT_TRUE(math::Equal(c->transform()->position(), Vec3(10, 0, 2)));
    // The child lies 2 units from the parent in the world, and the parent's scale of 2 halves that
    // to a local length of 1.
    EXPECT_NEAR(glm::length(c->transform()->localPosition()), 1.0f, 1e-5f);

    GameObject* d = GameObject::Create("D");
    d->transform()->SetLocalPosition(Vec3(0, 0, 1));
    // With false the local pose is kept, so the object jumps in the world: 1 unit forward becomes
    // 2 units along +X from x = 10.
    d->transform()->SetParent(p->transform(), false);
    EXPECT_TRUE(math::Equal(d->transform()->localPosition(), Vec3(0, 0, 1)));
    // Forward of the parent is +X after a 90 degree yaw; scale 2.
    EXPECT_TRUE(math::Equal(d->transform()->position(), Vec3(12, 0, 0)));
    EXPECT_EQ(p->transform()->childCount(), 2);
    d->transform()->SetAsFirstSibling();
    EXPECT_EQ(p->transform()->GetChild(0), d->transform());
    EXPECT_EQ(d->transform()->GetSiblingIndex(), 0);
}

TEST_F(CoreTest, ParentMovesChildrenAndWorldMatricesFollow) {
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C", p->transform());
    c->transform()->SetLocalPosition(Vec3(0, 1, 0));
    // This read comes before the parent moves, so a world position kept from here would be wrong
    // on the next check.
    EXPECT_TRUE(math::Equal(c->transform()->position(), Vec3(0, 1, 0)));
    p->transform()->SetPosition(Vec3(3, 0, 0));
    EXPECT_TRUE(math::Equal(c->transform()->position(), Vec3(3, 1, 0)));
    p->transform()->SetRotation(math::Euler(Vec3(0, 0, 90)));
    // A roll of 90 degrees turns the local offset (0, 1, 0) into (-1, 0, 0), and 3 - 1 = 2.
    EXPECT_TRUE(math::Equal(c->transform()->position(), Vec3(2, 0, 0)));
    EXPECT_TRUE(math::Equal(c->transform()->up(), Vec3(-1, 0, 0)));
}

// A bone deep in a chain, read once, then an ancestor turned, scaled or swapped: every world
// reading of the bone follows, and so does its pose stamp.
TEST_F(CoreTest, WorldReadingsOfADeepChildFollowEveryWriteAbove) {
    GameObject* top = GameObject::Create("Top");
    GameObject* mid = GameObject::Create("Mid", top->transform());
    GameObject* leaf = GameObject::Create("Leaf", mid->transform());
    Transform* t = leaf->transform();
    mid->transform()->SetLocalPose(Vec3(0, 1, 0), math::Euler(Vec3(0, 90, 0)), Vec3(2));
    EXPECT_TRUE(math::Equal(t->forward(), Vec3(1, 0, 0)));
    EXPECT_TRUE(math::Equal(t->lossyScale(), Vec3(2)));
    const std::uint64_t stamp = t->poseStamp();

    top->transform()->SetLocalRotation(math::Euler(Vec3(0, 90, 0)));
    // The yaws of Top and Mid add up to 90 + 90 = 180 degrees, which turns forward from +Z to -Z.
    EXPECT_TRUE(math::Equal(t->forward(), Vec3(0, 0, -1)));
    EXPECT_GT(t->poseStamp(), stamp);
    top->transform()->SetLocalScale(Vec3(3));
    // Scales multiply down the chain: 3 on Top times 2 on Mid.
    EXPECT_TRUE(math::Equal(t->lossyScale(), Vec3(6)));

    GameObject* other = GameObject::Create("Other");
    other->transform()->SetLocalScale(Vec3(0.5f));
    const std::uint64_t before = t->poseStamp();
    mid->transform()->SetParent(other->transform(), false);
    // Mid keeps its local pose under the new parent, so the scale is 0.5 * 2 = 1, and only Mid's
    // own yaw of 90 is left to turn forward to +X.
    EXPECT_TRUE(math::Equal(t->lossyScale(), Vec3(1)));
    EXPECT_TRUE(math::Equal(t->forward(), Vec3(1, 0, 0)));
    EXPECT_GT(t->poseStamp(), before);
    const std::uint64_t settled = t->poseStamp();
    EXPECT_EQ(t->poseStamp(), settled);  // reading changes nothing
    // This sets the world rotation, so the leaf's local one has to cancel Mid's yaw for forward to
    // come out as +Z.
    t->SetRotation(math::Euler(Vec3(0, 0, 0)));
    EXPECT_TRUE(math::Equal(t->forward(), Vec3(0, 0, 1)));
}

TEST(MathTest, ConventionsHold) {
    EXPECT_TRUE(math::Equal(math::LookRotation(Vec3(1, 0, 0)) * math::Forward, Vec3(1, 0, 0)));
    // The direction need not be of length 1, and up stays up even when looking straight back.
    EXPECT_TRUE(math::Equal(math::LookRotation(Vec3(0, 0, -3)) * math::Up, Vec3(0, 1, 0)));
    // Z, then X, then Y: roll 90 then yaw 90 sends right to up, and forward to right.
    Quat q = math::Euler(Vec3(0, 90, 90));
    EXPECT_TRUE(math::Equal(q * math::Right, Vec3(0, 1, 0)));
    EXPECT_TRUE(math::Equal(q * math::Forward, Vec3(1, 0, 0)));
    Vec3 e = math::ToEuler(math::Euler(Vec3(30, 45, 60)));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 60, 1e-3);
    // Equal compares with a tolerance: 5e-6 apart in one part still passes, 1e-4 does not.
    EXPECT_TRUE(math::Equal(Vec3(1, 1, 1), Vec3(1, 1, 1 + 5e-6f)));
    EXPECT_FALSE(math::Equal(Vec3(1, 1, 1), Vec3(1, 1, 1 + 1e-4f)));
    // A vector as short as 1e-5 gives zero instead of a direction made of rounding noise; at twice
    // that length it is normalized as usual.
    EXPECT_EQ(math::Normalize(Vec3(1e-5f, 0, 0)), Vec3(0));
    EXPECT_TRUE(math::Equal(math::Normalize(Vec3(2e-5f, 0, 0)), Vec3(1, 0, 0)));
    EXPECT_TRUE(math::Equal(math::FromToRotation(Vec3(0, 0, 1), Vec3(0, 1, 0)) * Vec3(0, 0, 1),
                            Vec3(0, 1, 0)));
    // Opposite vectors fix no single axis, as their cross product is zero. The helper must still
    // pick one and make the half turn.
    EXPECT_TRUE(math::Equal(math::FromToRotation(Vec3(0, 0, 1), Vec3(0, 0, -1)) * Vec3(0, 0, 1),
                            Vec3(0, 0, -1)));
    EXPECT_NEAR(math::Angle(Vec3(1, 0, 0), Vec3(0, 1, 0)), 90.0f, 1e-4);
    // Direction and length are blended separately: halfway between lengths 2 and 4 is 3, and
    // halfway through the 90 degrees is 45.
    Vec3 s = math::Slerp(Vec3(2, 0, 0), Vec3(0, 4, 0), 0.5f);
    EXPECT_NEAR(glm::length(s), 3.0f, 1e-5);
    EXPECT_NEAR(math::Angle(s, Vec3(1, 0, 0)), 45.0f, 1e-3);
    // The last argument caps the turn, so only 30 of the 90 degrees are made.
    Quat r = math::RotateTowards(math::Identity, math::Euler(Vec3(0, 90, 0)), 30.0f);
    EXPECT_NEAR(math::Angle(math::Identity, r), 30.0f, 1e-3);
    // The normal has length 2, yet only the part along it may go; x and z come through unscaled.
    EXPECT_TRUE(math::Equal(math::ProjectOnPlane(Vec3(1, 2, 3), Vec3(0, 2, 0)), Vec3(1, 0, 3)));
}

TEST(MathTest, SlerpTurnsTheDirectionByTheFractionOfTheAngle) {
    // Against the rotation in double precision, from neighbouring normals to nearly opposite
    // vectors (closer to opposite, the float inputs no longer fix the plane of the turn).
    std::mt19937 rng(7);
    // The generator starts from a fixed seed, so a failing case comes back with the same inputs on
    // the next run.
    std::uniform_real_distribution<double> U(-1.0, 1.0);
    for (double angle :
         {1e-6, 1e-4, 0.01, 0.05, 0.1, 0.19, 0.2, 0.21, 0.3, 1.5, 3.0, 3.14, 3.1415}) {
        for (int i = 0; i < 150; ++i) {
            const glm::dvec3 n = glm::normalize(glm::dvec3(U(rng), U(rng), U(rng)));
            // The cross product makes the axis perpendicular to n. Only then does turning n about
            // it by angle (in radians here) leave n and m exactly that far apart.
            glm::dvec3 axis = glm::normalize(glm::cross(n, glm::dvec3(U(rng), U(rng), U(rng))));
            const glm::dvec3 m = glm::angleAxis(angle, axis) * n;
            // A third of them unit directions (the normals of a mesh, taken as of length 1), a
            // third within some 1e-5 of that, a third of other lengths.
            const int kind = i % 3;
            // In the last third la falls between 0.1 and 0.9 and lb between 1.1 and 1.9, so the
            // two lengths always differ and their blend is tested too.
            const double la = kind == 0   ? 1.0
                              : kind == 1 ? 1.0 + 7e-6 * U(rng)
                                          : 0.5 + U(rng) * 0.4;
            const double lb = kind == 0   ? 1.0
                              : kind == 1 ? 1.0 + 7e-6 * U(rng)
                                          : 1.5 + U(rng) * 0.4;
            const double t = 0.5 + 0.5 * U(rng);
            const Vec3 got = math::Slerp(Vec3(n * la), Vec3(m * lb), static_cast<float>(t));
            // The reference turns n by the fraction t of the angle and blends the lengths
            // linearly: la = 0.5, lb = 1.5 and t = 0.5 give length 1.
            const glm::dvec3 want = (glm::angleAxis(angle * t, axis) * n) * (la + (lb - la) * t);
            // Near opposite the rounding of the inputs alone moves the plane by some 1e-7 / sin.
            const double tolerance = 2e-6 + 5e-7 / std::sin(angle);
            // The error is measured relative to the wanted length. The bound is about 2.5e-6 at
            // angle 1.5 and grows to about 5.4e-3 at 3.1415, where the sine is near zero.
            EXPECT_LT(glm::length(glm::dvec3(got) - want), tolerance * glm::length(want))
                << "angle " << angle << " t " << t;
        }
    }
    EXPECT_EQ(math::Slerp(Vec3(0, 2, 0), Vec3(0, 0, 3), 0.0f), Vec3(0, 2, 0));
}

TEST(MathTest, SmoothDampSettlesWithoutOvershoot) {
    float v = 0, x = 0;
    float maxSeen = 0;
    for (int i = 0; i < 300; ++i) {
        // The velocity v is passed by reference and carries over from call to call, so it must be
        // kept beside x and not reset. The 300 steps of 1/60 s make 5 s, long against the 0.3 s
        // smoothing time.
        x = math::SmoothDamp(x, 10.0f, v, 0.3f, 1.0f / 60.0f);
        maxSeen = std::max(maxSeen, x);
    }
    EXPECT_NEAR(x, 10.0f, 1e-3);
    EXPECT_LE(maxSeen, 10.0f);
}

TEST(MathTest, RandomRangesFollowTheConventionsAndRepeatBySeed) {
    Random::Seed(42);
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        // Whole numbers leave out the upper bound, so 3 to 7 gives 3, 4, 5 or 6; the float form
        // below may return its upper bound. With 2000 draws over four values, both ends are all
        // but certain to turn up.
        int n = Random::Range(3, 7);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 7);
        sawMin |= n == 3;
        sawMaxMinusOne |= n == 6;
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    // An empty range gives back its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::Seed(7);
    int a = Random::Range(0, 1000000);
    // The same seed restarts the sequence, so the first draw after it must equal a.
    Random::Seed(7);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

}  // namespace
}  // namespace sd::test
