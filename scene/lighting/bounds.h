// Bounds and link helpers that the scene's load steps, world-object links and
// light slots share: clamped table counts, boxes of world positions and the
// adjacency records.
#pragma once

#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace scenebounds {

constexpr int kLinks = 64;  // links a world object records

inline int WorldCount(const QEL* q) { return q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld; }
inline int AddedCount(const QEL* q) { return q->nbAdded < 0 ? 0 : q->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbAdded; }

inline void GrowBox(float* b, const CVector& p) {
  if (p.x < b[0]) b[0] = p.x;
  if (p.x > b[1]) b[1] = p.x;
  if (p.y < b[2]) b[2] = p.y;
  if (p.y > b[3]) b[3] = p.y;
  if (p.z < b[4]) b[4] = p.z;
  if (p.z > b[5]) b[5] = p.z;
}

// The box of the vertices' world positions (as Calculate left them); inverted
// without vertices.
inline void WorldBox(CObject3D* o) {
  float* b = o->Bounds;
  b[0] = b[2] = b[4] = 10000000.0f;
  b[1] = b[3] = b[5] = -10000000.0f;
  for (int v = 0; o->Vertices && v < o->nVertices; ++v) GrowBox(b, o->Vertices[v].Calc);
}

inline CVector Centre(const float* b) { return CVector{(b[0] + b[1]) * 0.5f, (b[2] + b[3]) * 0.5f, (b[4] + b[5]) * 0.5f}; }

inline bool StrictlyInside(const CVector& p, const float* b) {
  return b[0] < p.x && p.x < b[1] && b[2] < p.y && p.y < b[3] && b[4] < p.z && p.z < b[5];
}

// Every coordinate of p strictly inside the box grown by m on each side.
inline bool InsideGrown(const CVector& p, const float* b, float m) {
  return b[0] - m < p.x && p.x < b[1] + m && b[2] - m < p.y && p.y < b[3] + m && b[4] - m < p.z && p.z < b[5] + m;
}

// The links a world object records, within the record's size.
inline int LinkCount(const QEL* q, int i) {
  const int c = q->worldAdjacencyCount[i];
  return c < 0 ? 0 : c > kLinks ? kLinks : c;
}

// Appends b to a's links; a full record takes no more.
inline void AddLink(QEL* q, int a, int b) {
  signed char& n = q->worldAdjacencyCount[a];
  if (n < 0) n = 0;
  if (n >= kLinks) return;
  q->worldAdjacency[a][n++] = (short)b;
}

inline void Link(QEL* q, int a, int b) {
  AddLink(q, a, b);
  AddLink(q, b, a);
}

inline int Faces(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 ? o->nFaces : 0; }
inline int Vertices(const CObject3D* o) { return o && o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }

}  // namespace scenebounds
