/*
 * Pairs a small heap record, whose address is the handle, with separately allocated bytes that
 * stay put from allocation to release. The lock count is atomic and purely a tally: it neither
 * moves the data nor holds back GlobalFree.
 */
#include "GlobalMem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

struct GlobalBlock {
  static constexpr std::uint32_t kLive = 0x474D454D;  // marks a block that has not been freed
  std::uint32_t magic = kLive;
  std::atomic<int> locks{0};
  std::size_t size = 0;
  void* data = nullptr;
};

namespace {
bool IsLive(HGLOBAL block) { return block != nullptr && block->magic == GlobalBlock::kLive; }
}  // namespace

HGLOBAL GlobalAlloc(unsigned flags, std::size_t size) {
  auto* block = new (std::nothrow) GlobalBlock;
  if (block == nullptr) return nullptr;
  block->size = size;
  // A zero size still asks for one byte, because malloc(0) may return null and would look like
  // exhausted memory.
  block->data = (flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
  if (block->data == nullptr) {
    delete block;
    return nullptr;
  }
  return block;
}

void* GlobalLock(HGLOBAL block) {
  if (!IsLive(block)) return nullptr;
  block->locks.fetch_add(1);
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL block) {
  if (!IsLive(block)) return 0;
  int locks = block->locks.load();
  // A failed exchange reloads locks, and the loop stops at zero, so the count never goes negative.
  while (locks > 0 && !block->locks.compare_exchange_weak(locks, locks - 1)) {
  }
  // locks holds the count before the decrement: 2 returns 1, while 1 or 0 returns 0.
  return locks - 1 > 0 ? 1 : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!IsLive(block)) return block;
  block->magic = 0;
  std::free(block->data);
  delete block;
  return nullptr;
}

int GlobalLockCount(HGLOBAL block) { return IsLive(block) ? block->locks.load() : 0; }
