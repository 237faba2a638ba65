#include "foundation/hugepages.h"

#include <stdint.h>  // Required for: uintptr_t
#include <sys/mman.h>  // Required for: madvise()

void AdviseHugePages(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const uintptr_t huge = (uintptr_t)2 << 20;
  if (!block) return;
  const uintptr_t lo = ((uintptr_t)block + huge - 1) & ~(huge - 1), hi = ((uintptr_t)block + bytes) & ~(huge - 1);
  if (hi > lo) madvise((void*)lo, hi - lo, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}
