// The vertex operations: vertex tags set by tools, and tagged vertices merged, collapsed, duplicated and split.
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/core/interface/toolbar.h"  // Required for: SetEnablingStateToolBar()
#include "editor/core/undo/undo.h"          // Required for: backup_undo()
#include "editor/core/undo/undokinds.h"     // Required for: UNDO_ADD_OBJECT
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/state/modes.h"             // Required for: TOGGLE_SELECTSHAPE, TOGGLE_SELECTPATHS
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "foundation/vector.h"              // Required for: SMALLF
#include "mesh/object/object3d.h"
#include "modelling/borders/bridge.h"     // Required for: UnselectNonEdgesMergeSingle()
#include "modelling/borders/openedges.h"  // Required for: FlattenEdgesSelect(), JustCloseEdgesSelect()...
#include "modelling/borders/rings.h"      // Required for: SelectVerticesCut(), MapCoordSelect()
#include "modelling/scene/elements.h"     // Required for: ExtrudeEdges()
#include "modelling/select/exterior.h"    // Required for: SetToUpper()
#include "modelling/select/levels.h"      // Required for: VerticesCloseToFaces()
#include "modelling/select/radius.h"      // Required for: SelectVerticesFromRadiusCLoseAndCompletion(), SVCCalcFull
#include "modelling/select/volume.h"      // Required for: SelectVerticesVolum()
#include "modelling/weld/smallops.h"      // Required for: SymetricX(), SymetricZ()
#include "modelling/weld/weld.h"          // Required for: ConvertLinear(), ReMakeVertices()
#include "platform/duzod/bridge.h"        // Required for: SetWaitMouseCursorC()
#include "scene/editorhooks.h"            // Required for: SendMessage()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

const int kLeftShift = 329, kLeftCommand = 338;
const char kVerticesMessage[] = "You can not apply such operation without select vertices.";

bool Held(int key) { return TabKeys[key] == 1; }
bool Added() { return TOGGLE_ADDED != 0; }

// The current object gives way to made, which is released with it otherwise.
void ReplaceCurrent(CObject3D* made) { ActiveTable().replace(Scene.Focus, made); }

// A selection tool of the mesh operations run on o with the editor's selection.
template <typename Tool>
void Select(CObject3D* o, Tool tool) {
  SelectionToOperation(o);
  tool(o);
  SelectionFromOperation(o);
  o->Modified = 1;
}

int TaggedCount(const CObject3D* o) {
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i) n += o->Vertices[i].tag != 0;
  return n;
}

// The mean local position and mapping of the tagged vertices.
void TaggedMeans(const CObject3D* o, int n, CVector* p, CVector2* m) {
  *p = CVector{0, 0, 0};
  *m = CVector2{{0}, {0}};
  for (int i = 0; i < o->nVertices; ++i) {
    if (!o->Vertices[i].tag) continue;
    *p += o->Vertices[i].Stok;
    m->x += o->Vertices[i].Map.x;
    m->y += o->Vertices[i].Map.y;
  }
  if (n > 0) *p = *p * (1.0f / n), m->x /= n, m->y /= n;
}

void Button(int id, int state) { SendMessage(1, 12, id, state); }

void ToVertexMode() {
  Scene.FacesMode = 0;
  Scene.FaceCreationMode = 0;
  Scene.VertexTagsMode = 1;
  TOGGLE_SELECTSHAPE = 0;
  TOGGLE_SELECTPATHS = 0;
  Button(40202, 3);
  Button(40222, 1);
  Button(40096, 1);
  Button(45000, 1);
  Button(45001, 1);
  SetEnablingStateToolBar();
}

// ---- Set tags ----

int TagCloseVertices(int) {
  if (!Scene.VertexTagsMode) return InformationMessage(kVerticesMessage);
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  // A vertex tagged during the pass spreads its tag when its own turn comes.
  for (int i = 0; i < o->nVertices; ++i) {
    if (!o->Vertices[i].tag) continue;
    for (int j = 0; j < o->nVertices; ++j)
      if ((o->Vertices[j].Stok - o->Vertices[i].Stok).Norme2() < SMALLF) o->Vertices[j].tag = 1;
  }
  o->Modified = 1;
  return COMMON_END;
}

int SelectUnclosed(int) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  Select(o, SelectVerticesCut);
  Scene.FacesMode = 0;
  Scene.FaceCreationMode = 0;
  Scene.VertexTagsMode = 1;
  Button(40096, 1);
  Button(40222, 1);
  Button(40202, 3);
  return COMMON_END;
}

int SelectOnEdges(int) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) return NothingToDo();
  CommandTooltip("ON EDGES VERTICES");
  if (CObject3D* o = CurrentObject())
    Select(o, [](CObject3D* v) { FlattenEdgesSelect(v, Held(kLeftShift) ? 0 : 1, Scene.FacesMode); });
  Scene.VertexTagsMode = 1;
  Scene.FacesMode = 0;
  Button(40096, 1);
  Button(40202, 3);
  return COMMON_END;
}

// The selection tools that only need the current object outside multiple
// selection, with their tooltips.
struct Tool {
  int id;
  const char* tooltip;
  void (*run)(CObject3D*);
};
const Tool kTools[] = {
    {16013, "JUST CLOSE VERTICES", JustCloseEdgesSelect},
    {16248, "JUST ONLY CLOSE VERTICES", JustOnlyCloseEdgesSelect},
    {16478, "SYMETRIC /X VERTICES", SymetricX},
    {16479, "SYMETRIC /Z VERTICES", SymetricZ},
    {16214, nullptr, UnselectNonEdgesNear},
};

int SelectionTool(int id) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) return NothingToDo();
  for (const Tool& t : kTools) {
    if (t.id != id) continue;
    if (t.tooltip) CommandTooltip(t.tooltip);
    if (CObject3D* o = CurrentObject()) Select(o, t.run);
  }
  return COMMON_END;
}

int SameFromSelected(int id) {
  SVCCalcFull = id == 15863 ? 1 : 0;
  SetWaitMouseCursorC();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  if (Scene.VertexTagsMode && TaggedCount(o) > 0) {
    CVector lo = {100000, 100000, 100000}, hi = {-100000, -100000, -100000};
    for (int i = 0; i < o->nVertices; ++i) {
      if (!o->Vertices[i].tag) continue;
      const CVector& p = o->Vertices[i].Stok;
      lo = CVector{p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z};
      hi = CVector{p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z};
    }
    float r = hi.x - lo.x;
    if (hi.y - lo.y > r) r = hi.y - lo.y;
    if (hi.z - lo.z > r) r = hi.z - lo.z;
    Select(o, [r](CObject3D* v) { SelectVerticesFromRadiusCLoseAndCompletion(v, r); });
    return CommandTooltip("Select Same Scale");
  }
  const float r = 0.01f * o->CalculateRadius();
  Select(o, [r](CObject3D* v) { SelectVerticesFromRadiusCLoseAndCompletion(v, r); });
  return InformationMessage("Object Radius x 0.01 Select Vertices");
}

int CloseSelectedFaces(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  if (CObject3D* o = CurrentObject())
    Select(o, [](CObject3D* v) { VerticesCloseToFaces(v, Held(kLeftShift) ? 4.0f : 2.0f); });
  return COMMON_END;
}

int MappingCoordinates(int id) {
  SetWaitMouseCursorC();
  if (TOGGLE_SELECTION) return NothingToDo();
  CommandTooltip("MAP COORD VERTICES");
  if (CObject3D* o = CurrentObject())
    Select(o, [id](CObject3D* v) { MapCoordSelect(v, id == 16429 ? 1 : 0, Held(kLeftShift) ? 1 : 0); });
  Scene.VertexTagsMode = 1;
  Button(40202, 3);
  return COMMON_END;
}

int VolumeTags(int id) {
  if (TOGGLE_SELECTION) return NothingToDo();
  const int c = Scene.Focus, p = Scene.FocusOld;
  CObject3D* C = ActiveAt(c);
  CObject3D* P = ActiveAt(p);
  if (C && P && c != p) {
    const int side = Added() ? 1 : P->Status != 0 ? -1 : 1;
    Select(C, [&](CObject3D* v) { SelectVerticesVolum(v, P, side, id == 16231 ? 1 : 0); });
  }
  ToVertexMode();
  return COMMON_END;
}

int InvertTags(int) {
  if (!Scene.VertexTagsMode) return COMMON_END;
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = (o->Vertices[i].tag & 1) == 0 ? 1 : 0;
  o->Modified = 1;
  return COMMON_END;
}

int ResetTags(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 = o->Vertices[i].flags = 0;
  o->Modified = 1;
  return COMMON_END;
}

// ---- Tagged vertices ----

int MergeToSingle(int) {
  if (!Scene.VertexTagsMode) return InformationMessage(kVerticesMessage);
  SetWaitMouseCursorC();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  if (Held(kLeftCommand)) {
    // The source stays as it was: its vertex marks are put back.
    std::vector<int> tags, marks;
    for (int i = 0; i < o->nVertices; ++i) tags.push_back(o->Vertices[i].tag), marks.push_back(o->Vertices[i].tag2);
    SelectionToOperation(o);
    CObject3D* n = UnselectNonEdgesMergeSingle(o);
    for (int i = 0; i < o->nVertices && i < (int)tags.size(); ++i) {
      o->Vertices[i].tag = tags[i];
      o->Vertices[i].tag2 = marks[i];
    }
    if (!n) return InformationMessage(kVerticesMessage);
    const SceneTable t = ActiveTable();
    if (!t.room()) {
      DeleteObject(n);
      return COMMON_END;
    }
    const int k = t.size();
    backup_undo(Added() ? 5555 : UNDO_ADD_OBJECT, 0);
    Scene.Focus = k;
    t.slots()[k] = n;
    t.count() = k + 1;
    ResetWO(n);
    return COMMON_END;
  }
  const int n = TaggedCount(o);
  if (n == 0 || n == o->nVertices) return InformationMessage(kVerticesMessage);
  CVector p;
  CVector2 m;
  TaggedMeans(o, n, &p, &m);
  for (int i = 0; i < o->nVertices; ++i) {
    if (!o->Vertices[i].tag) continue;
    o->Vertices[i].Stok = p;
    if (!Held(kLeftShift)) o->Vertices[i].Map = m;
  }
  CObject3D* made = ConvertLinear(o, SMALLF, SMALLF);
  if (!made) {
    o->Modified = 1;
    return COMMON_END;
  }
  ResetWO(made);
  made->Coo = o->Coo;
  made->Rot = o->Rot;
  made->Status = o->Status;
  ReplaceCurrent(made);
  return COMMON_END;
}

int CloseVertices(int) {
  if (!Scene.VertexTagsMode) return InformationMessage(kVerticesMessage);
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  const int n = TaggedCount(o);
  if (n > 0 && n < o->nVertices) {
    CVector p;
    CVector2 m;
    TaggedMeans(o, n, &p, &m);
    for (int i = 0; i < o->nVertices; ++i) {
      if (!o->Vertices[i].tag) continue;
      o->Vertices[i].Stok = p;
      if (Held(kLeftShift)) o->Vertices[i].Map = m;
    }
  }
  o->Modified = 1;
  return COMMON_END;
}

int SplitEdges(int) {
  if (!Scene.VertexTagsMode) return InformationMessage(kVerticesMessage);
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  if (TaggedCount(o) == 0) return InformationMessage(kVerticesMessage);
  SelectionToOperation(o);
  ReplaceCurrent(o->SplitEdges2());
  return COMMON_END;
}

// The vertex array grown by a copy of each tagged vertex, at the end and in
// increasing order. Old records keep their place with their tags cleared; the
// copies are tagged 1; copy[i] is the index of vertex i's copy (-1 untagged).
// Key frames follow: a copy takes its original's records.
void AppendTaggedCopies(CObject3D* o, int n, bool clearFlags, std::vector<int>* copy) {
  const int count = o->nVertices;
  CVertex* v = new CVertex[count + n]();
  copy->assign(count, -1);
  int k = count;
  for (int i = 0; i < count; ++i) {
    memcpy(static_cast<void*>(&v[i]), &o->Vertices[i], sizeof(CVertex));
    v[i].tag = v[i].tag2 = 0;
    if (clearFlags) v[i].flags = 0;
  }
  for (int i = 0; i < count; ++i) {
    if (!o->Vertices[i].tag) continue;
    memcpy(static_cast<void*>(&v[k]), &o->Vertices[i], sizeof(CVertex));
    v[k].tag = 1;
    (*copy)[i] = k++;
  }
  std::vector<int> source(count + n);
  for (int i = 0; i < count; ++i) {
    source[i] = i;
    if ((*copy)[i] >= 0) source[(*copy)[i]] = i;
  }
  delete[] o->Vertices;
  o->Vertices = v;
  o->nVertices = count + n;
  if (o->nKeys > 0) RemapKeys(o, count, source.data());
}

int DuplicateVertices(int) {
  if (!Scene.VertexTagsMode) return InformationMessage(kVerticesMessage);
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  const int n = TaggedCount(o);
  if (n == 0) return InformationMessage(kVerticesMessage);
  std::vector<int> copy;
  AppendTaggedCopies(o, n, false, &copy);
  o->SetFaces();
  o->Modified = 1;
  return COMMON_END;
}

// The mesh cut open along the tagged vertices: the faces on the positive side
// of the plane through them take copies of those vertices.
int DoubleVertices(int) {
  if (!Scene.VertexTagsMode) return InformationMessage(kVerticesMessage);
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  const int n = TaggedCount(o);
  if (n == 0) return InformationMessage(kVerticesMessage);
  if (!AllFaceCornersValid(*o)) return NothingToDo();
  CVector g;
  CVector2 unused;
  TaggedMeans(o, n, &g, &unused);
  int a = -1, b = -1;
  const CVertex* V = o->Vertices;
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    const bool t0 = V[face.v0].tag, t1 = V[face.v1].tag, t2 = V[face.v2].tag;
    face.tag = t0 || t1 || t2 ? 1 : 0;
    if (a >= 0) continue;
    if (t0 && t1)
      a = face.v0, b = face.v1;
    else if (t2 && t0)
      a = face.v2, b = face.v0;
    else if (t1 && t2)
      a = face.v1, b = face.v2;
  }
  // Without an edge between two tagged vertices the cutting plane has no normal.
  if (a < 0) return NothingToDo();
  CVector nrm;
  nrm.cross(V[a].Stok - g, V[b].Stok - g);
  nrm.Normalise();
  const float dist = nrm.dot(g);
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    const CVector c = (V[face.v0].Stok + V[face.v1].Stok + V[face.v2].Stok) * (1.0f / 3);
    if (face.tag == 1 && nrm.dot(c) - dist < 0) face.tag = 0;
    face.tag2 = (short)face.tag;
  }
  std::vector<int> copy;
  AppendTaggedCopies(o, n, true, &copy);
  for (int f = 0; f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    if (face.tag != 1) continue;
    for (int* c : {&face.v0, &face.v1, &face.v2})
      if (copy[*c] >= 0) *c = copy[*c];
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Modified = 1;
  return COMMON_END;
}

int DispatchVertices(int) {
  if (TOGGLE_SELECTION || !Scene.VertexTagsMode) return COMMON_END;
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  SelectionToOperation(o);
  CObject3D* n = ReMakeVertices(o);
  if (!n) return COMMON_END;
  ADDSCRIPT("DISPATCHVERTICES");
  ReplaceCurrent(n);
  return COMMON_END;
}

int ExtrudeVertexEdges(int) {
  if (!Scene.VertexTagsMode) return NothingToDo();
  if (CObject3D* o = CurrentObject()) SelectionToOperation(o);
  if (ExtrudeEdges() && CurrentObject()) SelectionFromOperation(CurrentObject());
  return COMMON_END;
}

int SetToUpperVertices(int) {
  if (!Scene.VertexTagsMode) return NothingToDo();
  if (CObject3D* o = CurrentObject()) {
    SelectionToOperation(o);
    SetToUpper(o);
    o->Modified = 1;
  }
  return CommandTooltip("SET TO UPPER");
}

}  // namespace

void RegisterVertexOperationCommands() {
  AddCommand(15694, TagCloseVertices);
  AddCommand(15768, SelectUnclosed);
  AddCommand(16012, SelectOnEdges);
  for (const Tool& t : kTools) AddCommand(t.id, SelectionTool);
  AddCommands(15862, 15863, SameFromSelected);
  AddCommand(16229, CloseSelectedFaces);
  AddCommands(16429, 16430, MappingCoordinates);
  AddCommands(16230, 16231, VolumeTags);
  AddCommand(16025, InvertTags);
  AddCommand(16227, ResetTags);
  AddCommand(40208, MergeToSingle);
  AddCommand(16366, CloseVertices);
  AddCommand(266, SplitEdges);
  AddCommand(15773, DoubleVertices);
  AddCommand(57287, DispatchVertices);
  AddCommand(268, DuplicateVertices);
  AddCommand(15685, ExtrudeVertexEdges);
  AddCommand(15714, SetToUpperVertices);
}
