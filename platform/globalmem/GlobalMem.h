#pragma once
// Global memory blocks with a lock count, as the sender's wave headers and sample buffers use them.
// A handle names a block; GlobalLock gives its address and counts the lock. Any thread may call.
#include <cstddef>
#include <cstdint>

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;
using BOOL = int;

constexpr unsigned GMEM_MOVEABLE = 0x0002;
constexpr unsigned GMEM_ZEROINIT = 0x0040;
constexpr unsigned GMEM_DDESHARE = 0x2000;

// A new block of size bytes, zeroed when GMEM_ZEROINIT is given; null when memory runs out.
HGLOBAL GlobalAlloc(unsigned flags, std::size_t size);
// The block's address, with its lock count raised by one; null for a null or freed handle.
void* GlobalLock(HGLOBAL block);
// Lowers the lock count; nonzero while the block stays locked.
BOOL GlobalUnlock(HGLOBAL block);
// Releases the block; null on success, the handle itself when it could not be freed.
HGLOBAL GlobalFree(HGLOBAL block);
// The lock count of a block (0 for a null handle); for tests.
int GlobalLockCount(HGLOBAL block);
