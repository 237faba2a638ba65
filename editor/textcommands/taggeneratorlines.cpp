// Face tag generator lines: a reproducible random fifth or tenth of the faces,
// the faces turned away from the object's centre, the faces whose texture
// shows transparency and the faces on one texture slot of the current object.
#include <vector>

#include "editor/state/messages.h"  // Required for: POK_NOTHING()
#include "editor/textcommands/lines.h"
#include "editor/textcommands/tagsubsets.h"  // Required for: ShuffledOrder(), SwapPasses()
#include "foundation/random.h"  // Required for: pos_RAND, staticrandom()
#include "mesh/object/object3d.h"
#include "modelling/scene/alphatest.h"  // Required for: TagFacesAlpha()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

int Faces(const CObject3D* o) { return o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

// The target of the generators: the current object in single selection; null
// (after the message for an empty scene) when there is none.
CObject3D* Target(QEL* scene) {
  if (scene->nbWorld <= 0 && scene->nbAdded <= 0) {
    POK_NOTHING();
    return nullptr;
  }
  return TOGGLE_SELECTION == 1 ? nullptr : SelectedObject(scene);
}

// Acts, then lets the walk go on; a line that tagged ends with 1.
int RandomPart(const LineWords& w, QEL* scene) {
  CObject3D* o = Target(scene);
  if (!o) return LINE_GOES_ON;
  const int q = w.Is(0, "SETTAG15") ? 5 : 10;
  // The random table has 65,536 entries: any seed is brought into it.
  int seed = pos_RAND;
  ReadInt(w[1], &seed);
  pos_RAND = (int)(((long long)seed % FILE_RAND_SIZE + FILE_RAND_SIZE) % FILE_RAND_SIZE);
  const int n = Faces(o);
  std::vector<int> order = ShuffledOrder(n);
  SwapPasses(order);
  for (int f = 0; f < n; ++f) o->Faces[f].tag2 = 0;
  if (n >= q)
    for (int k = 0; k < n / q; ++k) o->Faces[order[k]].tag2 = 1;
  o->Modified = 1;
  return 1;
}

// The faces whose normal points along the direction from the object's origin
// to their centre (against it for world objects of a kind above 0).
int NormalRadius(const LineWords&, QEL* scene) {
  CObject3D* o = Target(scene);
  if (!o) return LINE_GOES_ON;
  const float s = TOGGLE_ADDED || o->Status <= 0 ? 1.0f : -1.0f;
  for (int i = 0; i < Faces(o); ++i) {
    CFace& f = o->Faces[i];
    f.tag2 = 0;
    if (f.v0 < 0 || f.v0 >= o->nVertices || f.v1 < 0 || f.v1 >= o->nVertices || f.v2 < 0 || f.v2 >= o->nVertices)
      continue;
    CVector c = (o->Vertices[f.v0].Stok + o->Vertices[f.v1].Stok + o->Vertices[f.v2].Stok) / 3.0f;
    c.Normalise();
    const float d = c.x * f.Norm.x + c.y * f.Norm.y + c.z * f.Norm.z;
    if (d * s > 0.9f) f.tag2 = 1;
  }
  o->Modified = 1;
  return 1;
}

// The faces whose texture shows a clear texel (alpha below 16) under their
// mapping.
int TagAlpha(const LineWords&, QEL* scene) {
  CObject3D* o = Target(scene);
  if (!o || !TagFacesAlpha(o, 0.0f)) return LINE_GOES_ON;
  return 1;
}

int TagTexture(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  int nt = 0;
  ReadInt(w[2], &nt);
  o->Modified = 1;
  for (int i = 0; i < Faces(o); ++i) o->Faces[i].tag2 = o->Faces[i].nT == nt ? 1 : 0;
  return 1;
}

bool SetTagTexWord(const LineWords& w, const QEL*) { return w.Is(1, "SETTAGTEX"); }

}  // namespace

const CommandRow kTagGeneratorRows[] = {
    {"SETTAG15", nullptr, RandomPart},
    {"SETTAG110", nullptr, RandomPart},
    {"SETTAGNORMALRADIUS", nullptr, NormalRadius},
    {"SETTAGALPHA", nullptr, TagAlpha},
    {"FACES", SetTagTexWord, TagTexture},
    {nullptr, nullptr, nullptr},
};
