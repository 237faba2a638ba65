// The information messages of the scene tabs: the text is kept in
// str_Attention, as every editor message keeps it, and shown in the
// information window.
#pragma once

#include <stdio.h>  // Required for: snprintf()

#include "editor/state/messages.h"    // Required for: str_Attention
#include "foundation/hostwindows.h"   // Required for: POK_INFO

inline void TabsInfo(const char* text) {
  snprintf(str_Attention, sizeof str_Attention, "%s", text ? text : "");
  POK_INFO(str_Attention);
}

inline const char* const kNothingToDo = "There is nothing to do with your selection.";
inline const char* const kAnimationPanel = "Render Parameters / Animations";
