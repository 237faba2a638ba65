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

namespace media {

class Args {
 public:
  Args() {
    for (Variable& r : v_) r.owns = 0;
  }
  Args(const Args&) = delete;
  Args& operator=(const Args&) = delete;
  Args& I(int x) {
    v_[n_++].ival = x;
    return *this;
  }
  Args& F(float x) {
    v_[n_++].fval = x;
    return *this;
  }
  // A text in a record of capacity bytes (at most 4,096).
  Args& S(const char* text, int capacity = 256) {
    snprintf(text_[n_], sizeof text_[n_], "%s", text);
    v_[n_].text = text_[n_];
    v_[n_].size = capacity;
    ++n_;
    return *this;
  }
  std::string Text(int k) const { return text_[k]; }
  operator Variable*() { return v_; }

 private:
  Variable v_[10];
  char text_[10][4097] = {};
  int n_ = 0;
};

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
