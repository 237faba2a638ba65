// Implicit surfaces: the formula wrapped into a program of the formula table,
// run at the corners of every cell of [-16, 16]^3 by the shared iso-surface
// sweep, with bisection placement and the window sharing rule.
#include "mesh/volumes/scene/surfaces.h"

#include <math.h>    // Required for: fabsf
#include <stdio.h>   // Required for: snprintf
#include <string.h>  // Required for: strcpy, strncmp

#include <vector>

#include "mesh/volumes/isosurface.h"
#include "mesh/volumes/scene/formulas.h"
#include "mesh/volumes/scene/interior.h"  // Required for: InitSalesCommunautes
#include "script/execute.h"               // Required for: ScriptCallee
#include "script/expression.h"            // Required for: OpNode, NODE_CALL
#include "script/scriptlog.h"

SurfaceProgressFunction surface_fonction_progress_calculate = nullptr;

namespace {

const char kSurfacesText[] =
    "{\nfloat f;\nfloat x;\nfloat y;\nfloat z;\n%s\nvoid OPEN()\n{\n\n}\nvoid CLOSE()\n{\n\n}\nvoid LOOP()\n{\nf=%s;\n}\n}\n";

// Non-finite values count as below any level: NaN compares false every way.
inline float SurfacesLevelValue(float v) { return v - v == 0.0f ? v : NAN; }

// The table's functions follow its constants and their end entry.
TRIntFunction SurfacesRandEntry() {
  const TranslationVars* e = TranslateZ;
  while (e->kind != TR_END) ++e;
  for (++e; e->kind != TR_END; ++e)
    if (e->kind == TR_FUNCTION && e->text && !strncmp(e->text, "int rand(", 9)) return e->int_function;
  return nullptr;
}

bool SurfacesTreeCalls(Fonction* f, const OpNode* n, TRIntFunction target) {
  for (; n; n = n->sub) {
    if (n->kind == NODE_CALL || n->kind == NODE_CALL_SELF) {
      const Fonction* c = ScriptCallee(f, n->index);
      if (c && c->builtin == 1 && c->call_int == target) return true;
    }
    if (SurfacesTreeCalls(f, n->left, target) || SurfacesTreeCalls(f, n->right, target) ||
        SurfacesTreeCalls(f, n->fieldIndex, target))
      return true;
  }
  return false;
}

// Encoded operand texts name a call as 'F', two position bytes from 128 on, '('.
bool SurfacesTextCalls(Fonction* f, const char* t, TRIntFunction target) {
  if (!t) return false;
  for (const unsigned char* p = (const unsigned char*)t; p[0]; ++p) {
    if (p[0] != 'F' || p[1] < 128 || p[2] < 128 || p[3] != '(') continue;
    const Fonction* c = ScriptCallee(f, (p[1] - 128) * 127 + (p[2] - 128));
    if (c && c->builtin == 1 && c->call_int == target) return true;
  }
  return false;
}

bool SurfacesFunctionCalls(Fonction* f, TRIntFunction target) {
  if (!f || f->builtin) return false;
  for (int i = 0; i < f->nops && f->ops; ++i) {
    const OperationScaned& o = f->ops[i];
    if (SurfacesTreeCalls(f, o.tree, target) || SurfacesTreeCalls(f, o.tree2, target) ||
        SurfacesTreeCalls(f, o.tree_target, target))
      return true;
    for (const char* t : {o.op1, o.op2, o.op3, o.op4})
      if (SurfacesTextCalls(f, t, target)) return true;
  }
  return false;
}

CVector SurfacesMiddle(const CVector& a, const CVector& b) {
  CVector m;
  m.Init((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
  return m;
}

// The formula as a field of the sweep. Without rand a grid point's value is
// the same in each of its eight cells: it is run once and kept for the two
// planes of grid points the current x column reads.
struct SurfacesField {
  CSurfaces* s;
  bool reuse;
  int k, mn;
  std::vector<float> values;
  std::vector<int> stamps;  // the x index a plane entry was run for; INT32_MIN none

  SurfacesField(CSurfaces* surfaces, bool keep, int cells, int minimum) : s(surfaces), reuse(keep), k(cells), mn(minimum) {
    if (reuse) {
      const size_t plane = size_t(k + 1) * size_t(k + 1);
      values.assign(2 * plane, 0.0f);
      stamps.assign(2 * plane, INT32_MIN);
    }
  }
  float Value(const CVector& p) { return SurfacesLevelValue(s->Potentiel(p)); }
  float Corner(int i, int j, int l, const CVector& p) {
    if (!reuse) return Value(p);
    const size_t e = (size_t(i & 1) * size_t(k + 1) + size_t(j - mn)) * size_t(k + 1) + size_t(l - mn);
    if (stamps[e] != i) {
      values[e] = Value(p);
      stamps[e] = i;
    }
    return values[e];
  }
  CVector Place(const CVector& P, float vP, const CVector& Q, float vQ, float) { return s->EquiPotentielle(P, vP, Q, vQ); }
  int Window() const { return k * k; }
  void Column(int x) const {
    if (surface_fonction_progress_calculate) surface_fonction_progress_calculate((float)x / (float)k, k);
  }
};

// Grid bounds: trunc(+-16 / cell size), kept within 2^28 (such grids are
// refused by the sweep).
int SurfacesCellBound(float w, float cs) {
  const float c = w / cs;
  if (!(c > -268435456.0f)) return -268435456;
  if (!(c < 268435456.0f)) return 268435456;
  return (int)c;
}

}  // namespace

CSurfaces::CSurfaces() {}

CSurfaces::~CSurfaces() {
  if (Built) Free();
}

bool CSurfaces::Init(const char* formula, const char* declarations) {
  if (program.loop || program.functions) program.Release();
  ix = iy = iz = iff = -1;
  std::vector<char> text(SURFACES_TEXT_SIZE);
  const int n = snprintf(text.data(), text.size(), kSurfacesText, declarations ? declarations : "", formula ? formula : "");
  if (n < 0 || n >= SURFACES_TEXT_SIZE) return false;
  if (!FormulaPrepare(program, text.data())) return false;
  Fonction* loop = program.loop;
  if ((ix = loop->QuelleVariableGlobale("x")) < 0 || (iy = loop->QuelleVariableGlobale("y")) < 0 ||
      (iz = loop->QuelleVariableGlobale("z")) < 0 || (iff = loop->QuelleVariableGlobale("f")) < 0) {
    ActiveDebug(DEBUG_OFF);
    program.Release();
    CleanDebug();
    ix = iy = iz = iff = -1;
    return false;
  }
  return true;
}

void CSurfaces::SetEquipotentielle(float level, float scale) {
  Equipotentielle = level;
  Tolerance = scale * 0.01f;
}

float CSurfaces::Potentiel(const CVector& p) {
  Fonction* loop = program.loop;
  if (!loop || iff < 0) return NAN;
  Variable* g = loop->globals;
  g[ix].fval = p.x;
  g[iy].fval = p.y;
  g[iz].fval = p.z;
  loop->Execute(nullptr, nullptr);
  return g[iff].fval;
}

CVector CSurfaces::EquiPotentielle(const CVector& P, float vP, const CVector& Q, float vQ) {
  const float iso = Equipotentielle;
  if (!(vP >= 0)) vP = SurfacesLevelValue(Potentiel(P));
  if (!(vQ >= 0)) vQ = SurfacesLevelValue(Potentiel(Q));
  vP = SurfacesLevelValue(vP);
  vQ = SurfacesLevelValue(vQ);
  // Below includes non-finite values.
  const bool pAbove = vP > iso, pBelow = !(vP >= iso), qAbove = vQ > iso, qBelow = !(vQ >= iso);
  if (!((pAbove && qBelow) || (pBelow && qAbove))) return vP >= iso ? P : Q;
  CVector below = pAbove ? Q : P, above = pAbove ? P : Q;
  CVector M = SurfacesMiddle(below, above);
  float w = SurfacesLevelValue(Potentiel(M));
  for (int i = 0; i < 32; ++i) {
    if (w != w || fabsf(w - iso) <= Tolerance) break;
    if (w >= iso)
      above = M;
    else
      below = M;
    M = SurfacesMiddle(below, above);
    w = SurfacesLevelValue(Potentiel(M));
  }
  return w >= iso ? SurfacesMiddle(M, below) : SurfacesMiddle(M, above);
}

bool CSurfaces::CallsRand() const {
  const TRIntFunction rand_entry = SurfacesRandEntry();
  if (!rand_entry) return false;
  for (Fonction* f : {program.open, program.loop, program.close})
    if (SurfacesFunctionCalls(f, rand_entry)) return true;
  for (Fonction* f = program.functions; f; f = f->next)
    if (SurfacesFunctionCalls(f, rand_entry)) return true;
  return false;
}

int CSurfaces::Calculate() {
  // A mesh made before is released: the new one may be larger.
  if (Built) Free();
  auto empty = [this]() {
    Result.Init(0, 0);
    Built = 1;
    Centre.Init(0, 0, 0);
    Result.Coo = Centre;
    strcpy(Result.Name, "Surfaces");
    return 0;
  };
  if (!program.loop || iff < 0 || !(CellSize > 0)) return empty();
  for (int a = 0; a < 3; ++a) {
    CellMin[a] = SurfacesCellBound(-16.0f, CellSize);
    CellMax[a] = SurfacesCellBound(16.0f, CellSize);
  }
  const int k = CellMax[0] - CellMin[0];
  IsoSurfaceSweep<SurfacesField> sweep;
  if (k <= 0 || !sweep.Begin(CellMin, CellMax, CellSize)) return empty();
  InitSalesCommunautes();
  SurfacesField field(this, !CallsRand(), k, CellMin[0]);
  if (!sweep.Sweep(field, Equipotentielle)) return empty();

  const int nv = (int)sweep.vertices.size(), nf = (int)(sweep.faces.size() / 3);
  Result.Init(nv, nf);
  Built = 1;
  Centre.Init(0, 0, 0);
  if (nv > 0) {
    CVector s = {0, 0, 0};
    for (const CVector& v : sweep.vertices) s = s + v;
    Centre.Init(s.x / (float)nv, s.y / (float)nv, s.z / (float)nv);
  }
  for (int i = 0; i < nv; ++i) Result.Vertices[i].Stok = sweep.vertices[(size_t)i] - Centre;
  for (int i = 0; i < nf; ++i) Result.Faces[i].Init(sweep.faces[3 * (size_t)i], sweep.faces[3 * (size_t)i + 1], sweep.faces[3 * (size_t)i + 2]);
  Result.SetFaces();
  Result.CalculateNormals(-1);
  for (int i = 0; i < nv; ++i) {
    CVertex& v = Result.Vertices[i];
    v.Map.Init(v.Norm.x / 2 + 0.5f, v.Norm.y / 2);
  }
  Result.Coo = Centre;
  strcpy(Result.Name, "Surfaces");
  if (VertexBuffer && IsoSurfaceBufferHook) IsoSurfaceBufferHook(&VB, &Result, Normals, 0);
  return (int)sweep.cells;
}

void CSurfaces::Free() {
  Built = 0;
  if (VertexBuffer && VB && IsoSurfaceBufferHook) IsoSurfaceBufferHook(&VB, nullptr, Normals, 1);
  Result.Free();
}
