// The preference store opened over a file of the input's bytes, every value read back, and
// one value written.

#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sd::log::SetLevel(sd::log::Level::Off);
    const auto dir = sd::fuzz::ScratchDir() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    sd::fuzz::WriteScratch("prefs/" + std::string(sd::PrefStore::kFileName), data, size);
    sd::PrefOpenResult opened = sd::PrefStore::Open(dir);
    if (opened) {
        for (const std::string& key : (*opened.store)->Keys()) {
            (void)(*opened.store)->GetInt(key);
            (void)(*opened.store)->GetFloat(key);
            (void)(*opened.store)->GetString(key);
        }
        (void)(*opened.store)->SetInt("9", 50);
    }
    return 0;
}
