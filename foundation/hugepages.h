// Large blocks in 2 MB pages where the kernel allows it: a fresh block of
// hundreds of megabytes then takes a few hundred faults instead of one a 4 KB
// page, each of which costs microseconds on a virtual machine.
// And the heap set to keep large blocks, so that a block made again reuses pages
// already faulted in.
#pragma once

#include <stddef.h>

#include <memory>
#include <vector>

// Asks for large pages over the whole 2 MB pages inside [block, block + bytes)
// (none in a small block). Only advice: nothing changes where it fails.
void AdviseHugePages(void* block, size_t bytes);

// Makes the pages of a block of 8 MB or more in one call, rather than one fault
// at a time by its first writes (the whole 4 KB pages inside it; a smaller block
// is left alone). Only advice: nothing changes where it fails.
void PopulateLargeBlock(void* block, size_t bytes);

// Hands the whole 4 KB pages inside [block, block + bytes) back to the system
// while the block stays allocated, for a part of a block that nothing reads
// again before the block is freed (those pages then read as zeros). Only
// advice: where it fails the pages stay as they were.
void ReleasePages(void* block, size_t bytes);

// Sets the heap for large blocks, once at a program's start: blocks up to 128 MB
// (the faces of half a million triangles are 72 MB) come from the heap instead
// of mappings of their own, and up to 256 MB of freed heap stays with the
// process, so that a command that frees arrays of tens of megabytes and makes
// them again reuses pages already faulted in. The heaps
// grow 64 MB at a time. False where the allocator takes no such settings (a
// sanitizer's).
bool KeepLargeBlocksInHeap();

// std::allocator that gives large blocks the advice above.
template <class T>
struct HugePageAllocator {
  typedef T value_type;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) {}
  T* allocate(size_t n) {
    T* p = std::allocator<T>().allocate(n);
    AdviseHugePages(p, n * sizeof(T));
    return p;
  }
  void deallocate(T* p, size_t n) { std::allocator<T>().deallocate(p, n); }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const HugePageAllocator<U>&) const {
    return false;
  }
};

template <class T>
using HugeVector = std::vector<T, HugePageAllocator<T>>;
