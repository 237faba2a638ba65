// Storage for a global list that is never destroyed, for lists that buffers with
// static storage in other files still walk when they are released at exit.
#pragma once

// The order in which globals of different files are destroyed is the linker's; a
// global held here is constant-initialised (so usable before any constructor runs)
// and outlives every other one. What it holds at exit stays reachable from it.
template <class T>
union NeverDestroyed {
  constexpr NeverDestroyed() : value() {}
  ~NeverDestroyed() {}
  T value;
};
