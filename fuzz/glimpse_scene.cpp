// Fuzzes the glimpse viewer's reading of a scene file (header, skipped blocks,
// script block of formats 1 to 5) and of its zoom setting file, and hands every
// text read to the script editor's setText, as the viewer's F1 does.
// Input: the bytes of a scene file; the same bytes are read as a settings file.
#include <stdint.h>
#include <stdio.h>

#include "editor/text/edit.h"
#include "platform/opengl/viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Edit* editor = new Edit;
  FILE* f = fmemopen((void*)data, size, "rb");
  if (!f) return 0;
  ViewerTexts texts;
  ReadViewerTexts(f, &texts);
  fclose(f);
  int index = 0;
  for (int i = 0; i < VIEWER_TEXTS; i++) {
    index = NextViewerText(index, &texts);
    if (texts.text[index]) editor->setText(texts.text[index]);
  }
  FreeViewerTexts(&texts);

  f = fmemopen((void*)data, size, "r");
  if (!f) return 0;
  const float zoom = ReadZoomFrom(f);
  fclose(f);
  if (zoom < 1.0f || zoom > 2.0f) __builtin_trap();
  return 0;
}
