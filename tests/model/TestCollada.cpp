/*
 * Builds a COLLADA document as one string in memory and writes it to disk in a single step, so a
 * file is opened only once the text is complete. Geometry comes first, then a skin controller if
 * the mesh has joints, then a scene whose Body node refers by id to the controller or to the bare
 * geometry. The joint list feeds the name array, the inverse bind array and the nested joint
 * nodes, which have to agree. A second function derives such a mesh from the glTF column, reusing
 * its world matrices so that both formats hold the same pose.
 */
#include "model/TestCollada.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "model/TestGltf.h"

#include <array>
#include <cstdio>
#include <string>

namespace sd::model::testing {

namespace {

// Collada matrices are written row by row.
void PutMatrix(std::string& out, const Mat4& m) {
    char buf[32];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // GLM indexes columns first, so m[c][r] with r in the outer loop gives row order: a
            // translation's x, held in m[3][0], comes out fourth. Nine significant digits let a
            // float read back exactly.
            std::snprintf(buf, sizeof buf, "%.9g ", m[c][r]);
            out += buf;
        }
}

// Writes the joints whose parent is the given index and recurses into each, turning the flat list
// into nested nodes. Each call scans the whole list, so a child may stand before its parent.
// Starting from -1, a joint is reached only if its parent chain ends in exactly -1.
void PutJointNodes(std::string& out, const ColladaMesh& m, int parent) {
    for (std::size_t j = 0; j < m.joints.size(); ++j) {
        if (m.joints[j].parent != parent)
            continue;
        const std::string& n = m.joints[j].name;
        // The skin's name array refers to joints by sid and the skeleton links by id, so both
        // carry the name. It goes in unescaped and must be unique, without spaces or XML markup
        // characters.
        out += "<node id=\"" + n + "\" name=\"" + n + "\" sid=\"" + n + "\" type=\"JOINT\">";
        out += "<matrix sid=\"transform\">";
        PutMatrix(out, m.joints[j].local);
        out += "</matrix>";
        PutJointNodes(out, m, static_cast<int>(j));
        out += "</node>\n";
    }
}

}  // namespace

bool WriteCollada(const std::string& path, const ColladaMesh& m) {
    // One joint is enough to make the mesh skinned; vertexJoints and vertexWeights must then have
    // an entry for each position. Without joints they are not read.
    const bool skinned = !m.joints.empty();
    std::string out;
    out.reserve(m.positions.size() * 40 + m.triangles.size() * 8 + 4096);
    out +=
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
        "<asset><unit name=\"meter\" meter=\"1\"/><up_axis>Y_UP</up_axis></asset>\n"
        "<library_geometries><geometry id=\"mesh\" name=\"mesh\"><mesh>\n"
        "<source id=\"mesh-pos\"><float_array id=\"mesh-pos-array\" count=\"" +
        std::to_string(3 * m.positions.size()) + "\">";
    char buf[64];
    for (const Vec3& p : m.positions) {
        std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g ", p.x, p.y, p.z);
        out += buf;
    }
    // The float array counts single numbers but its accessor counts vertices: 44 positions give
    // 132 and 44.
    out += "</float_array><technique_common><accessor source=\"#mesh-pos-array\" count=\"" +
           std::to_string(m.positions.size()) +
           "\" stride=\"3\"><param name=\"X\" type=\"float\"/><param name=\"Y\" "
           "type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor></technique_common>"
           "</source>\n<vertices id=\"mesh-vtx\"><input semantic=\"POSITION\" "
           "source=\"#mesh-pos\"/></vertices>\n<triangles count=\"" +
           std::to_string(m.triangles.size() / 3) +
           "\"><input semantic=\"VERTEX\" source=\"#mesh-vtx\" offset=\"0\"/><p>";
    for (std::uint32_t i : m.triangles) {
        out += std::to_string(i);
        out += ' ';
    }
    out += "</p></triangles>\n</mesh></geometry></library_geometries>\n";

    if (skinned) {
        const std::size_t nj = m.joints.size();
        out +=
            "<library_controllers><controller id=\"skin\"><skin source=\"#mesh\">"
            "<bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>\n"
            "<source id=\"skin-joints\"><Name_array id=\"skin-joints-array\" count=\"" +
            std::to_string(nj) + "\">";
        for (const ColladaJoint& j : m.joints) out += j.name + " ";
        out += "</Name_array><technique_common><accessor source=\"#skin-joints-array\" count=\"" +
               std::to_string(nj) +
               "\" stride=\"1\"><param name=\"JOINT\" type=\"name\"/></accessor>"
               "</technique_common></source>\n<source id=\"skin-binds\"><float_array "
               "id=\"skin-binds-array\" count=\"" +
               std::to_string(16 * nj) + "\">";
        // The matrices must follow the order of the names above, since joint and inverse bind
        // matrix are paired by index.
        for (const ColladaJoint& j : m.joints) PutMatrix(out, j.inverseBind);
        out += "</float_array><technique_common><accessor source=\"#skin-binds-array\" count=\"" +
               std::to_string(nj) +
               "\" stride=\"16\"><param name=\"TRANSFORM\" type=\"float4x4\"/></accessor>"
               "</technique_common></source>\n";
        // The three strings grow together: weights holds the values, vcount the number of
        // influences per vertex, and v the pairs of joint index and weight index. If nw is 7, a
        // vertex with joints 0 and 1 at 0.5 each adds 2 to vcount and "0 7 1 8" to v.
        std::string weights, vcount, v;
        std::size_t nw = 0;
        for (std::size_t i = 0; i < m.positions.size(); ++i) {
            int used = 0;
            for (int s = 0; s < 4; ++s) {
                // Unused slots are dropped, so weights of 1, 0, 0, 0 give one influence. A vertex
                // with no positive weight still gets a 0 in vcount, which keeps the later vertices
                // aligned.
                if (m.vertexWeights[i][s] <= 0.0f)
                    continue;
                std::snprintf(buf, sizeof buf, "%.9g ", m.vertexWeights[i][s]);
                weights += buf;
                v += std::to_string(m.vertexJoints[i][static_cast<std::size_t>(s)]) + " " +
                     std::to_string(nw++) + " ";
                ++used;
            }
            vcount += std::to_string(used) + " ";
        }
        out += "<source id=\"skin-weights\"><float_array id=\"skin-weights-array\" count=\"" +
               std::to_string(nw) + "\">" + weights +
               "</float_array><technique_common><accessor source=\"#skin-weights-array\" "
               "count=\"" +
               std::to_string(nw) +
               "\" stride=\"1\"><param name=\"WEIGHT\" type=\"float\"/></accessor>"
               "</technique_common></source>\n<joints><input semantic=\"JOINT\" "
               "source=\"#skin-joints\"/><input semantic=\"INV_BIND_MATRIX\" "
               "source=\"#skin-binds\"/></joints>\n<vertex_weights count=\"" +
               std::to_string(m.positions.size()) +
               "\"><input semantic=\"JOINT\" source=\"#skin-joints\" offset=\"0\"/><input "
               "semantic=\"WEIGHT\" source=\"#skin-weights\" offset=\"1\"/><vcount>" +
               vcount + "</vcount><v>" + v +
               "</v></vertex_weights></skin></controller></library_controllers>\n";
    }

    out += "<library_visual_scenes><visual_scene id=\"scene\" name=\"scene\">\n";
    if (skinned) {
        out += "<node id=\"Armature\" name=\"Armature\"><matrix sid=\"transform\">";
        PutMatrix(out, m.armature);
        out += "</matrix>\n";
        PutJointNodes(out, m, -1);
        out += "</node>\n<node id=\"Body\" name=\"Body\"><instance_controller url=\"#skin\">";
        // The controller needs the top joints as starting points for looking up the names in its
        // joint array.
        for (std::size_t j = 0; j < m.joints.size(); ++j)
            if (m.joints[j].parent < 0)
                out += "<skeleton>#" + m.joints[j].name + "</skeleton>";
        out += "</instance_controller></node>\n";
    } else {
        out += "<node id=\"Body\" name=\"Body\"><instance_geometry url=\"#mesh\"/></node>\n";
    }
    out +=
        "</visual_scene></library_visual_scenes>\n"
        "<scene><instance_visual_scene url=\"#scene\"/></scene>\n</COLLADA>\n";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The file is closed first, even after a short write. Closing flushes buffered data, so a full
    // disk may show up only here.
    return std::fclose(f) == 0 && ok;
}

// Reads nodeWorld as armature, root, upper; the Body node's matrix at index 3 is left out, as
// skinning does not use it.
ColladaMesh ColladaColumn(const SkinnedColumn& column) {
    ColladaMesh dae;
    dae.positions = column.positions;
    dae.triangles = column.triangles;
    dae.armature = column.nodeWorld[0];
    // Must repeat the root and upper offsets of ScaledArmatureColumn, because the column keeps the
    // posed world matrices but not the bind pose of the upper joint.
    const Mat4 rootLocal = glm::translate(Mat4(1.0f), Vec3(0.003f, 0, 0));
    const Mat4 upperBind = column.nodeWorld[1] * glm::translate(Mat4(1.0f), Vec3(0, 0, 0.01f));
    const Mat4 meshBind = column.nodeWorld[1];
    // The mesh is bound at the root, so Root's inverse bind comes out as identity and Upper's as a
    // shift of -0.01 along z, apart from rounding. Upper's local matrix is its world matrix seen
    // from the root, which includes the bend.
    dae.joints = {{"Root", -1, rootLocal, glm::inverse(column.nodeWorld[1]) * meshBind},
                  {"Upper", 0, glm::inverse(column.nodeWorld[1]) * column.nodeWorld[2],
                   glm::inverse(upperBind) * meshBind}};
    for (const Vec3& p : column.positions) {
        // Same ramp as in ScaledArmatureColumn: z of 0.008 gives 0, 0.010 gives 0.5 and 0.012
        // gives 1, moving the weight from Root to Upper.
        const float t = std::clamp((p.z - 0.008f) / 0.004f, 0.0f, 1.0f);
        dae.vertexJoints.push_back({0, 1, 0, 0});
        dae.vertexWeights.push_back({1.0f - t, t, 0, 0});
    }
    return dae;
}

}  // namespace sd::model::testing
