#include "Memory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace fumikura::smtp {

namespace {

// Below this, huge pages do not pay (one huge page is 2 MiB).
constexpr std::size_t largeBuffer = std::size_t{4} << 20;

} // namespace

void reserveLarge(std::string& buffer, std::size_t size) {
    buffer.reserve(size);
    if (size < largeBuffer)
        return;
    // madvise() takes whole pages: the part of the buffer that lies on them.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t last = (start + buffer.capacity()) / page * page;
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace fumikura::smtp
