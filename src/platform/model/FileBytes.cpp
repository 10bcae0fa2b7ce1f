/*
 * Gives callers the whole content of a regular file as one block of bytes, mapped into memory
 * where mmap works and read into an owned buffer where it does not. Open sets data_ and size_ for
 * either case, and the destructor unmaps what Open mapped.
 */
#include "platform/model/detail/FileBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sd::model::detail {

FileBytes::~FileBytes() {
    if (mapped_)
        ::munmap(mapped_, size_);
}

Result<> FileBytes::Open(const std::string& path, std::size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Fail("cannot open the file");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fail("not a regular file");
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > maxBytes) {
        ::close(fd);
        // The shift rounds down to whole MiB: a limit of 4294967295 bytes is reported as 4095 MiB.
        return Fail("the file is larger than " + std::to_string(maxBytes >> 20) + " MiB");
    }
    if (size > 0) {
        void* m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (m != MAP_FAILED) {
            // A mapping outlives its descriptor, so the file can be closed at once.
            mapped_ = m;
            data_ = static_cast<const char*>(m);
            size_ = size;
            ::close(fd);
            return Ok();
        }
        read_.resize(size);
        std::size_t got = 0;
        // One read may return fewer bytes than asked for, so reading goes on until the size is
        // reached.
        while (got < size) {
            const ssize_t n = ::read(fd, read_.data() + got, size - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got != size) {
            ::close(fd);
            return Fail("cannot read the file");
        }
    }
    ::close(fd);
    data_ = read_.data();
    size_ = read_.size();
    return Ok();
}

}  // namespace sd::model::detail
