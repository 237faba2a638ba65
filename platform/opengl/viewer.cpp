// The glimpse viewer's main program: the scene file's header and script texts,
// the zoom setting, the rendering set-up and the frame loop.
#include "platform/opengl/viewer.h"

#include <stdint.h>  // Required for: uint32_t
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memset(), memchr(), strlen()
#include <unistd.h>  // Required for: usleep()

#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "foundation/matrix.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "foundation/vector.h"
#include "image/imagedata.h"
#include "platform/opengl/opengl.h"
#include "platform/opengl/shell.h"
#include "render/api.h"
#include "script/registry.h"  // Required for: TranslateNames (the API names the editor colours)

namespace {

// Longest text the editor holds (its buffer keeps one byte for the terminator).
const uint32_t kTextCapacity = EDIT_TEXT_SIZE - 1;

// Reads exactly size bytes; false when the file ends first.
bool ReadBytes(FILE* f, void* to, size_t size) { return size == 0 || fread(to, 1, size, f) == size; }

bool ReadLength(FILE* f, uint32_t* n) {
  unsigned char b[4];
  if (!ReadBytes(f, b, 4)) return false;
  *n = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
  return true;
}

// Bytes from the read position to the end of the file; -1 when unknown.
long BytesLeft(FILE* f) {
  const long at = ftell(f);
  if (at < 0 || fseek(f, 0, SEEK_END) != 0) return -1;
  const long end = ftell(f);
  if (fseek(f, at, SEEK_SET) != 0 || end < at) return -1;
  return end - at;
}

bool Skip(FILE* f, uint32_t n) {
  if (n == 0) return true;
  const long left = BytesLeft(f);
  if (left < 0 || (unsigned long)left < n) return false;
  return fseek(f, (long)n, SEEK_CUR) == 0;
}

// A text of n stored bytes: at most kTextCapacity of them are kept, the rest
// skipped; false (nothing kept) when the file holds fewer than n.
bool ReadText(FILE* f, uint32_t n, ViewerTexts* out, int index) {
  const long left = BytesLeft(f);
  if (left < 0 || (unsigned long)left < n) return false;
  const uint32_t keep = n > kTextCapacity ? kTextCapacity : n;
  char* text = (char*)malloc((size_t)keep + 1);
  if (!text) return false;
  if (!ReadBytes(f, text, keep) || !Skip(f, n - keep)) {
    free(text);
    return false;
  }
  text[keep] = 0;
  if (keep < n) out->cut = 1;
  out->text[index] = text;
  out->length[index] = keep;
  return true;
}

// A fixed block holding a zero-terminated text (formats 1 to 3).
bool ReadBlockText(FILE* f, uint32_t size, ViewerTexts* out) {
  if (!ReadText(f, size, out, 0)) return false;
  out->length[0] = (uint32_t)strlen(out->text[0]);
  return true;
}

// Texts 1 to 3 of format 5: a length of 0 is no text, 1 no text with its byte skipped.
bool ReadOptionalText(FILE* f, ViewerTexts* out, int index) {
  uint32_t n = 0;
  if (!ReadLength(f, &n)) return false;
  if (n <= 1) return Skip(f, n);
  return ReadText(f, n, out, index);
}

bool ReadScriptBlock(FILE* f, int format, ViewerTexts* out) {
  uint32_t n = 0;
  switch (format) {
    case 1:
      return ReadBlockText(f, 8192, out);
    case 2:
    case 3:
      return ReadBlockText(f, 131072, out);
    case 4:
      return ReadLength(f, &n) && ReadText(f, n, out, 0);
    case 5:
      if (!ReadLength(f, &n) || !ReadText(f, n, out, 0) || !Skip(f, 16 * 4)) return false;
      for (int i = 1; i < VIEWER_TEXTS; i++)
        if (!ReadOptionalText(f, out, i)) return false;
      return true;
    default:
      return true;  // no script block
  }
}

// The zoom setting file under the folder the main program set; false while unknown.
bool SettingsName(char* name, size_t size) {
  if (!ExecutablePath[0]) return false;
  return (size_t)snprintf(name, size, "%s/vwredit.cfg", ExecutablePath) < size;
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

int LoadHeader(unsigned char* record, FILE* file) {
  static const int kFields[] = {4, 256, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 1, 1, 1, 1,
                                1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1};
  memset(record, 0, VIEWER_HEADER_SIZE);
  int at = 0;
  for (int size : kFields) {
    if (!ReadBytes(file, record + at, (size_t)size)) return 0;
    at += size;
  }
  return at == VIEWER_HEADER_SIZE;
}

int ReadViewerTexts(FILE* file, ViewerTexts* out) {
  memset(out, 0, sizeof *out);
  unsigned char header[VIEWER_HEADER_SIZE];
  if (!file || !LoadHeader(header, file)) {
    out->damaged = 1;
    return 0;
  }
  out->format = header[338];
  bool whole = (header[336] == 0 || Skip(file, 4096));
  if (whole && header[339] != 0) {
    uint32_t n = 0;
    whole = ReadLength(file, &n) && Skip(file, n);
  }
  if (whole) whole = ReadScriptBlock(file, out->format, out);
  out->damaged = whole ? 0 : 1;
  return whole ? 1 : 0;
}

int ReadViewerTextsFile(const char* name, ViewerTexts* out) {
  FILE* f = OpenRegularFile(name);
  if (!f) {
    memset(out, 0, sizeof *out);
    out->damaged = 1;
    return 0;
  }
  const int ok = ReadViewerTexts(f, out);
  fclose(f);
  return ok;
}

void FreeViewerTexts(ViewerTexts* texts) {
  for (int i = 0; i < VIEWER_TEXTS; i++) {
    free(texts->text[i]);
    texts->text[i] = nullptr;
    texts->length[i] = 0;
  }
}

int NextViewerText(int index, const ViewerTexts* texts) {
  if (index < 0 || index >= VIEWER_TEXTS) return -1;
  for (int step = 1; step <= VIEWER_TEXTS; step++) {
    const int i = (index + step) % VIEWER_TEXTS;
    if (texts->text[i]) return i;
  }
  return 0;
}

float ReadZoomFrom(FILE* file) {
  int number = 100;
  if (fscanf(file, "%*s %d", &number) != 1) number = 100;
  // Outside 1.0 to 2.0 the editor's layout divides by a zero or tiny factor.
  return Clamp((float)number * 0.01f, 1.0f, 2.0f);
}

float ReadZoomSetting(const char* name, float current) {
  FILE* f = OpenRegularFile(name);
  if (!f) return current;
  const float zoom = ReadZoomFrom(f);
  fclose(f);
  return zoom;
}

int WriteZoomSetting(const char* name, float zoom) {
  // Written so, a NaN would come back as a huge negative number; the file keeps
  // its last good value instead.
  if (!(zoom >= 1.0f && zoom <= 2.0f)) return 0;
  CFileReplace out;
  if (!out.Begin(name)) return 0;
  if (fprintf(out.File(), "zoom %d\n", (int)(zoom * 100.0f)) < 0) {
    out.Abort();
    return 0;
  }
  return out.Commit() ? 1 : 0;
}

void LoadCFG() {
  char name[VELMORA_PATH_SIZE + 16];
  if (SettingsName(name, sizeof name)) TextEditor.zoom = ReadZoomSetting(name, TextEditor.zoom);
}

void SaveCFG() {
  char name[VELMORA_PATH_SIZE + 16];
  if (SettingsName(name, sizeof name)) WriteZoomSetting(name, TextEditor.zoom);
}

namespace {

void ShowText(const ViewerTexts& texts, int index) {
  if (texts.text[index]) TextEditor.setText(texts.text[index]);
}

// Untextured (white slot 1023) full-window quad with culling on, clockwise
// front faces, no depth test and the given blend.
void WindowQuad(int blend, float r, float g, float b, float a) {
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  Render.SetParams(1, 0);
  Render.SetParams(6, blend);
  Render.SetTexture(1023);
  Render.Quad(0, 0, (float)WX, (float)WY, 0, 0, 1, 1, r, g, b, a);
}

}  // namespace

int GAMES_PROGRAMME_PRINCIPAL() {
  // The shell keeps parentdir short enough for the program's paths.
  const size_t folder = strnlen(parentdir, sizeof parentdir);
  if (folder < sizeof ExecutablePath) memcpy(ExecutablePath, parentdir, folder + 1);
  LoadCFG();

  char title[VELMORA_PATH_SIZE + 32];
  snprintf(title, sizeof title, "Velmora Glimpse : %s", ShaderName);
  WindowNameC(title);

  ViewerTexts texts;
  ReadViewerTextsFile(ShaderName, &texts);
  if (texts.damaged) {
    int kept = 0;
    for (int i = 0; i < VIEWER_TEXTS; i++) kept += texts.text[i] != nullptr;
    fprintf(stderr, "glimpse: %s cannot be read whole; showing the %d script text(s) read before the damage\n",
            ShaderName, kept);
  }
  if (texts.cut) fprintf(stderr, "glimpse: a script text is longer than the editor holds; its end is left out\n");

  Render.SetParams(22, 1);
  Render.SetParams(8, 50039);
  Render.SetTileSecondary(0, 128);
  Render.SetTileSecondary(1, 1024);
  Render.SetParams(27, 1);
  Render.SetParams(28, 81);
  if (Render.InitVideoWindowed(WX, WY, 3) < 0) {
    fprintf(stderr, "glimpse: an off-screen surface cannot be drawn into on this OpenGL driver\n");
    FreeViewerTexts(&texts);
    return 1;
  }
  Render.InitViewport();

  CVector eye, target;
  eye.Init(0, 0, -1);
  target.Init(0, 0, 0);
  float flash = 0;

  if (!TextEditor.Init("Tahoma.ttf", TranslateNames)) {
    fprintf(stderr, "glimpse: the editor font %s/Edit/consola.ttf cannot be loaded\n", ExecutablePath);
    FreeViewerTexts(&texts);
    Render.FreeAllTextures();
    return 1;
  }
  TextEditor.zero();
  TextEditor.setText(texts.text[0] ? texts.text[0] : "");
  TextEditor.clearUndo();

  Render.SetParams(5, 0);
  static char white[16 * 16 * 4];
  memset(white, 255, sizeof white);
  Render.CreateTexture(1023, 16, 16, white, 16, 16, 0);

  int index = 0;
  ShellStartFrames();
  for (;;) {
    const int running = ReadEvents();
    if (TabKeys[260]) {
      TabKeys[260] = 0;
      index = NextViewerText(index, &texts);
      ShowText(texts, index);
      flash = 1.0f;
    }
    if (TAG_RESIZE) TAG_RESIZE = 0;
    if (Render.BEGIN()) {
      Render.focal = 768;
      Render.zNear = 0.01f;
      Render.zFar = 100;
      Render.SetParams(9, 13);
      Render.SetViewport(0, 0, WX, WY);
      Render.SetParams(1, 1);
      Render.ClearVideoAndZBuffer();

      CMatrix view;
      CVector dir;
      dir.Init(target.x - eye.x, target.y - eye.y, target.z - eye.z);
      view.Id();
      view.View(eye, dir, 0);
      Render.SetProjection();
      Render.LoadViewMatrix(view);

      float next = 0;
      WindowQuad(0, 0.17f, 0.4f, 0.4f, 1.0f);
      Render.quadDecal[0] = Render.quadDecal[1] = 0;
      TextEditor.draw((float)WX, (float)WY, 1, 1);
      if (flash > 0.01f) {
        WindowQuad(18, 0.3f, 0.3f, 0.3f, flash);
        next = flash - 0.1f;
      }
      Render.END();
      Render.FlipDoubleBuffer();
      usleep(10000);
      flash = next;
    }
    if (TabKeys[27] || !running) break;
  }

  Render.FreeAllTextures();
  SaveCFG();
  FreeViewerTexts(&texts);
  return 0;
}
