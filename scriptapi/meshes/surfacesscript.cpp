#include "scriptapi/meshes/surfacesscript.h"

#include <math.h>    // Required for: fabsf()
#include <string.h>  // Required for: strcmp(), memset()

#include <new>      // Required for: std::nothrow
#include <unordered_map>
#include <utility>  // Required for: std::swap

#include "mesh/volumes/scene/interior.h"  // Required for: InitSalesCommunautes()
#include "scene/qel.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "script/program.h"  // Required for: Variable, Fonction
#include "script/refuse.h"
#include "script/registry.h"      // Required for: SCRIPT_RUNTIME_ERROR
#include "script/registryvars.h"  // Required for: VAR_X, VAR_Y, VAR_Z, VAR_F
#include "scriptapi/builtin.h"
#include "scriptapi/meshes/current.h"
#include "scriptapi/sceneobjects.h"

CSurfacesScript CSS;

namespace {

// The side of the position grid of the duplicate search: above the reach
// sqrt(SMALLF) of a duplicate.
const float kGridStep = 0.004f;

const int kTetrahedra[5][4] = {{4, 1, 7, 2}, {0, 1, 4, 2}, {5, 7, 4, 1}, {3, 1, 2, 7}, {6, 2, 4, 7}};

bool Odd(int v) { return (v & 1) != 0; }

int Trunc(float f) {
  if (!(f > -2147483648.0f)) return f == f ? -2147483647 - 1 : 0;
  if (f >= 2147483647.0f) return 2147483647;
  return (int)f;
}

// The named function of the running program; null with "Function not
// referenced." when it names none.
Fonction* Named(const char* name, const char* builtin) {
  Fonction* caller = ScriptCallingFunction();
  for (Fonction* f = caller ? caller->list_head : nullptr; f; f = f->next)
    if (f->name && !f->builtin && !strcmp(f->name, name)) return f;
  ScriptRefuse(builtin, kScriptNotReferenced);
  return nullptr;
}

// The build of newNurbs and modifyNurbs: the copy of the surface, or null.
CObject3D* Build(Variable* a, int first, const char* name) {
  Fonction* f = Named(ArgText(a, first + 2), name);
  if (!f) return nullptr;
  CSS.Potential = f;
  const float div = ArgFloat(a, first);
  CSS.CellSize = 7 * div < 0.1f || !(7 * div == 7 * div) ? 0.1f : 7 * div;
  CSS.Level = ArgFloat(a, first + 1);
  CSS.Tolerance = 9.9999997e-07f;
  CSS.Init();
  CSS.Calculate();
  CSS.Potential = nullptr;
  if (CSS.Failed) {
    if (CSS.Failed == 2) ScriptRefuseOverbounds(name, CSS.nVertices, SURFACES_SCRIPT_VERTICES);
    CSS.Free();
    return nullptr;
  }
  CObject3D* copy = CSS.Result.Duplicate2();
  CSS.Free();
  if (copy && AllFaceCornersValid(*copy)) copy->InverseOrientation();
  return copy;
}

}  // namespace

CSurfacesScript::CSurfacesScript() {
  memset(Computed, 0, sizeof Computed);
  memset(InTetrahedron, 0, sizeof InTetrahedron);
  memcpy(Off, Base, sizeof Off);
}

CSurfacesScript::~CSurfacesScript() {
  delete[] Vertices;
  delete[] Triangles;
  Vertices = nullptr;
  Triangles = nullptr;
  if (Built) Result.Free();
  Built = 0;
  Potential = nullptr;
}

bool CSurfacesScript::Init() {
  static const int base[3][8] = {{0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 1, 1, 0, 0, 1, 1}, {0, 1, 0, 1, 0, 1, 0, 1}};
  memcpy(Base, base, sizeof Base);
  Orientation = 1;
  nVertices = nTriangles = 0;
  InitSalesCommunautes();
  return true;
}

void CSurfacesScript::SetEquipotentielle(float level, float percent) {
  Level = level;
  Tolerance = percent * 0.01f;
}

float CSurfacesScript::Potentiel(const CVector& p) {
  Evaluations++;
  if (Failed || !Potential) return 0;
  VAR_X = p.x, VAR_Y = p.y, VAR_Z = p.z;
  Fonction* running = function_in_execution;
  Potential->intExecute(nullptr, nullptr);
  function_in_execution = running;
  // A run-time error inside the function stops the calculation.
  if (SCRIPT_RUNTIME_ERROR) Failed = 1;
  return VAR_F;
}

CVector CSurfacesScript::EquiPotentielle(const CVector& p1, const CVector& p2, float fa, float fb) {
  if (fa < 0) fa = Potentiel(p1);
  if (fb < 0) fb = Potentiel(p2);
  const bool crosses = (fa > Level && fb < Level) || (fa < Level && fb > Level);
  if (!crosses) return fa >= Level ? p1 : p2;
  CVector L = fa < Level ? p1 : p2, H = fa < Level ? p2 : p1;
  CVector M = (L + H) / 2.0f;
  float f = Potentiel(M);
  for (int k = 0; k < 16 && !Failed; k++) {
    if (fabsf(f - Level) <= Tolerance) break;
    if (f < Level) L = M;
    else H = M;
    M = (L + H) / 2.0f;
    f = Potentiel(M);
  }
  return M;
}

CVector CSurfacesScript::CalculateIntersectionSegment(int c, int d) {
  if (!Computed[c][d]) {
    EdgePoint[c][d] = EdgePoint[d][c] = EquiPotentielle(Corner[c], Corner[d], Value[c], Value[d]);
    Computed[c][d] = Computed[d][c] = 1;
    InTetrahedron[c][d] = InTetrahedron[d][c] = 1;
  }
  return EdgePoint[c][d];
}

int CSurfacesScript::UploadVertices(const CVector& p) {
  // The oldest vertex within reach since the previous slab began, found
  // through the position grid: a crossing shared by neighbouring cells is one
  // vertex.
  const float q = 1.0f / kGridStep;
  const long long cx = (long long)floorf(p.x * q), cy = (long long)floorf(p.y * q), cz = (long long)floorf(p.z * q);
  int found = -1;
  for (long long dx = -1; dx <= 1; dx++)
    for (long long dy = -1; dy <= 1; dy++)
      for (long long dz = -1; dz <= 1; dz++) {
        auto it = Grid.find(GridKey(cx + dx, cy + dy, cz + dz));
        if (it == Grid.end()) continue;
        for (int i : it->second)
          if (i >= SearchFrom && (found < 0 || i < found) && (Vertices[i] - p).Norme2() < SMALLF) found = i;
      }
  if (found >= 0) return found;
  if (nVertices >= SURFACES_SCRIPT_VERTICES) {
    Failed = 2;
    return 0;
  }
  Vertices[nVertices] = p;
  Grid[GridKey(cx, cy, cz)].push_back(nVertices);
  return nVertices++;
}

void CSurfacesScript::UploadTriangle(int ref, const CVector& p1, const CVector& p2, const CVector& p3) {
  const int a = UploadVertices(p1), b = UploadVertices(p2), c = UploadVertices(p3);
  if (Failed) return;
  if (nTriangles >= SURFACES_SCRIPT_TRIANGLES) {
    Failed = 2;
    return;
  }
  const bool above = Value[ref] >= Level, odd = Parity == 1;
  int* t = Triangles[nTriangles++];
  if ((odd == above) == (Orientation == 1)) t[0] = a, t[1] = b, t[2] = c;
  else t[0] = a, t[1] = c, t[2] = b;
}

void CSurfacesScript::UploadQuad(int ref, const CVector& p1, const CVector& p2, const CVector& p3,
                                 const CVector& p4) {
  const int a = UploadVertices(p1), b = UploadVertices(p2), c = UploadVertices(p3), d = UploadVertices(p4);
  if (Failed) return;
  if (nTriangles + 2 > SURFACES_SCRIPT_TRIANGLES) {
    Failed = 2;
    return;
  }
  const bool above = Value[ref] >= Level, odd = Parity == 1;
  int* t = Triangles[nTriangles++];
  int* u = Triangles[nTriangles++];
  if ((odd == above) == (Orientation == 1)) {
    t[0] = a, t[1] = b, t[2] = c;
    u[0] = a, u[1] = c, u[2] = d;
  } else {
    t[0] = a, t[1] = c, t[2] = b;
    u[0] = a, u[1] = d, u[2] = c;
  }
}

void CSurfacesScript::CalcTetrahedron(int a, int b, int c, int d) {
  auto cross = [this](int x, int y) {
    return (Value[x] > Level && Value[y] < Level) || (Value[x] < Level && Value[y] > Level);
  };
  const bool ab = cross(a, b), ac = cross(a, c), ad = cross(a, d);
  const int n = ab + ac + ad;
  if (n == 3) {
    if (InTetrahedron[a][b] || InTetrahedron[a][c] || InTetrahedron[a][d]) return;
    const CVector pab = CalculateIntersectionSegment(a, b), pac = CalculateIntersectionSegment(a, c);
    const CVector pad = CalculateIntersectionSegment(a, d);
    UploadTriangle(a, pab, pac, pad);
    return;
  }
  if (n != 2 || !Quad) return;
  int e[4][2], ref;
  if (ab && ac) {
    if (!cross(c, d) || !cross(d, b)) return;
    const int q[4][2] = {{a, b}, {a, c}, {c, d}, {d, b}};
    memcpy(e, q, sizeof e);
    ref = d;
  } else if (ac && ad) {
    if (!cross(d, b) || !cross(b, c)) return;
    const int q[4][2] = {{a, c}, {a, d}, {d, b}, {b, c}};
    memcpy(e, q, sizeof e);
    ref = b;
  } else {
    if (!cross(b, c) || !cross(c, d)) return;
    const int q[4][2] = {{a, d}, {a, b}, {b, c}, {c, d}};
    memcpy(e, q, sizeof e);
    ref = c;
  }
  for (const auto& k : e)
    if (InTetrahedron[k[0]][k[1]]) return;
  CVector p[4];
  for (int k = 0; k < 4; k++) p[k] = CalculateIntersectionSegment(e[k][0], e[k][1]);
  UploadQuad(ref, p[0], p[1], p[2], p[3]);
}

void CSurfacesScript::chg(int i, int j) {
  for (int axis = 0; axis < 3; axis++) std::swap(Off[axis][i], Off[axis][j]);
}

int CSurfacesScript::Calculate() {
  Failed = 0;
  Evaluations = 0;
  if (!Vertices) Vertices = new (std::nothrow) CVector[SURFACES_SCRIPT_VERTICES];
  if (!Triangles) Triangles = new (std::nothrow) int[SURFACES_SCRIPT_TRIANGLES][3];
  if (!Vertices || !Triangles) {
    Failed = 1;
    return 0;
  }
  Parity = 0;
  const float inv = 1.0f / CellSize;
  const float lo[3] = {Mini.x, Mini.y, Mini.z}, hi[3] = {Maxi.x, Maxi.y, Maxi.z};
  for (int k = 0; k < 3; k++) CellMin[k] = Trunc(lo[k] * inv), CellMax[k] = Trunc(hi[k] * inv);
  Window = (CellMax[2] - CellMin[2]) * (CellMax[1] - CellMin[1]);
  Grid.clear();
  SearchFrom = 0;
  int slab_start = 0;
  for (int i = CellMin[0]; i < CellMax[0] && !Failed; i++, SearchFrom = slab_start, slab_start = nVertices)
    for (int j = CellMin[1]; j < CellMax[1] && !Failed; j++)
      for (int k = CellMin[2]; k < CellMax[2] && !Failed; k++) {
        memcpy(Off, Base, sizeof Off);
        Parity = 0;
        if (Odd(i)) chg(0, 4), chg(1, 5), chg(2, 6), chg(3, 7), Parity ^= 1;
        if (Odd(j)) chg(0, 2), chg(1, 3), chg(4, 6), chg(5, 7), Parity ^= 1;
        if (Odd(k)) chg(0, 1), chg(2, 3), chg(4, 5), chg(6, 7), Parity ^= 1;
        int above = 0;
        for (int c = 0; c < 8; c++) {
          Corner[c] = CVector{(float)(i + Off[0][c]) * CellSize, (float)(j + Off[1][c]) * CellSize,
                              (float)(k + Off[2][c]) * CellSize};
          Value[c] = Potentiel(Corner[c]);
          above += Value[c] > Level;
        }
        if (Failed || above == 0 || above == 8) continue;
        memset(Computed, 0, sizeof Computed);
        for (const auto& t : kTetrahedra) {
          memset(InTetrahedron, 0, sizeof InTetrahedron);
          Quad = 1;
          CalcTetrahedron(t[0], t[1], t[2], t[3]);
          Quad = 0;
          CalcTetrahedron(t[1], t[2], t[0], t[3]);
          CalcTetrahedron(t[2], t[3], t[0], t[1]);
          CalcTetrahedron(t[3], t[0], t[2], t[1]);
        }
      }
  const int cells = (CellMax[0] - CellMin[0]) * (CellMax[1] - CellMin[1]) * (CellMax[2] - CellMin[2]);
  if (Failed) return cells;
  if (Built) Result.Free();
  Result.Init(nVertices, nTriangles);
  CVector m{0, 0, 0};
  for (int i = 0; i < nVertices; i++) m = m + Vertices[i];
  if (nVertices) m = m / (float)nVertices;
  for (int i = 0; i < nVertices; i++) Result.Vertices[i].Stok = Vertices[i] - m;
  for (int i = 0; i < nTriangles; i++) Result.Faces[i].Init(Triangles[i][0], Triangles[i][1], Triangles[i][2]);
  Result.CalculateNormals(-1);
  for (int i = 0; i < nVertices; i++) {
    CVertex& v = Result.Vertices[i];
    v.Map.Init(0.5f * v.Norm.x + 0.5f, 0.5f * v.Norm.y);
  }
  Result.Coo = m;
  snprintf(Result.Name, OBJECT_NAME_SIZE, "Surfaces");
  Result.SetFaces();
  Result.Radius = -1.0f;
  Built = 1;
  return cells;
}

void CSurfacesScript::Free() {
  if (Built) Result.Free();
  Built = 0;
}

void CSurfacesScript::Swap(CSurfacesScript& o) {
  std::swap(Mini, o.Mini);
  std::swap(Maxi, o.Maxi);
  std::swap(Tolerance, o.Tolerance);
  std::swap(Level, o.Level);
  std::swap(*static_cast<CObject3DFields*>(&Result), *static_cast<CObject3DFields*>(&o.Result));
  std::swap(Vertices, o.Vertices);
  std::swap(Triangles, o.Triangles);
  std::swap(nVertices, o.nVertices);
  std::swap(nTriangles, o.nTriangles);
  std::swap(CellSize, o.CellSize);
  std::swap(Built, o.Built);
  std::swap(Potential, o.Potential);
  std::swap(Window, o.Window);
  std::swap(Orientation, o.Orientation);
  std::swap(Grid, o.Grid);
  std::swap(SearchFrom, o.SearchFrom);
}

int script_borneinf(Variable* a) {
  auto clamp = [](float v) { return v < -16 ? -16.0f : v; };
  CSS.Mini = CVector{clamp(ArgFloat(a, 0)), clamp(ArgFloat(a, 1)), clamp(ArgFloat(a, 2))};
  return 0;
}

int script_bornesup(Variable* a) {
  auto clamp = [](float v) { return v > 16 ? 16.0f : v; };
  CSS.Maxi = CVector{clamp(ArgFloat(a, 0)), clamp(ArgFloat(a, 1)), clamp(ArgFloat(a, 2))};
  return 0;
}

int script_new_nurbs(Variable* a) {
  const char* name = "newNurbs";
  if (!ActualScene || ActualScene->nbAdded >= SCENE_OBJECTS) {
    ScriptRefuse(name, kScriptAddedOverpassed);
    return -1;
  }
  CObject3D* copy = Build(a, 0, name);
  if (!copy) return -1;
  const int n = ScriptAppendObject(ActualScene, SCRIPT_ADDED_TABLE, copy, name);
  if (n < 0) DeleteObject(copy);
  return n;
}

int script_modify_nurbs(Variable* a) {
  const char* name = "modifyNurbs";
  const int add = ArgInt(a, 0);
  if (!ActualScene || add < 0 || add >= ActualScene->nbAdded || add >= SCENE_OBJECTS) return -1;
  CObject3D* copy = Build(a, 1, name);
  if (!copy) return -1;
  CObject3D* old = ActualScene->Added[add];
  const bool current = old && ScriptCurrentObject() == old;
  ActualScene->Added[add] = copy;
  ScriptReleaseObject(ActualScene, SCRIPT_ADDED_TABLE, add, old);
  if (current) ScriptSetCurrentObject(copy, SCRIPT_ADDED_TABLE, add);
  if (ActualScene->AddedVB[add]) ActualScene->CreateVertexBufferAdded(add, 0);
  else copy->Modified = 1;
  return add;
}
