// The building save file: any bytes are either a damaged file (reported, nothing made)
// or records that the writer writes back byte for byte and that read back the same.
#include <cstdlib>
#include <span>

#include "building/BaseEdSaveData.h"
#include "building/EdSaveStream.h"
#include "fuzz/FuzzInput.h"

using namespace Edifex::Core::Saving;

namespace {

bool SameRecords(const std::vector<std::shared_ptr<BaseEdSaveData>>& a,
                 const std::vector<std::shared_ptr<BaseEdSaveData>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto* x = dynamic_cast<const BuildingGroupSaveData*>(a[i].get());
        const auto* y = dynamic_cast<const BuildingGroupSaveData*>(b[i].get());
        if (!x || !y || x->buildingsData != y->buildingsData) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    rolvex_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto records = EdSaveStream::Read(std::span(data, size), error);
    if (!records) {
        if (error.empty()) std::abort();  // a damaged file always says why
        return 0;
    }
    const std::vector<uint8_t> written = EdSaveStream::Write(*records);
    const auto again = EdSaveStream::Read(written, error);
    if (!again || !SameRecords(*records, *again)) std::abort();
    if (EdSaveStream::Write(*again) != written) std::abort();
    return 0;
}
