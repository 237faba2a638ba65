// The metaball generator's lists, settings and result, and the metaball command.
#include "mesh/volumes/metaballs.h"

#include "foundation/hostwindows.h"  // Required for: POK_INFO

CMetaballs METABALLS;

CMetaballs::CMetaballs() = default;

CMetaballs::~CMetaballs() { FreeResult(); }

void CMetaballs::Init() {
  balls.Free();
  tubes.Free();
}

namespace {

bool PutTube(CMetaballs* g, CVector a, CVector b, float ra, float rb, int negative) {
  if (g->tubes.Count() >= METABALLS_MAX_TUBES) return false;
  g->tubes.Add(CMetaTube{a, b, ra, rb, negative});
  return true;
}

bool PutBall(CMetaballs* g, CVector centre, float radius, int negative) {
  if (g->balls.Count() >= METABALLS_MAX_BALLS) return false;
  g->balls.Add(CMetaBall{centre, radius, negative});
  return true;
}

}  // namespace

bool CMetaballs::AddMetaballTube(CVector a, CVector b, float ra, float rb) { return PutTube(this, a, b, ra, rb, 0); }

bool CMetaballs::SubMetaballTube(CVector a, CVector b, float ra, float rb) { return PutTube(this, a, b, ra, rb, 1); }

bool CMetaballs::AddMetaball(CVector centre, float radius) { return PutBall(this, centre, radius, 0); }

bool CMetaballs::SubMetaball(CVector centre, float radius) { return PutBall(this, centre, radius, 1); }

void CMetaballs::SetEquipotentielle(float level, float step) {
  Equipotentielle = level;
  Step = step * 0.01f;
}

void CMetaballs::Calculate() {
  FreeResult();
  Origin = CVector{0, 0, 0};
}

void CMetaballs::FreeResult() {
  delete[] Triangles;
  delete[] Vertices;
  Triangles = nullptr;
  Vertices = nullptr;
  nTriangles = nVertices = 0;
}

void MegaFunction() { POK_INFO("There is nothing to do with your selection."); }
