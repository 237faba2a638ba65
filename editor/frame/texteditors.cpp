// The script and shader editors inside the 3D view: F4, the cross-fade between
// the two, the preview compile of the shader text and its save, which while the
// scene plays also recompiles the scene's effects loaded from that file.
#include "editor/frame/texteditors.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "editor/state/extra_overlays.h"  // Required for: KeyDownReInit
#include "editor/state/interface.h"       // Required for: ALPHA_COUNTER_TEXTEDITOR, TABCOMMAND
#include "editor/state/messages.h"        // Required for: EditorInfos()
#include "editor/state/modes.h"
#include "editor/state/view.h"            // Required for: drawVRICON
#include "editor/tabs/report.h"           // Required for: UpdateQELFiles()
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/editshd.h"
#include "editor/text/shaderhost.h"
#include "foundation/globals.h"  // Required for: ANIM, TOGGLE_EDIT_SHADERS
#include "image/imagedata.h"     // Required for: CFileReplace
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"  // Required for: KEY_LEFT_COMMAND
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scriptapi/script_render.h"  // Required for: ShaderQuickCompile()

int count_shadereditor = SHADER_PREVIEW_FRAMES, inc_shadereditor = 0;

namespace {

enum { KEY_F4 = 263, EFFECT_REFERENCES = 9, TEXTURE_STAGES = 16 };

float Opacity(int counter, bool shown) {
  const float n = (float)NUM_ALPHA_COUNTER_TEXTEDITOR;
  if (counter >= 1) return 1.0f - (float)counter / n;
  if (counter < 0) return (float)-counter / n;
  return shown ? 1.0f : 0.0f;
}

int TowardZero(int counter) { return counter > 0 ? counter - 1 : counter < 0 ? counter + 1 : 0; }

void CullingForEditors() {
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
}

const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

}  // namespace

void ServeShaderEditorKey() {
  if (!TabKeys[KEY_F4]) return;
  TabKeys[KEY_F4] = 0;
  if (edshaders) {
    ALPHA_COUNTER_SHDEDITOR = -NUM_ALPHA_COUNTER_TEXTEDITOR;
    edscript = edshaders = 0;
    TOGGLE_EDIT_SHADERS = 0;
    return;
  }
  // Zooms, fonts, compile function, the read-only pane emptied and the fade-in.
  PrepareShaderEditors();
  if (edscript) ALPHA_COUNTER_TEXTEDITOR = -NUM_ALPHA_COUNTER_TEXTEDITOR;
  edscript = edshaders = 1;
  TOGGLE_EDIT_SHADERS = ANIM ? 1 : 0;
}

void DrawTextEditors(bool* idle) {
  const int cs = ALPHA_COUNTER_SHDEDITOR, ct = ALPHA_COUNTER_TEXTEDITOR;
  if (cs != 0 || ct != 0) {
    const float shader = Opacity(cs, edshaders != 0);
    const float script = Opacity(ct, edscript && !edshaders);
    if (ct < 0 && cs >= 1) {
      DrawScriptEditor(script);
      DrawShaderEditor(shader);
    } else if (cs < 0 && ct >= 1) {
      DrawShaderEditor(shader);
      DrawScriptEditor(script);
    } else if (cs != 0) {
      DrawShaderEditor(shader);
    } else {
      DrawScriptEditor(script);
    }
    ALPHA_COUNTER_SHDEDITOR = TowardZero(cs);
    ALPHA_COUNTER_TEXTEDITOR = TowardZero(ct);
    return;
  }
  if (edshaders) {
    CullingForEditors();
    drawVRICON = 0;
    if (!ANIM || TOGGLE_EDIT_SHADERS) {
      if (KeyDown || Bouton[0]) inc_shadereditor = 1;
      count_shadereditor -= inc_shadereditor;
      if (count_shadereditor <= 0) {
        PreCompileShader();
        count_shadereditor = SHADER_PREVIEW_FRAMES;
        inc_shadereditor = 0;
      }
      if (idle) *idle = true;
      if (TabKeys[KEY_LEFT_COMMAND] && (TabKeys['s'] || TabKeys['S'])) SaveShaderText();
    }
    DrawShaderEditor(1.0f);
  } else if (edscript) {
    CullingForEditors();
    drawVRICON = 0;
    if (!ANIM && idle) *idle = true;
    DrawScriptEditor(1.0f);
  } else {
    MAINSEL = 0;
    if (!ANIM && !TABCOMMAND) KeyDownReInit = 1;
  }
}

char* ShaderTextForFile(const char* text, size_t* length) {
  if (!text) text = "";
  size_t n = 0, feeds = 0;
  for (const char* p = text; *p; ++p, ++n)
    if (*p == '\n') ++feeds;
  char* out = (char*)malloc(n + feeds + 1);
  if (!out) return nullptr;
  char* q = out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') *q++ = '\r';
    *q++ = *p;
  }
  *q = 0;
  if (length) *length = (size_t)(q - out);
  return out;
}

int EffectSlotsOfFile(const QEL* scene, const char* path, int* slots) {
  if (!scene || !path || !slots) return 0;
  const char* base = BaseName(path);
  int count = 0;
  for (int k = 0; k < SCENE_SCRIPT_SHADERS; ++k) {
    if (!scene->ScriptShaders[k]) continue;
    const char* name = scene->ScriptShaderNames[k];
    if (strnlen(name, sizeof scene->ScriptShaderNames[k]) < sizeof scene->ScriptShaderNames[k] &&
        strcmp(name, base) == 0)
      slots[count++] = k;
  }
  return count;
}

int FinishQuickCompile(QEL* scene, int slot, CVertexBuffer* old, int result) {
  if (!scene || slot < 0 || slot >= SCENE_SCRIPT_SHADERS) return 0;
  CVertexBuffer* fresh = scene->ScriptShaders[slot];
  if (result != 1 || !fresh || fresh == old) {
    scene->ScriptShaders[slot] = old;
    return 0;
  }
  fresh->resetAssignation();
  if (old) {
    for (int k = 1; k < TEXTURE_STAGES; ++k)
      if (old->role_names[k]) fresh->setTextureAssociation(old->role_names[k], k);
    for (int i = 0; i < scene->nbAdded && i < SCENE_OBJECTS; ++i) {
      CObject3D* o = scene->Added[i];
      if (!o) continue;
      for (int r = 0; r < EFFECT_REFERENCES; ++r)
        if (o->PassContexts[r] == old) o->PassContexts[r] = fresh;
    }
    old->Release();
    delete old;
  }
  return 1;
}

bool SaveShaderText() {
  TabKeys[KEY_LEFT_COMMAND] = 0;
  TabKeys['s'] = TabKeys['S'] = 0;
  KeyDown = 0;
  size_t length = 0;
  char* text = ShaderTextForFile(ShaderEditor.getText(), &length);
  CFileReplace file;
  const bool written =
      text && file.Begin(filename_shader) && fwrite(text, 1, length, file.File()) == length && file.Commit();
  free(text);
  if (!written) {
    file.Abort();
    EditorInfos("Problem accessing file.");
    return false;
  }
  snprintf(debug, sizeof debug, "FILE: \"%s\"%c%cSaved...", filename_shader, 13, 10);
  DebugEditor.setText(debug);
  UpdateQELFiles();
  if (TOGGLE_EDIT_SHADERS) {
    int slots[SCENE_SCRIPT_SHADERS];
    const int n = EffectSlotsOfFile(&Scene, filename_shader, slots);
    for (int k = 0; k < n; ++k) {
      CVertexBuffer* old = Scene.ScriptShaders[slots[k]];
      FinishQuickCompile(&Scene, slots[k], old, ShaderQuickCompile(slots[k], filename_shader));
    }
  }
  return true;
}
