#include "scriptapi/world/shaders.h"

#include <stdio.h>   // Required for: snprintf(), fwrite(), fclose()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strlen(), strstr(), memcpy()

#include "foundation/debuglog.h"     // Required for: Logg()
#include "foundation/globals.h"      // Required for: ExecutablePath
#include "foundation/regularfile.h"  // Required for: WritableUnderFolder()
#include "image/imagedata.h"         // Required for: CFileReplace
#include "render/api.h"              // Required for: LOGING, LIB3DLog()
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/scriptfiles.h"
#include "scriptapi/scriptshaders.h"
#include "scriptapi/world/worldhooks.h"

char debug_str_shader_compilation[1024] = "";

namespace {

const char kAlreadyCreated[] = "Error shader already created.";
// "Error file %s not found.", kept as the pending message.
char missing_file[2200];

void LogLine(const char* builtin, const char* what, const char* name) {
  char line[400];
  snprintf(line, sizeof line, "%s: %s \"%.200s\"", builtin, what, name);
  Logg("script", line);
}

void RefuseMissing(const char* builtin, const char* name) {
  if (SCRIPT_RUNTIME_ERROR) return;
  snprintf(missing_file, sizeof missing_file, "Error file %s/%s not found.", str_directory_qel, name);
  ScriptRefuse(builtin, missing_file);
}

// Slot n free for a build: otherwise refused under builtin.
bool SlotFree(int n, const char* builtin) {
  if (n < 0 || n >= SCENE_SCRIPT_SHADERS || !ActualScene) {
    ScriptRefuse(builtin, kScriptNotShader);
    return false;
  }
  if (ActualScene->ScriptShaders[n]) {
    ScriptRefuse(builtin, kAlreadyCreated);
    return false;
  }
  return true;
}

// A plain relative name: not empty, not absolute, no ".." part, shorter than a
// slot name.
const char* BadName(const char* name) {
  const size_t n = strlen(name);
  if (n >= SCRIPT_SHADER_NAME_BYTES) return "name of 128 characters or more";
  if (!n) return "empty name";
  if (name[0] == '/' || name[0] == '\\') return "absolute name";
  for (const char* p = name; *p; ++p)
    if (p[0] == '.' && p[1] == '.' && (p == name || p[-1] == '/' || p[-1] == '\\') &&
        (!p[2] || p[2] == '/' || p[2] == '\\'))
      return "name going above the scene's folder";
  return nullptr;
}

// The shader text of name: a stored file of the acting scene, else a regular
// file of the scene's folder under the size limit. Null, refused, otherwise.
char* ReadShaderFile(const char* name, const char* builtin, bool* disk) {
  *disk = false;
  if (const char* why = BadName(name)) {
    LogLine(builtin, why, name);
    RefuseMissing(builtin, name);
    return nullptr;
  }
  if (char* stored = ScriptStoredText(ActualScene, name)) return stored;
  long long size = 0;
  FILE* f = ScriptOpenFile(builtin, SCRIPT_ROOT_SCENE, name, &size);
  char* text = nullptr;
  if (f && size > kScriptShaderFileLimit) LogLine(builtin, "file above 4 MiB", name);
  else if (f && !(text = ScriptFileText(f, size))) LogLine(builtin, "file that cannot be read", name);
  if (f) fclose(f);
  if (!text) RefuseMissing(builtin, name);
  *disk = text != nullptr;
  return text;
}

// The compiler's message alone in shader_debug.log of the user data folder.
void WriteDebugLog(const char* message) {
  char path[2048];
  CFileReplace file;
  const size_t n = strlen(message);
  if (ExecutablePath[0] && WritableUnderFolder(ExecutablePath, "shader_debug.log", path, sizeof path) &&
      file.Begin(path) && fwrite(message, 1, n, file.File()) == n && file.Commit())
    return;
  file.Abort();
  Logg("script", "createShader: shader_debug.log not written");
}

// Compiles text (kind's header in front) into slot n named bufferName; the
// failure written to the log and refused under builtin. True on success.
bool Build(int n, const char* text, int kind, const char* bufferName, const char* builtin) {
  char* full = ScriptShaderText(text, kind);
  if (!full) {
    ScriptRefuse(builtin, kScriptNotShader);
    return false;
  }
  const char* message = nullptr;
  ActualScene->ScriptShaders[n] = ScriptShaderBuild(full, kind, bufferName, &message);
  free(full);
  if (!message) return true;
  WriteDebugLog(message);
  if (!SCRIPT_RUNTIME_ERROR) {
    snprintf(debug_str_shader_compilation, sizeof debug_str_shader_compilation, "Can not compile shader: %s",
             message);
    ScriptRefuse(builtin, debug_str_shader_compilation);
  }
  FreeShaderMessage(message);
  return false;
}

void Free(QEL* q, int n) {
  CVertexBuffer* fx = q->ScriptShaders[n];
  q->ForgetScriptShader(n);
  if (q->Renderer != &Render) Render.ForgetEffect(fx);  // the quads' renderer
  for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k)
    if (q->ScriptShaders[k] == fx) q->ScriptShaders[k] = nullptr;
  ReleaseVertexBuffer(fx);
  q->ScriptShaderNames[n][0] = 0;
}

}  // namespace

int script_create_shaders_extended(Variable* args, int kind) {
  const char* builtin = "createShader";
  const int n = ArgInt(args, 0);
  if (!SlotFree(n, builtin)) return -1;
  const char* name = ArgText(args, 1);
  if (LOGING) LIB3DLog(name);
  bool disk = false;
  char* text = ReadShaderFile(name, builtin, &disk);
  if (!text) return -1;
  if (disk && SCRIPT_WORLD_HOOKS.Wait) SCRIPT_WORLD_HOOKS.Wait();
  const bool built = Build(n, text, kind, name, builtin);
  if (disk && SCRIPT_WORLD_HOOKS.EndWait) SCRIPT_WORLD_HOOKS.EndWait();
  free(text);
  if (!built) return -1;
  snprintf(ActualScene->ScriptShaderNames[n], sizeof ActualScene->ScriptShaderNames[n], "%s", name);
  ActualScene->ScriptShaderKinds[n] = kind;
  return 1;
}

int script_create_shaders_from_str_extended(Variable* args, int kind) {
  const char* builtin = "createShaderFromString";
  const int n = ArgInt(args, 0);
  if (!SlotFree(n, builtin)) return -1;
  if (!Build(n, ArgText(args, 1), kind, "Shader from String", builtin)) return -1;
  snprintf(ActualScene->ScriptShaderNames[n], sizeof ActualScene->ScriptShaderNames[n], "ShaderString%d", n);
  return 1;
}

int script_create_shaders(Variable* args) { return script_create_shaders_extended(args, -1); }
int script_create_shaders_normal(Variable* args) { return script_create_shaders_extended(args, 0); }
int script_create_shaders_morph(Variable* args) { return script_create_shaders_extended(args, 1); }
int script_create_shaders_tree(Variable* args) { return script_create_shaders_extended(args, 2); }
int script_create_shaders_quads(Variable* args) { return script_create_shaders_extended(args, 55); }
int script_create_shaders_from_str(Variable* args) { return script_create_shaders_from_str_extended(args, -1); }
int script_create_shaders_from_str_normal(Variable* args) { return script_create_shaders_from_str_extended(args, 0); }
int script_create_shaders_from_str_morph(Variable* args) { return script_create_shaders_from_str_extended(args, 1); }
int script_create_shaders_from_str_tree(Variable* args) { return script_create_shaders_from_str_extended(args, 2); }
int script_create_shaders_from_str_quads(Variable* args) { return script_create_shaders_from_str_extended(args, 55); }

bool ScriptShaderSlotOk(int n, const char* name) {
  if (n < 0 || n >= SCENE_SCRIPT_SHADERS || !ActualScene) {
    ScriptRefuse(name, kScriptNotShader);
    return false;
  }
  if (!ActualScene->ScriptShaders[n]) {
    ScriptRefuse(name, kScriptShaderNotLoaded);
    return false;
  }
  return true;
}

int script_free_shaders(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!ScriptShaderSlotOk(n, "freeShader")) return -1;
  Free(ActualScene, n);
  return 0;
}

int script_free_all_shaders(Variable*) {
  if (!ActualScene) return 0;
  for (int n = 0; n < SCENE_SCRIPT_SHADERS; ++n)
    if (ActualScene->ScriptShaders[n]) Free(ActualScene, n);
  return 0;
}
