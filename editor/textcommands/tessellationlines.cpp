// Tessellation, subdivision and mesh replacement lines: one mesh operation on
// the current object (its tagged faces when it has some), whose result takes
// its slot.
#include <limits.h>  // Required for: INT_MAX

#include <vector>

#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "modelling/mapping/doubling.h"    // Required for: DoubleSelectedFaces()
#include "modelling/mapping/negative.h"    // Required for: NegativeMesh()
#include "modelling/refine/maptess.h"      // Required for: mappingcoo_tesselate()
#include "modelling/refine/subdivision.h"  // Required for: nurbs(), nurbslow()
#include "modelling/weld/weld.h"           // Required for: ReMakeVertices()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

// Every face's work mark takes its selection tag; true when a face is tagged.
bool MarkTagged(CObject3D* o) {
  bool any = false;
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    face.tag = face.tag2;
    any = any || face.tag2 != 0;
  }
  return any;
}

void ClearFaceTags(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = o->Faces[f].tag2 = 0;
}

enum Inherit { NOTHING, PLACEMENT, KIND };

// The result r of an operation on the current object o takes its slot: with
// o's placement and kind, or with the kind alone (0 in the added table); its
// face tags cleared when asked. A null result changes nothing.
void Put(QEL* scene, const CObject3D* o, CObject3D* r, Inherit inherit, bool clear) {
  if (!r) return;
  if (inherit == PLACEMENT) {
    r->Coo = o->Coo;
    r->Rot = o->Rot;
    r->Status = o->Status;
  } else if (inherit == KIND) {
    r->Status = TOGGLE_ADDED ? 0 : o->Status;
  }
  if (clear) ClearFaceTags(r);
  ReplaceActive(scene, scene->Focus, r);
}

bool Flagged() { return TOGGLE_SELECTION == 1; }

// Each flagged object of the active table replaced by its result.
template <typename Operation>
void EachFlagged(QEL* scene, Operation operation) {
  for (int i = 0; i < ActiveCount(scene); ++i)
    if (WorldObjectSelected[i])
      if (CObject3D* o = ActiveObject(scene, i)) ReplaceActive(scene, i, operation(o));
}

bool AnyFlagged(QEL* scene) {
  for (int i = 0; i < ActiveCount(scene); ++i)
    if (WorldObjectSelected[i] && ActiveObject(scene, i)) return true;
  return false;
}

int FacesLine(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  const bool tagged = MarkTagged(o);
  if (w.Is(1, "DEL"))
    Put(scene, o, tagged ? o->DuplicateSelected2(0) : o->Duplicate2(), PLACEMENT, false);
  else
    Put(scene, o, tagged ? o->TesselateSelected2(1) : o->Tesselate2(), PLACEMENT, false);
  return 1;
}

int Tesselate(const LineWords&, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  Put(scene, o, MarkTagged(o) ? o->TesselateSelected2(1) : o->Tesselate2(), KIND, false);
  return 1;
}

int TesselateRound(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  const float k = -RealOr(w, 1, 0);
  Put(scene, o, MarkTagged(o) ? o->TesselateInfSelected2(k) : o->TesselateInf2(k), KIND, false);
  return 1;
}

int TesselateLength(const LineWords& w, QEL* scene) {
  const float v = RealOr(w, 1, 0);
  if (Flagged()) {
    EachFlagged(scene, [v](CObject3D* o) { return o->TesselateLength2(v); });
    return 1;
  }
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  Put(scene, o, MarkTagged(o) ? o->TesselateLengthSelected2(1, v) : o->TesselateLength2(v), PLACEMENT, true);
  return 1;
}

int RTPatch(const LineWords&, QEL* scene) {
  if (Flagged()) {
    EachFlagged(scene, [](CObject3D* o) { return o->RTPatch2(-1.0f); });
    return 1;
  }
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  Put(scene, o, MarkTagged(o) ? o->RTPatchSelected2(1, -1.0f) : o->RTPatch2(-1.0f), PLACEMENT, true);
  return 1;
}

// One whole-object subdivision, as the editor's subdivision commands run it:
// the flagged objects replaced by their results, or the current object by a
// result with its placement and kind and no face tag.
int Subdivided(QEL* scene, CObject3D* (*subdivide)(CObject3D*)) {
  if (Flagged()) {
    EachFlagged(scene, subdivide);
    return 1;
  }
  if (CObject3D* o = SelectedObject(scene)) Put(scene, o, subdivide(o), PLACEMENT, true);
  return 1;
}

int MappingTesselate(const LineWords&, QEL* scene) { return Subdivided(scene, mappingcoo_tesselate); }

int Nurbs(const LineWords& w, QEL* scene) { return Subdivided(scene, w.Is(0, "NURBSLOW") ? nurbslow : nurbs); }

// The bump displacement is not part of the editor yet; without an object to
// act on the line changes nothing.
int Waiting(const LineWords& w, QEL* scene) {
  if (Flagged() ? !AnyFlagged(scene) : !SelectedObject(scene)) return 1;
  return NotAvailable(w[0]);
}

// The tagged vertices all move to their mean and are welded.
void MergeTaggedVertices(QEL* scene, CObject3D* o) {
  int t = 0;
  CVector c{0, 0, 0};
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) {
      c += o->Vertices[i].Stok;
      ++t;
    }
  if (t < 1 || t >= o->nVertices) return;
  c /= (float)t;
  CObject3D* moved = o->Duplicate2();
  if (!moved) return;
  for (int i = 0; i < moved->nVertices; ++i)
    if (moved->Vertices[i].tag) moved->Vertices[i].Stok = c;
  CObject3D* r = moved->Regroupe2();
  DeleteObject(moved);
  if (!r) return;
  ResetWO(r);
  Put(scene, o, r, PLACEMENT, false);
}

// A copy of each tagged vertex is appended, tagged; the old vertices lose their
// tags, and the faces keep the vertices they use.
void DuplicateTaggedVertices(CObject3D* o) {
  const int n = o->nVertices;
  if (n <= 0 || n > INT_MAX / 2 || !o->Vertices) return;
  std::vector<int> source;
  source.reserve((size_t)n);
  for (int i = 0; i < n; ++i) source.push_back(i);
  for (int i = 0; i < n; ++i)
    if (o->Vertices[i].tag) source.push_back(i);
  const int total = (int)source.size();
  CVertex* v = new CVertex[total];
  for (int j = 0; j < total; ++j) {
    v[j] = o->Vertices[source[j]];
    v[j].tag = j < n ? 0 : 1;
    if (j < n) v[j].tag2 = 0;
  }
  ReplaceArrays(o, v, total, o->Faces, o->nFaces);
  RemapKeys(o, n, source.data());
  o->SetFaces();
  o->Modified = 1;
}

int VerticesLine(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  if (w.Is(1, "SPLIT")) {
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag2 = o->Vertices[i].tag;
    Put(scene, o, o->SplitEdges2(), NOTHING, false);
  } else if (w.Is(1, "MERGE")) {
    MergeTaggedVertices(scene, o);
  } else {
    DuplicateTaggedVertices(o);
  }
  return 1;
}

// DOUBLE: the selected faces doubled, as the editor's command does in any
// selection mode, the new vertices tagged. DISPATCHVERTICES (vertex mode): the
// tagged vertices given vertices of their own per face. A null result changes
// nothing; the line goes on.
int VertexOperation(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return LINE_GOES_ON;
  const bool doubles = w.Is(0, "DOUBLE");
  if (!doubles)
    for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag2 = o->Vertices[i].tag;
  CObject3D* r = doubles ? DoubleSelectedFaces(o) : ReMakeVertices(o);
  if (!r) return LINE_GOES_ON;
  if (doubles)
    for (int i = 0; i < r->nVertices; ++i) r->Vertices[i].tag = r->Vertices[i].tag2 != 0;
  ReplaceActive(scene, scene->Focus, r);
  return LINE_GOES_ON;
}

// NORMALIZE NEGATIVE is the negative remeshing the editor logs it for.
int Normalize(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  Put(scene, o, w.Is(1, "NEGATIVE") ? NegativeMesh(o) : o->Normalize2(), NOTHING, false);
  return 1;
}

bool FacesWords(const LineWords& w, const QEL*) { return w.Is(1, "DEL") || w.Is(1, "TESSELATE"); }
bool VerticesWords(const LineWords& w, const QEL*) {
  return w.Is(1, "SPLIT") || w.Is(1, "MERGE") || w.Is(1, "DUPLICATE");
}
bool SingleVertexMode(const LineWords&, const QEL* scene) {
  return TOGGLE_SELECTION == 0 && scene->VertexTagsMode != 0;
}
bool Single(const LineWords&, const QEL*) { return TOGGLE_SELECTION == 0; }

}  // namespace

const CommandRow kTessellationRows[] = {
    {"FACES", FacesWords, FacesLine},
    {"TESSELATE", nullptr, Tesselate},
    {"TESSELATEROUND", nullptr, TesselateRound},
    {"TESSELATELENGTH", nullptr, TesselateLength},
    {"TESSELATECOOMAP", nullptr, MappingTesselate},
    {"TESSELATEBUMP", nullptr, Waiting},
    {"RTPATCH", nullptr, RTPatch},
    {"VERTICES", VerticesWords, VerticesLine},
    {"DOUBLE", Single, VertexOperation},
    {"DISPATCHVERTICES", SingleVertexMode, VertexOperation},
    {"NORMALIZE", Single, Normalize},
    {"NURBS", nullptr, Nurbs},
    {"NURBSLOW", nullptr, Nurbs},
    {nullptr, nullptr, nullptr},
};
