/*
 * Holds the one save record in a function-local static and builds it on the first request.
 */
#include "persistence/SLS.h"

#include <memory>

namespace sd::persistence {
namespace {
std::unique_ptr<SData>& Record() {
    static std::unique_ptr<SData> record;
    return record;
}
}  // namespace

SData& SLS::Data() {
    auto& record = Record();
    if (!record)
        record.reset(new SData());
    return *record;
}

void SLS::ResetForTests() {
    Record().reset();
    // Otherwise the rebuilt record would take its keys from "17" on instead of "0".
    SData::Count = 0;
}

}  // namespace sd::persistence
