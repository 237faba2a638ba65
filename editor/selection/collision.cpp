// Moves with collision: the neighbour set of the moving object is found and
// tagged, then the move is tried directly.
#include "editor/selection/collision.h"

#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace {

bool Whole(const CObject3D* o) {
  return o->nVertices >= 0 && o->nFaces >= 0 && (o->Vertices || o->nVertices == 0) && (o->Faces || o->nFaces == 0);
}

// The box of an object's calculated vertices, in world space; an object
// without its arrays (asleep) gets an empty box.
void WorldBounds(CObject3D* o) {
  if (Whole(o)) o->Calculate();
  o->Mini.Init(10000000.0f, 10000000.0f, 10000000.0f);
  o->Maxi.Init(-10000000.0f, -10000000.0f, -10000000.0f);
  for (int i = 0; Whole(o) && o->Vertices && i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Calc;
    if (p.x < o->Mini.x) o->Mini.x = p.x;
    if (p.y < o->Mini.y) o->Mini.y = p.y;
    if (p.z < o->Mini.z) o->Mini.z = p.z;
    if (p.x > o->Maxi.x) o->Maxi.x = p.x;
    if (p.y > o->Maxi.y) o->Maxi.y = p.y;
    if (p.z > o->Maxi.z) o->Maxi.z = p.z;
  }
}

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// Tags (LinkDepth 1) every world object and every other added object whose
// box meets the cube about the moving object; clears the others' tags.
void TagNeighbours(QEL* scene, int n) {
  CObject3D* moving = scene->Added[n];
  const float half = Whole(moving) ? 1.5f * moving->CalculateRadius() : 0.0f;
  const CVector h{half, half, half};
  moving->Mini = moving->Coo - h;
  moving->Maxi = moving->Coo + h;
  moving->LinkDepth = 0;
  auto visit = [moving](CObject3D* o) {
    if (!o || o == moving) return;
    WorldBounds(o);
    o->LinkDepth = inter(moving, o);
  };
  for (int i = 0; i < Clamped(scene->nbWorld); ++i) visit(scene->World[i]);
  for (int i = 0; i < Clamped(scene->nbAdded); ++i)
    if (i != n) visit(scene->Added[i]);
}

}  // namespace

int inter(const CObject3D* a, const CObject3D* b) {
  const bool x = a->Mini.x <= b->Maxi.x && b->Mini.x <= a->Maxi.x;
  const bool y = a->Mini.y <= b->Maxi.y && b->Mini.y <= a->Maxi.y;
  const bool z = a->Mini.z <= b->Maxi.z && b->Mini.z <= a->Maxi.z;
  return x && y && z ? 1 : 0;
}

void PhysicCollisionFastWorld(QEL* scene, int n, CVector& d) {
  if (!scene || n < 0 || n >= Clamped(scene->nbAdded) || !scene->Added[n]) return;
  TagNeighbours(scene, n);
  CObject3D* o = scene->Added[n];
  for (int i = 0; o->Faces && i < o->nFaces; ++i) o->Faces[i].tag = 0;
  // Without a physics environment to push the body, the direct try stands.
  o->Coo += d;
}

void MoveSelectedADDPhi(float x, float y, float z) {
  CVector d{x, y, z};
  PhysicCollisionFastWorld(&Scene, Scene.Focus, d);
}
