// Runs a function on a thread of a given stack size, for the tests that show a
// walk does not nest once per level of its input.
#pragma once

#include <pthread.h>
#include <stddef.h>

// Runs fn(arg) on a new thread with a stack of `bytes` and waits for it; false
// when the thread could not be made.
inline bool RunOnSmallStack(void* (*fn)(void*), void* arg, size_t bytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, bytes) == 0;
  pthread_t thread;
  ok = ok && pthread_create(&thread, &attr, fn, arg) == 0;
  if (ok) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return ok;
}
