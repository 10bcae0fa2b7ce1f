// Registry properties: values reached through getters and setters, found by name through the
// bases, refusing a value of another kind.

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "platform/core/LinkValue.h"
#include "platform/core/Transform.h"

namespace sd::test {
namespace {

TEST_F(CoreTest, PropertiesReadAndWriteThroughTheObjectsOwnCalls) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto* holder = b->AddComponent<Holder>();
    const TypeInfo* transform = TypeRegistry::Get().Of<Transform>();
    ASSERT_NE(transform, nullptr);

    LinkValue v;
    v.kind = LinkKind::Vec3;
    v.v = Vec4(1, 2, 3, 0);
    // A Vec3 travels in the first three parts of the Vec4, and the kind says how to read them. The
    // result of set tells whether the value was taken.
    ASSERT_TRUE(transform->FindProperty("position")->set(*a->transform(), v));
    EXPECT_EQ(a->transform()->position(), Vec3(1, 2, 3));

    LinkValue parent;
    parent.kind = LinkKind::Object;
    parent.object = a->transform();
    ASSERT_TRUE(transform->FindProperty("parent")->set(*b->transform(), parent));
    EXPECT_EQ(b->transform()->parent(), a->transform());
    // B stood at the origin when it got its parent. A is at (1, 2, 3) with no turn or scale, so
    // B's local position becomes 0 - (1, 2, 3) = (-1, -2, -3).
    transform->FindProperty("localPosition")->get(*b->transform(), v);
    EXPECT_EQ(Vec3(v.v), Vec3(-1, -2, -3)) << "the world pose stays";

    const TypeInfo* holderType = holder->GetTypeInfo();
    const PropertyInfo* enabled = holderType->FindProperty("enabled");  // from Behaviour
    ASSERT_NE(enabled, nullptr);
    EXPECT_FALSE(enabled->set(*holder, LinkValue::Int(0))) << "a whole number is no truth value";
    // A refused write must leave the old value in place, so the component is still enabled until a
    // real Bool arrives on the next line.
    EXPECT_TRUE(holder->IsEnabled());
    EXPECT_TRUE(enabled->set(*holder, LinkValue::Bool(false)));
    EXPECT_FALSE(holder->IsEnabled());
    EXPECT_EQ(holderType->FindProperty("speed"), nullptr) << "fields are not properties";
}

}  // namespace
}  // namespace sd::test
