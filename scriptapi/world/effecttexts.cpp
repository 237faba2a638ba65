#include "scriptapi/world/effecttexts.h"

#include <stdio.h>

#include "foundation/debuglog.h"  // Required for: Logg()
#include "render/api.h"           // Required for: Render
#include "render/vertexbuffer.h"

bool CompileEffectText(CVertexBuffer* fx, const char* text, const char* what) {
  fx->SetAPI(&Render);
  fx->BasicEffect();
  const char* message = fx->SetVertexProgram(const_cast<char*>(text));
  if (!message && fx->effect) return true;
  char line[256];
  snprintf(line, sizeof line, "%s does not compile: %s", what, message ? message : "");
  Logg("script", line);
  FreeShaderMessage(message);
  fx->Release();
  return false;
}

CVertexBuffer* NewEffectFromText(const char* text, const char* what) {
  CVertexBuffer* fx = new CVertexBuffer;
  if (CompileEffectText(fx, text, what)) return fx;
  delete fx;
  return nullptr;
}
