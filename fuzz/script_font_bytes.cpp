// Script fonts from arbitrary font file bytes: the input after its first four
// bytes (size 1 to 64, bold and outline 0 to 3, force) is stored in the scene as
// "font.ttf", createFont makes script font 0 from it (the font library's memory
// load, the glyph strip, the pages), and lenString and drawString measure and
// draw a text with it on the recording back end. The font keeps at most its 16
// pages, the measure is a number at least 0, and freeFont leaves it empty.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "editor/toolkit/fonte.h"
#include "foundation/runtime.h"  // Required for: FONT
#include "recording_render.h"
#include "render/api.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/world/fonts.h"
#include "shader/vertexprogram.h"

namespace {

char kName[] = "font.ttf";
char kText[] = "Velmora 0123 {}\xe9\x7f";

void Clear(Variable* args, int n) {
  for (int i = 0; i < n; ++i) {
    args[i] = Variable();
    args[i].owns = 0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 24)) return 0;
  static bool opened = [] {
    ShaderInstallCompiler();
    FuzzOpenRecordingRender();
    return true;
  }();
  (void)opened;
  QEL& q = Scene;
  q.Renderer = &Render;
  ActualScene = &Scene;
  q.SavingInsideFile(kName, reinterpret_cast<const char*>(data + 4), int(size - 4));
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Variable args[12];
  Clear(args, 12);
  args[0].ival = 0;
  args[1].text = kName;
  args[1].size = int(sizeof kName - 1);
  const int colours[6] = {255, 200, 100, 0, 0, 40};
  for (int i = 0; i < 6; ++i) args[2 + i].ival = colours[i];
  args[8].ival = data[0] % 64 + 1;
  args[9].ival = data[1] % 4;
  args[10].ival = data[2] % 4;
  args[11].ival = data[3];
  if (script_loadfonte(args) != 0 || SCRIPT_RUNTIME_ERROR) __builtin_trap();
  if (fonts[0].lastPage < -1 || fonts[0].lastPage >= SCRIPT_FONT_PAGES) __builtin_trap();
  FONT = 0;
  Clear(args, 12);
  args[0].text = kText;
  args[0].size = int(sizeof kText - 1);
  args[1].fval = 1.5f;
  const float len = script_len_text(args);
  if (!(len >= 0) || !isfinite(len)) __builtin_trap();
  Clear(args, 12);
  args[0].fval = 4, args[1].fval = 20;
  args[2].text = kText;
  args[2].size = int(sizeof kText - 1);
  args[3].fval = 1;
  args[4].fval = 1, args[5].fval = 0.5f, args[6].fval = 2;
  Render.SetViewport(0, 0, 64, 48);
  if (!Render.BEGIN()) __builtin_trap();
  if (script_draw_text(args) != 0) __builtin_trap();
  Render.END();
  Clear(args, 12);
  if (script_freefonte(args) != 0 || fonts[0].lastPage != -1) __builtin_trap();
  FONT = -1;
  q.CleanInsideFiles = 1;
  q.Clean();
  SCRIPT_RUNTIME_ERROR = nullptr;
  return 0;
}
