// Progress frames presented from inside a running script function.
#include "scriptapi/media/progress.h"

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY, TOGGLE_SHOWTEXTURES
#include "render/api.h"
#include "scriptapi/builtin.h"
#include "scriptapi/media/controls.h"  // Required for: SCRIPT_MEDIA_HOOKS
#include "scriptapi/media/slots.h"

Fonction* customfn = nullptr;
float progress_value = 0;

namespace {

bool drawing = false;

// Begins a frame; when the device refuses one inside the frame already open,
// that frame ends first (*reopen: begin it again after).
bool Begin(bool* reopen) {
  *reopen = false;
  if (Render.BEGIN()) return true;
  Render.END();
  if (!Render.BEGIN()) return false;
  *reopen = true;
  return true;
}

void Present(bool reopen) {
  Render.END();
  Render.FlipDoubleBuffer();
  if (reopen) Render.BEGIN();
}

void View(int depth) {
  Render.ClearVideoAndZBuffer();
  Render.SetViewport(0, 0, RENDERX, RENDERY);
  Render.SetProjection(RENDERX, RENDERY);
  Render.SetParams(1, depth);
  Render.SetParams(4, 5);
}

// Runs the custom function with the fraction as its first parameter when it
// takes one number.
void RunCustom(float f) {
  if (!customfn) return;
  ScriptBound value = {SCRIPT_SHAPE_FLOAT, 0, f, nullptr};
  int result = 0;
  if (ScriptFunctionTakes(customfn, &value, 1)) {
    ScriptCallBound(customfn, &value, 1, &result);
    return;
  }
  value = {SCRIPT_SHAPE_INT, (int)f, 0, nullptr};
  if (ScriptFunctionTakes(customfn, &value, 1)) {
    ScriptCallBound(customfn, &value, 1, &result);
    return;
  }
  customfn->intExecute(nullptr, nullptr);
}

}  // namespace

void fnct_progress_fn(float f) {
  // Frames are the main thread's, and a frame does not begin inside its own drawing.
  if (drawing || ScriptOnScriptThread()) return;
  drawing = true;
  bool reopen = false;
  if (Begin(&reopen)) {
    const float W = (float)RENDERX, H = (float)RENDERY;
    const int c = RENDERY / 2;
    View(0);
    Render.SetTexture(1023);
    Render.Quad(0, (float)c - 0.04f * H - 1, W, 0.08f * H + 2, 0, 0, 1, 1, 0.25f, 0.25f, 0.25f);
    Render.Quad(1, (float)c - 0.04f * H, (W - 2) * f, 0.08f * H, 0, 0, 1, 1, 1, 1, 1);
    Present(reopen);
  }
  drawing = false;
}

void fnct_progress_fn_custom(float f) {
  if (drawing || ScriptOnScriptThread()) return;
  if (progress_value + 0.1f >= f) return;
  progress_value = f;
  drawing = true;
  bool reopen = false;
  if (Begin(&reopen)) {
    View(1);
    RunCustom(f);
    if (SCRIPT_MEDIA_HOOKS.HidePanels) SCRIPT_MEDIA_HOOKS.HidePanels();
    TOGGLE_SHOWTEXTURES = 0;
    Present(reopen);
  }
  drawing = false;
}

int script_progress(Variable*) {
  if (Fonction* f = ScriptCallingFunction()) f->progress = reinterpret_cast<void*>(&fnct_progress_fn);
  return 0;
}

int script_progress_custom(Variable* args) {
  Fonction* running = ScriptCallingFunction();
  Fonction* fn = MediaCallback(ArgText(args, 0));
  if (!running || !fn) return -1;
  progress_value = -1;
  running->progress = reinterpret_cast<void*>(&fnct_progress_fn_custom);
  customfn = fn;
  return 0;
}
