/*
 * Turns the two sides of one cut into plain position and index lists, then writes them as two OBJ
 * meshes and a JSON summary. Gather fills only the plane and the two sides; the folder, cut number
 * and target number that Write builds its file names from are the caller's to set in between.
 */
#include "slicing/CutDump.h"

#include <fstream>
#include <string>

#include "platform/core/Log.h"

namespace sd::slicing {

CutDump CutDump::Gather(const SmMeshDatas& copy, const SlicePlane& plane) {
    CutDump d;
    d.plane = plane;
    // One table serves both sides, because each side's triangles are translated before the next
    // side's points overwrite it. A side's points must therefore list every vertex its triangles
    // use.
    std::vector<std::int32_t> map(copy.Vertices.size(), -1);
    auto side = [&](const IndexList& points, const IndexList& triangles, Side& out) {
        out.positions.reserve(points.size());
        for (std::int32_t v : points) {
            map[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(out.positions.size());
            out.positions.push_back(copy.VerticesWorldPos[static_cast<std::size_t>(v)]);
        }
        out.triangles.reserve(triangles.size());
        for (std::int32_t v : triangles) out.triangles.push_back(map[static_cast<std::size_t>(v)]);
    };
    side(copy.posPoints, copy.posTriangles, d.pos);
    side(copy.negPoints, copy.negTriangles, d.neg);
    return d;
}

void CutDump::Write() const {
    const std::string stem = "cut-" + std::to_string(cut) + "-" + std::to_string(target);
    auto open = [&](const std::string& name, std::ofstream& out) {
        out.open(dir / name, std::ios::binary | std::ios::trunc);
        if (!out)
            log::Warning("Cut dump: cannot write {}", (dir / name).string());
        return static_cast<bool>(out);
    };
    auto obj = [&](const Side& s, const char* suffix) {
        std::ofstream out;
        if (!open(stem + suffix, out))
            return;
        for (const Vec3& p : s.positions) out << "v " << p.x << ' ' << p.y << ' ' << p.z << '\n';
        // OBJ counts vertices from 1, so the triangle 0, 1, 2 is written as "f 1 2 3". An
        // incomplete triple at the end is left out.
        for (std::size_t t = 0; t + 2 < s.triangles.size(); t += 3)
            out << "f " << s.triangles[t] + 1 << ' ' << s.triangles[t + 1] + 1 << ' '
                << s.triangles[t + 2] + 1 << '\n';
    };
    obj(pos, "-pos.obj");
    obj(neg, "-neg.obj");
    std::ofstream json;
    // Each file is opened on its own, so a failed OBJ does not keep the summary from being
    // written.
    if (!open(stem + ".json", json))
        return;
    json << "{\"cut\": " << cut << ", \"target\": " << target << ", \"plane\": {\"normal\": ["
         << plane.normal.x << ", " << plane.normal.y << ", " << plane.normal.z
         << "], \"distance\": " << plane.distance
         << "}, \"pos\": {\"vertices\": " << pos.positions.size()
         << ", \"triangles\": " << pos.triangles.size() / 3
         << "}, \"neg\": {\"vertices\": " << neg.positions.size()
         << ", \"triangles\": " << neg.triangles.size() / 3 << "}}\n";
}

}  // namespace sd::slicing
