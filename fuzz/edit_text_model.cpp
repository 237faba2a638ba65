// Fuzzes the in-view script editor's text model in both program variants: a text
// of arbitrary bytes loaded with setText, the line rebuild, the word classifier on
// every character (one line at a time against one character at a time), a paste of arbitrary clipboard bytes, a few editing keys and
// one frame drawn through the recording back end.
// Input: byte 0 picks the variant (bit 0) and the keys (bits 1-4); bytes 1-2 the
// text length (little-endian, cut to what is there); then the text, then the
// clipboard text.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "editor/text/clipboard.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "shader/vertexprogram.h"

namespace {

// An interface with video over the recording back end, and an editor whose font
// is a synthetic strip of 223 glyphs.
Edit* Editor() {
  static Edit* ed = [] {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    C3DAPI* api = new C3DAPI;
    api->InitVideoWindowed(800, 600, 0);
    api->SetViewport(0, 0, 800, 600);
    Edit* e = new Edit;
    e->editorFont.SetAPI(api);
    const int w = 223 * 5, h = 12;
    unsigned char* strip = (unsigned char*)calloc((size_t)w * h * 4, 1);
    for (int g = 0; g < 223; ++g)
      for (int x = 1; x < 5; ++x)
        for (int y = 0; y < h; ++y) strip[((long)y * w + g * 5 + x) * 4 + 3] = 255;
    e->editorFont.MemLoad(strip, w, h, nullptr, 1011);
    e->ConvertInner();
    e->Seer();
    return e;
  }();
  return ed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  Edit* ed = Editor();
  const int flags = data[0];
  SetEditVariant(flags & 1 ? EDIT_VARIANT_GLIMPSE : EDIT_VARIANT_EDITOR);
  size_t n = (size_t)data[1] | (size_t)data[2] << 8;
  if (n > size - 3) n = size - 3;
  std::string text((const char*)data + 3, n);
  // The clipboard text ends at its first zero byte.
  SetClipBoard(std::string((const char*)data + 3 + n, size - 3 - n).c_str());

  ed->clearUndo();
  ed->messages.Free();
  ed->findMode = 0;
  ed->zero();
  ed->setText(text.c_str());
  // A line coloured in one pass has the classes def gives character by character.
  ed->beginColouring();
  for (int line = 0; line < ed->lineCount && line < 64; ++line) {
    const char* l = ed->getLine(line);
    unsigned char classes[EDIT_LINE_SIZE], called[EDIT_LINE_SIZE];
    ed->colourLine(l, classes, called);
    for (int i = 0; l[i]; ++i)
      if (ed->def(l, i) != classes[i]) __builtin_trap();
  }
  ed->cursorOffset = ed->textLength / 2;
  ed->formatText();
  ed->Paste();
  if (ed->textLength != (int)strlen(ed->text) || ed->textLength >= EDIT_TEXT_SIZE) __builtin_trap();

  ClearEditInput();
  if (flags & 2) TabKeys[9] = 1;    // Tab
  if (flags & 4) TabKeys[13] = 1;   // Return
  if (flags & 8) TabKeys[127] = 1;  // Backspace
  if (flags & 16) ed->findMode = 1, strcpy(ed->findText, "ab");
  if (flags & 32) ed->selStartLine = 0, ed->selStartColumn = 1, ed->selEndLine = ed->lineCount, ed->selEndColumn = 3;
  xMouse = 200, yMouse = 20;
  Bouton[0] = (flags >> 6) & 1;
  ed->draw(800, 600, 1, 1);
  DuzodClearLog();  // the recording log would grow with every frame
  ClearEditInput();
  if (ed->textLength != (int)strlen(ed->text) || ed->cursorOffset < 0 || ed->cursorOffset > ed->textLength)
    __builtin_trap();
  return 0;
}
