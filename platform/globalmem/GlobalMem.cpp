#include "GlobalMem.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>

struct GlobalBlock {
  std::atomic<int> locks{0};
  std::size_t size = 0;
  void* data = nullptr;
};

namespace {

// The blocks not yet freed. A handle is looked up here before it is used, so that a freed or
// made-up handle is answered without reading the memory it points to.
std::mutex liveMutex;
std::unordered_set<HGLOBAL>& LiveBlocks() {
  static auto* blocks = new std::unordered_set<HGLOBAL>;  // outlives every static destructor
  return *blocks;
}

bool IsLive(HGLOBAL block) {
  std::scoped_lock lock(liveMutex);
  return block != nullptr && LiveBlocks().count(block) > 0;
}

}  // namespace

HGLOBAL GlobalAlloc(unsigned flags, std::size_t size) {
  auto* block = new (std::nothrow) GlobalBlock;
  if (block == nullptr) return nullptr;
  block->size = size;
  block->data =
      (flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1) : std::malloc(size ? size : 1);
  if (block->data == nullptr) {
    delete block;
    return nullptr;
  }
  std::scoped_lock lock(liveMutex);
  LiveBlocks().insert(block);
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
  {
    std::scoped_lock lock(liveMutex);
    if (block == nullptr || LiveBlocks().erase(block) == 0) return block;
  }
  std::free(block->data);
  delete block;
  return nullptr;
}

int GlobalLockCount(HGLOBAL block) { return IsLive(block) ? block->locks.load() : 0; }
