// Population of the selected vertices of the current object.
#include "modelling/scene/vertexpopulate.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: isfinite()
#include <stdlib.h>  // Required for: rand()

#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

bool Usable(const CObject3D* o) {
  return o && o->nVertices >= 0 && o->nFaces >= 0 && (o->nVertices == 0 || o->Vertices) &&
         (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

// Divides the share further by the target's vertex count.
int ThinFactor(int n) {
  if (n <= 30000) return 7;
  if (n <= 100000) return 10;
  if (n <= 150000) return 15;
  if (n <= 200000) return 20;
  if (n <= 300000) return 30;
  if (n <= 500000) return 40;
  return 50;
}

CVector Unit(CVector v) {
  v.Normalise();  // a zero vector stays as it is
  return v;
}

CVector Direction(const CVector& normal, float sign, bool horizontal) {
  const CVector d0 = normal * sign;
  if (!horizontal) return d0;
  const CVector h = Unit(CVector{d0.x, 0.0f, d0.z});
  return Unit(d0 * 0.34f + h * 0.66f);
}

CMatrix Placement(const CVector& at, const CVector& d) {
  CMatrix M;
  M.Id();
  M.Orientation_y(at, d);
  return M;
}

void AppendAdded(CObject3D* o, const CVector& at, const CVector& rot) {
  const int k = Scene.nbAdded;
  WorldObjectSelected[k] = 1;
  naming(o->Name, "IMPOSTOR");
  resetobjecttags(o);
  o->Status2 = 10;
  o->Status = 2;
  o->Coo = at;
  o->Rot = rot;
  o->CalculateNormals(-1);
  o->Layer = Scene.CurrentType;
  o->Modified = 1;
  Scene.Added[k] = o;
  Scene.nbAdded = k + 1;
}

int Populate(CObject3D* model, int percent, int thin, int separate, bool horizontal) {
  if (!Usable(model)) return 0;
  // Target and sign.
  CObject3D* target = nullptr;
  float sign = -1.0f;
  bool skinned = false;
  const int focus = Scene.Focus;
  if (TOGGLE_ADDED) {
    if (focus < 0 || focus >= Count(Scene.nbAdded)) return 0;
    target = Scene.Added[focus];
  } else {
    if (focus < 0 || focus >= Count(Scene.nbWorld)) return 0;
    target = Scene.World[focus];
    if (target) {
      sign = target->Status == 0 ? -1.0f : 1.0f;
      skinned = Scene.WorldTrees[focus] != nullptr || Scene.WorldNodesCount[focus] > 0;
    }
  }
  if (!Usable(target) || target == model) return 0;

  // Number of copies.
  CVector tMin, tMax, mMin, mMax;
  Box(target, tMin, tMax);
  Box(model, mMin, mMax);
  const CVector ts = tMax - tMin, ms = mMax - mMin;
  const float Lmax = fmaxf(ts.x, fmaxf(ts.y, ts.z));
  const float Emin = fminf(ms.x, fminf(ms.y, ms.z));
  std::vector<int> list;
  for (int i = 0; i < target->nVertices; ++i)
    if (target->Vertices[i].tag2) list.push_back(i);
  const int count = (int)list.size();
  long long n = (long long)percent * count / 100;
  if (thin) n /= ThinFactor(target->nVertices);
  const float a = Lmax * 0.0025f;
  const float b = a * (float)n;
  const float divisor = fmaxf(Lmax * 0.1f, Emin);
  int kept = 0;
  if (divisor > 0.0f && isfinite(divisor) && isfinite(b)) {
    const float q = b / divisor;
    kept = q > 0.0f ? (q < (float)count ? (int)q : count) : 0;
  }
  for (int drop = count - kept; drop > 0; --drop) {
    const int g = rand() % (int)list.size();
    list.erase(list.begin() + g);
  }
  for (int i = 0; i < SCENE_OBJECTS; ++i) WorldObjectSelected[i] = 0;
  target->Calculate();

  const int nAdded = Count(Scene.nbAdded);
  const bool merged = skinned || (kept > 256 && !separate) || POPULATE_ADDED_ROOM - nAdded < kept;
  if (!skinned && kept == 0) return 0;
  if (!skinned && nAdded + (merged ? 1 : kept) > SCENE_OBJECTS) return 0;
  if (merged) {
    const long long nv = (long long)model->nVertices * kept + 10000;
    const long long nf = (long long)model->nFaces * kept + 10000;
    if (nv > INT_MAX || nf > INT_MAX) return 0;
    CGenerator* gen = NewGenerator((int)nv, (int)nf);
    if (!gen) return 0;
    for (const int k : list) {
      const CVertex& v = target->Vertices[k];
      CMatrix M;
      if (skinned) {
        M = Placement(v.Stok, Direction(v.Norm, sign, horizontal));
        for (int j = 0; j < model->nVertices; ++j) {
          model->Vertices[j].Diffuse = v.Diffuse;
          model->Vertices[j].Map2 = v.Map2;
        }
      } else {
        M = Placement(v.Calc, Direction(v.NormCalc, sign, horizontal));
      }
      gen->AddMatrix(model, M);
    }
    CObject3D* built = gen->pResObjet();
    DeleteGenerator(gen);
    if (!built) return 0;
    if (skinned) {
      target->Add(built);
      DeleteObject(built);
      return 1;
    }
    AppendAdded(built, CVector{0.0f, 0.0f, 0.0f}, CVector{0.0f, 0.0f, 0.0f});
    return 0;
  }
  const float degrees = 57.2957763671875f;
  for (const int k : list) {
    const CVertex& v = target->Vertices[k];
    CObject3D* copy = model->Duplicate2();
    if (!copy) break;
    const CMatrix M = Placement(CVector{0.0f, 0.0f, 0.0f}, Direction(v.NormCalc, sign, horizontal));
    CVector rot;
    M.Eulers(&rot.x, &rot.y, &rot.z);
    AppendAdded(copy, v.Calc, rot * degrees);
  }
  return 0;
}

}  // namespace

int PopulateVertices(CObject3D* model, int percent, int thin, int separate) {
  return Populate(model, percent, thin, separate, false);
}

int PopulateVerticesHorizontal(CObject3D* model, int percent, int thin, int separate) {
  return Populate(model, percent, thin, separate, true);
}
