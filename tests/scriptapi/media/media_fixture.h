// The interface built-ins called directly: argument records built in place
// (texts with the capacity a test gives them), the toolkit's tables emptied
// before and after each case, a 640 x 480 view, and the pending error read back.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY, xMouse, Bouton
#include "editor/toolkit/fonte.h"  // Required for: EditQuadObserver
#include "editor/toolkit/toolkit.h"
#include "foundation/globals.h"  // Required for: SCENEMODULE
#include "play_harness.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "script_args.h"

namespace media {

using Args = ::ScriptArgs;

// Keeps every quad the fonts and the toolkit draw while it lives.
class DrawnQuads {
 public:
  DrawnQuads() {
    kept_ = &quads;
    EditQuadObserver = [](const EditQuad& q) {
      if (kept_) kept_->push_back(q);
    };
  }
  ~DrawnQuads() {
    EditQuadObserver = nullptr;
    kept_ = nullptr;
  }
  DrawnQuads(const DrawnQuads&) = delete;
  DrawnQuads& operator=(const DrawnQuads&) = delete;
  std::vector<EditQuad> quads;

 private:
  static inline std::vector<EditQuad>* kept_ = nullptr;
};

// Presses the middle of item index of slot's dialog, as the toolkit lays it
// out now (below the title bar); false when there is no such item.
inline bool PressItem(int slot, int index) {
  const bwDialog* d = slot >= 0 && slot < WINDOWING_SLOTS ? windowing_dialogs[slot] : nullptr;
  if (!d || !d->item_list || index < 0 || index >= d->item_list->child_count) return false;
  const DialogItem* e = d->item_list->children[index];
  const float T = (float)GI.main_font.bitmapHeight * d->scale * GI.line_scale;
  xMouse = d->pos.x + e->pos.x + e->size.w / 2;
  yMouse = (int)((float)d->pos.y + T) + e->pos.y + e->size.h / 2;
  Bouton[0] = 1;
  GI.click_cooldown = 0;
  return true;
}

// The resource root's fonts folder, for the toolkit's font.
inline void ResourceFonts(char* out, int size) { snprintf(out, (size_t)size, "%s/Fonts", VELMORA_RESOURCES); }

class MediaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    play::Open();
    Reset();
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    FREE_WINDOWING();
    INIT_WINDOWING();
    SCENEMODULE = nullptr;
    killDialogVar = nullptr;
    CONTEXTUAL = -1;
    ACTUALLYMOVINGDIALOG = 0;
    EVENT_ID = EVENT_SUB = 0;
    RENDERX = 640;
    RENDERY = 480;
    xMouse = yMouse = -100;
    Bouton[0] = Bouton[1] = 0;
    BoutonQuick = 0;
    // The toolkit's interaction state as a fresh start leaves it.
    GI.dialog_drag = 0;
    GI.dialog_drag_dx = GI.dialog_drag_dy = -1;
    GI.click_cooldown = 0;
    GI.chosen_id = 0;
    GI.focused_text = nullptr;
    GI.keyboard_open = GI.keyboard_enabled = GI.keyboard_scripted = false;
    GI.keyboard_slide = GI.keyboard_slide_speed = 0;
    GI.double_click = false;
    GI.double_click_count = 0;
    GI.click_taken = false;
    GI.popup_shown = false;
    GI.lift_progress = GI.lift_target = 0;
    GI.menubar_shown = 1;
    GI.toolbar_shown = 0;
    GI.SetActive();
    toolbar.texture_base = -1;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  static std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
  static void ClearError() { SCRIPT_RUNTIME_ERROR = nullptr, SCRIPT_RUNTIME_ERROR_FN = nullptr; }
};

}  // namespace media
