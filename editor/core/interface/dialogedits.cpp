// Dialog-backed edits: the reflection value and plane, the flatten, the
// generator's defaults, and the object dump.
#include "editor/core/interface/dialogedits.h"

#include <stdio.h>  // Required for: snprintf()

#include <string>  // Required for: std::string

#include "editor/core/interface/settings.h"  // Required for: ReplaceFileWithText()
#include "editor/state/editlog.h"        // Required for: ADDSCRIPT()
#include "editor/state/interface.h"          // Required for: ParamGen
#include "editor/state/messages.h"           // Required for: POK_NOTHING(), TooltipMessage()
#include "foundation/globals.h"              // Required for: parentdir
#include "foundation/matrix.h"               // Required for: CMatrix
#include "mesh/object/object3d.h"            // Required for: CObject3D
#include "render/api.h"                      // Required for: Render
#include "render/textureslot.h"              // Required for: GetTexture()
#include "scene/qel.h"                       // Required for: Scene

namespace {

// The world object at index n, null when the index or the slot is empty.
CObject3D* WorldObject(int n) {
  if (n < 0 || n >= Scene.nbWorld || n >= SCENE_OBJECTS) return nullptr;
  return Scene.World[n];
}

// Faces whose corners lie inside the vertex array.
bool FaceInside(const CObject3D* o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o->nVertices && f.v1 >= 0 && f.v1 < o->nVertices && f.v2 >= 0 && f.v2 < o->nVertices;
}

void DumpObject(std::string* out, const CObject3D* o) {
  char line[512];
  // A sleeping object's arrays are packed away: only its header line shows.
  const int vertices = o->Vertices ? o->nVertices : 0, faces = o->Faces ? o->nFaces : 0;
  for (int i = 0; i < vertices; i++) {
    const CVertex& v = o->Vertices[i];
    snprintf(line, sizeof line, "[%d]: v:%3.3f %3.3f %3.3f N:%3.3f %3.3f %3.3f\n", i, v.Stok.x, v.Stok.y, v.Stok.z,
             v.Norm.x, v.Norm.y, v.Norm.z);
    *out += line;
  }
  for (int i = 0; i < faces; i++) {
    const CFace& f = o->Faces[i];
    snprintf(line, sizeof line, "[%d]: %d %d %d, nt: %d, nl: %d, nlv: %d, nt2: %d, tag: %d\n", i, f.v0, f.v1, f.v2,
             f.nT, f.nL, f.nLV, f.nT2, f.tag);
    *out += line;
  }
}

}  // namespace

int ReflectionPlaneRoom() {
  const int record = (int)(sizeof(((CObject3D*)nullptr)->Params) / (4 * sizeof(float)));
  return record < REFLECTION_PLANES ? record : REFLECTION_PLANES;
}

void doPropertyTexture(bool, int texture, int value) {
  if (texture < 0 || texture >= SCENE_SLOTS) {
    POK_NOTHING();
    return;
  }
  TextureSlot& t = Scene.Textures[texture];
  t.Opacity = (unsigned char)(value < 0 ? 0 : value > 255 ? 255 : value);
  Render.FreeTexture(texture);
  GetTexture(texture, t.Opacity, t.GlowMode, t.GlowColour & 15, (t.GlowColour >> 4) & 15, (t.GlowColour >> 8) & 15);
  ADDSCRIPT("FACES SETREFLECT", texture, value);

  CObject3D* o = WorldObject(Scene.Focus);
  if (!o || !o->Faces || !o->Vertices) {
    POK_NOTHING();
    return;
  }
  o->Calculate();
  int last = -1;
  for (int i = 0; i < o->nFaces; i++)
    if (o->Faces[i].tag2 == 1 && FaceInside(o, o->Faces[i])) last = i;
  if (last < 0 || o->nPlanes < 0 || o->nPlanes >= ReflectionPlaneRoom()) {
    POK_NOTHING();
    return;
  }
  for (int i = 0; i < o->nFaces; i++)
    if (o->Faces[i].tag2 == 1 && FaceInside(o, o->Faces[i])) o->Faces[i].ref = 1;
  const CFace& f = o->Faces[last];
  const CVector& p = o->Vertices[f.v0].Calc;
  float* plane = &o->Params[4 * o->nPlanes];
  plane[0] = f.Norm.x;
  plane[1] = f.Norm.y;
  plane[2] = f.Norm.z;
  plane[3] = -(f.Norm.x * p.x + f.Norm.y * p.y + f.Norm.z * p.z);
  o->nPlanes++;
  o->Modified = 1;
}

void FlattenOnto(CObject3D* o, CObject3D* g, float under) {
  if (!o || !g || !o->Vertices || !g->Vertices || !g->Faces) return;
  o->Calculate();
  g->Calculate();
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  m.Translation(o->Coo.x, o->Coo.y, o->Coo.z);
  const CMatrix inverse = m.Inverse4x4();
  for (int i = 0; i < o->nVertices; i++) {
    const CVector w = o->Vertices[i].Calc;
    CVector a{w.x, w.y - 100, w.z}, b{w.x, w.y + 100, w.z};
    float h = w.y + 100;
    bool hit = false;
    for (int k = 0; k < g->nFaces; k++) {
      if (!FaceInside(g, g->Faces[k]) || !g->IntersectFace(a, b, &g->Faces[k])) continue;
      if (g->HitPoint.y < h) h = g->HitPoint.y;
      hit = true;
    }
    // A vertex over no face of the ground stays where it is.
    if (!hit) continue;
    const float y = w.y < h ? h - under : h;
    o->Vertices[i].Stok = CVector{w.x, y, w.z} * inverse;
  }
  o->Modified = 1;
}

void doFlatten(float amount) {
  CObject3D* o = WorldObject(Scene.Focus);
  CObject3D* g = WorldObject(Scene.FocusOld);
  if (!o || !g || !o->Vertices || !g->Vertices || !g->Faces) return;
  ADDSCRIPT("FLATTEN", amount);
  TooltipMessage("FLATTEN");
  FlattenOnto(o, g, amount);
}

void InitPG(ParamGen* gen) {
  if (!gen) return;
  *gen = ParamGen{8, 4, 4, 4, 8, 0, 0, 0, 2};
}

bool LogObjects() {
  std::string out;
  char line[64];
  const int count = Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld;
  for (int i = 0; i < count; i++) {
    snprintf(line, sizeof line, "**** Object %d ****\n", i);
    out += line;
    if (const CObject3D* o = Scene.World[i]) {
      out += "Object\n------\n";
      DumpObject(&out, o);
    }
    if (const CObject3D* part = Scene.WorldParts[i]) {
      out += "World Part\n----------\n";
      DumpObject(&out, part);
    }
  }
  if (parentdir[0] == '/' && ReplaceFileWithText(std::string(parentdir) + "/objects_log.txt", out, nullptr))
    return true;
  POK_ERRORMESSAGE("Problem accessing file.");
  return false;
}
