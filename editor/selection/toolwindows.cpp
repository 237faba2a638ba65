// The tool-window stack. The windows themselves draw nothing yet: no tool
// window is open.
#include "editor/selection/toolwindows.h"

#include "editor/state/extra_viewport.h"  // Required for: Window_tag, TAG_FRONT_WINDOW

namespace {

bool Known(int tag) { return tag >= 0 && tag < TOOL_WINDOWS; }

}  // namespace

void AddWindow(int tag) {
  if (!Known(tag)) return;
  for (int w : Window_tag)
    if (w == tag) return;
  Window_tag[2] = Window_tag[1];
  Window_tag[1] = Window_tag[0];
  Window_tag[0] = tag;
}

void DeleteWindow(int tag) {
  if (!Known(tag)) return;
  if (Window_tag[0] == tag) {
    Window_tag[0] = Window_tag[1];
    Window_tag[1] = Window_tag[2];
  } else if (Window_tag[1] == tag) {
    Window_tag[1] = Window_tag[2];
  } else if (Window_tag[2] != tag) {
    return;
  }
  Window_tag[2] = -1;
}

void FrontWindow(int tag) { TAG_FRONT_WINDOW = tag; }

void ProceedFrontWindow() {
  if (TAG_FRONT_WINDOW >= 0) {
    for (int place = 1; place < TOOL_WINDOWS; ++place) {
      if (Window_tag[place] != TAG_FRONT_WINDOW) continue;
      Window_tag[place] = Window_tag[0];
      Window_tag[0] = TAG_FRONT_WINDOW;
      break;
    }
  }
  TAG_FRONT_WINDOW = -1;
}

void Window_UndoMania() {}
void Window_SprayMania() {}
void CalcSprayColor() {}
void PickColorRGB(int, int, int) {}
