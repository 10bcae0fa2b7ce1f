// Runs inside a fresh mount namespace on a small tmpfs (see PrefStoreKeepTest): stores a value
// while the disk has room, fills the disk until the WAL's shared memory no longer fits, then
// checks that the store still opens, reads and writes. Exit 0 when it did; each other exit
// code names the step that failed.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/PrefStore.h"

namespace {

// Writes a filler file until the disk is full, then gives `room` bytes back.
bool FillLeaving(const std::filesystem::path& filler, off_t room) {
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    std::vector<char> block(4096, 'f');
    off_t size = 0;
    for (int i = 0; i < 1 << 20; ++i) {
        const ssize_t n = write(fd, block.data(), block.size());
        if (n <= 0)
            break;
        size += n;
    }
    const bool ok = size > room && ftruncate(fd, size - room) == 0;
    close(fd);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    const std::filesystem::path dir = argv[1];
    {
        auto opened = sd::PrefStore::Open(dir);
        if (!opened || !(*opened.store)->SetInt("9", 70))
            return 10;
    }
    // Room for the rollback journal of one small write, not for 32 KiB of shared memory.
    if (!FillLeaving(dir / "filler", 16 * 1024))
        return 11;
    {
        sd::log::Capture cap;
        auto opened = sd::PrefStore::Open(dir);
        if (!opened) {
            std::fprintf(stderr, "open failed: %s\n", opened.store.error().c_str());
            return 12;
        }
        if ((*opened.store)->GetInt("9") != 70)
            return 13;
        if (!(*opened.store)->SetInt("9", 71) || !(*opened.store)->SetInt("10", 1))
            return 14;
        if (cap.Count(sd::log::Level::Warning, "rollback journal") != 1)
            return 15;
    }
    auto again = sd::PrefStore::Open(dir);
    if (!again || (*again.store)->GetInt("9") != 71 || (*again.store)->GetInt("10") != 1)
        return 16;
    return 0;
}
