// The impostor scatter: copies of a bank model over the ground, merged and
// split into "GRASS" objects (turned with the ground or upright), or a base
// copy and marker boxes that name it.
#include <stdlib.h>  // Required for: malloc()

#include <vector>

#include "foundation/matrix.h"
#include "foundation/random.h"  // Required for: staticrandom()
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "scene/qel.h"
#include "world/scene/grass.h"
#include "world/scene/scatter.h"

using namespace scatter;

namespace {

void Discard(int random) {
  for (int k = random > 0 ? random % 65536 : 0; k > 0; --k) staticrandom();
}

// A single-mode object: its name, kind and place.
bool AppendSingle(CObject3D* o, const Placement& p, float angle, const char* name) {
  const int n = Count(Scene.nbAdded);
  if (n >= SCENE_OBJECTS) {
    DeleteObject(o);
    return false;
  }
  snprintf(o->Name, sizeof o->Name, name, n);
  resetobjecttags(o);
  o->Status2 = 2;
  o->Status = 2;
  o->Coo = p.P;
  o->Rot.Init(0, angle * 57.29578f, 0);
  o->CalculateNormals(-1);
  o->Layer = Scene.CurrentType;
  o->Modified = 1;
  Scene.Added[n] = o;
  Scene.nbAdded = n + 1;
  return true;
}

}  // namespace

ScatterResult CreateImpostors(CObject3D* model, int, int, int density, int depth, int, int, int random, int free,
                              int vertical) {
  if (!model || model->nVertices <= 0 || model->nFaces <= 0 || !AllFaceCornersValid(*model)) return SCATTER_NOTHING;
  CObject3D* ground = Ground();
  if (!ground) return SCATTER_NOTHING;
  const float r = model->CalculateRadius();
  if (!(r > 0)) return SCATTER_LIMIT;

  Rewind(random);
  ComputeWorldBoxes();
  ground->Calculate();
  const float perArea = (float)density * 0.15f / r * 0.01f;
  bool finite = true;
  const long long most = CountPlacements(ground, perArea, &finite);
  if (most > SCATTER_MAX_PLACEMENTS || !finite) return SCATTER_LIMIT;
  if (vertical != 666 && most * model->nVertices > SCATTER_MAX_VERTICES) return SCATTER_LIMIT;

  std::vector<Placement> placements;
  float acc = 0;
  for (int f = 0; f < ground->nFaces; ++f) {
    GroundFace g = FaceAt(ground, f);
    acc += (float)density * 0.15f / r * Area(g.p[0], g.p[1], g.p[2]) * 0.01f;
    const int count = TakePlacements(&acc);
    for (int k = 0; k < count; ++k) {
      const Spot s = DrawSpot();
      Placement p;
      p.P = Across(g.p, s.a, s.b);
      if (!(Starring(0, p.P) && free != 1 && s.r3 % 1000 != 999)) {
        p.N = Across(g.m, s.a, s.b);
        p.N.Normalise();
        if (ground->Status == 0) p.N = p.N * -1.0f;
        placements.push_back(p);
      }
      Discard(random);
    }
  }

  const bool turned = model->Status != 0;
  if (turned) model->InverseOrientation();
  const bool single = vertical == 666;
  CGenerator* g = nullptr;
  if (!single) {
    const long long n = (long long)placements.size();
    g = NewGenerator((int)(n * model->nVertices), (int)(n * model->nFaces));
    if (!g) {
      if (turned) model->InverseOrientation();
      return SCATTER_LIMIT;
    }
  }
  ScatterResult result = SCATTER_MADE;
  int base = -1;
  for (const Placement& p : placements) {
    staticrandom(), staticrandom(), staticrandom();
    Discard(random);
    const float angle = (float)(staticrandom() % 10000) * 0.00015707963f;
    if (single) {
      if (result != SCATTER_MADE) continue;
      if (base < 0) {
        base = Count(Scene.nbAdded);
        if (!AppendSingle(model->Duplicate2(), p, angle, "BASEIMP%d")) result = SCATTER_FULL;
      } else {
        CObject3D* marker = new CObject3D;
        marker->Cube(0.5f, 0.5f, 0.5f);
        marker->AnimString = (char*)malloc(128);
        snprintf(marker->AnimString, 128, "IMPOSTORNAME \"BASEIMP%d\"", base);
        if (!AppendSingle(marker, p, angle, "IMP%d")) result = SCATTER_FULL;
      }
      continue;
    }
    CMatrix R, O;
    R.Id();
    R.RotationAngleVecteur(CVector{0, 1, 0}, angle);
    O.Id();
    if (vertical == 1)
      O.Translation(p.P);
    else
      O.Orientation_y(p.P, p.N);
    g->AddMatrix(model, R * O);
  }
  if (turned) model->InverseOrientation();
  if (single) return result;

  CObject3D* mesh = g->pResObjet();
  DeleteGenerator(g);
  mesh->Coo = mesh->BoundingCentered();
  mesh->Rot.Init(0, 0, 0);
  snprintf(mesh->Name, sizeof mesh->Name, "GRASS");
  mesh->Modified = 1;
  Focused();
  result = RecursGrassImp(0, depth, mesh, model);
  DeleteObject(mesh);
  return result;
}
