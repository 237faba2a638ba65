// Object property keywords: compaction of the property text, the impostor,
// drawing, collision and level-of-detail keywords and the light lines.
#include "scene/properties.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/text.h"
#include "mesh/object/object3d.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"

enum { PROPERTY_LINE = 1024 };

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int str_icmp_match(const char* text, const char* word) {
  if (!text || !word) return -1;
  const char* p = strstr(text, word);
  if (!p) return -1;
  return static_cast<int>(p - text) + static_cast<int>(strlen(word));
}

// The start of the first number of the text, or null.
static const char* FirstNumber(const char* s, bool point) {
  for (; *s; ++s) {
    if (IsDigit(*s)) return s;
    if ((*s == '-' || *s == '+') && (IsDigit(s[1]) || (point && s[1] == '.' && IsDigit(s[2])))) return s;
    if (point && *s == '.' && IsDigit(s[1])) return s;
  }
  return nullptr;
}

int str_get_float(const char* text, float* out) {
  if (!text) return 0;
  const char* s = FirstNumber(text, true);
  if (!s) return 0;
  float v;
  int n = sscanf(s, "%f", &v);
  if (n == 1) *out = v;
  return n;
}

int str_get_int(const char* text, int* out) {
  if (!text) return 0;
  const char* s = FirstNumber(text, false);
  if (!s) return 0;
  int v;
  int n = sscanf(s, "%d", &v);
  if (n == 1) *out = v;
  return n;
}

char* ConvertAnimString(char* text) {
  if (!text) return nullptr;
  size_t length = strlen(text);
  if (length == 0) {
    free(text);
    return nullptr;
  }
  // Lines are copied whole, however long, so that no text is lost.
  char* copy = static_cast<char*>(malloc(length + 2));
  if (!copy) return text;
  size_t n = 0;
  const char* p = text;
  while (*p) {
    const char* end = strchr(p, '\n');
    size_t line = end ? size_t(end - p) : strlen(p);
    if (line > 0) {
      memcpy(copy + n, p, line);
      n += line;
      copy[n++] = '\n';
    }
    p += line + (end ? 1 : 0);
  }
  copy[n] = 0;
  if (n < length) {
    free(text);
    return copy;
  }
  free(copy);
  return text;
}

// Index of the last added object named exactly `name`, -1 when none.
static int FindAddedByName(QEL* q, const char* name) {
  if (!name) return -1;
  int found = -1;
  for (int i = 0; i < q->nbAdded && i < SCENE_OBJECTS; ++i)
    if (q->Added[i] && strncmp(q->Added[i]->Name, name, OBJECT_NAME_SIZE) == 0) found = i;
  return found;
}

static int ImpostorByName(QEL* q, const char* text) { return FindAddedByName(q, SceneQuotedText(text)); }

static void ApplyFlags(CObject3D* o, const char* s) {
  static const char* const forms[2][9] = {
      {"DRAWLAST", "DRAWAFTER", "NOCOLLIDE", "NOLODDRAW", "DRAWFIRST", "DRAWBEFORE", "DRAWFLAT", "ONLYSHADOW",
       "DRAWFLATAFTER"},
      {"DRAW LAST", "DRAW AFTER", "NO COLLIDE", "NO LOD DRAW", "DRAW FIRST", "DRAW BEFORE", "DRAW FLAT",
       "ONLY SHADOW", "DRAW FLAT AFTER"}};
  for (int f = 0; f < 2; ++f)
    for (int k = 0; k < 9; ++k) {
      if (!str_cmp_match(s, forms[f][k])) continue;
      switch (k) {
        case 0: case 1: o->DrawOrder = 1; break;
        case 2: o->NoCollide = 1; break;
        case 3: o->NoLodDraw = 1.0f; break;
        case 4: case 5: o->DrawOrder = -1; break;
        case 6: o->DrawFlat = 1; break;
        case 7: o->OnlyShadow = 1; break;
        case 8: o->DrawFlat = 1, o->DrawOrder = 1; break;
      }
    }
}

// The number after the first occurrence of word in s, or `fallback` when none follows.
static float FloatAfter(const char* s, const char* word, float fallback) {
  int at = str_icmp_match(s, word);
  float v = fallback;
  if (at >= 0) str_get_float(s + at, &v);
  return v;
}

static const float PENUMBRA_WIDTH[6] = {0.042f, 0.17f, 0.35f, 0.55f, 0.75f, 0.95f};

static void DefineLight(CObject3D* o, CObject3D* ref, char* value) {
  int slot = o->Lights[0].Att < 0.0f ? 0 : (o->Lights[1].Att < 0.0f ? 1 : -1);
  if (slot < 0) return;
  CObjectLight& L = o->Lights[slot];
  L.Shadow = 1;
  L.Att = -1.0f;
  L.Type = 0;
  L.Place = 0;
  if (str_cmp_match(value, "TOP")) L.Place = 1;
  if (str_cmp_match(value, "CENTER")) L.Place = 2;
  if (str_cmp_match(value, "BOTTOM")) L.Place = 3;
  char word[16];
  for (int k = 0; k < 6; ++k) {
    snprintf(word, sizeof word, "PENUMBRA%d", k);
    if (str_cmp_match(value, word)) L.Penumbra = static_cast<short>(k);
  }
  if (slot == 0 && (str_cmp_match(value, " NOTTHIS") || str_cmp_match(value, " NOT THIS"))) o->NotThis = 1;

  int kind;
  if (str_cmp_match(value, "SPOTMAP")) {
    kind = 666;
  } else if (str_cmp_match(value, "SPOTLIGHT")) {
    kind = 1;
  } else {
    if (str_cmp_match(value, " NO SHADOW")) L.Shadow = 0;
    if (!str_cmp_match(value, "LIGHT")) return;
    kind = 0;
  }

  CVector pos;
  pos.Init(0, 0, 0);
  bool bottom = false;
  const bool vertices = ref && ref->Vertices && ref->nVertices > 0;
  if (str_cmp_match(value, " TOP")) {
    float y = 1000.0f;
    if (vertices)
      for (int v = 0; v < ref->nVertices; ++v)
        if (ref->Vertices[v].Stok.y < y) y = ref->Vertices[v].Stok.y;
    pos.Init(0, y - 0.4f, 0);
  }
  if (str_cmp_match(value, " CENTER") && vertices) pos = ref->Center();
  if (str_cmp_match(value, " BOTTOM")) {
    float y = -1000.0f;
    if (vertices)
      for (int v = 0; v < ref->nVertices; ++v)
        if (ref->Vertices[v].Stok.y > y) y = ref->Vertices[v].Stok.y;
    pos.Init(0, y + 0.4f, 0);
    bottom = true;
  }

  if (kind != 666) {
    // Offset in the first parentheses; the rest of the line follows them.
    if (str_cmp_match(value, " COORD")) {
      const char* open = strchr(value, '(');
      const char* close = open ? strchr(open, ')') : nullptr;
      if (open && close) {
        float d[3] = {0, 0, 0};
        str_get_color(str_return_parentheses(value), &d[0], &d[1], &d[2]);
        pos.Init(pos.x + d[0], pos.y + d[1], pos.z + d[2]);
        memmove(value, close + 1, strlen(close + 1) + 1);
      }
    }
  }
  // A line with fewer than three colour numbers starts from white.
  float r = 1.0f, g = 1.0f, b = 1.0f;
  str_get_color(value, &r, &g, &b);

  if (kind == 666 || kind == 1) {
    L.World = str_cmp_match(value, "SELF") ? 0 : 1;
    if (str_cmp_match(value, " NO SHADOW")) L.Shadow = 0;
  } else {
    L.World = str_cmp_match(value, "SELFLIGHT") ? 0 : 1;
  }
  float range = FloatAfter(value, " RANGE", 12.0f);
  if (kind == 666) {
    float rad = 1.0f;
    rad = FloatAfter(value, " SCALE", rad);
    rad = FloatAfter(value, " RAD", rad);
    L.Rad = rad;
    int nt = 1023;
    int at = str_icmp_match(value, " NT");
    if (at >= 0) str_get_int(value + at, &nt);
    o->LightNT[slot] = nt;
  }
  L.Pos = pos;
  L.Color.Init(r, g, b, 1.0f);
  L.Att = 0.5f;
  L.Range = range;
  if (kind != 0) L.Type = bottom ? -kind : kind;
  L.Falloff = 0.042f;
  L.Quality = 1;
  if (kind != 666) L.Att = FloatAfter(value, slot == 0 || kind == 1 ? " ATT" : "ATT", L.Att);
  if (str_cmp_match(value, " HIGHD")) L.Quality = 0;
  if (str_cmp_match(value, " MEDIUMD")) L.Quality = 1;
  if (str_cmp_match(value, " LOWD")) L.Quality = 2;
  if (kind != 666 && slot == 0 && str_cmp_match(value, " DISTANT")) L.Quality += 8;

  for (int k = 0; k < 6; ++k) {
    snprintf(word, sizeof word, " PENUMBRA%d", k);
    if (str_cmp_match(value, word)) L.Falloff = PENUMBRA_WIDTH[k];
  }
}

// Copies the next line of the text into `line`; false at the end of the text
// or at a line over 256 characters.
static bool NextLine(const char* text, int* pos, char* line) {
  char* l = str_parse_rl(text, pos);
  if (!l) return false;
  snprintf(line, PROPERTY_LINE, "%s", l);
  return true;
}

void FSM_Execute(QEL* q, int index) {
  if (!q || index < 0 || index >= q->nbAdded || index >= SCENE_OBJECTS || !q->Added[index]) return;
  CObject3D* o = q->Added[index];
  o->Impostor = -1;
  o->DrawOrder = 0;
  o->DrawFlat = 0;
  o->NoCollide = 0;
  o->OnlyShadow = 0;
  o->NotThis = 0;
  o->Lod = 1.0f;
  o->NoLodDraw = -1.0f;
  o->Lights[0].Att = -1.0f;
  o->Lights[1].Att = -1.0f;
  o->AnimString = ConvertAnimString(o->AnimString);
  PadTextToKeyNames(o, o->nKeys);
  ProcessCompressTextures(index);
  if (!o->AnimString) return;
  if (!o->AnimString[0]) {
    free(o->AnimString);
    o->AnimString = nullptr;
    return;
  }
  const char* text = o->AnimString;
  char line[PROPERTY_LINE];

  bool ownReference = false;
  int pos = 0;
  while (NextLine(text, &pos, line)) {
    if (str_cmp_match(line, "IMPOSTORNAME")) {
      o->Impostor = ImpostorByName(q, line);
    } else if (str_cmp_match(line, "NOIMPOSTORBASED")) {
      ownReference = true;
    } else if (str_cmp_match(line, "IMPOSTOR")) {
      int colon = str_char(line, ':');
      int v;
      if (colon >= 0) {
        char* after = line + colon + 1;
        str_clean(after);
        if (sscanf(after, "%d", &v) == 1) o->Impostor = v;
      } else if (sscanf(line, "IMPOSTOR %d", &v) == 1) {
        o->Impostor = v;
      }
    }
  }
  CObject3D* ref = o;
  if (!ownReference && o->Impostor >= 0 && o->Impostor < q->nbAdded && o->Impostor < SCENE_OBJECTS &&
      q->Added[o->Impostor])
    ref = q->Added[o->Impostor];

  pos = 0;
  while (NextLine(text, &pos, line)) {
    int colon = str_char(line, ':');
    if (colon >= 0) {
      char value[PROPERTY_LINE];
      snprintf(value, 257, "%s", line + colon + 1);
      line[colon] = 0;
      const char* key = line;
      ApplyFlags(o, key);
      if (str_cmp_match(key, "IMPOSTORNAME")) {
        o->Impostor = ImpostorByName(q, value);
      } else if (str_cmp_match(key, "IMPOSTOR")) {
        int v;
        if (sscanf(value, "%d", &v) == 1) o->Impostor = v;
      }
      if (str_cmp_match(key, "LOD")) {
        float v = 1.0f;
        str_get_float(value, &v);
        o->Lod = v;
      }
      if (str_cmp_match(key, "INIT")) DefineLight(o, ref, value);
    } else {
      ApplyFlags(o, line);
      int v;
      if (str_cmp_match(line, "IMPOSTORNAME"))
        o->Impostor = ImpostorByName(q, line);
      else if (str_cmp_match(line, "IMPOSTOR") && sscanf(line, "IMPOSTOR %d", &v) == 1)
        o->Impostor = v;
      if (str_cmp_match(line, "LOD")) o->Lod = FloatAfter(line, "LOD", 1.0f);
    }
  }
}

int FSM_Cmp(QEL* q, int index, const char* word) {
  if (!q || !word || index < 0 || index >= q->nbAdded || index >= SCENE_OBJECTS || !q->Added[index]) return 0;
  const char* text = q->Added[index]->AnimString;
  if (!text || !text[0]) return 0;
  char line[PROPERTY_LINE];
  int pos = 0;
  while (NextLine(text, &pos, line))
    if (str_cmp_match(line, word)) return 1;
  return 0;
}
