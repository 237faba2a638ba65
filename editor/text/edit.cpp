// The script editor object: construction, font set-up, loading and reading back
// the text, the shared line buffer and the undo history's owner.
#include "editor/text/edit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "editor/toolkit/fontgen.h"
#include "foundation/globals.h"
#include "render/api.h"

char NAME_OF_THE_SCRIPT[1024] = "...";
char line_str[EDIT_LINE_SIZE];
Edit TextEditor;

Edit::Edit() {
  text = (char*)calloc(EDIT_TEXT_SIZE, 1);
  clipText = (char*)calloc(EDIT_TEXT_SIZE, 1);
  lineStart = (char**)calloc(EDIT_MAX_LINES + 1, sizeof(char*));
  lineLength = (int*)calloc(EDIT_MAX_LINES + 1, sizeof(int));
  lineInComment = (unsigned char*)calloc(EDIT_MAX_LINES + 1, 1);
  lineFlags = (unsigned short*)calloc(EDIT_MAX_LINES + 1, sizeof(unsigned short));
  apiFunctionNames = (NameTable*)calloc(1, sizeof(NameTable));
  apiConstantNames = (NameTable*)calloc(1, sizeof(NameTable));
  structNames = (NameTable*)calloc(1, sizeof(NameTable));
  hitX = (float(*)[EDIT_HIT_COLUMNS])calloc(EDIT_HIT_ROWS, sizeof *hitX);
  functionScratch = (char*)calloc(65536, 1);
  memset(timelapse, 0, sizeof timelapse);
}

Edit::~Edit() {
  for (int s = 0; s < 4; ++s) clearUndoSlot(s);
  freeDeclarations();
  dropWordIndex();
  free(text);
  free(clipText);
  free(lineStart);
  free(lineLength);
  free(lineInComment);
  free(lineFlags);
  free(apiFunctionNames);
  free(apiConstantNames);
  free(structNames);
  free(hitX);
  free(functionScratch);
}

int Edit::lineCapacity() const { return EDIT_VARIANT == EDIT_VARIANT_GLIMPSE ? 65536 : EDIT_MAX_LINES; }
int Edit::undoSlot() const { return EDIT_VARIANT == EDIT_VARIANT_GLIMPSE || slot < 0 || slot > 3 ? 0 : slot; }

// The editor's font from "%s/Edit/consola.ttf" of the user data folder, in the
// texture group "FONTEDIT" at texture 1011.
static int MakeEditorFont(Fonte* f) {
  char path[2048];
  snprintf(path, sizeof path, "%s/Edit/consola.ttf", ExecutablePath);
  CFont2DGenerator gen;
  gen.init();
  gen.setParams(1, 0xFFFFFF);
  gen.setParams(8, 0x323232);
  gen.setParams(2, 40);
  gen.setParams(11, 2);
  gen.setParams(5, 2);
  gen.setParams(6, 0x40004);
  gen.setParams(13, 150);
  int ok = 0;
  if (gen.load(path)) {
    unsigned char* strip = gen.generate();
    if (strip) {
      if (f->api) f->api->SetTextureGroup("FONTEDIT");
      ok = f->sMemLoad(strip, gen.imageWidth, gen.imageHeight, nullptr, 1011);
      if (f->api) f->api->SetTextureGroup(nullptr);
    }
  }
  gen.Free();
  return ok;
}

int Edit::Init(const char*, const TranslationVars* api) {
  apiTable = api;
  if (!editorFont.api) editorFont.SetAPI(&Render);
  editorFont.api->SetParams(7, 16);
  int ok = MakeEditorFont(&editorFont);
  editorFont.SetEspace(1);
  editorFont.SetEspacement(5);
  marginWidth = (int)editorFont.LenString("9999i");
  ConvertInner();
  Seer();
  completionFirst = 0;
  return ok;
}

int Edit::Reload() {
  if (!editorFont.api) editorFont.SetAPI(&Render);
  int ok = MakeEditorFont(&editorFont);
  editorFont.SetEspace(1);
  editorFont.SetEspacement(5);
  return ok;
}

int Edit::Free() {
  C3DAPIBASE* api = editorFont.api ? editorFont.api : &Render;
  api->SetTextureGroup("FONTEDIT");
  api->FreeAllTextures();
  api->SetTextureGroup(nullptr);
  return 1;
}

void Edit::zero() {
  cursorLine = cursorColumn = cursorOffset = firstLine = 0;
  selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
}

void Edit::setText(const char* t) {
  lastFunctionName[0] = 0;
  scrollX = 0;
  memset(positionRing, 0, sizeof positionRing);
  positionIndex = 0;
  selStartLine = selStartColumn = selEndLine = selEndColumn = -1;
  mouseSelecting = shiftSelecting = 0;
  cursorLine = cursorColumn = 0;
  lineCount = firstLine = 0;
  // Carriage returns dropped; cut at the text capacity and at the line capacity.
  int n = 0, lines = 1;
  const int maxLines = lineCapacity() - 1;
  for (const char* p = t ? t : ""; *p && n < EDIT_TEXT_SIZE - 1; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n' && lines >= maxLines) break;
    lines += *p == '\n';
    text[n++] = *p;
  }
  text[n] = 0;
  textLength = n;
  if (undoOffsets[undoSlot()].Count() == 0) backupundo();
  if (cursorOffset > textLength) cursorOffset = textLength;
  if (cursorOffset < 0) cursorOffset = 0;
  formatText();
  strcpy(NAME_OF_THE_SCRIPT, "...");
  if (EDIT_VARIANT == EDIT_VARIANT_GLIMPSE) return;
  for (int i = 0; i < lineCount; ++i) {
    int len = lineLength[i];
    const char* s = lineStart[i];
    if (len <= 6) continue;
    bool holds = false;
    for (int k = 0; k + 6 <= len && !holds; ++k) holds = strncmp(s + k, "#name ", 6) == 0;
    if (!holds) continue;
    int m = len - 6 < (int)sizeof NAME_OF_THE_SCRIPT - 1 ? len - 6 : (int)sizeof NAME_OF_THE_SCRIPT - 1;
    memcpy(NAME_OF_THE_SCRIPT, s + 6, (size_t)m);
    NAME_OF_THE_SCRIPT[m] = 0;
  }
}

char* Edit::getLine(int line) {
  line_str[0] = 0;
  if (line < 0 || line >= lineCount) return line_str;
  int n = lineLength[line] < EDIT_LINE_SIZE - 1 ? lineLength[line] : EDIT_LINE_SIZE - 1;
  memcpy(line_str, lineStart[line], (size_t)n);
  line_str[n] = 0;
  return line_str;
}

void Edit::clearUndoSlot(int s) {
  for (CElement<char*>* e = undoTexts[s].First; e; e = e->next) free(e->data);
  undoTexts[s].Free();
  undoOffsets[s].Free();
}

void Edit::clearUndo() { clearUndoSlot(undoSlot()); }
