// Detach, extract and fracture lines: new objects made of the tagged faces of
// the current object, and the fractures of world objects.
#include <vector>

#include "editor/dialogs/textentry.h"  // Required for: BreakFlaggedWorldObjects(), SelectFracturePieces()
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "modelling/cut/fracturecuts.h"  // Required for: SimiliVoronoiIterations, SimiliVoronoiPatch...
#include "modelling/scene/fracture.h"   // Required for: fnSimiliVoronoi()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

// Every face's work mark: 1 for a tagged face, else 0; true when one is tagged.
bool MarkTagged(CObject3D* o) {
  bool any = false;
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    face.tag = face.tag2 != 0 ? 1 : 0;
    any = any || face.tag2 != 0;
  }
  return any;
}

void ClearFaceTags(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = o->Faces[f].tag2 = 0;
}

// The faces' work marks and the vertex tags of an object, which taking its
// faces apart overwrites; put back where the object stays as it was.
class KeptMarks {
 public:
  explicit KeptMarks(CObject3D* o) : o_(o) {
    for (int f = 0; f < o->nFaces; ++f) faces_.push_back(o->Faces[f].tag);
    for (int v = 0; v < o->nVertices; ++v) vertices_.push_back(o->Vertices[v].tag);
  }
  void Restore() {
    for (int f = 0; f < o_->nFaces && f < (int)faces_.size(); ++f) o_->Faces[f].tag = faces_[f];
    for (int v = 0; v < o_->nVertices && v < (int)vertices_.size(); ++v) o_->Vertices[v].tag = vertices_[v];
  }

 private:
  CObject3D* o_;
  std::vector<int> faces_, vertices_;
};

// The tagged faces leave the current object for a new world object, also while
// the added table is edited.
int Detach(const LineWords&, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  KeptMarks kept(o);
  MarkTagged(o);
  CObject3D* rest = o->DuplicateSelected2(0);
  CObject3D* part = o->DuplicateSelected2(1);
  if (!rest || !part || !WorldRoom(scene)) {
    DeleteObject(rest);
    DeleteObject(part);
    kept.Restore();
    return 1;
  }
  ClearFaceTags(rest);
  ClearFaceTags(part);
  const int i = scene->Focus;
  ReplaceActive(scene, i, rest);

  const int k = scene->nbWorld;
  part->SetRefTexture();
  part->Rot = CVector{0, 0, 0};
  part->Coo = i >= 0 && i < k && scene->World[i] ? scene->World[i]->Coo : CVector{0, 0, 0};
  part->Status = 0;
  part->Modified = 1;
  scene->World[k] = part;
  scene->FocusOld = i;
  scene->Focus = k;
  scene->nbWorld = k + 1;
  return 1;
}

// A copy of the tagged faces of the current object joins its table and becomes
// the current object; the object itself is left as it was.
int Extract(const LineWords&, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o || o->nFaces <= 0) return 1;
  KeptMarks kept(o);
  CObject3D* copy = MarkTagged(o) && ActiveRoom(scene) ? o->DuplicateSelected2(1) : nullptr;
  kept.Restore();
  if (!copy) return 1;
  ClearFaceTags(copy);
  copy->Modified = 1;
  const int k = ActiveCount(scene);
  if (TOGGLE_ADDED) {
    scene->Added[k] = copy;
    scene->nbAdded = k + 1;
  } else {
    scene->World[k] = copy;
    scene->nbWorld = k + 1;
  }
  scene->FocusOld = scene->Focus;
  scene->Focus = k;
  return 1;
}

// A world object a fracture may break: in the table, not empty.
bool Breakable(const QEL* scene, int i) {
  return i >= 0 && i < scene->nbWorld && i < SCENE_OBJECTS && scene->World[i] && scene->World[i]->Status != 0;
}

// The pieces a fracture left become the selection.
void SelectPieces(QEL* scene) {
  SelectFracturePieces(scene);
  TOGGLE_SELECTION = 1;
}

// BROKEN iter (the flagged world objects, or the current one), BROKE obj
// iter, BROKEPATCH obj patch iter and BROKEDOWN obj iter: world objects of a
// kind other than empty broken into their pieces, which become the selection.
// Lines other than BROKEPATCH clear the patch settings, so a replay cannot
// inherit them. 0, nothing broken, while the added table is edited, for an
// object outside the table or empty, or when the pieces would not fit.
int Fracture(const LineWords& w, QEL* scene) {
  if (!w.Is(0, "BROKEPATCH")) SimiliVoronoiPatch = SimiliVoronoiPatchBroke = -1;
  if (w.Is(0, "BROKEN")) {
    ReadInt(w[1], &SimiliVoronoiIterations);
    if (TOGGLE_ADDED) return 0;
    if (TOGGLE_SELECTION) {
      if (BreakFlaggedWorldObjects(scene, false) == 0) return 0;
    } else {
      if (!Breakable(scene, scene->Focus) || !fnSimiliVoronoi(scene, scene->Focus, 0)) return 0;
    }
    SelectPieces(scene);
    return 1;
  }
  int i = -1, k = 2;
  const bool numbered = ReadInt(w[1], &i);
  if (w.Is(0, "BROKEPATCH")) {
    int patch = -1;
    ReadInt(w[2], &patch);
    SimiliVoronoiPatchBroke = i;
    SimiliVoronoiPatch = patch;
    k = 3;
  }
  if (TOGGLE_ADDED || !numbered || !Breakable(scene, i)) return 0;
  ReadInt(w[k], &SimiliVoronoiIterations);
  if (!fnSimiliVoronoi(scene, i, w.Is(0, "BROKEDOWN") ? 1 : 0)) return 0;
  SelectPieces(scene);
  return 1;
}

}  // namespace

const CommandRow kDetachRows[] = {
    {"DETACH", nullptr, Detach},
    {"EXTRACT", nullptr, Extract},
    {"BROKEN", nullptr, Fracture},
    {"BROKE", nullptr, Fracture},
    {"BROKEPATCH", nullptr, Fracture},
    {"BROKEDOWN", nullptr, Fracture},
    {nullptr, nullptr, nullptr},
};
