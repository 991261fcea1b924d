#pragma once

#include <cstddef>
#include <string>

namespace fumikura::smtp {

// Reserves room for `size` bytes in `buffer`. For a large buffer (an attachment, or the message
// that carries it) the memory is also offered to the kernel for transparent huge pages: filling
// megabytes of fresh memory page by page costs a page fault for every 4 KiB, which made reading
// and encoding a 10 MB attachment slower than sending it. Only a hint; nothing changes where the
// kernel does not take it.
void reserveLarge(std::string& buffer, std::size_t size);

} // namespace fumikura::smtp
