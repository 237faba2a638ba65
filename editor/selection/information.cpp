// The information text of the selected object and its small edits.
#include "editor/selection/information.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcpy(), strnlen()

#include "editor/state/editlog.h"  // Required for: ADDSCRIPT()
#include "editor/state/extra_tabs.h"  // Required for: SCENE_CALCULATED
#include "foundation/vector.h"  // Required for: GrowBox()
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

char AttrString[ATTR_STRING_SIZE];
char ss_mem_VB[MEM_TEXT_SIZE];
char ss_mem_TEX[MEM_TEXT_SIZE];
char ss_mem_BUMP[MEM_TEXT_SIZE];

namespace {

// Where the object keeps its light numbers: three world-style ones, an added
// object's own three, and the light setting (an added object's reference).
enum { LIGHTS_FIRST = 0, ADDED_LIGHTS_FIRST = 16 };
constexpr int kDayLight = -666;
constexpr int kMaxSlot = SCENE_SLOTS;  // texture numbers 0 to 447

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* Selected() {
  const int i = Scene.Focus;
  const int n = Count(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld);
  if (i < 0 || i >= n) return nullptr;
  return TOGGLE_ADDED ? Scene.Added[i] : Scene.World[i];
}

int SizeText(char* buffer, long long n) {
  const float f = (float)n;
  if (n > 1073741824LL) return snprintf(buffer, MEM_TEXT_SIZE, "%3.3fGo", f / 1073741824.0f);
  if (n > 1048576LL) return snprintf(buffer, MEM_TEXT_SIZE, "%3.3fMo", f / 1048576.0f);
  if (n <= 1024) return snprintf(buffer, MEM_TEXT_SIZE, "%do", (int)n);
  return snprintf(buffer, MEM_TEXT_SIZE, "%3.3fKo", f / 1024.0f);
}

long long VertexBufferBytes(const CObject3D* o) {
  const long long v = o->nVertices > 0 ? o->nVertices : 0;
  const long long f = o->nFaces > 0 ? o->nFaces : 0;
  return v * 32 + f * 12;
}

long long TextureBytes(long long w, long long h) {
  if (w < 2 || h < 2) return 0;
  long long s = 0;
  while (h > 1) {
    s += w * h * 4;
    if (w < 4) break;
    w /= 2;
    h /= 2;
  }
  return s;
}

// The memory of the slots of table the faces use, as a size text into out.
char* SlotsText(const CObject3D* o, const TextureSlot* table, char* out) {
  bool used[kMaxSlot] = {};
  if (o->Faces)
    for (int i = 0; i < o->nFaces; i++) {
      const int t = o->Faces[i].nT;
      if (t >= 0 && t < kMaxSlot) used[t] = true;
    }
  long long sum = 0;
  for (int t = 0; t < kMaxSlot; t++)
    if (used[t]) sum += TextureBytes(table[t].Width, table[t].Height);
  SizeText(out, sum);
  return out;
}

void LightText(char (&out)[32], int v) {
  if (v == kDayLight)
    snprintf(out, sizeof out, "DAYLIGHT");
  else if (v < 0)
    snprintf(out, sizeof out, "NO");
  else
    snprintf(out, sizeof out, "LIGHT%d", v);
}

// A name field as text, cut at the field even without a terminator.
void NameText(char (&out)[OBJECT_NAME_SIZE], const char* name) {
  const size_t n = strnlen(name, OBJECT_NAME_SIZE - 1);
  memcpy(out, name, n);
  out[n] = 0;
}

const char* GroupWord(int g) {
  static const char* const kWords[] = {"FIRST SCENE", "SECOND SCENE", "THIRD SCENE", "FOURTH SCENE"};
  return g >= 0 && g < 4 ? kWords[g] : "";
}

const char* KindWord(int shading) {
  static const char* const kWords[] = {"EMPTY", "PLAIN", "EXTERIOR", "UNKNOWN"};
  return kWords[shading & 3];
}

void Box(CObject3D* o) {
  if (SCENE_CALCULATED) return;
  CVector mn = {10000000.0f, 10000000.0f, 10000000.0f};
  CVector mx = {-10000000.0f, -10000000.0f, -10000000.0f};
  if (o->Vertices)
    for (int i = 0; i < o->nVertices; i++) GrowBox(&mn, &mx, o->Vertices[i].Stok);
  o->Mini = mn;
  o->Maxi = mx;
}

void AddedText(char* text, int size, CObject3D* o, const char* name, const CVector& d, float r) {
  const int ref = o->Status4;
  char refText[OBJECT_NAME_SIZE];
  if (ref < 0)
    snprintf(refText, sizeof refText, "VOID");
  else if (ref >= Count(Scene.nbWorld) || !Scene.World[ref])
    snprintf(refText, sizeof refText, "NO REFERENCE");
  else
    NameText(refText, Scene.World[ref]->Name);
  char l[5][32];
  LightText(l[0], o->Properties[LIGHTS_FIRST]);
  LightText(l[1], o->Properties[LIGHTS_FIRST + 1]);
  for (int k = 0; k < 3; k++) LightText(l[2 + k], o->Properties[ADDED_LIGHTS_FIRST + k]);
  char lod[MEM_TEXT_SIZE + 64] = "";
  if (CObject3D* c = o->child) {
    char vb[MEM_TEXT_SIZE];
    SizeText(vb, VertexBufferBytes(c));
    snprintf(lod, sizeof lod, "LOD:(%d,%d) VB:%s", c->nVertices, c->nFaces, vb);
  }
  snprintf(text, size,
           "X:%3.3f , Y:%3.3f , Z:%3.3f%c%cRX:%3.3f , RY:%3.3f , RZ:%3.3f%c%cDX:%3.3f , DY:%3.3f , DZ:%3.3f%c%c"
           "Object %d [%s]%c%cKeys:%d%c%cNf=%d Nv=%d%c%cMEM:%s TEX:%s BUMP:%s%c%cTag:(%s) [%s,%s]%c%c"
           "Lights:[%s,%s,%s]%c%cR=%3.3f%c%c%s%c%c%s%c%c%s%c%c%s",
           o->Coo.x, o->Coo.y, o->Coo.z, 13, 10, o->Rot.x, o->Rot.y, o->Rot.z, 13, 10, d.x, d.y, d.z, 13, 10,
           Scene.Focus, name, 13, 10, o->nKeys, 13, 10, o->nFaces, o->nVertices, 13, 10, ss_mem_VB, ss_mem_TEX,
           ss_mem_BUMP, 13, 10, refText, l[0], l[1], 13, 10, l[2], l[3], l[4], 13, 10, r, 13, 10,
           KindWord(o->Shading), 13, 10, (o->Shading & 8) ? "DONT CAST SHADOWS" : "CAST SHADOWS", 13, 10,
           GroupWord(o->Layer), 13, 10, lod);
}

void WorldText(char* text, int size, CObject3D* o, const char* name, const CVector& d, float r) {
  char l[3][32];
  for (int k = 0; k < 3; k++) LightText(l[k], o->Properties[LIGHTS_FIRST + k]);
  const CObject3D* copy = Scene.WorldParts[Scene.Focus];
  char counts[96];
  if (copy)
    snprintf(counts, sizeof counts, "Nf=%d/%d Nv=%d/%d", o->nFaces, copy->nFaces, o->nVertices, copy->nVertices);
  else
    snprintf(counts, sizeof counts, "Nf=%d Nv=%d", o->nFaces, o->nVertices);
  snprintf(text, size,
           "X:%3.3f , Y:%3.3f , Z:%3.3f %c%cRX:%3.3f , RY:%3.3f , RZ:%3.3f %c%cDX:%3.3f , DY:%3.3f , DZ:%3.3f %c%c"
           "Object %d [%s]%c%cPlanes:%d Keys:%d%c%c%s%c%cMEM:%s TEX:%s BUMP:%s%c%cLights:(%d)[%s][%s][%s]%c%c"
           "R=%3.3f%c%c%s",
           o->Coo.x, o->Coo.y, o->Coo.z, 13, 10, o->Rot.x, o->Rot.y, o->Rot.z, 13, 10, d.x, d.y, d.z, 13, 10,
           Scene.Focus, name, 13, 10, o->nPlanes, o->nKeys, 13, 10, counts, 13, 10, ss_mem_VB, ss_mem_TEX,
           ss_mem_BUMP, 13, 10, o->Status4, l[0], l[1], l[2], 13, 10, r, 13, 10, GroupWord(o->Layer));
}

}  // namespace

int printMOKOGO(char* buffer, int n) { return SizeText(buffer, n); }

int sizetex(int w, int h) {
  const long long s = TextureBytes(w, h);
  return s > 0x7fffffff ? 0x7fffffff : (int)s;
}

char* sizeVBKO(CObject3D* o) {
  SizeText(ss_mem_VB, VertexBufferBytes(o));
  return ss_mem_VB;
}

char* sizeVBTEX(CObject3D* o) { return SlotsText(o, Scene.Textures, ss_mem_TEX); }
char* sizeVBBUMP(CObject3D* o) { return SlotsText(o, Scene.BumpMaps, ss_mem_BUMP); }

void SetTextForSelectedWorldObject(char* text, int textSize, char* name, int nameSize) {
  if (text && textSize > 0) text[0] = 0;
  if (name && nameSize > 0) snprintf(name, nameSize, "(null)");
  CObject3D* o = Selected();
  if (!o) return;
  char own[OBJECT_NAME_SIZE];
  NameText(own, o->Name);
  if (name && nameSize > 0) snprintf(name, nameSize, "%s", own);
  Box(o);
  const CVector d = {o->Maxi.x - o->Mini.x, o->Maxi.y - o->Mini.y, o->Maxi.z - o->Mini.z};
  sizeVBKO(o);
  sizeVBTEX(o);
  sizeVBBUMP(o);
  const float r = o->CalculateRadius();
  if (!text || textSize <= 0) return;
  if (TOGGLE_ADDED)
    AddedText(text, textSize, o, own, d, r);
  else
    WorldText(text, textSize, o, own, d, r);
}

const char* GetSelectedObjectInfos() {
  char name[OBJECT_NAME_SIZE];
  SetTextForSelectedWorldObject(AttrString, sizeof AttrString, name, sizeof name);
  return AttrString;
}

void ModifySelectedWOName(const char* name) {
  CObject3D* o = Selected();
  if (!o || !name) return;
  NameText(o->Name, name);
}

void ModifySelectedWOEnv(bool on) {
  if (CObject3D* o = Selected()) {
    o->Env = on ? 1 : 0;
    o->Modified = 1;
  }
  ADDSCRIPT("ENV", on ? 1 : 0);
}

void ModifySelectedWOAttributes(int value) {
  if (CObject3D* o = Selected()) o->Status = value;
  ADDSCRIPT("ATTR", value);
}
