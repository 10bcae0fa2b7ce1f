/*
 * Compares two meshes field by field, and optionally the work lists of the cuts that made them,
 * and reports the first mismatch as a line of text, empty when there is none. The helpers handle
 * one kind of list apiece and return that same kind of text, so the two public overloads run them
 * in a fixed order and stop at the first non-empty result. The longer overload runs the shorter
 * one first, so a mesh difference hides differences in the cut lists.
 */
#include "slicing/support/MeshCompare.h"

#include <cstring>
#include <sstream>

namespace sd::slicing::testing {

namespace {

// Looks at the stored bytes, not at operator==, so 0.0f and -0.0f count as different while two
// NaNs with the same bits count as equal.
template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <typename T, typename A>
std::string DiffList(const char* name, const std::vector<T, A>& a, const std::vector<T, A>& b) {
    // Sizes must match before the loop, which indexes b with the range of a.
    if (a.size() != b.size()) {
        std::ostringstream s;
        s << name << ": sizes " << a.size() << " vs " << b.size();
        return s.str();
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!SameBits(a[i], b[i])) {
            std::ostringstream s;
            s << name << ": first difference at " << i;
            return s.str();
        }
    }
    return {};
}

std::string DiffIV(const char* name, const std::vector<IndexVector>& a,
                   const std::vector<IndexVector>& b) {
    if (a.size() != b.size())
        return std::string(name) + ": sizes differ";
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].ExactEquals(b[i]))
            return std::string(name) + ": differs at " + std::to_string(i) + " " + a[i].ToString() +
                   " vs " + b[i].ToString();
    return {};
}

std::string DiffSection(const char* name, const std::vector<std::vector<SectionTriangle>>& a,
                        const std::vector<std::vector<SectionTriangle>>& b) {
    // The outer counts are checked first and then each pair of inner sizes, because both lists are
    // indexed with the bounds of a.
    if (a.size() != b.size())
        return std::string(name) + ": submesh counts differ";
    for (std::size_t s = 0; s < a.size(); ++s) {
        if (a[s].size() != b[s].size())
            return std::string(name) + ": sizes differ in submesh " + std::to_string(s);
        for (std::size_t i = 0; i < a[s].size(); ++i)
            if (!(a[s][i] == b[s][i]))
                return std::string(name) + ": differs at " + std::to_string(i);
    }
    return {};
}

}  // namespace

std::string DiffMeshDatas(const SmMeshDatas& a, const SmMeshDatas& b) {
    std::string r;
// Keeps the text in r and returns it from the enclosing function when it is not empty. It expands
// to a bare if, so an else written after a use would bind to that inner if.
#define SD_CHECK(expr)         \
    if (!(r = (expr)).empty()) \
    return r
    SD_CHECK(DiffList("Vertices", a.Vertices, b.Vertices));
    SD_CHECK(DiffList("Normals", a.Normals, b.Normals));
    SD_CHECK(DiffList("Colors", a.Colors, b.Colors));
    SD_CHECK(DiffList("Colors32", a.Colors32, b.Colors32));
    SD_CHECK(DiffList("UV", a.UV, b.UV));
    SD_CHECK(DiffList("UV2", a.UV2, b.UV2));
    SD_CHECK(DiffList("UV3", a.UV3, b.UV3));
    SD_CHECK(DiffList("UV4", a.UV4, b.UV4));
    SD_CHECK(DiffList("Tangents", a.Tangents, b.Tangents));
    SD_CHECK(DiffList("BoneWeights", a.BoneWeights, b.BoneWeights));
    SD_CHECK(DiffList("VerticesWorldPos", a.VerticesWorldPos, b.VerticesWorldPos));
    SD_CHECK(DiffList("PointsLtoW", a.PointsLtoW, b.PointsLtoW));
    if (a.SubMeshes.size() != b.SubMeshes.size())
        return "SubMeshes: counts differ";
    // The name built here is a temporary that lives until the end of the whole condition, which is
    // enough because DiffList copies it into its result.
    for (std::size_t s = 0; s < a.SubMeshes.size(); ++s)
        SD_CHECK(DiffList(("SubMeshes[" + std::to_string(s) + "]").c_str(), a.SubMeshes[s],
                          b.SubMeshes[s]));
    // Presence is compared first so that, past this check, a set a.Bones implies a set b.Bones and
    // both can be dereferenced.
    if (a.Bones.has_value() != b.Bones.has_value())
        return "Bones: presence differs";
    if (a.Bones)
        SD_CHECK(DiffList("Bones", *a.Bones, *b.Bones));
    if (a.Bindposes.has_value() != b.Bindposes.has_value())
        return "Bindposes: presence differs";
    if (a.Bindposes)
        SD_CHECK(DiffList("Bindposes", *a.Bindposes, *b.Bindposes));
    if (a.Materials.has_value() != b.Materials.has_value())
        return "Materials: presence differs";
    if (a.Materials)
        SD_CHECK(DiffList("Materials", *a.Materials, *b.Materials));
    SD_CHECK(DiffList("posPoints", a.posPoints, b.posPoints));
    SD_CHECK(DiffList("negPoints", a.negPoints, b.negPoints));
    SD_CHECK(DiffList("posTriangles", a.posTriangles, b.posTriangles));
    SD_CHECK(DiffList("negTriangles", a.negTriangles, b.negTriangles));
#undef SD_CHECK
    return {};
}

std::string DiffMeshDatas(const SmMeshDatas& a, const CutScratch& ca, const SmMeshDatas& b,
                          const CutScratch& cb) {
    std::string r;
#define SD_CHECK(expr)         \
    if (!(r = (expr)).empty()) \
    return r
    SD_CHECK(DiffMeshDatas(a, b));
    SD_CHECK(DiffIV("slicedCrossEdges", ca.slicedCrossEdges, cb.slicedCrossEdges));
    SD_CHECK(DiffIV("slicedSectionEdgeIndexes", ca.slicedSectionEdgeIndexes,
                    cb.slicedSectionEdgeIndexes));
    SD_CHECK(DiffSection("sectionPosTriangles", ca.sectionPosTriangles, cb.sectionPosTriangles));
    SD_CHECK(DiffSection("sectionNegTriangles", ca.sectionNegTriangles, cb.sectionNegTriangles));
#undef SD_CHECK
    return {};
}

}  // namespace sd::slicing::testing
