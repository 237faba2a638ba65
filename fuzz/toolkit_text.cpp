// Fuzzes the toolkit's text as scene scripts fill it: arbitrary bytes formatted
// into a box and a tooltip, shortened to a width, and typed as keys and
// characters into a focused text control and a file control's path line, drawn
// through the recording back end.
// Input: byte 0 the box width (x 4), byte 1 the control kind (bit 0 multi-line)
// and scale (bits 1-3); bytes 2-3 the text length (little-endian, cut to what is
// there); then the text, then the key bytes.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "editor/toolkit/toolkit.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "shader/vertexprogram.h"

namespace {

// An interface over the recording back end and a toolkit whose font is a strip
// of 223 glyphs of varied widths.
void Ready() {
  static bool done = [] {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    SetEditVariant(EDIT_VARIANT_GLIMPSE);
    C3DAPI* api = new C3DAPI;
    api->InitVideoWindowed(800, 600, 0);
    api->SetViewport(0, 0, 800, 600);
    int w = 0;
    for (int p = 0; p < 223; ++p) w += 2 + p % 11;
    const int h = 12;
    unsigned char* strip = (unsigned char*)calloc((size_t)w * h * 4, 1);
    for (int p = 0, x = 0; p < 223; ++p) {
      x += 1;
      for (int k = 0; k < 1 + p % 11; ++k, ++x)
        for (int y = 0; y < h; ++y) strip[((size_t)y * w + x) * 4 + 3] = 255;
    }
    GI.main_font.SetAPI(api);
    GI.main_font.MemLoad(strip, w, h, nullptr, 970);
    GI.main_font.SetEspace(4);
    GI.main_font.SetEspacement(1);
    GI.screen_width = RENDERX = 800;
    GI.screen_height = RENDERY = 600;
    return true;
  }();
  (void)done;
}

// Key codes a byte stands for: the editing keys, else a typed character.
const int KEYS[] = {13, 127, 256, 257, 258, 259, 296, 297, 299};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Ready();
  const float width = (float)data[0] * 4;
  const int multi = data[1] & 1;
  const float scale = 0.5f + (float)((data[1] >> 1) & 7) * 0.25f;
  size_t n = (size_t)data[2] | (size_t)data[3] << 8;
  if (n > size - 4) n = size - 4;
  const std::string text((const char*)data + 4, n);
  const uint8_t* keys = data + 4 + n;
  const size_t nkeys = size - 4 - n;

  GI.AffStringFormat(10, 10, text.c_str(), width, 300, scale);
  GI.AffStringFormatTooltip(700, 550, text.c_str(), width, scale);
  const char* shown = GI.getStringCompletion(text.c_str(), scale, (int)width);
  if (strlen(shown) >= sizeof GI.completion_text && shown != text.c_str()) __builtin_trap();
  GI.AffString(0, 0, text.c_str(), 1, 1, 1);
  GI.PollArrayStr();

  bwTextCtrl* t = multi ? new bwTextCtrl(nullptr, 1, text.c_str(), {0, 0}, {300, 120}, 0)
                        : new bwTextCtrl(nullptr, 1, text.c_str(), {0, 0}, {300, 20});
  bwFileCtrl* f = new bwFileCtrl;
  f->size = {300, 200};
  CopyCut(f->typed_path, sizeof f->typed_path, text.c_str());
  for (size_t i = 0; i < nkeys && i < 4096; ++i) {
    const uint8_t b = keys[i];
    ClearEditInput();
    if (b < 9 * 4) {
      TabKeys[KEYS[b % 9]] = 1;
    } else if (b < 40) {
      xMouse = (int)(b - 36) * 70, yMouse = 12;
      Bouton[0] = 1;
    } else {
      KeyDown = 1;
      LastKeyDown = b;
    }
    GI.EditCursor(10, 10, t, 1, scale, true);
    const int len = (int)strlen(t->buffer);
    if (t->cursor < 0 || t->cursor > len || len > TEXTCTRL_MAX_TEXT) __builtin_trap();
    if (b & 1) GI.FileCursor(10, 200, f, 1, scale);
    if (f->cursor < 0 || f->cursor > (int)strlen(f->typed_path)) __builtin_trap();
    Bouton[0] = 0;
    DuzodClearLog();  // the recording log would grow with every key
  }
  delete t;
  delete f;
  ClearEditInput();
  DuzodClearLog();
  return 0;
}
