// Mesh rebuild lines: the repair of degenerate faces over the world table,
// re-meshing by mapping and the welds of close vertices at three tolerances.
#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint64_t
#include <string.h>  // Required for: memcpy()

#include <array>
#include <map>
#include <unordered_map>
#include <vector>

#include "editor/core/undo/undo.h"       // Required for: moveanimstring()
#include "editor/selection/extrusion.h"  // Required for: Extrude()
#include "editor/textcommands/lines.h"
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/decimate/decimate.h"  // Required for: ReduceSimplyfier() and its forms
#include "modelling/objecttags.h"     // Required for: resetobjecttags()
#include "modelling/weld/smallops.h"  // Required for: Rebuild()
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

void ClearMarks(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
}

// The two lowest faces holding each directed edge between corner positions, so
// that the face across an edge (the one holding it reversed) is found at once.
// The coplanar merge gives each flat group vertices of its own: corners are
// compared by position, not by index.
class EdgeOwners {
 public:
  explicit EdgeOwners(const CObject3D& o) : place_((size_t)(o.nVertices > 0 ? o.nVertices : 0)) {
    std::map<std::array<uint32_t, 3>, int> first;
    for (int i = 0; i < o.nVertices; ++i) {
      const CVector& p = o.Vertices[i].Stok;
      const float c[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};  // -0 and 0 are one place
      std::array<uint32_t, 3> bits;
      memcpy(bits.data(), c, sizeof bits);
      place_[(size_t)i] = first.emplace(bits, i).first->second;
    }
    owners_.reserve((size_t)o.nFaces * 3);
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      if (!FaceCornersValid(o, f)) continue;
      Note(Place(f.v0), Place(f.v1), i);
      Note(Place(f.v1), Place(f.v2), i);
      Note(Place(f.v2), Place(f.v0), i);
    }
  }
  int Place(int v) const { return place_[(size_t)v]; }
  // The lowest face other than i holding the edge from-to (places), or -1.
  int Across(int i, int from, int to) const {
    const auto it = owners_.find(Key(from, to));
    if (it == owners_.end()) return -1;
    return it->second.first != i ? it->second.first : it->second.second;
  }

 private:
  static uint64_t Key(int a, int b) { return ((uint64_t)(uint32_t)a << 32) | (uint32_t)b; }
  void Note(int a, int b, int i) {
    auto at = owners_.emplace(Key(a, b), std::pair<int, int>(i, -1));
    if (!at.second && at.first->second.second < 0 && at.first->second.first != i) at.first->second.second = i;
  }
  std::vector<int> place_;
  std::unordered_map<uint64_t, std::pair<int, int>> owners_;
};

float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Marks (tag 1) the faces to drop: corners out of the array or repeated, edges
// of no length, corners on one line, no normal, or turned against a neighbour.
void MarkDegenerate(CObject3D* b) {
  const EdgeOwners owners(*b);
  for (int i = 0; i < b->nFaces; ++i) {
    CFace& f = b->Faces[i];
    const int n = b->nVertices;
    if (f.v0 < 0 || f.v0 >= n || f.v1 < 0 || f.v1 >= n || f.v2 < 0 || f.v2 >= n) {
      f.tag = 1;
      continue;
    }
    if (f.v0 == f.v1 || f.v1 == f.v2 || f.v2 == f.v0) f.tag = 1;
    const CVector& A = b->Vertices[f.v0].Stok;
    const CVector& B = b->Vertices[f.v1].Stok;
    const CVector& C = b->Vertices[f.v2].Stok;
    CVector ab = B - A, ac = C - A, bc = C - B;
    const float lab = ab.Norme(), lac = ac.Norme(), lbc = bc.Norme();
    if (lab < SMALLF && lac < SMALLF && lbc < SMALLF) {
      f.tag = 1;
    } else {
      if (lab > SMALLF) ab = ab / lab; else f.tag = 1;
      if (lac > SMALLF) ac = ac / lac; else f.tag = 1;
      if (lbc > SMALLF) bc = bc / lbc; else f.tag = 1;
      if (Dot(ac, ab) > 1 - SMALLF && Dot(ac, bc) > 1 - SMALLF) f.tag = 1;
    }
    if (f.Norm.Norme() < 0.5f) f.tag = 1;
    const int a = owners.Place(f.v0), b1 = owners.Place(f.v1), c = owners.Place(f.v2);
    for (int g : {owners.Across(i, b1, a), owners.Across(i, c, b1), owners.Across(i, a, c)}) {
      if (g < 0) continue;
      const float d = Dot(f.Norm, b->Faces[g].Norm);
      if (!(d >= 0)) f.tag = 1;  // below 0, or not a number
    }
  }
}

// The rebuilt world object, or null when the object cannot be read (corners
// outside its vertices): such an object is left as it is.
CObject3D* Repaired(CObject3D* o) {
  if (!AllFaceCornersValid(*o)) return nullptr;
  CObject3D* a = ConvertLinear(o, SMALLF, SMALLF2);
  if (!a) {
    // Every face collapsed: an object without faces takes its place and goes.
    CObject3D* none = new CObject3D;
    memcpy(none->Name, o->Name, OBJECT_NAME_SIZE);
    return none;
  }
  CObject3D* b = a->OptimizeMeshBoolean();
  DeleteObject(a);
  if (!b) return nullptr;
  ClearMarks(b);
  MarkDegenerate(b);
  if (CObject3D* c = b->DuplicateSelected2(0)) {
    DeleteObject(b);
    b = ConvertLinear(c, SMALLF, SMALLF2);
    DeleteObject(c);
    if (!b) return nullptr;
  }
  CObject3D* d = b->OptimizeMeshBoolean();
  DeleteObject(b);
  if (!d) return nullptr;
  ClearMarks(d);
  memcpy(d->Name, o->Name, OBJECT_NAME_SIZE);
  CopyObjectValues(d, o);
  return d;
}

int Degen(const LineWords&, QEL* scene) {
  const int count = scene->nbWorld < 0 ? 0 : scene->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbWorld;
  scene->nbWorld = count;
  for (int i = 0; i < count; ++i) {
    CObject3D* o = scene->World[i];
    if (!o) continue;
    CObject3D* d = Repaired(o);
    if (!d) continue;
    DeleteObject(o);
    d->Modified = 1;
    scene->World[i] = d;
  }
  // Objects left without faces go; the last one takes the freed slot.
  for (int i = 0; i < scene->nbWorld;) {
    CObject3D* gone = scene->World[i];
    if (!gone || gone->nFaces != 0) {
      ++i;
      continue;
    }
    --scene->nbWorld;
    scene->World[i] = scene->World[scene->nbWorld];
    scene->World[scene->nbWorld] = nullptr;
    DeleteObject(gone);
  }
  return 1;
}

// The rebuilt object takes the slot of the one it came from, keeping its
// name, placement, kind and group.
void Replace(QEL* scene, int i, CObject3D* o, CObject3D* made) {
  if (!made) return;
  naming(made->Name, o->Name);
  CopyObjectValues(made, o);
  ReplaceActive(scene, i, made);
}

// REBUILD, as the editor's "Rebuild": a compacted copy of every face and the
// vertices they use takes the selected object's slot, no face tagged.
int RebuildLine(const LineWords&, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  ReplaceActive(scene, scene->Focus, Rebuild(o));
  if (CObject3D* s = SelectedObject(scene))
    for (int k = 0; k < s->nFaces; ++k) s->Faces[k].tag = s->Faces[k].tag2 = 0;
  return 1;
}

int Remesh(const LineWords&, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  CObject3D* l = ConvertLinear(o, SMALLF, SMALLF2);
  if (!l) return 1;
  CObject3D* m = l->ReMeshByMapping();
  DeleteObject(l);
  if (!m) return 1;
  CObject3D* r = m->OptimizeMeshBoolean_simple();
  DeleteObject(m);
  Replace(scene, scene->Focus, o, r);
  if (CObject3D* s = SelectedObject(scene))
    for (int k = 0; k < s->nFaces; ++k) s->Faces[k].tag = s->Faces[k].tag2 = 0;
  return 1;
}

// The REDUCE forms, as the editor's reductions run them: the share of faces
// kept and the decimation of the whole object and of its tagged faces.
struct Reduction {
  int percent;
  CObject3D* (*whole)(CObject3D*, int, bool);
  CObject3D* (*part)(CObject3D*, int, bool);
};

Reduction ReductionOf(const LineWords& w) {
  // "REDUCE MORE AGGRESSIVE" is how the aggressive reduction was once logged.
  if (w.Is(1, "AGGRESSIVE") || (w.Is(1, "MORE") && w.Is(2, "AGGRESSIVE")))
    return {50, ReduceSimplyfierAgressive, ReduceSimplyfierAggressiveSelect};
  if ((w.Is(1, "EDGES") && w.Is(2, "MORE")) || (w.Is(1, "MORE") && w.Is(2, "EDGES")))
    return {50, ReduceSimplyfierEdges, ReduceSimplyfierEdgesSelect};
  if (w.Is(1, "EDGES")) return {85, ReduceSimplyfierEdges, ReduceSimplyfierEdgesSelect};
  if (w.Is(1, "MORE")) return {50, ReduceSimplyfier, ReduceSimplyfierSelect};
  // A number as word 1 is the share the plain reduction keeps.
  int percent = 85;
  ReadInt(w[1], &percent);
  return {percent, ReduceSimplyfier, ReduceSimplyfierSelect};
}

// The reduced object takes slot i (an added object's property text goes with it).
void PutReduced(QEL* scene, int i, CObject3D* made) {
  if (!made) return;
  if (TOGGLE_ADDED) moveanimstring(made, ActiveObject(scene, i));
  ReplaceActive(scene, i, made);
}

int Reduce(const LineWords& w, QEL* scene) {
  const Reduction r = ReductionOf(w);
  if (TOGGLE_SELECTION == 1) {
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i])
        if (CObject3D* o = ActiveObject(scene, i)) PutReduced(scene, i, r.whole(o, r.percent, false));
    return 1;
  }
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  PutReduced(scene, scene->Focus, scene->FacesMode ? r.part(o, r.percent, false) : r.whole(o, r.percent, false));
  if (CObject3D* s = SelectedObject(scene))
    for (int k = 0; k < s->nFaces; ++k) s->Faces[k].tag = s->Faces[k].tag2 = 0;
  return 1;
}

// The selected faces of the selected object extrude; the cap stays tagged.
int Extrusion(const LineWords&, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o || !o->Faces) return 1;
  bool any = false;
  for (int i = 0; i < o->nFaces && !any; ++i) any = o->Faces[i].tag2 != 0;
  if (!any) return 1;
  ReplaceActive(scene, scene->Focus, Extrude(o));
  return 1;
}

// LINEARIZE [d [m]]: the default targets without key frames welded within d
// (SMALLF) and the mapping tolerance m (0.04), as the editor's "Linearize
// Approximate" logs them; in face-selection mode only the tagged faces.
int Linearize(const LineWords& w, QEL* scene) {
  const float d = RealOr(w, 1, SMALLF), m = RealOr(w, 2, 4 * SMALLF3);
  const bool part = TOGGLE_SELECTION != 1 && scene->FacesMode;
  ForEachTarget(scene, [&](CObject3D* o, int i) {
    if (o->nKeys > 0) return;
    CObject3D* made = part ? ConvertLinearSel(o, d, m) : ConvertLinear(o, d, m);
    if (!made || made == o) return;
    resetobjecttags(made);
    ReplaceActive(scene, i, made);
  });
  return 1;
}

// LINEARMESH, LINEARAPPROX and LINEAR differ by the mapping tolerance.
int Linear(const LineWords& w, QEL* scene) {
  const float tolerance = w.Is(0, "LINEARMESH") ? 100.0f : w.Is(0, "LINEARAPPROX") ? SMALLF2 : SMALLF2 * 0.1f;
  auto weld = [&](int i) {
    CObject3D* o = ActiveObject(scene, i);
    if (!o) return;
    CObject3D* made = ConvertLinear(o, SMALLF, tolerance);
    if (!made) return;
    Replace(scene, i, o, made);
    resetobjecttags(made);
  };
  if (TOGGLE_SELECTION == 1) {
    for (int i = 0; i < ActiveCount(scene); ++i)
      if (WorldObjectSelected[i]) weld(i);
  } else {
    weld(scene->Focus);
  }
  return 1;
}

}  // namespace

const CommandRow kRebuildRows[] = {
    {"DEGEN", nullptr, Degen},
    {"REMESH", nullptr, Remesh},
    {"REBUILD", nullptr, RebuildLine},
    {"REDUCE", nullptr, Reduce},
    {"LINEARMESH", nullptr, Linear},
    {"LINEARAPPROX", nullptr, Linear},
    {"LINEAR", nullptr, Linear},
    {"LINEARIZE", nullptr, Linearize},
    {"EXTRUSION", nullptr, Extrusion},
    {nullptr, nullptr, nullptr},
};
