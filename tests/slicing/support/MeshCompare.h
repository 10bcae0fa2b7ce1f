#pragma once
/// Bit-exact comparison of two mesh copies after a cut, for the reference-cut tests and the
/// benchmark.

#include <string>

#include "slicing/core/CutScratch.h"
#include "slicing/core/SmMeshDatas.h"

namespace sd::slicing::testing {

/// Empty when every field of the two copies is identical to the bit; else the first difference.
std::string DiffMeshDatas(const SmMeshDatas& a, const SmMeshDatas& b);
/// The same, and the lists of the two cuts that made them.
std::string DiffMeshDatas(const SmMeshDatas& a, const CutScratch& ca, const SmMeshDatas& b,
                          const CutScratch& cb);

}  // namespace sd::slicing::testing
