#include "scriptapi/physics/fixed.h"

#include <string.h>  // Required for: memcpy()

#include "foundation/vector.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "render/api.h"            // Required for: Render
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/physicshooks.h"
#include "scriptapi/script_anim.h"  // Required for: PhysicGEN

namespace {

const char kInvalidParameter[] = "Invalid parameter.";
const float kByteScale = 0.003921569f;  // 1 / 255
const float kTooHigh = 1000.0f;         // vertices at this height or above are not drawn

QEL* S() { return ActualScene; }

// A copy of o computed in world space by its own placement, appended and released.
void AddComputed(CObject3D* copy) {
  if (!copy) return;
  copy->Calculate();
  PhysicGEN.AddCalc(copy);
  DeleteObject(copy);
}

// Added object n when the scene holds it (counts bound the index, with the
// table's message under name).
CObject3D* Added(int n, const char* name) { return ScriptAddedObject(n, name); }

// The added object the navigation proxy of n names, or null.
CObject3D* Proxy(int n) {
  const int p = ScriptAddedNavigation(n);
  QEL* q = S();
  if (!q || p < 0 || p >= q->nbAdded || p >= SCENE_OBJECTS) return nullptr;
  return q->Added[p];
}

// An empty grid of nv vertices and nf faces, or null without memory.
CObject3D* Grid(int nv, int nf) {
  CObject3D* o = new CObject3D;
  o->Init(nv, nf);
  if (!o->Vertices || !o->Faces) {
    DeleteObject(o);
    return nullptr;
  }
  return o;
}

// The faces of a grid of rows x columns vertices: for each cell, row by row,
// (a, b, c) and (a, c, d) with a = (i, j), b = (i, j + 1), c = (i + 1, j + 1),
// d = (i + 1, j).
void GridFaces(CObject3D* o, int rows, int columns) {
  int f = 0;
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j + 1 < columns; ++j) {
      const int a = i * columns + j, b = a + 1, c = a + columns + 1, d = a + columns;
      o->Faces[f++].Init(a, b, c);
      o->Faces[f++].Init(a, c, d);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Calculate();
}

// The finished grid: added to the generator when asked, kept as the scene's
// voxel object in place of the previous one, its faces' centres and radii set.
int Keep(CObject3D* grid, bool add) {
  if (add) PhysicGEN.AddCalc(grid);
  QEL* q = S();
  if (!q) {
    DeleteObject(grid);
    return 0;
  }
  DeleteObject(q->VoxelObject);
  q->VoxelObject = grid;
  grid->CalculateSphereFaceOnCoef1();
  return 0;
}

// The sizes of a grid of rows x columns vertices, or false with the refusal:
// each side at least least, at most the field's vertex count in all.
bool GridSizes(int rows, int columns, int least, const char* name) {
  if (rows < least || columns < least ||
      (long long)rows * (long long)columns > (long long)SCRIPT_HEIGHT_FIELD_VERTICES) {
    ScriptRefuse(name, kInvalidParameter);
    return false;
  }
  return true;
}

// Runs f with x and z as its first two parameters; its records are given back.
float Height(Fonction* f, float x, float z) {
  Variable saved[2];
  memcpy(static_cast<void*>(saved), static_cast<const void*>(f->params), sizeof saved);
  const float at[2] = {x, z};
  for (int k = 0; k < 2; ++k) {
    f->params[k].fval = at[k];
    f->params[k].ival = int(at[k]);
  }
  const float y = f->floatExecute(nullptr, nullptr);
  memcpy(static_cast<void*>(f->params), static_cast<const void*>(saved), sizeof saved);
  return y;
}

// The height field of a script function: (dimx + 1) x (dimz + 1) vertices.
int FromFunction(Variable* args, bool add, const char* name) {
  Fonction* f = ScriptFunctionByName(ArgText(args, 0));
  if (!f) return -1;
  const int dimx = ArgInt(args, 1), dimz = ArgInt(args, 2);
  // dimx + 1 cannot overflow once dimx is bounded by the vertex count.
  if (dimx < 1 || dimz < 1 || dimx >= SCRIPT_HEIGHT_FIELD_VERTICES || dimz >= SCRIPT_HEIGHT_FIELD_VERTICES ||
      !GridSizes(dimx + 1, dimz + 1, 2, name) || f->nparams < 2) {
    ScriptRefuse(name, kInvalidParameter);
    return -1;
  }
  const float* mini = ArgVector(args, 3, name);
  const float* maxi = ArgVector(args, 4, name);
  if (!mini || !maxi) return -1;
  CObject3D* o = Grid((dimx + 1) * (dimz + 1), 2 * dimx * dimz);
  if (!o) return -1;
  for (int i = 0; i <= dimx; ++i)
    for (int j = 0; j <= dimz; ++j) {
      const float x = float(i) * (maxi[0] - mini[0]) / float(dimx) + mini[0];
      const float z = float(j) * (maxi[2] - mini[2]) / float(dimz) + mini[2];
      o->Vertices[i * (dimz + 1) + j].Stok.Init(x, Height(f, x, z), z);
    }
  GridFaces(o, dimx + 1, dimz + 1);
  return Keep(o, add);
}

// The height field of a byte array: dimx x dimz vertices, row i from byte i x dimz.
int FromBytes(Variable* args, bool add, const char* name) {
  const Variable* v = ScriptVariableByName(ScriptCallingFunction(), ArgText(args, 0), VAR_STRING);
  if (!v) return -1;
  const int dimx = ArgInt(args, 1), dimz = ArgInt(args, 2);
  if (!GridSizes(dimx, dimz, 2, name)) return -1;
  if (!v->text || (long long)v->size < (long long)dimx * dimz) {
    ScriptRefuse(name, kInvalidParameter);
    return -1;
  }
  const float* mini = ArgVector(args, 3, name);
  const float* maxi = ArgVector(args, 4, name);
  if (!mini || !maxi) return -1;
  CObject3D* o = Grid(dimx * dimz, 2 * (dimx - 1) * (dimz - 1));
  if (!o) return -1;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(v->text);
  for (int i = 0; i < dimx; ++i)
    for (int j = 0; j < dimz; ++j) {
      const float x = float(i) * (maxi[0] - mini[0]) / float(dimx - 1) + mini[0];
      const float z = float(j) * (maxi[2] - mini[2]) / float(dimz - 1) + mini[2];
      const float y = (maxi[1] - mini[1]) * float(bytes[i * dimz + j]) * kByteScale + mini[1];
      o->Vertices[i * dimz + j].Stok.Init(x, y, z);
    }
  GridFaces(o, dimx, dimz);
  return Keep(o, add);
}

// The depth of p in the renderer's view, as the scene's occlusion test takes it.
float ViewDepth(const CVector& p) {
  CVector4 q;
  q.Init(p);
  return (q * Render.view).z;
}

}  // namespace

int script_reset_fixed_objects(Variable*) {
  PhysicGEN.nVertices = PhysicGEN.nFaces = 0;
  return 0;
}

int script_add_fixed_object(Variable* args) {
  CObject3D* o = ScriptWorldObject(ArgInt(args, 0), "addFixedObject");
  if (o) AddComputed(o->Status != 0 ? o->Inverse2() : o->Duplicate2());
  return 0;
}

int script_add_fixed_objectadded(Variable* args) {
  CObject3D* o = Added(ArgInt(args, 0), "addFixedObjectAdded");
  if (o) AddComputed(o->Duplicate2());
  return 0;
}

int script_add_fixed_objectaddedimp(Variable* args) {
  const int n = ArgInt(args, 0);
  CObject3D* o = Added(n, "addFixedObjectAddedImpostors");
  if (!o || Proxy(n)) return 0;
  QEL* q = S();
  const int s = o->Impostor;
  if (s < 0 || s >= q->nbAdded || s >= SCENE_OBJECTS || !q->Added[s]) {
    AddComputed(o->Duplicate2());
    return 0;
  }
  CObject3D* g = Proxy(s) ? Proxy(s) : q->Added[s];
  CObject3D* copy = g->Duplicate2();
  if (!copy) return 0;
  copy->Calculate(&o->M, &o->MR);
  PhysicGEN.AddCalc(copy);
  DeleteObject(copy);
  return 0;
}

int script_add_voxel_object(Variable* args) { return FromFunction(args, true, "addVoxelObjectFromFunction"); }
int script_add_voxel_array(Variable* args) { return FromBytes(args, true, "addVoxelObjectFromCharPtr"); }
int script_voxel_object(Variable* args) { return FromFunction(args, false, "setupVoxelObjectFromFunction"); }
int script_voxel_array(Variable* args) { return FromBytes(args, false, "setupVoxelObjectFromCharPtr"); }

int script_add_voxel(Variable*) {
  if (S() && S()->VoxelObject) PhysicGEN.AddCalc(S()->VoxelObject);
  return 0;
}

int script_draw_stuffs_object(Variable*) {
  CObject3D* o = S() ? S()->VoxelObject : nullptr;
  if (!o || !o->Vertices || !o->Faces) return 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    const int corner[3] = {face.v0, face.v1, face.v2};
    bool seen = false, high = false, valid = true;
    for (int k = 0; k < 3; ++k) {
      if (corner[k] < 0 || corner[k] >= o->nVertices) valid = false;
      if (!valid) break;
      const CVector& p = o->Vertices[corner[k]].Stok;
      seen = seen || ViewDepth(p) > 0;
      high = high || p.y >= kTooHigh;
    }
    if (!valid || !seen || high) continue;
    for (int k = 0; k < 3; ++k)
      Render.Line(o->Vertices[corner[k]].Stok, o->Vertices[corner[(k + 1) % 3]].Stok, 1.0f, 1.0f, 1.0f);
  }
  return 0;
}
