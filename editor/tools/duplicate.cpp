// Duplication of faces, vertices and objects.
#include "editor/tools/duplicate.h"

#include <vector>

#include "editor/state/messages.h"  // Required for: TooltipMessage(), POK_CANNOT()
#include "editor/state/queues.h"    // Required for: FLAG_NEWOBJECT
#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "scene/anim.h"       // Required for: Anim
#include "scene/bonetools.h"  // Required for: GetBoneIndices(), SetBoneIndices()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D** Table() { return TOGGLE_ADDED ? Scene.Added : Scene.World; }
int& TableCount() { return TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld; }

CObject3D* Current() {
  const int n = Scene.Focus;
  if (n < 0 || n >= Count(TableCount())) return nullptr;
  return Table()[n];
}

bool Valid(int v, int n) { return v >= 0 && v < n; }


void DuplicateFaces(CObject3D* o) {
  // One reading pass finds the selection, the faces whose tag differs from
  // their selection flag, and (for the key frames) the vertices the copy takes,
  // those of the faces selected with 1, in source order; the writes then visit
  // only those.
  const int nv = o->nVertices;
  const bool keys = KeyCount(o) > 0;
  std::vector<char> used(keys && nv > 0 ? nv : 0, 0);
  std::vector<int> flagged, differ;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& F = o->Faces[f];
    if (F.tag2 != 0) flagged.push_back(f);
    if (F.tag != F.tag2) differ.push_back(f);
    if (!keys || F.tag2 != 1 || !Valid(F.v0, nv) || !Valid(F.v1, nv) || !Valid(F.v2, nv)) continue;
    used[F.v0] = used[F.v1] = used[F.v2] = 1;
  }
  const int selected = (int)flagged.size();
  if (selected == 0) {
    POK_INFO("You must select Faces.");
    return;
  }
  TooltipMessage("DUPLICATE FACE(S)");
  if (selected == o->nFaces) {
    POK_INFO("Too much faces selected.");
    return;
  }
  // The selection into the tags.
  for (const int f : differ) o->Faces[f].tag = o->Faces[f].tag2;
  if (!keys) {
    // The faces selected with 1 (now their tag) are copied straight into the
    // object, as the copy of the tag would be added; then they alone are selected.
    std::vector<int> copied;
    for (const int f : flagged) {
      const CFace& F = o->Faces[f];
      if (F.tag2 == 1 && Valid(F.v0, nv) && Valid(F.v1, nv) && Valid(F.v2, nv)) copied.push_back(f);
    }
    const int faces = o->nFaces;
    AppendOwnFaces(o, copied.data(), (int)copied.size());
    if (o->nFaces == faces) return;  // nothing to copy
    o->Modified = 1;
    for (const int f : flagged) o->Faces[f].tag = o->Faces[f].tag2 = 0;
    for (int f = faces; f < o->nFaces; ++f) {
      o->Faces[f].tag = 0;
      o->Faces[f].tag2 = 1;
    }
    return;
  }
  CObject3D* dup = o->DuplicateSelected2(1);
  if (!dup) return;
  dup->Coo = o->Coo;
  dup->Rot = o->Rot;
  dup->Status = o->Status;
  // Only the flagged faces have a tag or a flag to clear.
  for (const int f : flagged) o->Faces[f].tag = o->Faces[f].tag2 = 0;
  for (int f = 0; f < dup->nFaces; ++f) {
    dup->Faces[f].tag = 0;
    dup->Faces[f].tag2 = 1;
  }
  std::vector<int> source;
  source.reserve((size_t)nv + dup->nVertices);
  for (int i = 0; i < nv; ++i) source.push_back(i);
  for (int i = 0; i < nv; ++i)
    if (used[i]) source.push_back(i);
  const bool matched = (int)source.size() == nv + dup->nVertices;
  o->Add(dup);
  DeleteObject(dup);
  if (matched && o->nVertices == (int)source.size()) RemapKeys(o, nv, source.data());
  o->Modified = 1;
}

void DuplicateVertices(CObject3D* o) {
  const int nv = o->nVertices;
  int tagged = 0;
  for (int i = 0; i < nv; ++i) tagged += o->Vertices[i].tag != 0;
  if (nv <= 0 || !o->Vertices || tagged == 0) {
    POK_INFO("You must select Vertices.");
    return;
  }
  CVertex* v = new CVertex[nv + tagged];
  std::vector<int> source(nv + tagged);
  int k = nv;
  for (int i = 0; i < nv; ++i) {
    v[i] = o->Vertices[i];
    v[i].tag = 0;
    v[i].tag2 = 0;
    source[i] = i;
  }
  for (int i = 0; i < nv; ++i) {
    if (!o->Vertices[i].tag) continue;
    v[k] = o->Vertices[i];
    v[k].tag = 1;
    source[k++] = i;
  }
  ReplaceArrays(o, v, nv + tagged, o->Faces, o->nFaces);
  RemapKeys(o, nv, source.data());
  o->SetFaces();
  o->Modified = 1;
}

bool TableFull() {
  if (Count(TableCount()) < SCENE_OBJECTS) return false;
  POK_CANNOT();
  return true;
}

// The copy of world object n's bone tree for the copy c; null when it has none
// or it cannot be stored.
CTree* CopyTree(int n, CObject3D* c) {
  CTree* tree = Scene.WorldTrees[n];
  if (!tree) return nullptr;
  std::vector<int> map(TREE_MAX_IDS);
  for (int i = 0; i < TREE_MAX_IDS; ++i) map[i] = i;
  bool renumbered = false;
  while (tree->Sanitize(map.data())) {
    renumbered = true;
    for (int i = 0; i < c->nVertices; ++i) {
      unsigned short b[4];
      GetBoneIndices(c->Vertices[i], b);
      for (int j = 0; j < 4; ++j)
        if (b[j] < TREE_MAX_IDS) b[j] = (unsigned short)map[b[j]];
      SetBoneIndices(c->Vertices[i], b);
    }
  }
  if (renumbered && Scene.World[n]) Scene.World[n]->Modified = 1;
  const long long size = tree->StoreSize();
  if (size <= 0) return nullptr;
  std::vector<unsigned char> buffer((size_t)size);
  const long long written = tree->Store(buffer.data());
  if (written <= 0) return nullptr;
  CTree* copy = new CTree();
  copy->ResetFlags();
  if (copy->Read(buffer.data(), written, 1003) < 0) {
    delete copy;
    return nullptr;
  }
  return copy;
}

void DuplicateSelection() {
  const int start = Count(TableCount());
  if (start == 0) return;
  TooltipMessage("DUPLICATE");
  CObject3D** t = Table();
  for (int i = 0; i < start; ++i) {
    if (!WorldObjectSelected[i] || !t[i]) continue;
    if (TableFull()) return;
    CObject3D* c = t[i]->Duplicate2();
    if (!c) continue;
    resetobjecttags(c);
    t[TableCount()++] = c;
  }
}

void DuplicateCurrent() {
  CObject3D* o = Current();
  if (!o || TableFull()) return;
  TooltipMessage("DUPLICATE");
  const CVector at = o->Coo;
  CObject3D* c = o->Duplicate2();
  if (!c) return;
  const int n = Scene.Focus;
  const int slot = TableCount();
  if (!TOGGLE_ADDED) {
    if (Scene.WorldTrees[slot]) delete Scene.WorldTrees[slot];
    Scene.WorldTrees[slot] = CopyTree(n, c);
  }
  resetobjecttags(c);
  c->Coo = at;
  if (!TOGGLE_ADDED) c->Modified = 1;
  Table()[slot] = c;
  Scene.FocusOld = n;
  Scene.Focus = slot;
  Scene.CamZoom = 10;
  ++TableCount();
}

}  // namespace

void ActDuplcate() {
  if (Scene.FacesMode) {
    if (CObject3D* o = Current()) DuplicateFaces(o);
    return;
  }
  if (Scene.VertexTagsMode) {
    if (CObject3D* o = Current()) DuplicateVertices(o);
    return;
  }
  if (TOGGLE_SELECTION == 1)
    DuplicateSelection();
  else
    DuplicateCurrent();
  for (int i = 0; i < SCENE_OBJECTS; ++i) Scene.WorldVisible[i] = Scene.AddedVisible[i] = 1;
  if (Anim.nbFrames == 1) FLAG_NEWOBJECT = 888;
}
