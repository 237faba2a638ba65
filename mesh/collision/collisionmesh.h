// CCollisionMesh: the collision view of one object (not owned): its axis-aligned
// face tree, the matrix that places it, its surface response and friction, and
// the world data Actualise derives each frame (vertex positions and normals,
// face centres and half-sizes, extent, radius and box).
#pragma once

#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/booleans/orthobsp.h"

class CObject3D;
struct CFace;

struct CCollisionMesh {
  CObject3D* Object = nullptr;
  // Placement copies kept by the physics engine: previous and current pose.
  CVector OldCoo{0, 0, 0}, OldRot{0, 0, 0}, Coo{0, 0, 0}, Rot{0, 0, 0};
  CBSPOrtho Tree;
  CMatrix M;
  float Response = 0.0f;
  float Friction = 0.0f;
  unsigned char Owner = 0;  // 1 once OwnerMatrix imposed M
  CVector Mini{0, 0, 0}, Maxi{0, 0, 0};
  CVector Extent{0, 0, 0};  // largest absolute local coordinate per axis, at least SMALLF2
  float Radius = 0.0f;      // length of the extent before that clamp
  unsigned char Ready = 0;
  unsigned char Fixed = 0;  // the physics step neither moves nor re-actualises it

  // A face's world normal n and n . (its first corner), its centre and half
  // sizes as in the face, and k = 1 / (|e1 x e2| |n|)^2 for two of its edges
  // while n lies along e1 x e2 (NaN otherwise), from the last Actualise; w is
  // NaN for a face without its corners.
  struct FacePlane {
    CVector n;
    float w;
    CVector c, h;
    float k;
  };
  // The planes, one a face, while the object and its face array are the ones
  // Actualise made them for; null otherwise.
  const FacePlane* FacePlanes() const;

  CCollisionMesh() { M.Id(); }

  // The object, response and friction, the face tree (single faces, coplanar
  // groups, or groups of the tagged faces) and M from the object's placement.
  // A null object leaves an empty tree, which Actualise ignores.
  void Init(CObject3D* obj, float response, float friction, int depth);
  void Init2(CObject3D* obj, float response, float friction, int depth);
  void Init3(CObject3D* obj, float response, float friction, int depth);
  // M becomes the given matrix for good.
  void OwnerMatrix(const CMatrix& m);
  // World data from the object's current state (key frames blended).
  void Actualise(int mode);
  // Actualise in stages, for a caller that spreads the ranges over threads:
  // ActualiseStart; ActualiseVertices on ranges that cover the vertices;
  // ActualiseFaces on ranges that cover the faces (once every vertex is
  // done); ActualiseEnd with the ranges' parts in order. Ranges write only
  // their own vertices, faces and part, and any cut gives Actualise's data.
  struct ActualisePart {
    CVector extent{-10000000.0f, -10000000.0f, -10000000.0f};  // of the range's vertices
    // The box of the range's faces, from its first face's first corner and
    // from infinities; has: the range holds a face with its corners.
    CVector lo{0, 0, 0}, hi{0, 0, 0}, restLo{0, 0, 0}, restHi{0, 0, 0};
    bool has = false;
  };
  void ActualiseStart();
  void ActualiseVertices(int from, int to, ActualisePart& part);
  void ActualiseFaces(int from, int to, ActualisePart& part);
  void ActualiseEnd(const ActualisePart* parts, int count);

 private:
  bool Start(CObject3D* obj, float response, float friction);

  CMatrix turn_;  // M without its translation, for the stages
  std::vector<FacePlane> planes_;
  const CObject3D* planesObject_ = nullptr;
  const CFace* planesFaces_ = nullptr;
};

// A collision mesh keeps each face's world centre and half-size in the six floats
// of its mapping pairs (mp0, mp1, mp2).
CVector CollisionCentre(const CFace& f);
CVector CollisionHalfSize(const CFace& f);
