// The scene snapshot: one block copy of a whole scene into another, the way the
// editor's tabs keep a scene that is not on screen.
#include <string.h>  // Required for: memcpy

#include <type_traits>  // Required for: std::is_polymorphic

#include "scene/qel.h"

// A block copy stays right only while the scene has no hidden pointers of its
// own (a virtual table) and keeps its members in place.
static_assert(!std::is_polymorphic<QEL>::value, "a scene is copied as one block");
static_assert(sizeof(std::atomic<int>) == sizeof(int), "atomics are copied as their value");

void QEL::SnapshotTo(QEL& dst) const {
  if (&dst == this) return;
  // Every member: plain values, the atomics' values, and the pointers and list
  // heads themselves, so both scenes name the same objects afterwards.
  memcpy(static_cast<void*>(&dst), static_cast<const void*>(this), sizeof(QEL));
}
