// The heap as the editor and the viewer set it at start-up: a block of 48 MB,
// above the largest threshold glibc sets itself (32 MB), comes from the heap
// rather than a mapping of its own, and stays with the heap when freed; the
// heap grows 64 MB at a time. Exits 77 (skipped) where the allocator takes no
// settings.
#include <malloc.h>  // Required for: mallinfo2()
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/hugepages.h"

int main() {
  if (!KeepLargeBlocksInHeap()) {
    puts("the allocator takes no settings");
    return 77;
  }
  const size_t mapped = mallinfo2().hblkhd;
  const size_t bytes = size_t(48) << 20;
  char* block = static_cast<char*>(malloc(bytes));
  if (!block) return 1;
  memset(block, 1, bytes);
  const size_t held = mallinfo2().hblkhd;
  printf("mapped blocks: %zu bytes before, %zu with the block (%d)\n", mapped, held, block[bytes - 1]);
  free(block);
  const size_t kept = mallinfo2().fordblks;
  printf("free heap after its release: %zu bytes\n", kept);
  // Blocks of 1 MB until the heap grows: it grows by 64 MB at least.
  const size_t arena = mallinfo2().arena;
  size_t grown = 0;
  for (int k = 0; k < 1024 && grown == 0; ++k) {
    void* small = malloc(size_t(1) << 20);
    if (!small) return 1;
    grown = mallinfo2().arena - arena;
  }
  printf("the heap grew by %zu bytes\n", grown);
  return held == mapped && kept >= bytes && grown >= (size_t(64) << 20) ? 0 : 1;
}
