// GrowTable: a table of plain entries with a fixed capacity whose storage is allocated
// as the entries are written; entries never written read as zero.
#pragma once

#include <stdlib.h>  // Required for: realloc(), free()
#include <string.h>  // Required for: memset()

template <class T, int N>
class GrowTable {
 public:
  GrowTable() = default;
  GrowTable(const GrowTable&) = delete;
  GrowTable& operator=(const GrowTable&) = delete;
  ~GrowTable() { Release(); }

  // Entry i for reading: a zero entry past the storage or outside 0 to N-1.
  const T& operator[](int i) const { return i >= 0 && i < size_ ? items_[i] : kZero; }
  // Entry i for writing, the storage grown to hold it (new entries zero); null outside
  // 0 to N-1 or without memory, the table then unchanged.
  T* At(int i) {
    if (i < 0 || i >= N) return nullptr;
    if (i >= size_ && !Grow(i + 1)) return nullptr;
    return &items_[i];
  }
  // The entries that have storage, as one array (null when there are none).
  T* Data() { return items_; }
  int Allocated() const { return size_; }
  // Frees the storage: every entry reads as zero again.
  void Release() {
    free(items_);
    items_ = nullptr;
    size_ = 0;
  }

 private:
  // Doubling from about 256 bytes, never past the capacity.
  bool Grow(int n) {
    int size = size_ ? size_ : (sizeof(T) >= 256 ? 1 : static_cast<int>(256 / sizeof(T)));
    while (size < n) size *= 2;
    if (size > N) size = N;
    T* items = static_cast<T*>(realloc(static_cast<void*>(items_), sizeof(T) * static_cast<size_t>(size)));
    if (!items) return false;
    memset(static_cast<void*>(items + size_), 0, sizeof(T) * static_cast<size_t>(size - size_));
    items_ = items;
    size_ = size;
    return true;
  }

  static inline const T kZero{};
  T* items_ = nullptr;
  int size_ = 0;
};
