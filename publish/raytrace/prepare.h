// Scene preparation before a ray-traced frame: world coordinates, radii, box
// trees and the flags the intersection reads, skinned objects posed, and the
// render's own table of face edge vectors. Runs on the calling thread before
// any worker starts; the posing helpers write only storage the caller owns.
#pragma once

#include <math.h>

#include <unordered_map>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"

class CObject3D;
class QEL;

// Skin blend weights of a vertex's first and second bone.
constexpr float kSkinFirst = 0.92f;
constexpr float kSkinSecond = 0.08f;

// Per face three outward edge vectors (0-1, 1-2, 2-0) of the placement the
// render tests, so that no mesh field is borrowed for them.
class RaySides {
 public:
  // Builds o's table from its world positions and face normals (world), or from
  // its local ones (for meshes the render places itself).
  void Build(const CObject3D* o, bool world);
  // Three vectors a face, null when o was not built.
  const CVector* Of(const CObject3D* o) const;
  void Clear() { table_.clear(); }

 private:
  std::unordered_map<const CObject3D*, std::vector<CVector>> table_;
};

// True when p, a point of a face's plane at signed offset d = (p - v).side
// from the edge through v, lies on the inner side or within rounding (a
// millionth of the coordinates' size) of the edge: rays along an edge that two
// faces share, computed once for each face's plane, find one of them.
inline bool WithinEdge(float d, const CVector& side, const CVector& p, const CVector& v) {
  if (!(d > 0.0f)) return d == d;
  const float scale = fabsf(p.x) + fabsf(p.y) + fabsf(p.z) + fabsf(v.x) + fabsf(v.y) + fabsf(v.z);
  return d * d <= 1e-12f * side.dot(side) * scale * scale;
}

// True when p, a point of face f's plane, lies inside its edges or on one.
bool InsideSides(const CVector& p, const CVector& p0, const CVector& p1, const CVector& p2, const CVector* sides);

// The table of the frame being traced; filled by Tags and TagsAnim.
RaySides& FrameSides();

// Prepares the scene for a still render (view: the view matrix the render uses).
void Tags(QEL* scene, const CMatrix& view);
// Prepares the scene for a frame of the animation export.
void TagsAnim(QEL* scene, const CMatrix& view);

// Positions, normals and face normals of a mesh posed away from its stored
// placement; owned by one worker.
struct PosedMesh {
  std::vector<CVector> pos, norm, face;
};

// World object k between morph keys k1 and k2 at t, placed by M. False (out
// untouched) when k or a key is not there.
bool SetMorphObject(const QEL* scene, int k, int k1, int k2, float t, const CMatrix& M, PosedMesh* out);
// The palette of world object k's bone tree posed between keys k1 and k2 at t;
// the tree's own pose is kept. False without a tree.
bool BonePalette(QEL* scene, int k, int k1, int k2, float t, std::vector<CMatrix>* palette);
// World object k's skin blended by palette and placed by M. False without a
// tree or vertices.
bool SetBonesObject(const QEL* scene, int k, const std::vector<CMatrix>& palette, const CMatrix& M, PosedMesh* out);
// Added object k placed by M, normals by M's rotation part.
void SetAddedObject(QEL* scene, int k, const CMatrix& M);
// Added object k placed again from its position and rotation.
void RestoreAddedObject(QEL* scene, int k);
void SaveBonesObject(QEL* scene, int k);
void RestoreBonesObject(QEL* scene, int k);
// Every vertex's local position into its spare vector, and back.
void SaveMorphObject(QEL* scene, int k);
void RestoreMorphObject(QEL* scene, int k);
// Clears the face tags and rebuilds o's box tree, releasing the old one.
void PobCalc(CObject3D* o);
