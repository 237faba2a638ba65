// Ball tests: whether a ball touches the faces of one object or of every tagged
// one, looking along each face's own normal.

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"
#include "scriptapi/script_collision.h"

namespace {

struct Ball {
  CVector p;
  float r;
};

Ball ReadBall(const Variable* args, int first) {
  return {{ArgFloat(args, first), ArgFloat(args, first + 1), ArgFloat(args, first + 2)}, ArgFloat(args, first + 3)};
}

enum Corners { kWorld, kWorking };

// The probe along n through the ball's centre against face i of x; a contact
// closer than r past the probe's start is recorded at once.
bool Contact(const Ball& b, CObject3D* x, int i, const CVector& n, Corners corners, int world, int added) {
  CVector a, e;
  ProbeSegment(b.p, n, &a, &e);
  CFace* f = &x->Faces[i];
  CVector normal = n;
  const bool hit = corners == kWorld ? x->IntersectFace(a, e, f) : x->IntersectFaceMatrix(a, e, f, normal);
  if (!hit || !(x->HitRatio > 0.0f) || !((x->HitPoint - b.p).Norme() < b.r)) return false;
  ScriptRecordHit(*x, i, world, added);
  return true;
}

// Every face of x on its world positions: the texture filter and the box test
// first when filtered.
bool OwnFaces(const Ball& b, CObject3D* x, bool filtered, int world, int added) {
  bool any = false;
  for (int i = 0; x && x->Faces && i < x->nFaces; ++i) {
    if (!FaceReadable(x, i)) continue;
    if (filtered && (!TextureTested(ActualScene, x->Faces[i].nT) || !BCloseFace(x, i, b.p, b.r))) continue;
    any |= Contact(b, x, i, x->Faces[i].NormCalc, kWorld, world, added);
  }
  return any;
}

// The faces of g placed by o's own position and rotation into the working
// positions; the box test and the texture filter when filtered.
bool PlacedFaces(const Ball& b, const CObject3D* o, CObject3D* g, bool filtered, int added) {
  if (!g || !g->Vertices || !g->Faces) return false;
  CMatrix m, turn;
  m.Id();
  m.RotationDegre(o->Rot);
  turn = m;
  m.Translation(o->Coo);
  for (int v = 0; v < g->nVertices; ++v) g->Vertices[v].Stok0 = g->Vertices[v].Stok * m;
  bool any = false;
  for (int i = 0; i < g->nFaces; ++i) {
    if (!FaceReadable(g, i)) continue;
    if (filtered && (!BCloseFace0(g, i, b.p, b.r) || !TextureTested(ActualScene, g->Faces[i].nT))) continue;
    any |= Contact(b, g, i, g->Faces[i].Norm * turn, kWorking, -1, added);
  }
  return any;
}

bool World(const Ball& b, int n) {
  CObject3D* o = ActualScene->World[n];
  return OwnFaces(b, o, true, n, -1);
}

// An added object through its proxy, else its own faces.
bool Added(const Ball& b, int n) {
  CObject3D* o = ActualScene->Added[n];
  if (CObject3D* proxy = NavigationProxy(ActualScene, o)) return OwnFaces(b, proxy, false, -1, n);
  return OwnFaces(b, o, true, -1, n);
}

}  // namespace

int script_ball_world(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!WorldIndexOk(ActualScene, n, "ballWorld")) return 0;
  return World(ReadBall(args, 1), n) ? 1 : 0;
}

int script_ball_added(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, "ballAdded")) return 0;
  return Added(ReadBall(args, 1), n) ? 1 : 0;
}

int script_ball_tagged_world(Variable* args) {
  if (!ActualScene) return 0;
  const Ball b = ReadBall(args, 0);
  bool any = false;
  for (int n = 0; n < ActualScene->nbWorld && n < SCENE_OBJECTS; ++n)
    if (ActualScene->WorldTags[n]) any |= World(b, n);
  return any ? 1 : 0;
}

int script_ball_tagged_added(Variable* args) {
  if (!ActualScene) return 0;
  const Ball b = ReadBall(args, 0);
  bool any = false;
  for (int n = 0; n < ActualScene->nbAdded && n < SCENE_OBJECTS; ++n) {
    CObject3D* o = ActualScene->Added[n];
    if (!ActualScene->AddedTags[n] || !o || o->NoCollide) continue;
    if (CObject3D* proxy = NavigationProxy(ActualScene, o)) {
      any |= OwnFaces(b, proxy, false, -1, n);
    } else if (CObject3D* source = GeometrySource(ActualScene, o)) {
      CObject3D* sourceProxy = NavigationProxy(ActualScene, source);
      any |= sourceProxy ? PlacedFaces(b, o, sourceProxy, false, n) : PlacedFaces(b, o, source, true, n);
    } else {
      any |= OwnFaces(b, o, true, -1, n);
    }
  }
  return any ? 1 : 0;
}
