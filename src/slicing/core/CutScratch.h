#pragma once
/// The working lists of a cut: what the division hands to the section and cap steps, and the
/// buffers those steps fill and drop. A `SliceTarget` keeps one for its mesh job, so that a
/// long-lived target cut again reuses their room and a cut allocates next to nothing; a collider
/// work item brings its own. The lists are emptied by the cut that uses them: between cuts they
/// hold the most recent cut's values (for statistics and tests). The one exception is the join's
/// slot table, kept free between cuts but for the slots its `touched` list names, so a cut clears
/// only what the last one used.
/// Plain data; one thread at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "slicing/core/CutEdgeTable.h"
#include "slicing/core/IndexVector.h"
#include "slicing/core/SectionTriangle.h"
#include "slicing/core/SliceTypes.h"

namespace sd::slicing {

/// The buffers of joining outline segments into loops (SliceTargetCaps.cpp): the segments' end
/// positions and keys, a hash table from position to the chains of segments that start and end
/// there, and the growing loop.
struct JoinBuffers {
    struct Chain {
        std::int32_t head = -1, tail = -1;
    };
    struct Slot {
        std::uint64_t key = 0;
        Chain from, to;
        bool taken = false;
    };
    std::vector<Slot> slots;  ///< free but for those listed in `touched`
    std::vector<std::size_t> touched;
    std::vector<std::int32_t> nextFrom, nextTo;  ///< the chains, segment to segment
    std::vector<Vec3> fromPos, toPos;
    std::vector<std::uint64_t> keyFrom, keyTo;
    std::vector<std::uint8_t> alive;
    std::vector<std::int32_t> loop;  ///< the loop being joined, grown at both ends
};

struct CutScratch {
    /// Side flag (1 = positive beyond the on-plane tolerance) of each vertex that existed when
    /// the cut classified them; the vertices a cut adds are listed in the piece lists only.
    std::vector<std::uint8_t> sideFlags;
    std::vector<IndexVector> slicedCrossEdges;  ///< cut edges (negative end, positive end)
    /// Outline segments (cut-edge numbers). A vertex on the plane has a cut edge from itself to
    /// itself, so the outline joins it and the crossing points alike.
    std::vector<IndexVector> slicedSectionEdgeIndexes;
    /// Per submesh, the pieces of its divided triangles for each side.
    std::vector<std::vector<SectionTriangle>> sectionPosTriangles, sectionNegTriangles;

    // Buffers of the steps, kept only for their room.
    CutEdgeTable edgeTable;
    std::vector<std::int32_t> divided;  ///< starts of one submesh's divided triangles
    std::vector<float> ratios;          ///< where the plane crosses each cut edge
    std::vector<std::int32_t> posSection, negSection;  ///< section vertex of each cut edge per side
    std::vector<IndexVector> outline;                  ///< outline segments as vertex pairs
    /// Segments of positive triangles' edges lying in the plane, joined to the outline after the
    /// walk (but for an edge between two positive triangles, which opens nothing).
    std::vector<IndexVector> planeEdges;
    std::vector<std::uint64_t> planeEdgeKeys;
    JoinBuffers join;
};

}  // namespace sd::slicing
