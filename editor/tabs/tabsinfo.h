// The information messages of the scene tabs: the text is kept in
// str_Attention, as every editor message keeps it, and shown in the
// information window.
#pragma once

#include <string.h>  // Required for: memcpy(), strnlen()

#include "editor/state/messages.h"    // Required for: str_Attention
#include "foundation/hostwindows.h"   // Required for: POK_INFO

// At most n bytes of src, cut to what dst holds, and a terminator.
inline void TabsCopy(char* dst, size_t size, const char* src, size_t n = (size_t)-1) {
  if (!size) return;
  const size_t k = src ? strnlen(src, n < size - 1 ? n : size - 1) : 0;
  if (k) memcpy(dst, src, k);
  dst[k] = 0;
}

inline void TabsInfo(const char* text) {
  TabsCopy(str_Attention, sizeof str_Attention, text);
  POK_INFO(str_Attention);
}

inline const char* const kNothingToDo = "There is nothing to do with your selection.";
inline const char* const kAnimationPanel = "Render Parameters / Animations";
