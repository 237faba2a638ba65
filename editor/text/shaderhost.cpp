// The shader screen: opening shader files, the script's shader list, the compile
// check through the shader compiler, the file-name bar and the screen layout.
#include "editor/text/shaderhost.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/editshd.h"
#include "editor/text/edittextfns.h"
#include "editor/text/variant.h"
#include "editor/toolkit/fonte.h"
#include "foundation/globals.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "foundation/text.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

char TextShader[SHADER_TEXT_SIZE];
char debug[SHADER_TEXT_SIZE];
char filename_shader[SHADER_FILENAME_SIZE];
int filename_shader_pos = 0;
float fname_cligno = 0;
char listshaderscript[SHADER_SCRIPT_NAMES][SHADER_SCRIPT_NAME_SIZE];
int nlistshaderscript = 0;
int edscript = 0, edshaders = 0;
int ALPHA_COUNTER_SHDEDITOR = 0;
int ACTIVELEFTBUTTON = 0, oldleftbouton = 0, DOUBLECLIC = 0;

namespace {

enum { K_RETURN_UNUSED = 0, K_BACKSPACE = 127, K_LEFT = 258, K_RIGHT = 259, K_F8 = 267, K_DELETE = 296, K_SHIFT = 329 };

// Reads a whole file into TextShader: 1, or 0 when it cannot be opened, -1 when
// it does not fit (TextShader is then unchanged).
int ReadShaderFile(const char* path) {
  long long size = 0;
  FILE* f = OpenRegularFile(path, &size);
  if (!f) return 0;
  if (size >= SHADER_TEXT_SIZE) {
    fclose(f);
    return -1;
  }
  static char buffer[SHADER_TEXT_SIZE];
  size_t got = fread(buffer, 1, (size_t)size, f);
  fclose(f);
  if (got != (size_t)size) return 0;
  memcpy(TextShader, buffer, got);
  TextShader[got] = 0;
  return 1;
}

// The shader editor holds a text without carriage returns, up to its capacity.
bool FitsEditor(const char* text) {
  int n = 0, lines = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n') ++lines;
    ++n;
  }
  return n < EDITSHD_TEXT_SIZE && lines < EDITSHD_MAX_LINES - 1;
}

void Prepare(const char* text) {
  filename_shader_pos = (int)strlen(filename_shader);
  Fonte* font = &TextEditor.editorFont;
  ShaderEditor.Init(font);
  ShaderEditor.setFunc(FnCompile);
  if (text) {
    ShaderEditor.setText(text);
    ShaderEditor.clearUndo();
  }
  DebugEditor.Init(font);
  DebugEditor.setFixed();
  debug[0] = 0;
  DebugEditor.setText(debug);
  ShaderEditor.zoom = TextEditor.zoom;
  DebugEditor.zoom = TextEditor.zoom * 0.3f + 0.7f;
  ALPHA_COUNTER_SHDEDITOR = NUM_ALPHA_COUNTER_TEXTEDITOR;
}

// A stored name is written out only when it is a plain file name.
bool PlainName(const char* name) {
  if (!name[0] || strchr(name, '/') || strchr(name, '\\') || strstr(name, "..")) return false;
  return strcmp(name, ".") != 0;
}

// Writes a scene-stored file to ExecutablePath/name through a temporary file;
// true with the path in out.
bool Extract(const char* name, const char* data, int length, char* out, int size) {
  if (!PlainName(name) || length < 0 || !data) return false;
  char temp[VELMORA_PATH_SIZE + 160];
  if (snprintf(out, (size_t)size, "%s/%s", ExecutablePath, name) >= size) return false;
  if (snprintf(temp, sizeof temp, "%s.%ld.tmp", out, (long)getpid()) >= (int)sizeof temp) return false;
  FILE* f = fopen(temp, "wb");
  if (!f) return false;
  bool ok = fwrite(data, 1, (size_t)length, f) == (size_t)length;
  ok = fclose(f) == 0 && ok;
  if (!ok || rename(temp, out) != 0) {
    remove(temp);
    return false;
  }
  return true;
}

// Line number in a compiler message ("... in line : N ..."), or -1.
int MessageLine(const char* message) {
  const char* p = strstr(message, "line : ");
  if (!p) return -1;
  char* end = nullptr;
  long n = strtol(p + 7, &end, 10);
  return end == p + 7 ? -1 : (int)n;
}

void Compile(bool preview) {
  if (preview) {
    STRICTSHADER = 1;
    ShaderEditor.errorLine = -1;
  }
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->BasicEffect();
  STRICTSHADER = 1;
  const char* message = vb->SetVertexProgram(ShaderEditor.getText());
  STRICTSHADER = 0;
  if (message) {
    ShaderEditor.errorLine = MessageLine(message);
    snprintf(debug, sizeof debug, "%s", message);
  } else {
    snprintf(debug, sizeof debug, "No error !");
    ShaderEditor.errorLine = -1;
  }
  FreeShaderMessage(message);
  DebugEditor.setText(debug);
  vb->Release();
  delete vb;
}

}  // namespace

void InitFileNameShader(const char* folder) {
  snprintf(filename_shader, sizeof filename_shader, "%s/shader.shd", folder ? folder : "");
  filename_shader_pos = (int)strlen(filename_shader);
}

void InitEditShd(const char* text) { Prepare(text ? text : ""); }

void PrepareShaderEditors() { Prepare(nullptr); }

int OpenSHADERS(const char* path) {
  if (!path) return 0;
  const bool exists = fexist(path) != 0;
  static char saved[SHADER_TEXT_SIZE];
  memcpy(saved, TextShader, sizeof saved);
  int read = exists ? ReadShaderFile(path) : 0;
  if (read == 0) {
    char folder[VELMORA_PATH_SIZE];
    snprintf(folder, sizeof folder, "%s", current_path);
    if (!exists) {
      if (snprintf(current_path, sizeof current_path, "%s/Classes/BuiltInShaders", ExecutablePath) < 0) current_path[0] = 0;
      char chosen[VELMORA_PATH_SIZE] = {};
      if (EDIT_HOOKS.LoadSHADERSC(chosen, (int)sizeof chosen) > 0) read = ReadShaderFile(chosen);
    }
    if (read == 0) snprintf(TextShader, sizeof TextShader, "%s", EDIT_HOOKS.DefaultShaderText());
    snprintf(current_path, sizeof current_path, "%s", folder);
  }
  if (read < 0) return 0;  // too long: the editors keep their text
  if (!FitsEditor(TextShader)) {
    memcpy(TextShader, saved, sizeof saved);
    return 0;
  }
  snprintf(filename_shader, sizeof filename_shader, "%s", path);
  Prepare(TextShader);
  edscript = edshaders = 1;
  return 1;
}

int ListShadersInsideScript(const char* script) {
  static const char* const CALLS[] = {"createShader", "createShaderNormal", "createShaderMorph", "createShaderTree",
                                      "createShaderQuads"};
  nlistshaderscript = 0;
  if (!script) return 0;
  const char* p = script;
  while (const char* open = strchr(p, '"')) {
    const char* close = strchr(open + 1, '"');
    if (!close) break;
    const char* paren = close;
    while (paren > script && *paren != '(') --paren;
    if (*paren == '(') {
      for (const char* call : CALLS) {
        const size_t n = strlen(call);
        if ((size_t)(paren - script) >= n && !strncmp(paren - n, call, n)) {
          if (nlistshaderscript < SHADER_SCRIPT_NAMES) {
            size_t len = (size_t)(close - open - 1);
            if (len >= SHADER_SCRIPT_NAME_SIZE) len = SHADER_SCRIPT_NAME_SIZE - 1;
            memcpy(listshaderscript[nlistshaderscript], open + 1, len);
            listshaderscript[nlistshaderscript][len] = 0;
            ++nlistshaderscript;
          }
          break;
        }
      }
    }
    p = close + 1;
  }
  return nlistshaderscript;
}

void GetPrevNextShaderInsideScriptAnim(const char* script, int direction) {
  const int n = ListShadersInsideScript(script);
  if (n == 0) return;
  const char* base = filename_shader;
  for (const char* q = filename_shader; *q; ++q)
    if (*q == '/' || *q == '\\') base = q + 1;
  int chosen = 0;
  for (int i = 0; i < n; ++i)
    if (!strcmp(listshaderscript[i], base)) {
      chosen = direction == 1 ? (i + 1) % n : (i - 1 + n) % n;
      break;
    }
  char name[SHADER_SCRIPT_NAME_SIZE];
  memcpy(name, listshaderscript[chosen], sizeof name);
  name[sizeof name - 1] = 0;
  char path[VELMORA_PATH_SIZE + SHADER_SCRIPT_NAME_SIZE + 2];
  // Names are the scene folder's; without one, the working folder's (never the root's).
  snprintf(path, sizeof path, current_path[0] ? "%s/%s" : "%s%s", current_path, name);
  int length = 0;
  const char* data = EDIT_HOOKS.LoadingInsideFile(name, &length);
  char extracted[VELMORA_PATH_SIZE];
  if (data && Extract(name, data, length, extracted, (int)sizeof extracted)) {
    const time_t now = time(nullptr);
    struct tm utc;
    char date[64] = {};
    if (gmtime_r(&now, &utc)) {
      char buffer[64];
      if (asctime_r(&utc, buffer)) snprintf(date, sizeof date, "%s", buffer);
    }
    EDIT_HOOKS.MarkInsideFileExtracted(name, extracted, date);
    snprintf(path, sizeof path, "%s", extracted);
  }
  OpenSHADERS(path);
}

void FnCompile() { Compile(false); }

void PreCompileShader() { Compile(true); }

void DrawFileNameShader(float x1, float y1, float x2, float y2, float alpha) {
  if (TabKeys[K_F8]) {
    TabKeys[K_F8] = 0;
    KeyDown = 0;
    GetPrevNextShaderInsideScriptAnim(EDIT_HOOKS.SceneScriptText(), TabKeys[K_SHIFT] ? -1 : 1);
  }
  int len = (int)strlen(filename_shader);
  if (filename_shader_pos < 0 || filename_shader_pos > len) filename_shader_pos = len;
  const float mx = (float)xMouse, my = (float)yMouse;
  const bool focus = mx > x1 && mx < x2 && my > y1 - 20 && my < y2 + 20;
  if (focus) {
    if (TabKeys[K_BACKSPACE]) {
      TabKeys[K_BACKSPACE] = 0, KeyDown = 0;
      if (filename_shader_pos > 0) len = delcar(filename_shader, len, --filename_shader_pos);
    } else if (TabKeys[K_DELETE]) {
      TabKeys[K_DELETE] = 0, KeyDown = 0;
      if (filename_shader_pos < len) len = delcar(filename_shader, len, filename_shader_pos);
    } else if (TabKeys[K_LEFT]) {
      TabKeys[K_LEFT] = 0, KeyDown = 0;
      if (filename_shader_pos > 0) --filename_shader_pos;
    } else if (TabKeys[K_RIGHT]) {
      TabKeys[K_RIGHT] = 0, KeyDown = 0;
      if (filename_shader_pos < len) ++filename_shader_pos;
    } else if (KeyDown) {
      KeyDown = 0;
      const int c = LastKeyDown;
      if (c >= 0 && c < EDIT_KEYS) TabKeys[c] = 0;
      const bool accepted = c == ' ' || c == '_' || c == '\\' || c == '-' || c == '.' || c == '/' ||
                            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      if (accepted && len < SHADER_FILENAME_SIZE - 1) {
        memmove(filename_shader + filename_shader_pos + 1, filename_shader + filename_shader_pos,
                (size_t)(len - filename_shader_pos + 1));
        filename_shader[filename_shader_pos++] = (char)c;
        ++len;
      }
    }
  }
  Fonte& font = TextEditor.editorFont;
  C3DAPIBASE* api = font.api ? font.api : &Render;
  api->SetParams(4, 5);
  api->SetParams(1, 0);
  api->SetParams(6, 1);
  api->SetTexture(1023);
  const float g = focus ? 0.4f : 0.3f, b = focus ? 0.7f : 0.6f;
  api->Quad(x1, y1, x2 - x1, y2 - y1, 0, 0, 1, 1, 0, g, b, 1);
  NotifyEditQuad(x1, y1, x2 - x1, y2 - y1, 1023, 0, g, b, 1);
  font.SetAlpha(alpha);
  fname_cligno += 4 * LEVELEDIT_TIME_DT;
  while (fname_cligno > 50) fname_cligno -= 50;
  const float s = EDIT_INTERFACE_SCALE;
  const float scale = TextEditor.zoom * 0.5f * s;
  const float space = s * font.bitmapHeight / 3.0f;
  float pen = x1;
  for (const char* q = "FILE:"; *q; ++q) pen += font.AffCaractere1(pen, y1 + 1, *q, 0, 1, 1, scale) + font.espacement * scale;
  pen += 10;
  for (int k = 0; k <= len; ++k) {
    const float start = pen;
    if (k == filename_shader_pos && fname_cligno < 25) font.AffCaractere1(pen, y1 + 1, '|', 1, 1, 1, scale);
    if (k == len) break;
    const char ch = filename_shader[k];
    pen += ch == ' ' ? space : font.AffCaractere1(pen, y1 + 1, ch, 0, 1, 1, scale) + font.espacement * scale;
    if (Bouton[0] && mx >= start && mx < pen && my >= y1 && my < y2) {
      filename_shader_pos = k;
      Bouton[0] = 0;
    }
  }
}

void DrawShaderEditor(float alpha) {
  Fonte& font = TextEditor.editorFont;
  C3DAPIBASE* api = font.api ? font.api : &Render;
  ShaderEditor.zoom = DebugEditor.zoom = TextEditor.zoom;
  TOGGLE_SHOWTEXTURES = 0;
  api->Flush();
  // The interface's own textures while the editors draw; the scene tab's after.
  api->SetTextureContainer(api->ownTextures);
  api->SetLightmapContainer(api->ownLightmaps);
  const float s = EDIT_INTERFACE_SCALE, z = TextEditor.zoom;
  const int F = font.bitmapHeight;
  const float messageHeight = (float)(int)(((F * 7) / 2) * s);
  const float barHeight = (float)(int)(F * z * s * 0.5f);
  const float width = FORCE_DRAW_RIGHT_WINDOW ? (float)(RENDERX - (int)saveSIZE_RIGHT_WINDOW) : (float)RENDERX;
  const float tabs = (float)(SIZE_FILEBAR_H_TMP + SIZE_FILEBAR_H_BASE);
  const float barTop = RENDERY - messageHeight - barHeight;
  DrawFileNameShader(0, barTop, width, RENDERY - messageHeight, alpha);
  api->SetViewport(0, 0, RENDERX, RENDERY);
  api->SetQuadDecals(0, 0);
  MAINSEL = ShaderEditor.draw(0, tabs, width, barTop, LEVELEDIT_TIME_DT, alpha);
  TextEditor.zoom = DebugEditor.zoom = ShaderEditor.zoom;
  api->SetViewport(0, 0, RENDERX, RENDERY);
  api->SetQuadDecals(0, 0);
  DebugEditor.draw(0, RENDERY - messageHeight, width, (float)RENDERY, LEVELEDIT_TIME_DT, alpha);
  TextEditor.zoom = ShaderEditor.zoom;
  api->Flush();
  EDIT_HOOKS.SelectSceneContainers();
}

void ProcessDoubleClic() {
  const int state = Bouton[0] ? 1 : 0;
  if (state != oldleftbouton) {
    if (ACTIVELEFTBUTTON == 0) {
      ACTIVELEFTBUTTON = 17;
    } else if (!state && ACTIVELEFTBUTTON > 0) {
      ACTIVELEFTBUTTON = -17;
    } else if (state && ACTIVELEFTBUTTON < 0) {
      DOUBLECLIC = 50;
      ACTIVELEFTBUTTON = 0;
    }
  } else if (ACTIVELEFTBUTTON > 0) {
    --ACTIVELEFTBUTTON;
  } else if (ACTIVELEFTBUTTON < 0) {
    ++ACTIVELEFTBUTTON;
  }
  oldleftbouton = state;
}

int ObjTest(const CVector& p, const CVector& q, const CObject3D* object) {
  if (!object) return 0;
  const CVector d = q - p;
  const CVector m = p - object->Coo;
  const float b = 2 * d.dot(m);
  const float a = d.dot(d);
  const float c = m.dot(m) - object->Radius * object->Radius;
  return b * b - 4 * a * c >= 0 ? 1 : 0;
}
