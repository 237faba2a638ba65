#include "foundation/hugepages.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <string>

namespace {

// Whether the kernel holds a large-page advice for the mapping holding address
// a ("hg" among its flags in /proc/self/smaps); -1 when none holds it.
int Advised(uintptr_t a) {
  FILE* f = fopen("/proc/self/smaps", "r");
  if (!f) return -1;
  char line[512];
  bool in = false;
  int result = -1;
  while (fgets(line, sizeof line, f)) {
    unsigned long lo, hi;
    char c;
    if (sscanf(line, "%lx-%lx%c", &lo, &hi, &c) == 3 && c == ' ') {
      in = lo <= a && a < hi;
      continue;
    }
    if (in && strncmp(line, "VmFlags:", 8) == 0) {
      result = std::string(line).find(" hg") != std::string::npos ? 1 : 0;
      break;
    }
  }
  fclose(f);
  return result;
}

TEST(HugePages, AdviceCoversTheWholeLargePagesInsideTheBlock) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const size_t huge = 2u << 20;
  // A mapping of 8 MB: the block starts 1 MB past a 2 MB boundary.
  void* map = mmap(nullptr, 8 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  const uintptr_t base = ((uintptr_t)map + huge - 1) & ~(uintptr_t)(huge - 1);
  // A kernel without large pages refuses the advice itself.
  if (madvise((void*)(base + 3 * huge), huge, MADV_NOHUGEPAGE) != 0) {
    munmap(map, 8 * huge);
    GTEST_SKIP() << "no large pages here";
  }
  char* block = (char*)(base + huge / 2);
  AdviseHugePages(block, 3 * huge);  // covers [base + 1 MB, base + 7 MB): whole pages base + 2 MB .. + 6 MB
  EXPECT_EQ(Advised(base + huge / 2), 0);
  EXPECT_EQ(Advised(base + huge), 1);
  EXPECT_EQ(Advised(base + 2 * huge + huge / 2), 1);
  EXPECT_EQ(Advised(base + 3 * huge), 0);
  // Too small for a whole large page, or no block: nothing happens.
  AdviseHugePages(block + 4 * huge, huge);
  EXPECT_EQ(Advised(base + 3 * huge), 0);
  AdviseHugePages(nullptr, 8 * huge);
  munmap(map, 8 * huge);
#endif
}

// Only the whole pages inside the range are handed back (they read as zeros);
// the bytes of the pages it cuts stay.
TEST(HugePages, ReleaseHandsBackOnlyTheWholePagesInside) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  const size_t page = 4096;
  char* map = (char*)mmap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  memset(map, 1, 4 * page);
  ReleasePages(map + 100, 3 * page);  // [100, 3 pages + 100): pages 1 and 2 are whole inside
  const struct {
    size_t at;
    char value;
  } rows[] = {{0, 1}, {100, 1}, {page - 1, 1}, {page, 0}, {3 * page - 1, 0}, {3 * page, 1}, {4 * page - 1, 1}};
  for (const auto& r : rows) EXPECT_EQ(map[r.at], r.value) << r.at;
  ReleasePages(map + 1, page);  // no whole page inside
  ReleasePages(nullptr, page);
  EXPECT_EQ(map[page - 1], 1);
  munmap(map, 4 * page);
#endif
}

TEST(HugePages, VectorOfTheAllocatorHoldsItsValues) {
  HugeVector<int> v(3 << 20, 7);
  v.push_back(9);
  EXPECT_EQ(v[0], 7);
  EXPECT_EQ(v[(3 << 20) - 1], 7);
  EXPECT_EQ(v.back(), 9);
  HugeVector<int> w = v;
  EXPECT_EQ(w, v);
}

}  // namespace
