#pragma once
// Gives back memory the process keeps but no longer needs.
#include <cstddef>

namespace corvanta::platform {

// Every thread allocates from one heap. Called before any thread starts. The host's threads are
// few and mostly idle; a heap of their own each kept the free space of its busiest moment.
void share_one_heap();

// Hands the heap's free pages back to the system.
void return_free_heap();

// Drops the resident pages lying wholly inside [data, data + size), which must be read-only data
// of the executable's own file: they are read from the file again if touched later.
void drop_file_pages(const void* data, std::size_t size);

}  // namespace corvanta::platform
