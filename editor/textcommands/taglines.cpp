// Tag and selection-mode lines: the face and vertex selection modes with the
// selection carried from one to the other, tags set or cleared by number, every
// face or vertex tagged, the connected part of a face, and every tag of the
// scene cleared.
#include "editor/selection/mapperedit.h"  // Required for: TAGCLOSE()
#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

bool Corners(const CObject3D& o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o.nVertices && f.v1 >= 0 && f.v1 < o.nVertices && f.v2 >= 0 && f.v2 < o.nVertices;
}

int Faces(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 ? o->nFaces : 0; }
int Vertices(const CObject3D* o) { return o && o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }

// The corners of the tagged faces become the only tagged vertices.
void VerticesFromFaces(CObject3D* o) {
  for (int i = 0; i < Vertices(o); ++i) o->Vertices[i].tag = 0;
  for (int i = 0; i < Faces(o); ++i) {
    const CFace& f = o->Faces[i];
    if (!f.tag2 || !Corners(*o, f)) continue;
    o->Vertices[f.v0].tag = o->Vertices[f.v1].tag = o->Vertices[f.v2].tag = 1;
  }
}

// Every face with a tagged corner becomes tagged, the others not.
void FacesFromVertices(CObject3D* o) {
  for (int i = 0; i < Faces(o); ++i) {
    CFace& f = o->Faces[i];
    f.tag2 = 0;
    if (!Corners(*o, f)) continue;
    if (o->Vertices[f.v0].tag || o->Vertices[f.v1].tag || o->Vertices[f.v2].tag) f.tag2 = 1;
  }
}

int VerticesSelect(const LineWords&, QEL* scene) {
  scene->VertexTagsMode = (scene->VertexTagsMode & 1) ? 0 : 1;
  CObject3D* o = SelectedObject(scene);
  if (scene->FacesMode && TOGGLE_SELECTION == 0 && o) VerticesFromFaces(o);
  scene->FacesMode = 0;
  return 1;
}

int FacesSelect(const LineWords&, QEL* scene) {
  scene->FacesMode = (scene->FacesMode & 1) ? 0 : 1;
  CObject3D* o = SelectedObject(scene);
  if (scene->VertexTagsMode && TOGGLE_SELECTION == 0 && o) FacesFromVertices(o);
  scene->VertexTagsMode = 0;
  return 1;
}

// TAG and UNTAG: the numbers of words 1 on; a word that is no number and a
// number outside the object are passed over.
int TagNumbers(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  const bool untag = w.Is(0, "UNTAG");
  const bool vertices = !untag && scene->VertexTagsMode, faces = scene->FacesMode != 0;
  for (int k = 1; k < w.Count(); ++k) {
    int n = -1;
    if (!ReadInt(w[k], &n)) continue;
    if (vertices && n >= 0 && n < Vertices(o)) o->Vertices[n].tag = 1;
    if (faces && n >= 0 && n < Faces(o)) o->Faces[n].tag2 = untag ? 0 : 1;
  }
  return 1;
}

int TagAll(const LineWords&, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return 1;
  if (scene->VertexTagsMode)
    for (int i = 0; i < Vertices(o); ++i) o->Vertices[i].tag = 1;
  if (scene->FacesMode)
    for (int i = 0; i < Faces(o); ++i) o->Faces[i].tag2 = 1;
  return 1;
}

// TAGCLOSE n: the part connected to face n by shared vertices, FULLTAGCLOSE n:
// by coincident positions; every face then tagged joins the face selection. A
// line without a face number, or a face outside the object, changes nothing.
int TagClose(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  int face = -1;
  if (!o || !ReadInt(w[1], &face) || face < 0 || face >= Faces(o)) return 1;
  TAGCLOSE(o, face, w.Is(0, "TAGCLOSE") ? 1 : 0);
  for (int i = 0; i < Faces(o); ++i)
    if (o->Faces[i].tag) o->Faces[i].tag2 = 1;
  return 1;
}

void ClearTags(CObject3D* o) {
  for (int i = 0; i < Faces(o); ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
  for (int i = 0; i < Vertices(o); ++i) o->Vertices[i].tag = 0;
}

int TagsReset(const LineWords&, QEL* scene) {
  const int world = scene->nbWorld < 0 ? 0 : scene->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbWorld;
  const int added = scene->nbAdded < 0 ? 0 : scene->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbAdded;
  for (int i = 0; i < world; ++i) ClearTags(scene->World[i]);
  for (int i = 0; i < added; ++i) ClearTags(scene->Added[i]);
  return 1;
}

bool SelectWord(const LineWords& w, const QEL*) { return w.Is(1, "SELECT"); }
bool ResetWord(const LineWords& w, const QEL*) { return w.Is(1, "RESET"); }

}  // namespace

const CommandRow kTagRows[] = {
    {"VERTICES", SelectWord, VerticesSelect},
    {"FACES", SelectWord, FacesSelect},
    {"TAG", nullptr, TagNumbers},
    {"UNTAG", nullptr, TagNumbers},
    {"TAGALL", nullptr, TagAll},
    {"TAGCLOSE", nullptr, TagClose},
    {"FULLTAGCLOSE", nullptr, TagClose},
    {"TAGS", ResetWord, TagsReset},
    {nullptr, nullptr, nullptr},
};
