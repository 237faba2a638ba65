// Randomising, alpha tessellation and vertical orientation lines: vertices
// jittered from the rewound random table, the selected object cut along the
// alpha borders of its texture, its tagged part turned upright.
#include "editor/textcommands/lines.h"
#include "foundation/random.h"           // Required for: initrandom()
#include "mesh/object/object3d.h"
#include "modelling/deform/randomize.h"  // Required for: Randomize()
#include "modelling/groups/orient.h"     // Required for: OrientationVertical()
#include "modelling/scene/alphatess.h"   // Required for: AlphaTess(), AlphaTess2()
#include "scene/qel.h"

namespace {

float Strength(const LineWords& w) {
  if (w.Is(0, "RANDOMIZE2")) return 2.0f;
  if (w.Is(0, "RANDOMIZE4")) return 4.0f;
  if (w.Is(0, "RANDOMIZE05")) return 0.5f;
  return 1.0f;
}

int RandomizeLine(const LineWords& w, QEL* scene) {
  const float strength = Strength(w);
  initrandom();  // the same line on the same objects gives the same result
  ForEachTarget(scene, [strength](CObject3D* o, int) {
    Randomize(o, strength);
    o->Modified = 1;
  });
  return 1;
}

// ALPHATESS cuts as the menu's "Alpha Tess Faces" does (AlphaTess), ALPHATESSHIGH
// as its "(hi)" form (AlphaTess2): the tagged faces are marked for the cut; the
// cut object takes the slot with the placement and kinds, and no face marked.
int AlphaTessLine(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = o->Faces[f].tag2;
  CObject3D* n = w.Is(0, "ALPHATESSHIGH") ? AlphaTess2(o) : AlphaTess(o);
  if (!n) return 1;
  n->Coo = o->Coo;
  n->Rot = o->Rot;
  n->Status = o->Status;
  n->Status2 = o->Status2;
  for (int f = 0; f < n->nFaces; ++f) n->Faces[f].tag = n->Faces[f].tag2 = 0;
  ReplaceActive(scene, scene->Focus, n);
  return 1;
}

// In any selection mode, as the menu's command: without a tagged face the
// operation turns every piece.
int OrientationVerticalLine(const LineWords&, QEL* scene) {
  if (CObject3D* o = SelectedObject(scene)) OrientationVertical(o);
  return 1;
}

bool VerticalWord(const LineWords& w, const QEL*) { return w.Is(1, "VERTICAL"); }

}  // namespace

const CommandRow kRandomRows[] = {
    {"RANDOMIZE", nullptr, RandomizeLine},
    {"RANDOMIZE2", nullptr, RandomizeLine},
    {"RANDOMIZE4", nullptr, RandomizeLine},
    {"RANDOMIZE05", nullptr, RandomizeLine},
    {"ALPHATESSHIGH", nullptr, AlphaTessLine},
    {"ALPHATESS", nullptr, AlphaTessLine},
    {"ORIENTATION", VerticalWord, OrientationVerticalLine},
    {nullptr, nullptr, nullptr},
};
