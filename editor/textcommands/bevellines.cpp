// Bevel, metaball, texture-bake, draw-flag and face-marking lines: the first
// rows of the walk, so that ALLEXTERIOR is caught before any other form.
#include <string.h>  // Required for: memcpy()

#include "editor/state/extra_undo.h"  // Required for: CALC_METABALLS
#include "editor/text/editinput.h"    // Required for: TabKeys
#include "editor/textcommands/lines.h"
#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/object/object3d.h"
#include "modelling/borders/tileborders.h"    // Required for: BordersDetect()
#include "modelling/deform/fitting.h"        // Required for: FitFromSelectedVertices()
#include "modelling/scene/remodelize.h"      // Required for: ReModelizeObjectTriangulate(), SuppressRedondant()
#include "modelling/scene/texturebake.h"     // Required for: GenerateTextureFromVerticesColorRefTotal()
#include "modelling/transfer/projection.h"  // Required for: ProjectMappingFrom()
#include "physics/navmesh.h"                // Required for: CreateNavMeshPOB2()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

bool Single(const LineWords&, const QEL*) { return TOGGLE_SELECTION == 0; }

// ---- BEVEL, ALLEXTERIOR ----

// The bevelled, welded and merged form of o, with o's name, placement and kind
// and no face tag; null when a step fails. The bevel changes its source too, so
// it works on a reversed copy and o stays as it was until it is replaced. The
// bevel winds its faces opposite to its source's, so the bevel of the reversed
// copy already turns its faces as o does: reversing it again would leave the
// faces pointing against the kind.
CObject3D* Bevelled(CObject3D* o) {
  CObject3D* work = o->Duplicate2();
  if (!work) return nullptr;
  work->InverseOrientation();
  CObject3D* b = work->ApplyBevel2(0.4f);
  DeleteObject(work);
  CObject3D* c = b ? _ConvertLinear(b) : nullptr;
  DeleteObject(b);
  CObject3D* d = c ? c->OptimizeMeshBoolean() : nullptr;
  DeleteObject(c);
  if (!d) return nullptr;
  memcpy(d->Name, o->Name, OBJECT_NAME_SIZE);
  d->Name[OBJECT_NAME_SIZE - 1] = 0;
  for (int f = 0; f < d->nFaces; ++f) d->Faces[f].tag2 = 0;
  d->Coo = o->Coo;
  d->Rot = o->Rot;
  d->Status = o->Status;
  return d;
}

int Bevel(const LineWords&, QEL* scene) {
  if (CObject3D* o = SelectedObject(scene)) ReplaceActive(scene, scene->Focus, Bevelled(o));
  return 1;
}

int AllExterior(const LineWords&, QEL* scene) {
  const int n = scene->nbWorld < 0 ? 0 : scene->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbWorld;
  for (int i = 0; i < n; ++i) {
    CObject3D* o = scene->World[i];
    if (!o) continue;
    if (o->Status == 0) o->InverseOrientation();
    o->Status = 2;
    o->Modified = 1;
  }
  return 1;
}

// ---- METABALLS ----

bool MetaballKind(const LineWords& w, const QEL*) { return w.Is(1, "POSITIVE") || w.Is(1, "NEGATIVE"); }

int Metaballs(const LineWords& w, QEL* scene) {
  const int kind = w.Is(1, "POSITIVE") ? 666 : 667;
  const bool acted = ForEachTarget(scene, [kind](CObject3D* o, int) { o->Status = kind; }) > 0;
  CALC_METABALLS = 1;
  return acted ? 1 : LINE_GOES_ON;
}

// ---- MAPPING APPROX ----

// The current object takes its mapping from the previously selected one, with
// word 2 as the resolution.
int MappingApprox(const LineWords& w, QEL* scene) {
  CObject3D* target = ActiveObject(scene, scene->Focus);
  CObject3D* source = ActiveObject(scene, scene->FocusOld);
  if (!target || !source || target == source) return 1;
  if (ProjectMappingFrom(target, source, IntOr(w, 2, 0))) target->Modified = 1;
  return 1;
}

// ---- COLORMAP ----

// The current object takes a texture baked from the previously selected one,
// word 1 the resolution; with the left Shift key held it also takes its bones.
int ColorMap(const LineWords& w, QEL* scene) {
  CObject3D* target = ActiveObject(scene, scene->Focus);
  CObject3D* reference = ActiveObject(scene, scene->FocusOld);
  if (!target || !reference || target == reference) return 1;
  GenerateTextureFromVerticesColorRefTotal(target, reference, IntOr(w, 1, 0), TabKeys[329] != 0);
  return 1;
}

// ---- IMPOSTOR TEXTURE, ETOILE TEXTURE ----

// A companion of the selected object (its box meshes for IMPOSTOR, crossed
// planes for ETOILE) joins the added objects turned inside out as "IMPTEX",
// takes a texture baked from the object at the size of word 2 and becomes the
// selection among the added objects. Without a companion, or for an object with
// a corner outside its vertex array, nothing changes.
int TextureCompanion(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o || !AllFaceCornersValid(*o)) return LINE_GOES_ON;
  const int size = IntOr(w, 2, 0);
  const int k = scene->nbAdded;
  CreateNavMeshPOB2(scene->Focus, o, w.Is(0, "IMPOSTOR") ? 1 : 2, TOGGLE_ADDED);
  if (k < 0 || k >= SCENE_OBJECTS || scene->nbAdded <= k || !scene->Added[k]) return LINE_GOES_ON;
  CObject3D* made = scene->Added[k];
  made->InverseOrientation();
  naming(made->Name, "IMPTEX");
  GenerateTextureFromVerticesColorRefTotal(made, o, size);
  scene->Focus = k;
  TOGGLE_ADDED = 1;
  return 1;
}

// ---- Fits, borders and re-triangulations ----

bool FitSelected(const LineWords& w, const QEL*) { return TOGGLE_SELECTION == 0 && w.Is(1, "SELECTED"); }
bool Baked(const LineWords& w, const QEL*) { return TOGGLE_SELECTION == 0 && w.Is(1, "TEXTURE"); }
bool Approx(const LineWords& w, const QEL*) { return TOGGLE_SELECTION == 0 && w.Is(1, "APPROX"); }

// The selected object fitted onto the previous one by their tagged vertices.
int FitSelectedLine(const LineWords&, QEL* scene) {
  CObject3D* a = SelectedObject(scene);
  CObject3D* b = ActiveObject(scene, scene->FocusOld);
  if (!a || !b || a == b) return LINE_GOES_ON;
  // The fit reads the vertex selection from the second tag, as the command gives it.
  for (CObject3D* o : {a, b})
    for (int i = 0; o->Vertices && i < o->nVertices; ++i) o->Vertices[i].tag2 = o->Vertices[i].tag;
  FitFromSelectedVertices(a, b);
  for (CObject3D* o : {a, b})
    for (int i = 0; o->Vertices && i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 != 0;
  return LINE_GOES_ON;
}

// The border vertices found end as the vertex selection, as the editor's
// command leaves them.
int Bordering(const LineWords&, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return LINE_GOES_ON;
  BordersDetect(o, !TOGGLE_ADDED && o->Status != 0 ? -1.0f : 1.0f, 1);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = o->Vertices[i].tag2 != 0;
  o->Modified = 1;
  return LINE_GOES_ON;
}

// ---- RETEXTURING, REDONDANT ----

// The current object's texture rebuilt through its Delaunay re-mesh, or the
// object without its overlapping faces.
int ScanRepair(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return LINE_GOES_ON;
  if (w.Is(0, "RETEXTURING")) ReTexturageMappingDelaunay(o);
  else ReplaceActive(scene, scene->Focus, SuppressRedondant(o));
  return LINE_GOES_ON;
}

// ---- DELAUNAY [REMAP | COLOR] NB ----

// The current object re-meshed over a grid of NB cells across (0 when missing):
// plain, with the projected mapping (REMAP) or with its colours baked (COLOR).
int Delaunay(const LineWords& w, QEL* scene) {
  const int mode = w.Is(1, "REMAP") ? 1 : w.Is(1, "COLOR") ? 2 : 0;
  CObject3D* o = SelectedObject(scene);
  if (!o) return LINE_GOES_ON;
  ReplaceActive(scene, scene->Focus, ReModelizeObjectTriangulate(o, IntOr(w, mode ? 2 : 1, 0), mode, 0));
  return LINE_GOES_ON;
}

// ---- Draw flags ----

int DrawFlag(const LineWords& w, QEL* scene) {
  CObject3D* o = SelectedObject(scene);
  if (!o) return LINE_GOES_ON;
  if (w.Is(0, "DRAWAFTER")) {
    o->DrawOrder = 1;
  } else if (w.Is(0, "NOCOLLIDE")) {
    o->NoCollide = 1;
  } else if (w.Is(0, "NOLODDRAW")) {
    o->NoLodDraw = 1.0f;
  } else if (w.Is(0, "DRAWBEFORE")) {
    o->DrawOrder = -1;
  } else if (w.Is(0, "DRAWFLAT")) {
    o->DrawFlat = 1;
  } else if (w.Is(0, "ONLYSHADOW")) {
    o->OnlyShadow = 1;
  } else if (w.Is(0, "DRAWFLATAFTER")) {
    o->DrawFlat = 1;
    o->DrawOrder = 1;
  } else {
    return LINE_GOES_ON;
  }
  return 1;
}

// ---- Face marking ----

struct MarkTest {
  const char* word;
  int field;    // 0 x, 1 y, 2 z of the position; 3 u, 4 v of the mapping
  int side;     // 1: above the bound, -1: below it
  float bound;  // 0.5 for the mapping tests, 0 for the positions
};

const MarkTest kMarks[] = {
    {"MAPXINF05", 3, -1, 0.5f}, {"MAPXSUP05", 3, 1, 0.5f}, {"MAPYINF05", 4, -1, 0.5f}, {"MAPYSUP05", 4, 1, 0.5f},
    {"COOXPOS", 0, 1, 0.0f},    {"COOYPOS", 1, 1, 0.0f},   {"COOZPOS", 2, 1, 0.0f},    {"COOXNEG", 0, -1, 0.0f},
    {"COOYNEG", 1, -1, 0.0f},   {"COOZNEG", 2, -1, 0.0f},
};

bool Passes(const CVertex& v, const MarkTest& t) {
  const float a = t.field == 0   ? v.Stok.x
                  : t.field == 1 ? v.Stok.y
                  : t.field == 2 ? v.Stok.z
                  : t.field == 3 ? v.Map.x
                                 : v.Map.y;
  return t.side > 0 ? a > t.bound + SMALLF : a < t.bound - SMALLF;
}

// Faces with a corner that passes the test get their selection tag; tags
// already set stay, and the editor goes to face selection.
int MarkFaces(const LineWords& w, QEL* scene) {
  const MarkTest* t = nullptr;
  for (const MarkTest& m : kMarks)
    if (w.Is(0, m.word)) t = &m;
  CObject3D* o = t ? SelectedObject(scene) : nullptr;
  if (!o) return LINE_GOES_ON;
  for (int f = 0; o->Faces && o->Vertices && f < o->nFaces; ++f) {
    CFace& face = o->Faces[f];
    for (int c : {face.v0, face.v1, face.v2})
      if (c >= 0 && c < o->nVertices && Passes(o->Vertices[c], *t)) {
        face.tag2 = 1;
        break;
      }
  }
  scene->FacesMode = 1;
  return 1;
}

}  // namespace

const CommandRow kBevelRows[] = {
    {"BEVEL", nullptr, Bevel},
    {"ALLEXTERIOR", nullptr, AllExterior},
    {"FIT", FitSelected, FitSelectedLine},
    {"METABALLS", MetaballKind, Metaballs},
    {"IMPOSTOR", Baked, TextureCompanion},
    {"ETOILE", Baked, TextureCompanion},
    {"MAPPING", Approx, MappingApprox},
    {"BORDERING", Single, Bordering},
    {"RETEXTURING", Single, ScanRepair},
    {"COLORMAP", Single, ColorMap},
    {"REDONDANT", Single, ScanRepair},
    {"DRAWAFTER", Single, DrawFlag},
    {"NOCOLLIDE", Single, DrawFlag},
    {"NOLODDRAW", Single, DrawFlag},
    {"DRAWBEFORE", Single, DrawFlag},
    {"DRAWFLAT", Single, DrawFlag},
    {"ONLYSHADOW", Single, DrawFlag},
    {"DRAWFLATAFTER", Single, DrawFlag},
    {"DELAUNAY", Single, Delaunay},
    {"MAPXINF05", Single, MarkFaces},
    {"MAPXSUP05", Single, MarkFaces},
    {"MAPYINF05", Single, MarkFaces},
    {"MAPYSUP05", Single, MarkFaces},
    {"COOXPOS", Single, MarkFaces},
    {"COOYPOS", Single, MarkFaces},
    {"COOZPOS", Single, MarkFaces},
    {"COOXNEG", Single, MarkFaces},
    {"COOYNEG", Single, MarkFaces},
    {"COOZNEG", Single, MarkFaces},
    {nullptr, nullptr, nullptr},
};
