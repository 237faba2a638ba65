#include "scriptapi/meshes/relax.h"

#include "foundation/vector.h"  // Required for: _M_sqrtf()
#include "mesh/object/object3d.h"
#include "script/program.h"  // Required for: Variable
#include "scriptapi/builtin.h"
#include "scriptapi/meshes/current.h"

namespace {

float& Rest(CFace& f, int k) { return k == 0 ? f.mp0.x : k == 1 ? f.mp1.x : f.mp2.x; }

int Corner(const CFace& f, int k) { return k == 0 ? f.v0 : k == 1 ? f.v1 : f.v2; }

bool Inside(const CObject3D* o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o->nVertices && f.v1 >= 0 && f.v1 < o->nVertices && f.v2 >= 0 && f.v2 < o->nVertices;
}

void Edge(CVector& Pa, CVector& Pb, int kind, float r, float len) {
  const CVector d = Pa - Pb;
  const float L = RelaxLength(d.Norme2());
  if (!(L > r) || !(L > 0)) return;
  const CVector u = d / L, m = (Pa + Pb) / 2.0f;
  if (kind == 0) Pa = (m + Pa + u * len) / 2.0f;
  else if (kind == 1) Pa = (m + Pa + u * (r / 2.0f)) / 2.0f;
  else Pa = m + u * (r / 2.0f);
  Pb = Pa - u * r;
}

int Mesh(Variable* a, int kind) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  const int n = ArgInt(a, 0);
  if (n < 0) RelaxRecord(o);
  else if (n > 0) RelaxPasses(o, kind, n, 0);
  return 0;
}

}  // namespace

float RelaxLength(float squared) { return squared < 1.1754944e-38f ? 0.0f : _M_sqrtf(squared); }

void RelaxPasses(CObject3D* o, int kind, int passes, float len) {
  for (int p = 0; p < passes; p++)
    for (int i = 0; i < o->nFaces; i++) {
      CFace& f = o->Faces[i];
      if (!Inside(o, f)) continue;
      for (int k = 0; k < 3; k++) {
        CVector& Pa = o->Vertices[Corner(f, k)].Stok;
        CVector& Pb = o->Vertices[Corner(f, (k + 1) % 3)].Stok;
        Edge(Pa, Pb, kind, kind == 0 ? 2 * len : Rest(f, k), len);
      }
    }
}

void RelaxRecord(CObject3D* o) {
  for (int i = 0; i < o->nFaces; i++) {
    CFace& f = o->Faces[i];
    if (!Inside(o, f)) continue;
    for (int k = 0; k < 3; k++)
      Rest(f, k) = RelaxLength((o->Vertices[Corner(f, k)].Stok - o->Vertices[Corner(f, (k + 1) % 3)].Stok).Norme2());
  }
}

int script_relaxation(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  if (ArgInt(a, 0) > 0) RelaxPasses(o, 0, ArgInt(a, 0), ArgFloat(a, 1));
  return 0;
}
int script_relaxation_mesh(Variable* a) { return Mesh(a, 1); }
int script_relaxation_mesh2(Variable* a) { return Mesh(a, 2); }
