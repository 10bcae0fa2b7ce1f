/*
 * Turns a body recipe in JSON into a skinned, coloured triangle shell with skeleton, bind poses
 * and ragdoll parts, and writes it as glTF. ParseBodyRecipe checks the document and fills a
 * BodyRecipe; BuildBody then lays out bones, places simple solids on them, and samples the solids
 * as one signed field. Polygonise walks that field on a grid to get the surface, and each vertex
 * goes back to the field for its normal, its colour and the bone it belongs to. Bone indices are
 * shared by the solids, the weights, the bind poses and the ragdoll, so bone order must not change
 * once the skeleton is made. Lengths are in metres, with Y up, the figure facing +Z and its left
 * side at negative X.
 */
#include "BodyBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/model/ModelWriter.h"

namespace sd::bake {

// The names a recipe may use as a bone or parent. MakeSkeleton must create a bone for every name
// here, because the recipe's names are later looked up with Find and the answer is used as an
// index without a test for -1. The order is also the order in which MakeSkeleton adds its bones,
// so chain bones start at index 21.
const std::array<const char*, 21> kCanonicalBones = {
    "Hips",       "Spine",  "Chest",      "Neck",       "Head",       "Shoulder_L", "UpperArm_L",
    "LowerArm_L", "Hand_L", "Shoulder_R", "UpperArm_R", "LowerArm_R", "Hand_R",     "UpperLeg_L",
    "LowerLeg_L", "Foot_L", "Toes_L",     "UpperLeg_R", "LowerLeg_R", "Foot_R",     "Toes_R"};

namespace {

using Json = nlohmann::json;

// ---- reading a recipe -------------------------------------------------------------------

struct Reader {
    // A reference, so the file name passed in has to outlive the Reader.
    const std::string& file;
    std::string error;

    // Keeps the first error and ignores later ones, so the message names the place where reading
    // first went wrong. It returns false every time, which lets callers write "return Fail(...)"
    // in a bool function.
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty())
            error = file + ": " + where + ": " + what;
        return false;
    }
    // Reads as double and tests the value before narrowing it to float. Anything beyond 100 either
    // way is refused, which also bounds how far a shape can stretch the grid later. By default 0
    // and negative values are refused too; pass positive = false for coordinates. On failure out
    // keeps its old value.
    bool Number(const Json& j, const std::string& where, float& out, bool positive = true) {
        if (!j.is_number())
            return Fail(where, "not a number");
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::abs(v) > 100.0)
            return Fail(where, "out of range");
        if (positive && v <= 0.0)
            return Fail(where, "must be above 0");
        out = static_cast<float>(v);
        return true;
    }
    // Unlike Number, this accepts zero and negative parts unless told otherwise, since most
    // vectors are offsets. A failure in a later part leaves the earlier parts of out already
    // written, so callers must drop the result.
    bool Vector(const Json& j, const std::string& where, Vec3& out, bool positive = false) {
        if (!j.is_array() || j.size() != 3)
            return Fail(where, "not [x, y, z]");
        for (int k = 0; k < 3; ++k)
            if (!Number(j[static_cast<std::size_t>(k)], where + "[" + std::to_string(k) + "]",
                        out[k], positive))
                return false;
        return true;
    }
    // Accepts exactly "#RRGGBB" in either letter case and sets alpha to 1. For example "#FF8000"
    // gives 255/255 = 1.0, 128/255 = about 0.502 and 0.0; the bytes are only scaled, with no gamma
    // conversion.
    bool Colour(const Json& j, const std::string& where, Vec4& out) {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        if (!j.is_string())
            return Fail(where, "not a colour \"#RRGGBB\"");
        const std::string s = j.get<std::string>();
        if (s.size() != 7 || s[0] != '#')
            return Fail(where, "not a colour \"#RRGGBB\"");
        // Digit pairs start at characters 1, 3 and 5, just after the '#'.
        for (int k = 0; k < 3; ++k) {
            const int hi = hex(s[static_cast<std::size_t>(1 + 2 * k)]);
            const int lo = hex(s[static_cast<std::size_t>(2 + 2 * k)]);
            if (hi < 0 || lo < 0)
                return Fail(where, "not a colour \"#RRGGBB\"");
            out[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out.w = 1.0f;
        return true;
    }
    // A missing key counts as success and leaves the target at the default it already had. A key
    // that is present must pass its reader, which receives the full path, such as "gear[2].blend",
    // for its message.
    template <class F>
    bool Optional(const Json& obj, const char* key, const std::string& where, F read) {
        auto it = obj.find(key);
        return it == obj.end() || read(*it, where + "." + key);
    }
};

bool IsCanonical(const std::string& bone) {
    return std::find_if(kCanonicalBones.begin(), kCanonicalBones.end(),
                        [&](const char* b) { return bone == b; }) != kCanonicalBones.end();
}

// Reads one gear shape. Offsets are relative to the position of its bone, which MakeFigure adds
// later, so nothing here depends on the height of the figure. On failure s may be half filled and
// must not be used.
bool ReadShape(Reader& r, const Json& j, const std::string& where, BodyShape& s) {
    if (!j.is_object())
        return r.Fail(where, "not an object");
    if (!j.contains("shape") || !j["shape"].is_string())
        return r.Fail(where + ".shape", "missing: \"ellipsoid\", \"box\" or \"capsule\"");
    const std::string kind = j["shape"].get<std::string>();
    if (kind == "ellipsoid")
        s.kind = BodyShape::Kind::Ellipsoid;
    else if (kind == "box")
        s.kind = BodyShape::Kind::Box;
    else if (kind == "capsule")
        s.kind = BodyShape::Kind::Capsule;
    else
        return r.Fail(where + ".shape", "\"" + kind + "\" is not ellipsoid, box or capsule");
    if (!j.contains("bone") || !j["bone"].is_string() || !IsCanonical(j["bone"].get<std::string>()))
        return r.Fail(where + ".bone", "missing or not a bone of the skeleton");
    s.bone = j["bone"].get<std::string>();
    // These helpers bind a target to a reader that Optional can call. They capture the target by
    // reference, so it must still exist when the reader runs; here each is used at once.
    auto vec = [&](Vec3& v, bool positive) {
        return [&r, &v, positive](const Json& x, const std::string& w) {
            return r.Vector(x, w, v, positive);
        };
    };
    auto num = [&](float& v, bool positive) {
        return [&r, &v, positive](const Json& x, const std::string& w) {
            return r.Number(x, w, v, positive);
        };
    };
    if (s.kind == BodyShape::Kind::Capsule) {
        if (!j.contains("from") || !j.contains("to") || !j.contains("radius"))
            return r.Fail(where, "a capsule needs from, to and radius");
        if (!r.Vector(j["from"], where + ".from", s.from) ||
            !r.Vector(j["to"], where + ".to", s.to) ||
            !r.Number(j["radius"], where + ".radius", s.radius))
            return false;
        // The end radius starts equal to the first one, so a capsule without radiusTo has an even
        // thickness. This has to come after radius is read.
        s.radiusTo = s.radius;
        if (!r.Optional(j, "radiusTo", where, num(s.radiusTo, true)))
            return false;
    } else {
        if (!j.contains("size"))
            return r.Fail(where + ".size", "missing");
        // The size is required and each part must be above 0, because the ellipsoid's distance
        // divides by it. MakeFigure takes it as full edge lengths for a box but as radii for an
        // ellipsoid.
        if (!r.Optional(j, "centre", where, vec(s.centre, false)) ||
            !r.Vector(j["size"], where + ".size", s.size, true) ||
            !r.Optional(j, "rounding", where, num(s.rounding, true)))
            return false;
    }
    // A blend of exactly 0 is let through by hand, since Number would refuse it. It has a meaning
    // of its own: SmoothMin then joins the shape with a hard crease instead of a fillet.
    return r.Optional(j, "blend", where, [&](const Json& x, const std::string& w) {
        if (x.is_number() && x.get<double>() == 0.0) {
            s.blend = 0.0f;
            return true;
        }
        return r.Number(x, w, s.blend);
    }) && r.Optional(j, "color", where, [&](const Json& x, const std::string& w) {
        return r.Colour(x, w, s.color);
    });
}

// Reads a chain of extra bones hanging from a skeleton bone. N points make N - 1 bones, so 2 to 7
// points give 1 to 6 bones. All points are measured from the parent bone's position, not from the
// point before.
bool ReadChain(Reader& r, const Json& j, const std::string& where, BodyChain& c) {
    if (!j.is_object())
        return r.Fail(where, "not an object");
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty() ||
        j["name"].get<std::string>().size() > 32)
        return r.Fail(where + ".name", "missing");
    c.name = j["name"].get<std::string>();
    if (!j.contains("parent") || !j["parent"].is_string() ||
        !IsCanonical(j["parent"].get<std::string>()))
        return r.Fail(where + ".parent", "missing or not a bone of the skeleton");
    c.parent = j["parent"].get<std::string>();
    if (!j.contains("points") || !j["points"].is_array() || j["points"].size() < 2 ||
        j["points"].size() > 7)
        return r.Fail(where + ".points", "needs 2 to 7 points");
    for (std::size_t i = 0; i < j["points"].size(); ++i) {
        Vec3 p;
        if (!r.Vector(j["points"][i], where + ".points[" + std::to_string(i) + "]", p))
            return false;
        // The gap keeps every segment's length well above zero. MakeFigure divides by that length
        // when it turns a segment into a flat strip.
        if (!c.points.empty() && glm::length(p - c.points.back()) < 0.01f)
            return r.Fail(where + ".points[" + std::to_string(i) + "]",
                          "less than 1 cm from the point before it");
        c.points.push_back(p);
    }
    auto num = [&](float& v) {
        return [&r, &v](const Json& x, const std::string& w) { return r.Number(x, w, v); };
    };
    c.radiusEnd = c.radius;
    if (!r.Optional(j, "radius", where, num(c.radius)))
        return false;
    // Taken again now that radius may have changed, so a chain giving only radius does not taper.
    // Moving this above the read of radius would make it taper towards the default instead.
    c.radiusEnd = c.radius;
    // Thickness and width work as a pair: MakeFigure builds flat strips only when both are above
    // 0, and round capsules from the radii otherwise.
    return r.Optional(j, "radiusEnd", where, num(c.radiusEnd)) &&
           r.Optional(j, "thickness", where, num(c.thickness)) &&
           r.Optional(j, "width", where, num(c.width)) &&
           r.Optional(j, "color", where,
                      [&](const Json& x, const std::string& w) { return r.Colour(x, w, c.color); });
}

}  // namespace

// Shape and range errors are gathered in the Reader, while ok stops the later steps after the
// first failure; a few structural errors return at once. Either way the caller gets one message,
// starting with the file name, and no partly read recipe.
Result<BodyRecipe> ParseBodyRecipe(const Json& doc, const std::string& file) {
    Reader r{file, {}};
    BodyRecipe b;
    if (!doc.is_object())
        return Fail(file + ": not a JSON object");
    if (!doc.contains("name") || !doc["name"].is_string() || doc["name"].get<std::string>().empty())
        return Fail(file + ": name: missing");
    b.name = doc["name"].get<std::string>();
    // The cast matters: passing a negative char to isalnum is undefined behaviour, and bytes of
    // non-ASCII letters can be negative.
    for (char ch : b.name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            return Fail(file + ": name: letters and digits only");
    auto num = [&](float& v) {
        return [&r, &v](const Json& x, const std::string& w) { return r.Number(x, w, v); };
    };
    // Reads [width, depth] into x and y. Both must be above 0, and MakeFigure uses them directly
    // as ellipsoid radii, not as full measures.
    auto pair = [&](Vec2& v) {
        return [&r, &v](const Json& x, const std::string& w) {
            if (!x.is_array() || x.size() != 2)
                return r.Fail(w, "not [width, depth]");
            return r.Number(x[0], w + "[0]", v.x) && r.Number(x[1], w + "[1]", v.y);
        };
    };
    const std::string top = "";
    bool ok = r.Optional(doc, "height", "body", num(b.height)) &&
              r.Optional(doc, "cell", "body", num(b.cell)) &&
              r.Optional(doc, "skin", "body", [&](const Json& x, const std::string& w) {
                  return r.Colour(x, w, b.skin);
              });
    if (ok && doc.contains("proportions")) {
        const Json& p = doc["proportions"];
        if (!p.is_object())
            return Fail(file + ": proportions: not an object");
        const std::string w = "proportions";
        ok = r.Optional(p, "shoulderWidth", w, num(b.shoulderWidth)) &&
             r.Optional(p, "hipWidth", w, num(b.hipWidth)) &&
             r.Optional(p, "chest", w, pair(b.chest)) && r.Optional(p, "waist", w, pair(b.waist)) &&
             r.Optional(p, "pelvis", w, pair(b.pelvis)) && r.Optional(p, "arm", w, num(b.arm)) &&
             r.Optional(p, "forearm", w, num(b.forearm)) && r.Optional(p, "hand", w, num(b.hand)) &&
             r.Optional(p, "thigh", w, num(b.thigh)) && r.Optional(p, "calf", w, num(b.calf)) &&
             r.Optional(p, "neck", w, num(b.neck)) && r.Optional(p, "head", w, num(b.head));
    }
    // The height limits are tested even when the recipe gives no height, so the default has to
    // satisfy them as well. The same holds for the cell below.
    if (ok && (b.height < 1.2f || b.height > 2.4f))
        ok = r.Fail("height", "must be 1.2 to 2.4 m");
    if (ok && (b.cell < 0.01f || b.cell > 0.08f))
        ok = r.Fail("cell", "must be 0.01 to 0.08 m");
    if (ok && doc.contains("gear")) {
        if (!doc["gear"].is_array() || doc["gear"].size() > 64)
            return Fail(file + ": gear: not a list of at most 64 shapes");
        // The ok in the loop condition stops at the first bad shape, so the error index points at
        // it.
        for (std::size_t i = 0; ok && i < doc["gear"].size(); ++i) {
            BodyShape s;
            ok = ReadShape(r, doc["gear"][i], "gear[" + std::to_string(i) + "]", s);
            bool mirror = false;
            if (ok && doc["gear"][i].contains("mirror")) {
                if (!doc["gear"][i]["mirror"].is_boolean())
                    ok = r.Fail("gear[" + std::to_string(i) + "].mirror", "not true or false");
                else
                    mirror = doc["gear"][i]["mirror"].get<bool>();
            }
            if (ok)
                b.gear.push_back(s);
            // The _R shape is already in the list; its twin follows it. Bones mirror by name and
            // offsets by negating x: a centre of (0.05, 0.1, 0) on Hand_R becomes (-0.05, 0.1, 0)
            // on Hand_L. Sizes and radii need no change, since gear boxes stay aligned with the
            // axes. With mirroring, 64 entries can yield up to 128 shapes.
            if (mirror && s.bone.size() > 2 && s.bone.substr(s.bone.size() - 2) == "_R") {
                s.bone = s.bone.substr(0, s.bone.size() - 2) + "_L";
                s.centre.x = -s.centre.x;
                s.from.x = -s.from.x;
                s.to.x = -s.to.x;
                b.gear.push_back(s);
            } else if (mirror) {
                ok = r.Fail("gear[" + std::to_string(i) + "].mirror",
                            "only a _R bone's shape mirrors");
            }
        }
    }
    if (ok && doc.contains("chains")) {
        if (!doc["chains"].is_array())
            return Fail(file + ": chains: not a list");
        for (std::size_t i = 0; ok && i < doc["chains"].size(); ++i) {
            BodyChain c;
            ok = ReadChain(r, doc["chains"][i], "chains[" + std::to_string(i) + "]", c);
            if (ok)
                b.chains.push_back(c);
        }
    }
    // Counts bones, not chains: chains of 4 and 3 points add 3 + 2 = 5. The total is checked even
    // when the recipe has no chains entry, so a total of 0 is refused.
    std::size_t chainBones = 0;
    for (const BodyChain& c : b.chains) chainBones += c.points.size() - 1;
    if (ok && (chainBones < 2 || chainBones > 6))
        ok = r.Fail("chains",
                    "the chains must add 2 to 6 bones (" + std::to_string(chainBones) + ")");
    if (!ok)
        return Fail(r.error);
    (void)top;
    return b;
}

// A linear search that returns the first bone of that name, or -1 when there is none; test the
// result before using it as an index.
int BodyModel::Find(const std::string& bone) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == bone)
            return static_cast<int>(i);
    return -1;
}

namespace {

// ---- the figure as a field ----------------------------------------------------------------

struct Prim {
    // One solid of the figure, already placed in figure space. The kind decides which fields
    // count: c and half for ellipsoids and boxes, axes and round for boxes, and a, b, ra and rb
    // for capsules.
    BodyShape::Kind kind = BodyShape::Kind::Ellipsoid;
    // Index into the skeleton's bones; a vertex nearest this solid starts its weighting from that
    // bone.
    int bone = 0;
    Vec3 c{0.0f}, half{0.1f};
    Mat3 axes{1.0f};  // box: its local axes as columns
    Vec3 a{0.0f}, b{0.0f};
    float ra = 0.0f, rb = 0.0f, round = 0.0f;
    Vec4 color{1.0f};
    // Width of the fillet where this solid joins those before it. It is read only when base is
    // false, as base solids use the figure's baseBlend.
    float blend = 0.0f;
    // True for the built-in anatomy, false for gear and chains. It picks the blend width and who
    // wins the colour in Figure::Value.
    bool base = true;

    // Signed distance from p to the surface, negative inside. It is exact for boxes but an
    // estimate for stretched ellipsoids and tapered capsules; the sign and the zero crossing are
    // what the shell relies on.
    float Distance(const Vec3& p) const {
        switch (kind) {
            case BodyShape::Kind::Ellipsoid: {
                const Vec3 q = p - c;
                // k0 is below 1 inside and above 1 outside, and dividing by k1 turns it into a
                // length. For radii of 0.1 and a point 0.2 from the centre, k0 = 2 and k1 = 20, so
                // the result is 2 * 1 / 20 = 0.1.
                const float k0 = glm::length(q / half);
                const float k1 = glm::length(q / (half * half));
                // At the centre k1 is 0 and the division would fail; the surface is then one
                // smallest radius away.
                if (k1 < 1e-9f)
                    return -std::min(half.x, std::min(half.y, half.z));
                return k0 * (k0 - 1.0f) / k1;
            }
            case BodyShape::Kind::Box: {
                // The transpose undoes the rotation, which holds only while the axes are unit
                // length and at right angles. The box is shrunk by round and grown again by the
                // final subtraction, which rounds the corners without changing its outer size.
                // With half 0.1 and round 0.02, a point 0.15 out along x gives 0.07 - 0.02 = 0.05.
                const Vec3 q = glm::abs(glm::transpose(axes) * (p - c)) - half + Vec3(round);
                return glm::length(glm::max(q, Vec3(0.0f))) +
                       std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - round;
            }
            case BodyShape::Kind::Capsule: {
                const Vec3 pa = p - a, ba = b - a;
                const float len2 = glm::dot(ba, ba);
                // The nearest place on the segment as a fraction from a to b, which also sets the
                // radius there. When both ends coincide it stays 0 and the capsule is a ball of
                // radius ra.
                const float h =
                    len2 > 0.0f ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
                return glm::length(pa - ba * h) - (ra + (rb - ra) * h);
            }
        }
        return 1.0f;
    }
    // Widens lo and hi to include this solid rather than setting them, so the caller starts with
    // lo at the largest float and hi at the smallest. The fillets added by blending are not
    // included.
    void Bounds(Vec3& lo, Vec3& hi) const {
        Vec3 l, h;
        if (kind == BodyShape::Kind::Capsule) {
            const float r = std::max(ra, rb);
            l = glm::min(a, b) - Vec3(r);
            h = glm::max(a, b) + Vec3(r);
        } else {
            // A turned box reaches along each world axis by the sum of its three half edges'
            // shares on that axis.
            Vec3 e = half;
            if (kind == BodyShape::Kind::Box)
                e = glm::abs(axes[0]) * half.x + glm::abs(axes[1]) * half.y +
                    glm::abs(axes[2]) * half.z;
            l = c - e;
            h = c + e;
        }
        lo = glm::min(lo, l);
        hi = glm::max(hi, h);
    }
};

// The smaller of two distances, lowered where they are within k of each other so that the solids
// melt together. At a = b the drop is k / 4: with k = 0.04 the surface swells by 0.01. At a
// difference of 0.02, h is 0.5 and the drop is 0.0025; from 0.04 on it is the plain minimum.
float SmoothMin(float a, float b, float k) {
    if (k <= 0.0f)
        return std::min(a, b);
    const float h = std::max(k - std::abs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

struct Figure {
    std::vector<Prim> prims;
    float baseBlend = 0.04f;

    // The field's value at p (negative inside) and the shape nearest the surface there.
    float Value(const Vec3& p, int* nearest = nullptr) const {
        // Solids are folded in one by one, so their order affects the result: each joins all the
        // ones before it with its own blend width. The first simply replaces the starting value.
        float d = std::numeric_limits<float>::max();
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < prims.size(); ++i) {
            const Prim& q = prims[i];
            const float e = q.Distance(p);
            if (d == std::numeric_limits<float>::max())
                d = e;
            else
                d = SmoothMin(d, e, q.base ? baseBlend : q.blend);
            // Gear in front of the skin wins its colour where the two are close.
            const float rank = q.base ? e : e - 0.002f;
            // Compares signed distances, so deep inside several solids the one that encloses the
            // point most wins. The strict test gives ties to the earlier solid. With no solids,
            // nearest is left untouched.
            if (rank < best) {
                best = rank;
                if (nearest)
                    *nearest = static_cast<int>(i);
            }
        }
        return d;
    }
    // Central differences over 1.5 mm each way, costing six field evaluations. The result is not
    // divided by the step, so only its direction is meaningful; it points outward, because the
    // field grows that way.
    Vec3 Gradient(const Vec3& p) const {
        const float h = 0.0015f;
        return Vec3(Value(p + Vec3(h, 0, 0)) - Value(p - Vec3(h, 0, 0)),
                    Value(p + Vec3(0, h, 0)) - Value(p - Vec3(0, h, 0)),
                    Value(p + Vec3(0, 0, h)) - Value(p - Vec3(0, 0, h)));
    }
};

// ---- the skeleton --------------------------------------------------------------------------

struct Skeleton {
    std::vector<BodyBone> bones;
    int Find(const std::string& n) const {
        for (std::size_t i = 0; i < bones.size(); ++i)
            if (bones[i].name == n)
                return static_cast<int>(i);
        return -1;
    }
    // Parents must be added before their children, since the parent is looked up by name at once.
    // An empty or unknown parent gives -1, which marks a root. Returns the new bone's index.
    int Add(const std::string& name, const std::string& parent, Vec3 position, Vec3 end,
            bool chain = false) {
        BodyBone b;
        b.name = name;
        b.parent = parent.empty() ? -1 : Find(parent);
        b.position = position;
        b.end = end;
        b.chain = chain;
        bones.push_back(b);
        return static_cast<int>(bones.size()) - 1;
    }
};

Skeleton MakeSkeleton(const BodyRecipe& r) {
    const float s = r.height / 1.8f;
    Skeleton k;
    const Vec3 hips(0, 0.98f * s, 0), spine(0, 1.1f * s, 0), chest(0, 1.26f * s, 0),
        neck(0, 1.5f * s, 0), head(0, 1.58f * s, 0);
    k.Add("Hips", "", hips, spine);
    k.Add("Spine", "Hips", spine, chest);
    k.Add("Chest", "Spine", chest, neck);
    k.Add("Neck", "Chest", neck, head);
    k.Add("Head", "Neck", head, head + Vec3(0, 0.2f * s, 0));
    const float armY = 1.45f * s;
    for (const char* side : {"_L", "_R"}) {
        // The side names are "_L" and "_R", so character 1 tells them apart, and left lies at
        // negative x.
        const float x = side[1] == 'L' ? -1.0f : 1.0f;
        const std::string sd = side;
        const Vec3 shoulder(0.04f * x, armY, 0), upper(r.shoulderWidth * x, armY, 0),
            lower((r.shoulderWidth + 0.28f * s) * x, armY, 0),
            hand((r.shoulderWidth + 0.53f * s) * x, armY, 0);
        k.Add("Shoulder" + sd, "Chest", shoulder, upper);
        k.Add("UpperArm" + sd, "Shoulder" + sd, upper, lower);
        k.Add("LowerArm" + sd, "UpperArm" + sd, lower, hand);
        k.Add("Hand" + sd, "LowerArm" + sd, hand, hand + Vec3(0.15f * s * x, 0, 0));
    }
    for (const char* side : {"_L", "_R"}) {
        const float x = (side[1] == 'L' ? -1.0f : 1.0f) * r.hipWidth;
        const std::string sd = side;
        const Vec3 upper(x, 0.93f * s, 0), lower(x, 0.51f * s, 0), foot(x, 0.09f * s, 0),
            toes(x, 0.025f * s, 0.13f * s);
        k.Add("UpperLeg" + sd, "Hips", upper, lower);
        k.Add("LowerLeg" + sd, "UpperLeg" + sd, lower, foot);
        k.Add("Foot" + sd, "LowerLeg" + sd, foot, toes);
        k.Add("Toes" + sd, "Foot" + sd, toes, toes + Vec3(0, 0, 0.07f * s));
    }
    // Four points p0 to p3 become the bones name_1, name_2 and name_3, running p0-p1, p1-p2 and
    // p2-p3, each the parent of the next. The offset is always the position of the body bone, even
    // for later links.
    for (const BodyChain& c : r.chains) {
        const Vec3 at = k.bones[static_cast<std::size_t>(k.Find(c.parent))].position;
        std::string parent = c.parent;
        for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
            const std::string name = c.name + "_" + std::to_string(i + 1);
            k.Add(name, parent, at + c.points[i], at + c.points[i + 1], true);
            parent = name;
        }
    }
    return k;
}

// Places the solids on the skeleton: anatomy first, then gear, then chains. That order matters,
// because Figure::Value blends each solid into those before it. The skeleton must come from the
// same recipe, as bones are looked up by name without a check.
Figure MakeFigure(const BodyRecipe& r, const Skeleton& k) {
    const float s = r.height / 1.8f;
    Figure f;
    f.baseBlend = 0.04f * s;
    auto pos = [&](const char* bone) {
        return k.bones[static_cast<std::size_t>(k.Find(bone))].position;
    };
    auto ellipsoid = [&](const std::string& bone, Vec3 c, Vec3 radii) {
        Prim p;
        p.kind = BodyShape::Kind::Ellipsoid;
        p.bone = k.Find(bone);
        p.c = c;
        p.half = radii;
        p.color = r.skin;
        f.prims.push_back(p);
    };
    auto capsule = [&](const std::string& bone, Vec3 a, Vec3 b, float ra, float rb) {
        Prim p;
        p.kind = BodyShape::Kind::Capsule;
        p.bone = k.Find(bone);
        p.a = a;
        p.b = b;
        p.ra = ra;
        p.rb = rb;
        p.color = r.skin;
        f.prims.push_back(p);
    };
    // Takes full edge lengths. The rounding is capped at 95 % of the smallest half edge, so the
    // inner box that Prim::Distance shrinks to keeps a positive size.
    auto box = [&](const std::string& bone, Vec3 c, Vec3 size, float round) {
        Prim p;
        p.kind = BodyShape::Kind::Box;
        p.bone = k.Find(bone);
        p.c = c;
        p.half = size * 0.5f;
        p.round = std::min(round, std::min(p.half.x, std::min(p.half.y, p.half.z)) * 0.95f);
        p.color = r.skin;
        f.prims.push_back(p);
    };
    // The recipe's [width, depth] pairs act as radii: a chest of [0.17, 0.12] is 34 cm wide and 24
    // cm deep before blending. The torso ellipsoids overlap, and baseBlend smooths the seams.
    ellipsoid("Hips", pos("Hips"), Vec3(r.pelvis.x, 0.12f * s, r.pelvis.y));
    ellipsoid("Spine", pos("Spine") + Vec3(0, 0.05f * s, 0), Vec3(r.waist.x, 0.13f * s, r.waist.y));
    ellipsoid("Chest", pos("Chest") + Vec3(0, 0.1f * s, 0), Vec3(r.chest.x, 0.17f * s, r.chest.y));
    capsule("Neck", pos("Neck") - Vec3(0, 0.03f * s, 0), pos("Head") + Vec3(0, 0.04f * s, 0),
            r.neck, r.neck * 0.9f);
    ellipsoid("Head", pos("Head") + Vec3(0, 0.1f * s, 0.01f * s),
              Vec3(r.head * 0.85f, r.head, r.head * 0.95f));
    // The nose gives the face a front a player can read at a glance.
    capsule("Head", pos("Head") + Vec3(0, 0.09f * s, r.head * 0.85f),
            pos("Head") + Vec3(0, 0.06f * s, r.head * 0.98f), 0.018f * s, 0.022f * s);
    for (const char* side : {"_L", "_R"}) {
        const std::string sd = side;
        const float x = side[1] == 'L' ? -1.0f : 1.0f;
        const Vec3 shoulder = pos(("Shoulder" + sd).c_str()),
                   upper = pos(("UpperArm" + sd).c_str()), lower = pos(("LowerArm" + sd).c_str()),
                   hand = pos(("Hand" + sd).c_str());
        capsule("Shoulder" + sd, shoulder - Vec3(0, 0.015f * s, 0), upper + Vec3(0.02f * x, 0, 0),
                r.arm * 1.05f, r.arm * 1.2f);
        // The upper arm ends at nearly the radius where the forearm begins, so the elbow shows no
        // step; the thigh and calf meet in the same way.
        capsule("UpperArm" + sd, upper, lower, r.arm, r.forearm * 1.05f);
        capsule("LowerArm" + sd, lower, hand, r.forearm, r.forearm * 0.78f);
        box("Hand" + sd, hand + Vec3(0.06f * s * x, -0.005f * s, 0.005f * s),
            Vec3(2.4f * r.hand, 1.9f * r.hand, 2.0f * r.hand), 0.6f * r.hand);
    }
    for (const char* side : {"_L", "_R"}) {
        const std::string sd = side;
        const Vec3 upper = pos(("UpperLeg" + sd).c_str()), lower = pos(("LowerLeg" + sd).c_str()),
                   foot = pos(("Foot" + sd).c_str()), toes = pos(("Toes" + sd).c_str());
        capsule("UpperLeg" + sd, upper, lower, r.thigh, r.calf * 1.05f);
        capsule("LowerLeg" + sd, lower, foot, r.calf, r.calf * 0.65f);
        box("Foot" + sd, foot + Vec3(0, -0.045f * s, 0.03f * s),
            Vec3(0.095f * s, 0.09f * s, 0.19f * s), 0.03f * s);
        box("Toes" + sd, toes + Vec3(0, 0, 0.035f * s), Vec3(0.09f * s, 0.05f * s, 0.08f * s),
            0.02f * s);
    }
    for (const BodyShape& g : r.gear) {
        Prim p;
        p.kind = g.kind;
        p.bone = k.Find(g.bone);
        const Vec3 at = k.bones[static_cast<std::size_t>(p.bone)].position;
        p.c = at + g.centre;
        // The same size means different things by kind: 0.2 gives a box 20 cm across but an
        // ellipsoid 40 cm across.
        p.half = g.kind == BodyShape::Kind::Box ? g.size * 0.5f : g.size;
        p.round = std::min(g.rounding, std::min(p.half.x, std::min(p.half.y, p.half.z)) * 0.95f);
        p.a = at + g.from;
        p.b = at + g.to;
        p.ra = g.radius;
        p.rb = g.radiusTo;
        p.color = g.color;
        p.blend = g.blend;
        p.base = false;
        f.prims.push_back(p);
    }
    for (const BodyChain& c : r.chains) {
        for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
            const int bone = k.Find(c.name + "_" + std::to_string(i + 1));
            const BodyBone& b = k.bones[static_cast<std::size_t>(bone)];
            // Fractions of the way along the chain at which this segment starts and ends, counted
            // by points and not by length.
            const float t0 = static_cast<float>(i) / static_cast<float>(c.points.size() - 1);
            const float t1 = static_cast<float>(i + 1) / static_cast<float>(c.points.size() - 1);
            Prim p;
            p.bone = bone;
            p.color = c.color;
            p.blend = 0.02f * s;
            p.base = false;
            if (c.thickness > 0.0f && c.width > 0.0f) {
                // A flat strip: a box from joint to joint, its width across the figure.
                const Vec3 along = b.end - b.position;
                const float len = glm::length(along);
                const Vec3 u = along / len;
                // The figure's sideways axis with its part along the segment removed, so width and
                // length stand at right angles. A segment running sideways leaves nothing of it,
                // and the forward axis takes over below.
                Vec3 w = math::Normalize(math::ProjectOnPlane(Vec3(1, 0, 0), u));
                if (w == Vec3(0.0f))
                    w = Vec3(0, 0, 1);
                p.kind = BodyShape::Kind::Box;
                // The columns are width, length and thickness. The cross product of two
                // perpendicular unit vectors completes a pure rotation, as Prim::Distance needs.
                p.axes = Mat3(w, u, glm::cross(w, u));
                p.c = (b.position + b.end) * 0.5f;
                // Strips widen by up to a quarter towards the free end. In a chain of three
                // segments the midpoints lie at 1/6, 1/2 and 5/6, giving about 1.04, 1.13 and 1.21
                // times the width.
                const float width = c.width * (1.0f + 0.25f * (t0 + t1) * 0.5f);
                // Half a thickness is added at both ends so that neighbouring strips overlap at
                // the joint and leave no gap when the chain bends there.
                p.half = Vec3(width * 0.5f, len * 0.5f + c.thickness * 0.5f, c.thickness * 0.5f);
                p.round = c.thickness * 0.45f;
            } else {
                p.kind = BodyShape::Kind::Capsule;
                p.a = b.position;
                p.b = b.end;
                // Each capsule starts with the radius at which the one before ended. From 0.03 to
                // 0.01 over three segments, the middle one runs from about 0.023 to 0.017.
                p.ra = c.radius + (c.radiusEnd - c.radius) * t0;
                p.rb = c.radius + (c.radiusEnd - c.radius) * t1;
            }
            f.prims.push_back(p);
        }
    }
    return f;
}

// ---- the shell: marching tetrahedra over a grid --------------------------------------------

struct Shell {
    // Vertices are shared: each group of three indices in triangles refers into this list.
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> triangles;
};

// Grid corners one body may sample: far more than any fighter needs, few enough to stay fast.
constexpr std::int64_t kMaxGridPoints = 4'000'000;

// Samples the field at grid corners, then splits each cube into six tetrahedra and puts a vertex
// wherever a tetrahedron edge changes sign. A tetrahedron has no ambiguous cases, so the pieces
// join into a closed surface.
Result<Shell> Polygonise(const Figure& f, float cell) {
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Prim& p : f.prims) p.Bounds(lo, hi);
    // The margin leaves room for fillets that swell past the solids' own bounds. A surface
    // reaching the border of the grid would be cut off there and leave the shell open.
    lo -= Vec3(2.0f * cell);
    hi += Vec3(2.0f * cell);
    // Corners, not cells: an extent of 1.0 at a cell of 0.03 needs 34 cells and therefore 35
    // corners.
    const int nx = static_cast<int>(std::ceil((hi.x - lo.x) / cell)) + 1;
    const int ny = static_cast<int>(std::ceil((hi.y - lo.y) / cell)) + 1;
    const int nz = static_cast<int>(std::ceil((hi.z - lo.z) / cell)) + 1;
    // Multiplied in 64 bits and tested before the values are allocated, since far-off gear can
    // make the product too large for an int: 30,000 corners a side would be 27 trillion.
    if (static_cast<std::int64_t>(nx) * ny * nz > kMaxGridPoints)
        return Fail("the figure spans more than " + std::to_string(kMaxGridPoints) +
                    " grid corners at its cell (a shape too far out or a cell too fine)");
    // Corners are numbered along x first, then y, then z. With nx = 10 and ny = 20, corner (3, 2,
    // 1) is (1 * 20 + 2) * 10 + 3 = 223.
    auto id = [&](int x, int y, int z) { return (static_cast<std::int64_t>(z) * ny + y) * nx + x; };
    auto at = [&](int x, int y, int z) {
        return lo +
               Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) * cell;
    };
    std::vector<float> value(static_cast<std::size_t>(nx) * ny * nz);
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                float v = f.Value(at(x, y, z));
                // A corner exactly on the surface is taken as outside, so every crossing is a
                // clean sign change.
                if (v == 0.0f)
                    v = 1e-7f;
                value[static_cast<std::size_t>(id(x, y, z))] = v;
            }
    Shell shell;
    // Maps a grid edge to its vertex, so all tetrahedra around that edge reuse one vertex. Without
    // it the shell would fall apart into loose triangles.
    std::unordered_map<std::int64_t, std::uint32_t> edgeVertex;
    const std::int64_t total = static_cast<std::int64_t>(nx) * ny * nz;
    // Puts the lower corner id first, so an edge has the same key whichever end it is named from.
    auto crossing = [&](std::int64_t a, std::int64_t b, const Vec3& pa, const Vec3& pb) {
        if (a > b) {
            return std::pair{b, a};
        }
        (void)pa;
        (void)pb;
        return std::pair{a, b};
    };
    auto vertexOn = [&](std::int64_t a, const Vec3& pa, std::int64_t b, const Vec3& pb) {
        auto [i, j] = crossing(a, b, pa, pb);
        // Unique because j is below total, and small enough: with at most 4 million corners the
        // key stays under 1.6e13.
        const std::int64_t key = i * total + j;
        auto it = edgeVertex.find(key);
        if (it != edgeVertex.end())
            return it->second;
        // The positions follow the same swap as the ids, so p belongs to i and q to j.
        const Vec3& p = i == a ? pa : pb;
        const Vec3& q = i == a ? pb : pa;
        // The two values always differ in sign here, so fi - fj cannot be 0. With fi = -0.01 and
        // fj = 0.03, t is -0.01 / -0.04 = 0.25, a quarter of the way from p to q.
        const float fi = value[static_cast<std::size_t>(i)],
                    fj = value[static_cast<std::size_t>(j)];
        // Kept off the grid corners so no triangle shrinks to nothing.
        const float t = std::clamp(fi / (fi - fj), 0.04f, 0.96f);
        const auto index = static_cast<std::uint32_t>(shell.positions.size());
        shell.positions.push_back(p + (q - p) * t);
        edgeVertex.emplace(key, index);
        return index;
    };
    // Corners may come in any order: if the triangle's normal points against the outward
    // direction, two corners are swapped, so all faces wind the same way.
    auto emit = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vec3& outward) {
        const Vec3 n = glm::cross(shell.positions[b] - shell.positions[a],
                                  shell.positions[c] - shell.positions[a]);
        if (glm::dot(n, outward) < 0.0f)
            std::swap(b, c);
        shell.triangles.insert(shell.triangles.end(), {a, b, c});
    };
    // The cube's six tetrahedra around its diagonal from corner 0 to corner 7 (corner bits: x 1,
    // y 2, z 4); neighbouring cubes split their shared faces the same way.
    static const int kTets[6][4] = {{0, 1, 3, 7}, {0, 1, 5, 7}, {0, 2, 3, 7},
                                    {0, 2, 6, 7}, {0, 4, 5, 7}, {0, 4, 6, 7}};
    for (int z = 0; z + 1 < nz; ++z)
        for (int y = 0; y + 1 < ny; ++y)
            for (int x = 0; x + 1 < nx; ++x) {
                std::int64_t cid[8];
                Vec3 cp[8];
                float cv[8];
                // Cubes wholly inside or wholly outside hold no surface and are skipped, which is
                // the case for most of the grid.
                bool any = false, all = true;
                for (int c = 0; c < 8; ++c) {
                    const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
                    cid[c] = id(x + dx, y + dy, z + dz);
                    cp[c] = at(x + dx, y + dy, z + dz);
                    cv[c] = value[static_cast<std::size_t>(cid[c])];
                    any = any || cv[c] < 0.0f;
                    all = all && cv[c] < 0.0f;
                }
                if (!any || all)
                    continue;
                for (const auto& tet : kTets) {
                    int in[4], out[4], ni = 0, no = 0;
                    // Sorts the four corners into inside and outside; only the counter of the
                    // chosen list moves on. A split of 1 to 3 gives one triangle, and 2 to 2 gives
                    // a quad.
                    for (int v : tet) (cv[v] < 0.0f ? in[ni++] : out[no++]) = v;
                    if (ni == 0 || no == 0)
                        continue;
                    Vec3 ci(0.0f), co(0.0f);
                    for (int k = 0; k < ni; ++k) ci += cp[in[k]];
                    for (int k = 0; k < no; ++k) co += cp[out[k]];
                    // From the middle of the inside corners to the middle of the outside ones, a
                    // reliable outward direction for winding the triangles.
                    const Vec3 outward = co / static_cast<float>(no) - ci / static_cast<float>(ni);
                    auto v = [&](int a, int b) { return vertexOn(cid[a], cp[a], cid[b], cp[b]); };
                    if (ni == 1 || no == 1) {
                        // The corner alone on its side; the surface cuts the three edges that
                        // leave it.
                        const int lone = ni == 1 ? in[0] : out[0];
                        const int* others = ni == 1 ? out : in;
                        emit(v(lone, others[0]), v(lone, others[1]), v(lone, others[2]), outward);
                    } else {
                        // Four crossings in a ring; split along the shorter diagonal.
                        const std::uint32_t p0 = v(in[0], out[0]), p1 = v(in[0], out[1]),
                                            p2 = v(in[1], out[1]), p3 = v(in[1], out[0]);
                        // Neighbours in the ring share a corner of the tetrahedron, so the ring's
                        // sides lie in its faces and match the next tetrahedron. Both diagonals
                        // run through its inside, which is why either may be chosen without
                        // opening a gap.
                        const auto& P = shell.positions;
                        if (glm::length(P[p0] - P[p2]) <= glm::length(P[p1] - P[p3])) {
                            emit(p0, p1, p2, outward);
                            emit(p0, p2, p3, outward);
                        } else {
                            emit(p0, p1, p3, outward);
                            emit(p1, p2, p3, outward);
                        }
                    }
                }
            }
    return shell;
}

// Distance to the segment, not to the endless line: the clamp makes points beyond an end measure
// to that end. A segment of zero length acts as the point a.
float SegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 ba = b - a;
    const float len2 = glm::dot(ba, ba);
    const float h = len2 > 0.0f ? std::clamp(glm::dot(p - a, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - a - ba * h);
}

// Four weights per vertex, heaviest first, from the bone that carries the shape under the
// vertex and its nearest neighbours in the skeleton (so a thigh never follows the other leg).
BoneWeight Weigh(const Vec3& p, int owner, const std::vector<BodyBone>& bones) {
    // The owner is always a candidate, so the list is never empty.
    std::vector<int> candidates{owner};
    const BodyBone& o = bones[static_cast<std::size_t>(owner)];
    // Chain vertices may lean on the body bone they hang from, but body vertices never follow a
    // chain bone; otherwise a swinging chain would drag the skin along. The children below are
    // filtered by the same rule.
    if (o.parent >= 0 && (o.chain || !bones[static_cast<std::size_t>(o.parent)].chain))
        candidates.push_back(o.parent);
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].parent == owner && (o.chain || !bones[i].chain))
            candidates.push_back(static_cast<int>(i));
    std::vector<std::pair<float, int>> w;
    for (int c : candidates) {
        const BodyBone& b = bones[static_cast<std::size_t>(c)];
        // Weight falls with the fourth power of distance, so changes stay close to the joints:
        // distances of 0.02 and 0.04 give 16 to 1, or about 94 % and 6 %. The 4 mm floor avoids
        // dividing by 0 on the bone itself.
        const float d = std::max(SegmentDistance(p, b.position, b.end), 0.004f);
        w.emplace_back(1.0f / (d * d * d * d), c);
    }
    // Equal weights are ordered by bone index, so the same recipe yields the same output each
    // time.
    std::stable_sort(w.begin(), w.end(), [](const auto& a, const auto& b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    if (w.size() > 4)
        w.resize(4);
    float sum = 0.0f;
    for (const auto& e : w) sum += e.first;
    // Influences under 2 % only add skinning cost; they are dropped and the rest scaled up.
    while (w.size() > 1 && w.back().first < 0.02f * sum) {
        // The sum shrinks with each dropped bone, so the next one is measured against what remains
        // and the final weights still add up to 1.
        sum -= w.back().first;
        w.pop_back();
    }
    BoneWeight out;
    float total = 0.0f;
    for (std::size_t k = 0; k < w.size(); ++k) {
        out.index[k] = static_cast<std::uint32_t>(w[k].second);
        out.weight[k] = w[k].first / sum;
        total += out.weight[k];
    }
    // Gives the rounding error of the divisions to the heaviest bone, so the weights sum to 1 as
    // closely as float allows.
    out.weight[0] += 1.0f - total;
    // The rounding share may tip a near tie; the slots stay heaviest first.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3 - a; ++b)
            if (out.weight[static_cast<std::size_t>(b)] <
                out.weight[static_cast<std::size_t>(b + 1)]) {
                std::swap(out.weight[static_cast<std::size_t>(b)],
                          out.weight[static_cast<std::size_t>(b + 1)]);
                std::swap(out.index[static_cast<std::size_t>(b)],
                          out.index[static_cast<std::size_t>(b + 1)]);
            }
    return out;
}

// Ragdoll shapes by bone; toes and chains have none.
RagdollPart::Shape PartShape(const std::string& bone) {
    if (bone == "Head")
        return RagdollPart::Shape::Sphere;
    // rfind with position 0 is a starts-with test, so it covers both sides of the hand and the
    // foot.
    if (bone == "Hips" || bone == "Spine" || bone == "Chest" || bone.rfind("Hand", 0) == 0 ||
        bone.rfind("Foot", 0) == 0)
        return RagdollPart::Shape::Box;
    return RagdollPart::Shape::Capsule;
}

// Index of the longest component, 0 for x, 1 for y and 2 for z, whatever its sign. Ties go to x
// before y and to y before z.
int DominantAxis(const Vec3& v) {
    const Vec3 a = glm::abs(v);
    return a.x >= a.y && a.x >= a.z ? 0 : (a.y >= a.z ? 1 : 2);
}

// Fits one collision shape per body bone around the vertices it carries, then shares out the total
// mass by volume. carrier holds one bone index per vertex of body.mesh, and the shapes are
// relative to the bone's position, so positions must be final before this runs.
void FitRagdoll(BodyModel& body, const std::vector<int>& carrier) {
    const auto& P = body.mesh.positions;
    float volume = 0.0f;
    for (std::size_t b = 0; b < body.bones.size(); ++b) {
        const BodyBone& bone = body.bones[b];
        if (bone.chain || bone.name.rfind("Toes", 0) == 0)
            continue;
        std::vector<Vec3> local;
        for (std::size_t v = 0; v < P.size(); ++v)
            if (carrier[v] == static_cast<int>(b))
                local.push_back(P[v] - bone.position);
        if (local.empty())
            continue;
        Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (const Vec3& q : local) {
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
        RagdollPart part;
        part.bone = static_cast<int>(b);
        part.shape = PartShape(bone.name);
        float v = 0.0f;
        if (part.shape == RagdollPart::Shape::Box) {
            part.centre = (lo + hi) * 0.5f;
            // At least 2 cm per side, so a flat patch of vertices still gives a box with volume.
            part.size = glm::max(hi - lo, Vec3(0.02f));
            v = part.size.x * part.size.y * part.size.z;
        } else if (part.shape == RagdollPart::Shape::Sphere) {
            part.centre = (lo + hi) * 0.5f;
            float r = 0.0f;
            // The mean distance of the vertices rather than the farthest, so a nose or a helmet
            // crest does not inflate the ball.
            for (const Vec3& q : local) r += glm::length(q - part.centre);
            part.radius = std::max(0.02f, r / static_cast<float>(local.size()));
            v = 4.0f / 3.0f * 3.14159265f * part.radius * part.radius * part.radius;
        } else {
            const int axis = DominantAxis(bone.end - bone.position);
            part.direction = axis;
            // The line through the vertices' middle along the bone's axis; the radius their
            // mean distance from it.
            Vec3 mid(0.0f);
            for (const Vec3& q : local) mid += q;
            mid /= static_cast<float>(local.size());
            float r = 0.0f;
            for (const Vec3& q : local) {
                Vec3 d = q - mid;
                // Dropping the part along the bone leaves the distance from the axis line.
                d[axis] = 0.0f;
                r += glm::length(d);
            }
            part.radius = std::max(0.015f, r / static_cast<float>(local.size()));
            part.centre = mid;
            // Along the axis the middle of the extent is used instead of the mean, which would
            // drift towards the end with more vertices.
            part.centre[axis] = (lo[axis] + hi[axis]) * 0.5f;
            // The height includes both round caps and is kept 1 cm above the diameter, so the
            // cylinder between them stays positive. With an extent of 0.08 and a radius of 0.05 it
            // becomes 0.11, leaving a cylinder of 0.01.
            part.height = std::max(hi[axis] - lo[axis], 2.0f * part.radius + 0.01f);
            const float cyl = part.height - 2.0f * part.radius;
            v = 3.14159265f * part.radius * part.radius * cyl +
                4.0f / 3.0f * 3.14159265f * part.radius * part.radius * part.radius;
        }
        // Holds the volume for now; the loop at the end turns it into mass once the total is
        // known.
        part.mass = v;
        volume += v;
        body.ragdoll.push_back(part);
    }
    // Each part gets its share of the volume, so the masses add up to kRagdollMass. The minimum
    // sizes above keep the divisor above 0 whenever there is a part.
    for (RagdollPart& part : body.ragdoll) part.mass = kRagdollMass * part.mass / volume;
}

}  // namespace

// Runs the whole build. The order is strict: the shell is lowered to the floor and the bones are
// moved and snapped before weights, bind poses and ragdoll are derived from them.
Result<BodyModel> BuildBody(const BodyRecipe& recipe) {
    const Skeleton k = MakeSkeleton(recipe);
    const Figure figure = MakeFigure(recipe, k);
    // The recipe's cell is meant for a 1.8 m figure and grows with height: 0.03 becomes 0.04 at
    // 2.4 m. This keeps the level of detail about the same for tall and short figures.
    Result<Shell> polygonised = Polygonise(figure, recipe.cell * recipe.height / 1.8f);
    if (!polygonised)
        return Fail(polygonised.error());
    Shell shell = std::move(*polygonised);
    const std::size_t triangles = shell.triangles.size() / 3;
    if (triangles < 5000 || triangles > 15000)
        return Fail("the shell has " + std::to_string(triangles) +
                    " triangles, outside 5,000 to 15,000 (change cell)");
    // Soles on y = 0 exactly: the grid leaves the lowest vertices a little above it.
    float lowest = std::numeric_limits<float>::max();
    for (const Vec3& p : shell.positions) lowest = std::min(lowest, p.y);
    BodyModel body;
    body.name = recipe.name;
    body.bones = k.bones;
    for (Vec3& p : shell.positions) p.y -= lowest;
    // Bones on a tenth-of-a-millimetre grid: the rig template writes them to that precision,
    // and its bones must stand exactly where the bind poses put them.
    const auto snap = [](Vec3 v) { return glm::round(v * 10000.0f) / 10000.0f; };
    // The bones sink by the same amount as the shell. Only the position is snapped; the end serves
    // just for distances and directions and keeps its full precision.
    for (BodyBone& b : body.bones) {
        b.position.y -= lowest;
        b.end.y -= lowest;
        b.position = snap(b.position);
    }
    model::FlatMesh& m = body.mesh;
    // Counted before the positions are moved out of the shell in the next step.
    const std::size_t n = shell.positions.size();
    m.positions = std::move(shell.positions);
    m.normals.resize(n);
    m.colors.resize(n);
    m.uvs[0].resize(n);
    m.boneWeights.resize(n);
    std::vector<int> carrier(n);
    // The figure's solids were never lowered, so points are raised again before asking the field.
    // Weigh gets the lowered position instead, because it compares with the lowered bones; mixing
    // the two would shift colours or weights by this amount.
    const Vec3 shift(0, lowest, 0);
    for (std::size_t v = 0; v < n; ++v) {
        const Vec3 p = m.positions[v] + shift;
        int nearest = 0;
        figure.Value(p, &nearest);
        const Prim& prim = figure.prims[static_cast<std::size_t>(nearest)];
        m.normals[v] = math::Normalize(figure.Gradient(p));
        // Where the field is flat there is no direction to take, so the normal points up rather
        // than staying zero.
        if (m.normals[v] == Vec3(0.0f))
            m.normals[v] = Vec3(0, 1, 0);
        m.colors[v] = prim.color;
        // A front projection: the cut caps bring their own coordinates.
        m.uvs[0][v] =
            Vec2(m.positions[v].x / recipe.height + 0.5f, m.positions[v].y / recipe.height);
        m.boneWeights[v] = Weigh(m.positions[v], prim.bone, body.bones);
        // The carrier is the heaviest bone after weighting, which near a joint can differ from the
        // bone of the nearest solid. It feeds both the vertex counts checked below and the ragdoll
        // fit.
        carrier[v] = static_cast<int>(m.boneWeights[v].index[0]);
        ++body.bones[static_cast<std::size_t>(carrier[v])].vertices;
    }
    m.submeshes = {std::move(shell.triangles)};
    m.submeshMaterials = {-1};
    // Fills the per-bone arrays in skeleton order, since the weights refer to bones by index. A
    // bone that is heaviest for no vertex fails the build, which can happen when a larger
    // neighbour swallows its solid.
    for (const BodyBone& b : body.bones) {
        if (b.vertices == 0)
            return Fail("bone \"" + b.name + "\" carries no vertex");
        // Bones stand unturned in the T-pose, so a bind pose only moves to the bone.
        m.bindposes.push_back(glm::translate(Mat4(1.0f), -b.position));
        m.boneWorld.push_back(glm::translate(Mat4(1.0f), b.position));
        m.boneNames.push_back(b.name);
        m.boneNodes.push_back(-1);
    }
    FitRagdoll(body, carrier);
    return body;
}

// Works on a copy, so the caller's body keeps its own handedness and can still be used afterwards.
Result<> WriteBodyModel(const BodyModel& body, const std::string& path) {
    // glTF is right-handed: mirror X (the reader mirrors it back), keeping faces outward.
    model::FlatMesh f = body.mesh;
    const Mat4 S = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
    for (Vec3& p : f.positions) p.x = -p.x;
    for (Vec3& nrm : f.normals) nrm.x = -nrm.x;
    // glTF counts v from the top of the image, while the shell's v grows upward from the feet.
    for (Vec2& uv : f.uvs[0]) uv.y = 1.0f - uv.y;
    // Mirroring turns every triangle inside out; swapping two corners restores the winding to
    // match the mirrored normals.
    for (auto& sm : f.submeshes)
        for (std::size_t t = 0; t + 2 < sm.size(); t += 3) std::swap(sm[t + 1], sm[t + 2]);
    // S is its own inverse, so multiplying on both sides restates the matrix in mirrored space: a
    // shift of x by -0.2 becomes +0.2. Multiplying on one side only would leave a reflection in
    // the bone matrices.
    for (Mat4& b : f.bindposes) b = S * b * S;
    for (Mat4& w : f.boneWorld) w = S * w * S;
    return model::WriteFlatMesh(path, f, {.generator = "saberduel-bake"});
}

}  // namespace sd::bake
