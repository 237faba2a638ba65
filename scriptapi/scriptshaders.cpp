#include "scriptapi/scriptshaders.h"

#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strlen()

#include "render/api.h"  // Required for: Render
#include "render/vertexbuffer.h"
#include "scene/qel.h"

char* ScriptShaderText(const char* text, int kind) {
  const char* header = nullptr;
  switch (kind) {
    case 0: header = "[VERTEXFORMAT]\n\tXYZ NORMAL TEX0\n"; break;
    case 1: header = "[VERTEXFORMAT]\n\tMORPH\n"; break;
    case 2: header = "[VERTEXFORMAT]\n\tXYZ NORMAL BLEND TEX0\n"; break;
    case 55: header = "[VERTEXFORMAT]\n\tXYZ DIFFUSE TEX0\n"; break;
    default: break;
  }
  if (!text) text = "";
  const size_t h = header ? strlen(header) : 0, n = strlen(text);
  char* out = static_cast<char*>(malloc(h + n + 1));
  if (!out) return nullptr;
  if (h) memcpy(out, header, h);
  memcpy(out + h, text, n + 1);
  return out;
}

void trk(char* dst, const char* src) {
  const size_t n = strlen(src);
  const char* from = n >= 32 ? src + n - 31 : src;
  memcpy(dst, from, strlen(from) + 1);
}

void Upstr(char* dst, const char* src) { trk(dst, src); }

char* ScriptStoredText(QEL* scene, const char* name) {
  QELFile* f = scene ? scene->LoadingInsideFile(name) : nullptr;
  if (!f || f->size < 0 || (f->size > 0 && !f->data)) return nullptr;
  char* text = static_cast<char*>(malloc(size_t(f->size) + 1));
  if (!text) return nullptr;
  if (f->size) memcpy(text, f->data, size_t(f->size));
  text[f->size] = 0;
  return text;
}

char* ScriptFileText(FILE* f, long long size) {
  if (!f || size < 0 || size > kScriptShaderFileLimit) return nullptr;
  char* text = static_cast<char*>(malloc(size_t(size) + 1));
  if (!text) return nullptr;
  const size_t got = fread(text, 1, size_t(size), f);
  text[got] = 0;
  return text;
}

CVertexBuffer* ScriptShaderBuild(char* text, int kind, const char* name, const char** message) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->BasicEffect();
  trk(vb->name, name ? name : "");
  *message = vb->SetVertexProgram(text, kind);
  if (!*message) vb->ResetVariablesVertexProgram();
  return vb;
}
