#pragma once
/// The world-space sides of one cut written to files for inspection (`--cut-dump DIR`):
/// `cut-<n>-<i>-pos.obj`, `cut-<n>-<i>-neg.obj` and `cut-<n>-<i>.json` for cut n of target i.
/// Gathered on the mesh job's worker, written by a job of its own; plain data, any thread.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "slicing/core/SlicePlane.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd::slicing {

struct CutDump {
    std::filesystem::path dir;
    int cut = 0;
    int target = 0;
    SlicePlane plane;
    struct Side {
        std::vector<Vec3> positions;          ///< world space
        std::vector<std::int32_t> triangles;  ///< three per triangle, into `positions`
    } pos, neg;

    /// The two pieces of a divided mesh copy, at the pose of the cut.
    static CutDump Gather(const SmMeshDatas& copy, const SlicePlane& plane);
    /// Writes the three files; a file that cannot be written is one warning line.
    void Write() const;
};

}  // namespace sd::slicing
