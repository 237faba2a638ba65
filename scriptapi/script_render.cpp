// Morph frames and the particle engine, before the engines behind them exist;
// the recompilation of a script shader saved in the shader editor.
#include "scriptapi/script_render.h"

#include <stdlib.h>  // Required for: free()

#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scriptapi/scriptshaders.h"

void DoMorphAdded(int, int, int, float) {}

void setParticulesEngine() {}

void killParticulesEngine() {}

int ShaderQuickCompile(int index, const char* path) {
  if (index < 0 || index >= SCENE_SCRIPT_SHADERS) return 0;
  QEL* target = ActualScene ? ActualScene : &Scene;
  const char* name = Scene.ScriptShaderNames[index];
  char* text = ScriptStoredText(&Scene, name);
  if (!text && path) {
    long long size = 0;
    if (FILE* f = OpenRegularFile(path, &size)) {
      text = ScriptFileText(f, size);
      fclose(f);
    }
  }
  if (!text) return 0;
  const int kind = Scene.ScriptShaderKinds[index];
  char* full = ScriptShaderText(text, kind);
  free(text);
  if (!full) return 0;
  CVertexBuffer* old = target->ScriptShaders[index];
  const char* message = nullptr;
  CVertexBuffer* fresh = ScriptShaderBuild(full, kind, name, &message);
  free(full);
  if (message) {
    // The caller keeps the previous buffer; the failed one goes now.
    FreeShaderMessage(message);
    ReleaseVertexBuffer(fresh);
    target->ScriptShaders[index] = old;
    return 0;
  }
  target->ScriptShaders[index] = fresh;
  return 1;
}
