// Published values with their stepping numbers, and the lighting colour presets.
#include "editor/text/publicvalues.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/edittextfns.h"
#include "editor/text/variant.h"
#include "editor/toolkit/fonte.h"
#include "foundation/globals.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "render/api.h"
#include "scene/editorhooks.h"
#include "scene/selection.h"
#include "script/program.h"

PublicValue ShaderVariables[PUBLIC_VALUES_MAX];
int nShaderVariables = 0;

LightingPreset PRESET[4], DEFAULTCOLOR, LOADCOLOR;

namespace {

PublicValue* NewRecord(int kind, const char* name) {
  if (nShaderVariables >= PUBLIC_VALUES_MAX) return nullptr;
  PublicValue* p = &ShaderVariables[nShaderVariables++];
  memset(p, 0, sizeof *p);
  p->kind = kind;
  snprintf(p->name, sizeof p->name, "%s", name ? name : "");
  return p;
}

// Which part of a number at (x, y) of width w the mouse is on: 1 the up arrow,
// 2 the number, 3 the down arrow, 0 none.
int Zone(float x, float y, float w, float h) {
  const float mx = (float)xMouse, my = (float)yMouse;
  if (!(mx > x && mx < x + w)) return 0;
  if (my > y - 0.0875f * h && my < y) return 1;
  if (my > y && my < y + 0.35f * h) return 2;
  if (my > y + 0.35f * h && my < y + 0.455f * h) return 3;
  return 0;
}

int DigitStep() {
  for (int d = 5; d >= 2; --d)
    if (TabKeys['0' + d]) return d;
  return 1;
}

// Text and arrows of one number; returns its zone.
int DrawNumber(float x, float y, const char* text) {
  Fonte& f = Rfont;
  const float h = (float)f.bitmapHeight;
  const float w = f.LenStrings(text, 0.35f);
  const int zone = Zone(x, y, w, h);
  if (f.api) {
    const bool hot = zone != 0;
    f.AffString2(x, y, text, 1, hot ? 0.5f : 1, hot ? 0.5f : 1, 0.35f);
    C3DAPI* api = (C3DAPI*)f.api;
    api->SetTexture(1023);
    const float upR = 1, upG = zone == 1 ? 0 : 1, upB = hot ? 0 : 1;
    const float dnR = 1, dnG = zone == 3 ? 0 : 1, dnB = hot ? 0 : 1;
    const float a = hot ? 0.8f : 0.3f;
    api->TriMC(x, y + 0.035f * h, x + w / 2, y - 0.07f * h, x + w, y + 0.035f * h, 0, 0, 1, 0, 1, 1, upR, upG, upB, a);
    api->TriMC(x, y + 0.35f * h, x + w, y + 0.35f * h, x + w / 2, y + 0.455f * h, 0, 0, 1, 0, 1, 1, dnR, dnG, dnB, a);
  }
  return zone;
}

}  // namespace

int AddShaderVariablePublic(int slot, const char* name, float x, float y, float z, float w) {
  for (int i = 0; i < nShaderVariables; ++i)
    if (ShaderVariables[i].kind == 0 && ShaderVariables[i].slot == slot && !strcmp(ShaderVariables[i].name, name))
      return 1;
  PublicValue* p = NewRecord(0, name);
  if (!p) return 0;
  p->slot = slot;
  const float v[4] = {x, y, z, w};
  memcpy(p->value, v, sizeof v);
  memcpy(p->initial, v, sizeof v);
  return 1;
}

int AddIntVariablePublic(Variable* v) {
  if (!v || v->type != 1) return 1;
  PublicValue* p = NewRecord(1, v->name);
  if (!p) return 0;
  p->intValue = p->intInitial = v->ival;
  p->variable = v;
  return 1;
}

int AddFloatVariablePublic(Variable* v) {
  if (!v || v->type != 2) return 1;
  PublicValue* p = NewRecord(2, v->name);
  if (!p) return 0;
  p->floatValue = p->floatInitial = v->fval;
  p->variable = v;
  return 1;
}

int AddVectorVariablePublic(Variable* v) {
  if (!v || v->type != 7 || v->struct_type != 0 || !v->fdata) return 1;
  PublicValue* p = NewRecord(3, v->name);
  if (!p) return 0;
  for (int k = 0; k < 3; ++k) p->value[k] = p->initial[k] = v->fdata[k];
  p->variable = v;
  return 1;
}

int DrawPublicValue(float x, float y, float* value, float reset) {
  char text[64];
  snprintf(text, sizeof text, "%3.3f", *value);
  const int zone = DrawNumber(x, y, text);
  if (!zone) return 0;
  if (Bouton[0]) {
    Bouton[0] = 0;
    if (zone == 2) *value = reset;
    else *value *= zone == 1 ? 1.05f : 0.95f;
    return 1;
  }
  if (Bouton[1] && zone != 2) {
    Bouton[1] = 0;
    *value += (zone == 1 ? 1 : -1) * DigitStep() * 0.1f;
    return 1;
  }
  return 0;
}

int DrawPublicValueInt(float x, float y, int* value, int reset) {
  char text[32];
  snprintf(text, sizeof text, "%d", *value);
  const int zone = DrawNumber(x, y, text);
  if (!zone) return 0;
  if (Bouton[0]) {
    Bouton[0] = 0;
    if (zone == 2) *value = reset;
    else *value += zone == 1 ? 1 : -1;
    return 1;
  }
  if (Bouton[1] && zone != 2) {
    Bouton[1] = 0;
    *value += (zone == 1 ? 1 : -1) * DigitStep();
    return 1;
  }
  return 0;
}

// --- Colour presets -----------------------------------------------------------------
static void PresetsPath(char* out, size_t size) { snprintf(out, size, "%s/color_vector_presets.cfg", ExecutablePath); }

void InitPresets() {
  for (LightingPreset& p : PRESET) p = *EDIT_HOOKS.SceneLighting();
}

int LoadPresets() {
  char path[2048];
  PresetsPath(path, sizeof path);
  FILE* f = OpenRegularFile(path);
  if (!f) return 0;
  char word[256];
  for (LightingPreset& p : PRESET) {
    float* groups[4] = {p.ambient, p.interior, p.daylight, p.direction};
    if (fscanf(f, "%255s", word) != 1) break;  // the PRESET word
    bool ended = false;
    for (float* g : groups) {
      if (fscanf(f, "%255s", word) != 1) {  // the keyword
        ended = true;
        break;
      }
      for (int k = 0; k < 3 && !ended; ++k) {
        float v;
        if (fscanf(f, "%255s", word) != 1) ended = true;
        else if (sscanf(word, "%f", &v) == 1) g[k] = v;
      }
      if (ended) break;
    }
    if (ended) break;
  }
  fclose(f);
  return 1;
}

int SavePresets() {
  char path[2048], temp[2100];
  PresetsPath(path, sizeof path);
  snprintf(temp, sizeof temp, "%s.tmp%d", path, (int)getpid());
  FILE* f = fopen(temp, "w");
  if (!f) return 0;
  for (int n = 0; n < 4; ++n) {
    const LightingPreset& p = PRESET[n];
    fprintf(f, "PRESET%d\n", n + 1);
    fprintf(f, "AMBIENT %3.4f %3.4f %3.4f\n", p.ambient[0], p.ambient[1], p.ambient[2]);
    fprintf(f, "INTERIOR %3.4f %3.4f %3.4f\n", p.interior[0], p.interior[1], p.interior[2]);
    fprintf(f, "DAYLIGHT %3.4f %3.4f %3.4f\n", p.daylight[0], p.daylight[1], p.daylight[2]);
    fprintf(f, "DAYLIGHTVECTOR %3.4f %3.4f %3.4f\n", p.direction[0], p.direction[1], p.direction[2]);
  }
  const bool ok = fflush(f) == 0 && !ferror(f);
  if (fclose(f) != 0 || !ok || rename(temp, path) != 0) {
    unlink(temp);
    return 0;
  }
  return 1;
}

void LoadPreset(int n) {
  const LightingPreset* from = nullptr;
  if (n == -666) from = &LOADCOLOR;
  else if (n == -1) from = &DEFAULTCOLOR;
  else if (n >= 0 && n <= 3) {
    if (!LoadPresets()) SavePresets();
    from = &PRESET[n];
  }
  if (!from) return;
  LightingPreset* scene = EDIT_HOOKS.SceneLighting();
  memcpy(scene->ambient, from->ambient, sizeof scene->ambient);
  memcpy(scene->interior, from->interior, sizeof scene->interior);
  memcpy(scene->daylight, from->daylight, sizeof scene->daylight);
  if (TabKeys[KeyLeftShift()]) memcpy(scene->direction, from->direction, sizeof scene->direction);
}

void SavePreset(int n) {
  const LightingPreset& scene = *EDIT_HOOKS.SceneLighting();
  if (n == -666) LOADCOLOR = scene;
  else if (n == -1) DEFAULTCOLOR = scene;
  else if (n >= 0 && n <= 3) {
    LoadPresets();
    PRESET[n] = scene;
    SavePresets();
  }
}

// --- The panel ------------------------------------------------------------------------
int MODE_EDIT_PUBLIC_SHADER_VARIABLES = 0;
int MODE_EDIT_PUBLIC_SHADER_VARIABLES_AMBDAYLIGHT = 0;
float AmbientColorVariable[4], AmbientInteriorColorVariable[4], DayLightColorVariable[4];

namespace {

struct RowMetrics {
  float h, W0, W9;
};
RowMetrics Metrics() { return {(float)Rfont.bitmapHeight, Rfont.LenStrings("00.000", 0.35f), Rfont.LenStrings("WWWWWWWWW", 0.35f)}; }

// The quoted name; 1 when a left click on it asks for a reset (button consumed).
int RowName(float x, float y, const char* name, const RowMetrics& m) {
  char quoted[160];
  snprintf(quoted, sizeof quoted, "\"%s\"", name);
  const float end = x + Rfont.LenStrings(quoted, 0.35f);
  const float mx = (float)xMouse, my = (float)yMouse;
  const bool hovered = mx > x && mx < end + 4.2f * m.W0 && my > y && my < y + 0.35f * m.h;
  if (Rfont.api) Rfont.AffString2(x, y, quoted, 1, hovered ? 0.5f : 1, hovered ? 0.5f : 1, 0.35f);
  if (hovered && Bouton[0] && mx < end) {
    Bouton[0] = 0;
    return 1;
  }
  return 0;
}

void Apply(PublicValue& p) {
  if (p.kind == 0) EDIT_HOOKS.PublicEffectSetVector(p.slot, p.name, p.value);
  if (!p.variable) return;
  if (p.kind == 1) p.variable->ival = p.intValue;
  if (p.kind == 2) p.variable->fval = p.floatValue;
  if (p.kind == 3 && p.variable->fdata)
    for (int k = 0; k < 3; ++k) p.variable->fdata[k] = p.value[k];
}

}  // namespace

int DrawPublicVariable(int record, float x, float y) {
  if (record < 0 || record >= nShaderVariables) return 0;
  PublicValue& p = ShaderVariables[record];
  const RowMetrics m = Metrics();
  int changed = 0;
  if (RowName(x, y, p.name, m)) memcpy(p.value, p.initial, sizeof p.value), changed = 1;
  for (int k = 0; k < 4; ++k) changed |= DrawPublicValue(x + m.W9 + (0.2f + k) * m.W0, y, &p.value[k], p.initial[k]);
  if (changed) Apply(p);
  return changed;
}

int DrawGlobalPublicVariable(int record, float x, float y) {
  if (record < 0 || record >= nShaderVariables) return 0;
  PublicValue& p = ShaderVariables[record];
  const RowMetrics m = Metrics();
  int changed = 0;
  if (RowName(x, y, p.name, m)) {
    p.intValue = p.intInitial, p.floatValue = p.floatInitial;
    memcpy(p.value, p.initial, sizeof p.value);
    changed = 1;
  }
  const float x0 = x + m.W9 + 0.2f * m.W0;
  if (p.kind == 1) changed |= DrawPublicValueInt(x0, y, &p.intValue, p.intInitial);
  if (p.kind == 2) changed |= DrawPublicValue(x0, y, &p.floatValue, p.floatInitial);
  if (p.kind == 3)
    for (int k = 0; k < 3; ++k) changed |= DrawPublicValue(x0 + k * m.W0, y, &p.value[k], p.initial[k]);
  if (changed) Apply(p);
  return changed;
}

float DrawGeneralVariable(float x, float y, float* value, const float* reset, const char* name) {
  const RowMetrics m = Metrics();
  if (RowName(x, y, name, m)) memcpy(value, reset, 4 * sizeof(float));
  for (int k = 0; k < 4; ++k) DrawPublicValue(x + m.W9 + (0.2f + k) * m.W0, y, &value[k], reset[k]);
  return x + m.W9 + 4 * m.W0;
}

int PublicValuesText(char* out, int size) {
  if (size <= 0) return 0;
  const int cap = size - 1 < 8191 ? size - 1 : 8191;
  int n = 0;
  out[0] = 0;
  for (int i = 0; i < nShaderVariables; ++i) {
    const PublicValue& p = ShaderVariables[i];
    char line[512];
    if (p.kind == 0)
      snprintf(line, sizeof line, "\tsetVectorXYZWPublic(%d,\"%s\",%3.3f,%3.3f,%3.3f,%3.3f);\n", p.slot, p.name,
               p.value[0], p.value[1], p.value[2], p.value[3]);
    else if (p.kind == 1)
      snprintf(line, sizeof line, "\t%s=%d;\n", p.name, p.intValue);
    else if (p.kind == 2)
      snprintf(line, sizeof line, "\t%s=%f;\n", p.name, p.floatValue);
    else
      snprintf(line, sizeof line, "\t%s.Init(%f,%f,%f);\n", p.name, p.value[0], p.value[1], p.value[2]);
    const int len = (int)strlen(line);
    if (n + len > cap) break;  // whole lines only
    memcpy(out + n, line, (size_t)len + 1);
    n += len;
  }
  return n;
}

void DrawPublicVariables(float x, float y) {
  C3DAPIBASE* api = Rfont.api;
  if (api) api->SetParams(4, 5), api->SetParams(6, 1), api->SetParams(1, 0);
  const float h = (float)Rfont.bitmapHeight;
  int changed = 0, rows = 0;
  if (MODE_EDIT_PUBLIC_SHADER_VARIABLES_AMBDAYLIGHT) {
    if (api) Rfont.AffString2(x, y, "[General Values]", 0.7f, 1, 1, 0.35f);
    y += 0.4375f * h;
    LightingPreset* scene = EDIT_HOOKS.SceneLighting();
    DrawGeneralVariable(x + 20, y, scene->ambient, AmbientColorVariable, "Ambient");
    y += 0.553f * h;
    DrawGeneralVariable(x + 20, y, scene->interior, AmbientInteriorColorVariable, "Interior");
    y += 0.553f * h;
    DrawGeneralVariable(x + 20, y, scene->daylight, DayLightColorVariable, "DayLight");
    y += 0.553f * h;
  }
  for (int slot = 0; slot < 64; ++slot) {
    const char* effect = EDIT_HOOKS.PublicEffectName(slot);
    if (!effect) continue;
    for (int i = 0; i < nShaderVariables; ++i) {
      if (ShaderVariables[i].kind != 0 || ShaderVariables[i].slot != slot) continue;
      if (rows == 0) {
        char heading[160];
        snprintf(heading, sizeof heading, "[%s]", effect);
        if (api) Rfont.AffString2(x, y, heading, 0.7f, 1, 1, 0.35f);
        y += 0.4375f * h;
      }
      changed |= DrawPublicVariable(i, x + 20, y);
      y += 0.553f * h;
      ++rows;
    }
  }
  for (int i = 0; i < nShaderVariables; ++i) {
    if (ShaderVariables[i].kind < 1 || ShaderVariables[i].kind > 3) continue;
    if (rows == 0) {
      char heading[160];
      snprintf(heading, sizeof heading, "[%s]", ShaderVariables[i].name);
      if (api) Rfont.AffString2(x, y, heading, 0.7f, 1, 1, 0.35f);
      y += 0.4375f * h;
    }
    changed |= DrawGlobalPublicVariable(i, x + 20, y);
    y += 0.553f * h;
    ++rows;
  }
  if (changed) {
    char text[8192];
    int n = PublicValuesText(text, sizeof text);
    SetClip(text, n + 1);
  }
  if (api) api->SetParams(1, 1), api->SetParams(6, 0);
}

// --- Panel keys and the multiple-selection check ----------------------------------------
int PublicPanelKeys() {
  if (!ANIM || !TabKeys[332] || !TabKeys[' ']) return 0;
  const int withColours = TabKeys[329] ? 1 : 0;
  if (!withColours && nShaderVariables < 1) return 0;
  TabKeys[' '] = 0;
  KeyDown = 0;
  MODE_EDIT_PUBLIC_SHADER_VARIABLES = !MODE_EDIT_PUBLIC_SHADER_VARIABLES;
  MODE_EDIT_PUBLIC_SHADER_VARIABLES_AMBDAYLIGHT = withColours;
  // The panel took the pointer: it goes back to the centre when the panel closes.
  if (!MODE_EDIT_PUBLIC_SHADER_VARIABLES) EDIT_HOOKS.RecentreMouse();
  const LightingPreset& scene = *EDIT_HOOKS.SceneLighting();
  memcpy(AmbientColorVariable, scene.ambient, sizeof AmbientColorVariable);
  memcpy(AmbientInteriorColorVariable, scene.interior, sizeof AmbientInteriorColorVariable);
  memcpy(DayLightColorVariable, scene.daylight, sizeof DayLightColorVariable);
  return 1;
}

int UPDATE_SELECTION = 0, PREV_TOGGLE_SELECTION = 0;

void SET_TOGGLE_SELECTION() { UPDATE_SELECTION = 1; }

void UPDATE_TOGGLE_SELECTION() {
  if (!UPDATE_SELECTION || TOGGLE_SELECTION == PREV_TOGGLE_SELECTION) return;
  const int total = (int)(sizeof WorldObjectSelected / sizeof WorldObjectSelected[0]);
  int n = EDIT_HOOKS.SelectionObjectCount();
  if (n > total) n = total;
  int count = 0, last = -1;
  for (int i = 0; i < n; ++i)
    if (WorldObjectSelected[i]) ++count, last = i;
  if (count < 2) {
    SendMessage(1, 12, 40179, 1);
    TOGGLE_SELECTION = 0;
    if (count == 1) {
      EDIT_HOOKS.SetCurrentObject(last);
      memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    }
  }
  PREV_TOGGLE_SELECTION = TOGGLE_SELECTION;
  UPDATE_SELECTION = 0;
}
