// Link values: the conversions between kinds, the two-decimal text of reals, and the editor
// marks registered fields carry.

#include <gtest/gtest.h>

#include "platform/core/LinkValue.h"
#include "platform/core/TypeRegistry.h"
#include "toolkit/state/StateFixture.h"

namespace sd::test {
namespace {

// One row of the conversion table: a value, the kind to turn it into, whether that should work,
// and the expected result. The test runs each row through ConvertLinkValue and renders the result
// with Shown, so rows of different kinds can be compared as plain strings. For a refused
// conversion the expected text is left empty and not looked at.
struct Case {
    LinkValue from;
    LinkKind to;
    bool converts;
    std::string expect;  // the result as text, compared through a second conversion
};

// Sets just the x component, which is enough for rows that test whether a vector converts at all.
LinkValue Vec(float x) {
    LinkValue v;
    v.kind = LinkKind::Vec3;
    v.v = {x, 0, 0, 0};
    return v;
}

// Marks the kind as well as the value, so that a wrong kind fails the comparison: the text 12
// shows as '12' in quotes, the integer as 12, and an enum as "enum 12".
std::string Shown(const LinkValue& v) {
    switch (v.kind) {
        case LinkKind::Bool:
            return v.b ? "true" : "false";
        case LinkKind::Int:
            return std::to_string(v.i);
        case LinkKind::Float:
            return FormatLinkReal(v.f);
        case LinkKind::Text:
            return "'" + v.text + "'";
        case LinkKind::Enum:
            return "enum " + std::to_string(v.i);
        default:
            // Vectors, colours and objects share this mark, so a row expecting it proves that the
            // conversion worked but not which numbers came out.
            return "?";
    }
}

TEST_F(StateTest, ConversionsFollowTheLinkRules) {
    LinkValue angry;
    angry.kind = LinkKind::Enum;
    angry.i = 2;
    angry.enumType = typeid(Mood);
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and the text "2.5" gives 2 as
    // well. 3e9 is beyond a 32-bit integer and is refused. A real becomes true when it is not
    // zero, so 0.25 is true although it would round to 0. Mood has values 0 and 2 but not 1, so
    // the integer 1 is refused. Text is read with spaces around it and in either case for truth
    // values, but not with a decimal comma.
    const std::vector<Case> cases = {
        {LinkValue::Float(2.5f), LinkKind::Int, true, "2"},
        {LinkValue::Float(3.5f), LinkKind::Int, true, "4"},
        {LinkValue::Float(-2.5f), LinkKind::Int, true, "-2"},
        {LinkValue::Float(3e9f), LinkKind::Int, false, ""},
        {LinkValue::Int(7), LinkKind::Float, true, "7"},
        {LinkValue::Int(0), LinkKind::Bool, true, "false"},
        {LinkValue::Int(-3), LinkKind::Bool, true, "true"},
        {LinkValue::Float(0.25f), LinkKind::Bool, true, "true"},
        {LinkValue::Bool(true), LinkKind::Int, true, "1"},
        {LinkValue::Bool(true), LinkKind::Float, true, "1"},
        {LinkValue::Text("3.25"), LinkKind::Float, true, "3.25"},
        {LinkValue::Text(" 12 "), LinkKind::Int, true, "12"},
        {LinkValue::Text("2.5"), LinkKind::Int, true, "2"},
        {LinkValue::Text("3,25"), LinkKind::Float, false, ""},
        {LinkValue::Text("abc"), LinkKind::Int, false, ""},
        {LinkValue::Text("nan"), LinkKind::Float, false, ""},
        {LinkValue::Float(0.1f), LinkKind::Text, true, "'0.1'"},
        {LinkValue::Float(-0.0f), LinkKind::Text, true, "'0'"},
        {LinkValue::Int(-42), LinkKind::Text, true, "'-42'"},
        {LinkValue::Text("tRuE"), LinkKind::Bool, true, "true"},
        {LinkValue::Text("FALSE"), LinkKind::Bool, true, "false"},
        {LinkValue::Text("yes"), LinkKind::Bool, false, ""},
        {LinkValue::Bool(false), LinkKind::Text, true, "'False'"},
        {angry, LinkKind::Int, true, "2"},
        {angry, LinkKind::Text, true, "'Angry'"},
        {angry, LinkKind::Float, false, ""},
        {LinkValue::Int(2), LinkKind::Enum, true, "enum 2"},
        {LinkValue::Int(1), LinkKind::Enum, false, ""},
        {LinkValue::Text("Calm"), LinkKind::Enum, true, "enum 0"},
        {LinkValue::Text("Sleepy"), LinkKind::Enum, false, ""},
        {Vec(1), LinkKind::Vec3, true, "?"},
        {Vec(1), LinkKind::Text, false, ""},
        {Vec(1), LinkKind::Color, false, ""},
        {LinkValue::Int(1), LinkKind::Vec3, false, ""},
        {LinkValue::Bool(true), LinkKind::Object, false, ""},
    };
    for (const Case& c : cases) {
        LinkValue out;
        // The enum type is passed for every row, though it matters just where the target is an
        // enum.
        const bool ok = ConvertLinkValue(c.from, c.to, typeid(Mood), out);
        SCOPED_TRACE(Shown(c.from) + " -> " + LinkKindName(c.to));
        // Stops at the first wrong outcome; the trace set above names the row.
        ASSERT_EQ(ok, c.converts);
        if (ok) {
            EXPECT_EQ(Shown(out), c.expect);
        }
    }
}

TEST(LinkFormat, TwoDecimalsRoundHalvesAwayAndNeverShowMinusZero) {
    const std::vector<std::pair<float, std::string>> table = {
        {3.14159f, "3.14"}, {2.125f, "2.13"}, {-2.125f, "-2.13"},
        {-0.004f, "0.00"},  {0.0f, "0.00"},   {-0.0f, "0.00"},
        {5.0f, "5.00"},     {0.125f, "0.13"}, {1e20f, "100000002004087734272.00"},
    };
    for (const auto& [value, text] : table) EXPECT_EQ(FormatTwoDecimals(value), text) << value;
}

TEST_F(StateTest, FieldsCarryTheirLinkKindAndEditorMarks) {
    const TypeInfo* info = TypeRegistry::Get().Find("Gauge");
    ASSERT_NE(info, nullptr);
    const FieldInfo* whole = info->FindField("whole");
    EXPECT_EQ(whole->link.kind, LinkKind::Int);
    EXPECT_TRUE(whole->annotations.minMax);
    EXPECT_EQ(whole->annotations.maxLimit, 10.0f);
    EXPECT_TRUE(info->FindField("real")->annotations.lockable);
    // Read-only at run time is a mark of its own, apart from the plain read-only mark checked on
    // the next line.
    EXPECT_TRUE(info->FindField("label")->annotations.runtimeReadOnly);
    EXPECT_FALSE(info->FindField("flag")->annotations.readOnly);
    EXPECT_EQ(info->FindField("flag")->annotations.maxLimit, 1.0f);
    EXPECT_EQ(info->FindField("mood")->link.kind, LinkKind::Enum);
    EXPECT_EQ(info->FindField("next")->link.kind, LinkKind::Object);
    EXPECT_EQ(info->FindField("tint")->link.kind, LinkKind::Color);

    // A reference field takes only objects of its type.
    Gauge* g = Make("G")->AddComponent<Gauge>();
    // The field description belongs to the type, so the object's own storage is found through
    // address before writing.
    const FieldInfo* next = info->FindField("next");
    LinkValue v;
    v.kind = LinkKind::Object;
    // A Transform on the same game object is still the wrong type, and the write reports false.
    v.object = g->transform();
    EXPECT_FALSE(next->link.write(next->address(g), v));
    v.object = g;
    EXPECT_TRUE(next->link.write(next->address(g), v));
    // The accepted write lands in the real member; a gauge may refer to itself.
    EXPECT_EQ(g->next.Get(), g);
}

}  // namespace
}  // namespace sd::test
