#pragma once
/// Mesh generators for the slicing tests, the benchmark and the tool test: closed spheres (UV and
/// geodesic), a wavy flower-section sphere whose cut outline is long and not convex, tori, boxes
/// with integer grid coordinates and seams, open patches, and a skinned chain of capsules with four
/// bone influences per vertex. All meshes are wound counter-clockwise seen from outside. Any
/// thread.

#include <cstdint>
#include <random>
#include <vector>

#include "slicing/core/SliceTypes.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd::slicing::testing {

/// Unit UV sphere at the origin: `lon` >= 3 columns, `lat` >= 2 rows, one vertex per pole. With
/// `seam`, the first column is duplicated (same positions, other texture coordinates).
MeshArrays UvSphere(int lon, int lat, bool seam);
/// Unit geodesic sphere: every icosahedron face divided into frequency^2 triangles (20 f^2 in all).
MeshArrays Icosphere(int frequency);
/// An icosphere whose cross-section across Y is a flower of `petals` petals and whose equator
/// band waves up and down: a plane y = 0 meets it along a long, non-convex outline.
MeshArrays WavySphere(int frequency, int petals, float petalAmp, float waveFreq, float waveAmp);
/// A torus around Y: `nu` segments around, `nv` around the tube.
MeshArrays Torus(int nu, int nv, float R, float r);
/// A closed box [0,nx] x [0,ny] x [0,nz] with a vertex at every integer point of its faces; each
/// face has its own vertices, so the box edges are seams.
MeshArrays GridBox(int nx, int ny, int nz);
/// An open patch in the XZ plane, [0,nx] x [0,nz], with a random height field of amplitude `h`.
MeshArrays OpenPatch(int nx, int nz, float h, std::mt19937_64& rng);
/// A closed capsule along Y from y0 to y1 (hemispheres included).
MeshArrays Capsule(float radius, float y0, float y1, int lon, int latPerCap, int rings);

/// The meshes one after the other, all in submesh 0.
MeshArrays Merge(const std::vector<MeshArrays>& parts);
/// Applies a matrix to positions (and normals, tangents by its linear part).
void TransformMesh(MeshArrays& m, const Mat4& t);
/// Fills attribute sets picked by the bits of `mask` (1 normals, 2 colours, 4 byte colours,
/// 8 uv, 16 uv2, 32 uv3, 64 uv4, 128 tangents) with smooth values.
void AddAttributes(MeshArrays& m, unsigned mask, std::mt19937_64& rng);
/// Spreads the triangles of submesh 0 over `count` submeshes at random.
void SplitSubmeshes(MeshArrays& m, int count, std::mt19937_64& rng);

/// A skinned test mesh: arrays with bone weights and bind poses, its bone ids and a pose.
struct SkinnedMesh {
    MeshArrays mesh;
    std::vector<BoneId> bones;
    PoseSnapshot pose;
};
/// `count` capsules in a chain along Y, one bone per capsule end, each vertex weighted to its four
/// nearest bones; the pose bends every joint by `bendDegrees`.
SkinnedMesh CapsuleChain(int count, int lon, int latPerCap, int rings, float bendDegrees);
/// Random bone weights (one to four influences, sum 1) over `boneCount` bones and a random pose.
SkinnedMesh SkinRandomly(MeshArrays m, int boneCount, std::mt19937_64& rng);

}  // namespace sd::slicing::testing
