// Text FBX takes: the "Takes:" section of the 6.x layout. Each take's end time
// goes to the model's take table; each animated limb model gets the keys of its
// "Transform" channel (T, R, S, each X, Y, Z) at its next take slot.
#include <stdio.h>   // Required for: FILE, snprintf, sscanf
#include <stdlib.h>  // Required for: strtof, strtol
#include <string.h>  // Required for: strstr, strchr

#include "formats/basic3d.h"
#include "formats/fbx_ascii.h"
#include "formats/fbx_document.h"
#include "render/api.h"

namespace {

bool Has(const char* s, const char* p) { return strstr(s, p) != nullptr; }
bool HasChar(const char* s, char c) { return strchr(s, c) != nullptr; }
bool HasBrace(const char* s) { return HasChar(s, '{') || HasChar(s, '}'); }

// +1 for a line that opens a block, -1 for one that closes one, else 0.
int LineDepth(const char* l) {
  const bool open = HasChar(l, '{'), close = HasChar(l, '}');
  return open && !close ? 1 : close && !open ? -1 : 0;
}

// The next numeric token of a key line; false at a closing brace or the end of
// the file, whose token is then left in t.
bool NextKeyNumber(FILE* f, char* t) {
  for (;;) {
    if (float_get_AZ(f, t)) return true;
    if (HasChar(t, '}') || (!t[0] && feof(f))) return false;
  }
}

void ReadModelTake(BASIC3D* model, FILE* f, const char* name, bool drop) {
  FBXModel* m = nullptr;
  if (FBX && !drop) {
    const int k = FBX->GetLimb(name);
    if (k >= 0) m = &FBX->Models(k);
  }
  char first[FBX_LINE], l[FBX_LINE];
  do {
    if (!FBXReadLine(f, first)) return;
  } while (!Has(first, "\"T\"") && !HasBrace(first));
  FBXReadModelTakeChannel(model, f, m, 0);
  memcpy(l, first, sizeof l);
  static const char* const kChannels[2] = {"\"R\"", "\"S\""};
  for (int c = 0; c < 2; ++c) {
    while (!Has(l, kChannels[c]) && !HasBrace(l))
      if (!FBXReadLine(f, l)) return;
    FBXReadModelTakeChannel(model, f, m, c + 1);
  }
  memcpy(l, first, sizeof l);
  while (!HasChar(l, '}'))
    if (!FBXReadLine(f, l)) return;
  if (m) {
    if (m->nTextTakes == FBX_TAKE_SLOTS) FBXCapacityLog("takes with keys for one model", FBX_TAKE_SLOTS);
    ++m->nTextTakes;
  }
}

}  // namespace

void FBXReadTakes(BASIC3D* model, FILE* f, const char*) {
  char l[FBX_LINE];
  if (!FBXReadLine(f, l)) return;
  int depth = 1;
  for (;;) {
    if (Has(l, "Take:")) {
      ++depth;
      FBXReadTake(model, f, l);
      if (model && model->globalSettingCount < FBX_MAX_TAKE_TIMES) ++model->globalSettingCount;
    } else {
      depth += LineDepth(l);
    }
    if (depth < 1 || !FBXReadLine(f, l)) return;
  }
}

void FBXReadTake(BASIC3D* model, FILE* f, const char*) {
  // Takes past the table are read and dropped.
  const bool drop = !model || model->globalSettingCount >= FBX_MAX_TAKE_TIMES;
  if (model && model->globalSettingCount == FBX_MAX_TAKE_TIMES) FBXCapacityLog("takes", FBX_MAX_TAKE_TIMES);
  char l[FBX_LINE];
  int depth = 1;
  while (FBXReadLine(f, l)) {
    if (Has(l, "LocalTime:")) {
      const char* comma = strchr(l, ',');
      float end = 0;
      if (comma && sscanf(comma + 1, "%f", &end) == 1 && !drop) model->globalSettings[model->globalSettingCount] = end;
    } else if (Has(l, "Model:")) {
      char name[FBX_LINE] = {0};
      if (str_return_guillemet(l)) memcpy(name, fbx_str_sname, sizeof name);
      // A model block without a "Transform" channel ends at its own closing
      // line, which the model loop then has read.
      bool transform = false;
      int modelDepth = 1;
      while (FBXReadLine(f, l)) {
        if (Has(l, "\"Transform\"")) {
          transform = true;
          ReadModelTake(model, f, name, drop);
        } else {
          modelDepth += LineDepth(l);
        }
        if (modelDepth <= 0) break;
      }
      if (transform) ++depth;
    } else {
      depth += LineDepth(l);
    }
    if (depth < 1) return;
  }
}

void FBXReadModelTake(BASIC3D* model, FILE* f, const char* name) { ReadModelTake(model, f, name, false); }

void FBXReadModelTakeChannel(BASIC3D* model, FILE* f, FBXModel* m, int kind) {
  char l[FBX_LINE];
  if (!FBXReadLine(f, l)) return;
  static const char* const kAxes[3] = {"\"X\"", "\"Y\"", "\"Z\""};
  for (int a = 0; a < 3; ++a) {
    while (!Has(l, kAxes[a]) && !HasBrace(l))
      if (!FBXReadLine(f, l)) return;
    if (!m) {
      FBXReadVoidModelTakeChannelKeys(f);
      continue;
    }
    CList<ANM>* keys = m->Keys(kind * 3 + a, m->nTextTakes);
    float dropped = 0;
    float* value = &dropped;
    if (kind == 0) value = a == 0 ? &m->TakeTranslation.x : a == 1 ? &m->TakeTranslation.y : &m->TakeTranslation.z;
    FBXReadModelTakeChannelKeys(model, f, m, keys, value, l);
  }
}

void FBXReadModelTakeChannelKeys(BASIC3D*, FILE* f, FBXModel*, CList<ANM>* keys, float* value, const char*) {
  if (feof(f)) return;
  char w[FBX_TOKEN];
  FBXReadWord(f, w);
  int count = 0;
  while (w[0] && !HasChar(w, '}')) {
    if (Has(w, "KeyCount:")) {
      if (!FBXReadWord(f, w)) return;
      const long n = strtol(w, nullptr, 10);
      count = n > 0x7fffffffL ? 0x7fffffff : n < 0 ? 0 : (int)n;
    }
    if (Has(w, "Default:")) {
      if (!FBXReadWord(f, w)) return;
      float v = 0;
      if (sscanf(w, "%f", &v) == 1 && value) *value = v;
    }
    if (!Has(w, "Key:")) {
      FBXReadWord(f, w);
      continue;
    }
    // Pairs of numbers, time then value; letters and empty words between them go.
    // A closing brace ends the list even when fewer keys than counted came.
    if (!NextKeyNumber(f, w) || count <= 0 || !keys) continue;
    for (int i = 0; i < count; ++i) {
      ANM key;
      key.time = strtof(w, nullptr);
      if (!NextKeyNumber(f, w)) break;
      key.value = strtof(w, nullptr);
      keys->Add(key);
      if (i < count - 1 && !NextKeyNumber(f, w)) break;
    }
  }
}

void FBXReadVoidModelTakeChannelKeys(FILE* f) {
  char w[FBX_TOKEN];
  while (FBXReadWord(f, w) && !HasChar(w, '}')) {
  }
}

void LOGANM(CList<ANM>* keys) {
  if (!LOGING || !keys) return;
  for (CElement<ANM>* e = keys->First; e; e = e->next) {
    char line[96];
    snprintf(line, sizeof line, "%.0f %3.3f", e->data.time, e->data.value);
    LIB3DLog(line);
  }
}
