#include "foundation/hugepages.h"

#include <malloc.h>  // Required for: mallopt()
#include <stdint.h>  // Required for: uintptr_t
#include <sys/mman.h>  // Required for: madvise()
#include <unistd.h>    // Required for: sysconf()

#if defined(__linux__)
namespace {

// Gives the whole units of `unit` bytes within [block, block + bytes) the advice.
void AdviseWithin(void* block, size_t bytes, uintptr_t unit, int advice) {
  const uintptr_t lo = ((uintptr_t)block + unit - 1) & ~(unit - 1), hi = ((uintptr_t)block + bytes) & ~(unit - 1);
  if (hi > lo) madvise((void*)lo, hi - lo, advice);
}

}  // namespace
#endif

void AdviseHugePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (block) AdviseWithin(block, bytes, (uintptr_t)2 << 20, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

void PopulateLargeBlock(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (block && bytes >= ((size_t)8 << 20)) AdviseWithin(block, bytes, 4096, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}

void ReleasePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  // The system's page: the kernel clears whole pages of it.
  static const size_t page = size_t(sysconf(_SC_PAGESIZE));
  if (block && page) AdviseWithin(block, bytes, page, MADV_DONTNEED);
#else
  (void)block;
  (void)bytes;
#endif
}

bool KeepLargeBlocksInHeap() {
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD) && defined(M_TOP_PAD)
  // A fixed threshold also ends glibc's own raising of it, which follows the
  // blocks freed so far and so differs from one run to the next.
  const bool mmap = mallopt(M_MMAP_THRESHOLD, 128 << 20) == 1;
  const bool trim = mallopt(M_TRIM_THRESHOLD, 256 << 20) == 1;
  // A thread's heap is made writable whole (64 MB) when it is made, and the
  // main heap grows by 64 MB at a time: growing them a little at a time
  // changes the mapping each time, which stops every core running one of the
  // program's threads (the workers' first calls spent most of their time so).
  const bool pad = mallopt(M_TOP_PAD, 64 << 20) == 1;
  return mmap && trim && pad;
#else
  return false;
#endif
}
