// The ADD lines: one new world object from a primitive generator or a bank copy,
// placed, optionally bevelled, and made the current object.
#include <math.h>    // Required for: fabsf(), isfinite()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memcpy()

#include "editor/dialogs/trees.h"     // Required for: AddTree(), TreePlace()
#include "editor/state/banks.h"      // Required for: Bank_Object
#include "editor/state/interface.h"  // Required for: PGActif
#include "editor/state/messages.h"   // Required for: EditorInfos
#include "editor/textcommands/lines.h"
#include "editor/textcommands/selectiontransforms.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

enum {
  ADD_CUBE = 1,
  ADD_CYLINDER,
  ADD_TUNNEL,
  ADD_STAIRS1,
  ADD_STAIRS2,
  ADD_SPHERE,
  ADD_GRID,
  ADD_PRISM,
  ADD_ARC,
  ADD_SPHERETRI,
  ADD_ENVIRO,
  ADD_HALFPIPE,
  ADD_CONE,
  ADD_TORUS,
  ADD_OBJ1,
  ADD_OBJ4 = ADD_OBJ1 + 3,
};

// What each row does around its generator: the kind given, whether the bevel can
// run, and whether the bevelled object is put back in place as kind 0.
struct Row {
  int kind;
  bool bevel;
  bool resets;
};
const Row kRows[ADD_OBJ4 + 1] = {
    {0, false, false},                                                     // unused
    {0, true, false},  {0, true, false},  {0, false, false}, {0, true, false},  // CUBE CYLINDER TUNNEL STAIRS1
    {0, true, false},  {1, true, false},  {2, true, false},  {0, true, false},  // STAIRS2 SPHERE GRID PRISM
    {1, true, false},  {1, true, false},  {1, false, false}, {1, true, true},   // ARC SPHERETRI ENVIRO HALFPIPE
    {1, true, true},   {1, true, true},                                         // CONE TORUS
    {0, false, false}, {0, false, false}, {0, false, false}, {0, false, false},  // OBJ1 ... OBJ4
};

// The number words of each row from word 2 on: 'f' a real, 'n' an integer.
const char* const kWords[ADD_OBJ4 + 1] = {
    "",    "fff", "ffn", "fffnn", "ffffnff", "ffffnff", "fn", "ffn", "ff", "ffn",  // unused, CUBE ... ARC
    "fn",  "f",   "fn",  "ffn",   "ffn",                                         // SPHERETRI to TORUS
    "",    "",    "",    "",                                                     // OBJ1 ... OBJ4
};
// Sizes past this many units make no primitive the editor can show.
const float kLargestSize = 1e6f;

// Why the row's number words make no primitive, or null: a word that is there
// but no number, or a size past kLargestSize. A missing word reads 0.
const char* BadNumbers(int index, const LineWords& w, char* why, size_t size) {
  const char* kinds = kWords[index];
  for (int k = 0; kinds[k]; ++k) {
    const char* word = w[2 + k];
    if (!word[0]) continue;
    int n = 0;
    float f = 0;
    if (kinds[k] == 'n' ? !ReadInt(word, &n) : !ReadFloat(word, &f)) {
      snprintf(why, size, "%s is not a number", word);
      return why;
    }
    if (kinds[k] == 'f' && !(fabsf(f) <= kLargestSize)) {
      snprintf(why, size, "%s is past the largest size, %.0f", word, kLargestSize);
      return why;
    }
  }
  return nullptr;
}

// True when the generator made faces on finite vertices.
bool Whole(const CObject3D* o) {
  if (!o || o->nVertices <= 0 || o->nFaces <= 0 || !o->Vertices || !o->Faces) return false;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& v = o->Vertices[i].Stok;
    if (!isfinite(v.x) || !isfinite(v.y) || !isfinite(v.z)) return false;
  }
  return true;
}

// Number words from word 2 on; 0 where a word is missing or not a number.
struct Numbers {
  const LineWords& w;
  float f(int k) const {
    float v = 0;
    ReadFloat(w[k], &v);
    return v;
  }
  int n(int k) const {
    int v = 0;
    ReadInt(w[k], &v);
    return v;
  }
};

int Twice(int n) { return n > 0x3fffffff ? 0x7fffffff : n < -0x3fffffff ? -0x7fffffff : 2 * n; }

// The work object of an arc or a half-pipe becomes the table's object: faces
// reversed, then welded and coplanar faces merged. Null when a step fails.
CObject3D* FromWorkObject(CObject3D* work) {
  CObject3D* reversed = work->Inverse2();
  DeleteObject(work);
  if (!reversed) return nullptr;
  CObject3D* o = reversed->OptimizeMeshBoolean();
  if (o) memcpy(o->Name, reversed->Name, OBJECT_NAME_SIZE);
  DeleteObject(reversed);
  return o;
}

CObject3D* Generate(int index, const Numbers& v) {
  if (index >= ADD_OBJ1) {
    CObject3D* copy = Bank_Object[index - ADD_OBJ1]->Duplicate2();
    if (copy) copy->SetRefTexture();
    return copy;
  }
  CObject3D* o = new CObject3D;
  switch (index) {
    case ADD_CUBE: o->Cube2(v.f(2), v.f(3), v.f(4)); break;  // kind 0 shows it as wound: outward
    case ADD_CYLINDER: o->Cylindre2pair(v.f(2), v.f(3), v.n(4)); break;
    case ADD_TUNNEL:
      if (v.n(6))
        o->Tunnel2(v.f(2), v.f(3), v.f(4), v.n(5));
      else
        o->Tunnel(v.f(2), v.f(3), v.f(4), v.n(5));
      break;
    case ADD_STAIRS1:
    case ADD_STAIRS2: o->Escalier(v.f(2), v.f(3), v.f(4), v.f(5), v.n(6), v.f(7), v.f(8)); break;
    case ADD_SPHERE: o->OpenSphere(v.f(2), v.n(3)); break;
    case ADD_GRID: o->Grid(v.f(2), v.f(3), v.n(4)); break;
    case ADD_PRISM: {
      // Welded and merged, as the creation command stores it.
      o->Prism(v.f(2), v.f(3));
      CObject3D* r = o->OptimizeMeshBoolean();
      DeleteObject(o);
      return r;
    }
    case ADD_ARC: {
      // Welded and merged, then turned over, as the creation command makes it.
      o->Arc(v.f(2), v.f(3), v.n(4));
      CObject3D* copy = o->Duplicate2();
      DeleteObject(o);
      CObject3D* r = copy ? copy->OptimizeMeshBoolean() : nullptr;
      DeleteObject(copy);
      if (r) r->InverseOrientation();
      return r;
    }
    case ADD_SPHERETRI: o->OpenSphereTri(v.f(2), v.n(3)); break;
    case ADD_ENVIRO:
      o->OpenSphere3(v.f(2), 32);  // the creation command's sphere
      o->InverseOrientation();
      break;
    case ADD_HALFPIPE: {
      const float f = v.f(2);
      o->Arc1(0.8f * f, f, 2 * f, v.n(3));
      CMatrix M;
      M.Id();
      M.Scaling(1, -1, 1);
      o->Apply(M, M);
      o->Centered();
      CObject3D* r = FromWorkObject(o);
      if (r) r->SetRefTexture();
      return r;
    }
    case ADD_CONE:
      o->Cone(v.f(2), v.f(3), Twice(v.n(4)));
      o->InverseOrientation();
      o->SetRefTexture();
      break;
    case ADD_TORUS:
      o->Tore(v.f(2), v.f(3), v.n(4));
      o->SetRefTexture();
      break;
    default: break;
  }
  return o;
}

// The bevelled, welded and merged form of o, which it replaces; o itself when a
// step fails.
CObject3D* Bevelled(CObject3D* o) {
  CObject3D* b = o->ApplyBevel2(0.4f);
  if (!b) return o;
  CObject3D* l = _ConvertLinear(b);
  CObject3D* r = l ? l->OptimizeMeshBoolean() : nullptr;
  DeleteObject(l);
  if (!r) {
    DeleteObject(b);
    return o;
  }
  memcpy(r->Name, b->Name, OBJECT_NAME_SIZE);
  DeleteObject(b);
  DeleteObject(o);
  return r;
}

}  // namespace

namespace {

// ADD VEGETAL and the tree dialog's 22 numbers: the tree, where the dialog
// puts it.
int VegetalLine(const LineWords& w, QEL* scene) {
  TreeFields d = {};
  int* const values[] = {d.f, d.tex, d.bmp};
  const int counts[] = {TREE_SHAPE_FIELDS, TREE_SLOT_FIELDS, TREE_SLOT_FIELDS};
  bool read = w.Count() == 2 + TREE_LINE_NUMBERS;
  for (int g = 0, word = 2; read && g < 3; g++)
    for (int k = 0; read && k < counts[g]; k++) read = ReadInt(w[word++], &values[g][k]);
  if (!read) return RefuseLine(w, "a tree takes 22 whole numbers: 12 shape values, 5 texture and 5 bump slots");
  if (!AddTree(scene, d, TreePlace(scene))) return RefuseLine(w, "the vegetation table is full");
  return 1;
}

int PrimitiveLine(const LineWords& w, QEL* scene) {
  if (!w.Is(0, "ADD")) return LINE_GOES_ON;
  if (w.Is(1, "VEGETAL")) return VegetalLine(w, scene);
  const int index = TwoWordIndex(w);
  if (index < ADD_CUBE || index > ADD_OBJ4) return 1;  // unknown names make nothing
  if (index >= ADD_OBJ1 && !Bank_Object[index - ADD_OBJ1]) return 1;
  const int slot = scene->nbWorld;
  if (slot < 0 || slot >= SCENE_OBJECTS) {
    EditorInfos("Number of -World Objects- is overpassed.");
    return 1;
  }

  char why[160];
  if (const char* bad = BadNumbers(index, w, why, sizeof why)) return RefuseLine(w, bad);
  const Numbers numbers{w};
  CObject3D* o = Generate(index, numbers);
  if (!o) return 1;
  if (index < ADD_OBJ1 && !Whole(o)) {
    DeleteObject(o);
    return RefuseLine(w, "these numbers make no faces");
  }
  // Placed by the table being edited, stored in the world table whatever it is.
  const CVector p = TOGGLE_ADDED ? ProcessGenerateParametersSAdded() : ProcessGenerateParametersSWorld();
  const Row& row = kRows[index];
  o->Rot = CVector{0, 0, 0};
  o->Coo = p;
  o->Status = row.kind;
  if (index == ADD_HALFPIPE) o->InverseOrientation();

  if (row.bevel && PGActif.style == 1) {
    CObject3D* r = Bevelled(o);
    if (r != o) {
      o = r;
      o->Rot = CVector{0, 0, 0};
      o->Coo = p;
      o->Status = row.resets ? 0 : row.kind;
      for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 0;
    }
  }

  if (index < ADD_OBJ1) {
    resetobjecttags(o);
    // As the creation command leaves it: no vertex selected (the mapping
    // mirrors of the generators mark vertices).
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag = 0;
  }
  if (index != ADD_TUNNEL && index < ADD_OBJ1) o->Layer = scene->CurrentGroup;
  o->Modified = 1;
  scene->World[slot] = o;
  scene->FocusOld = scene->Focus;
  scene->Focus = slot;
  scene->nbWorld = slot + 1;
  return 1;
}

}  // namespace

const CommandRow kPrimitiveRows[] = {
    {"ADD", nullptr, PrimitiveLine},
    {nullptr, nullptr, nullptr},
};
