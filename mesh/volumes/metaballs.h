// Metaball sets: balls and tubes whose strengths add up to a potential, its
// normal, and the closed mesh of the surface where the potential equals the
// iso-level, with its drawable copy.
#pragma once

#include <stdint.h>  // Required for: int64_t

#include "foundation/vector.h"     // Required for: CVector
#include "mesh/object/object3d.h"  // Required for: CObject3D

class CVertexBuffer;

// What one set holds at most of each.
enum { METABALLS_MAX_BALLS = 4096, METABALLS_MAX_TUBES = 4096 };

// One ball: its strength is radius / squared distance; negative ones subtract.
struct CMetaBall {
  CVector centre;
  float radius;
  int negative;
};

// One tube: the strength goes linearly from va at a to vb at b.
struct CMetaTube {
  CVector a, b;
  float va, vb;
  int negative;
};

struct CMetaballs {
  float Scale = 0;            // second argument of SetEquipotentielle x 0.01
  float Equipotentielle = 0;  // iso-level
  CMetaBall Balls[METABALLS_MAX_BALLS];
  int nBalls = 0;
  CMetaTube Tubes[METABALLS_MAX_TUBES];
  int nTubes = 0;
  int64_t nCells = -1;            // grid cells of the last polygonisation
  unsigned char Centring = 1;     // the mesh is moved so that its mean is the origin
  unsigned char VertexBuffer = 1; // also fill the drawable copy (one refinement step)
  unsigned char Normals = 1;      // the copy carries normals; mapping rule
  CObject3D Result;               // the polygonised mesh, named "Metaballs"
  CVertexBuffer* VB = nullptr;    // the drawable copy, made on its first use
  CVector Centre = {0, 0, 0};     // mean of the last mesh's vertices (zero without centring)
  int Iter = 4;                   // bound on the vertex-placement refinements
  int CellMin[3] = {0, 0, 0}, CellMax[3] = {0, 0, 0};
  CVector WorldMin = {0, 0, 0}, WorldMax = {0, 0, 0};
  float CellSize = 0;
  int Built = 0;  // 1 while Result holds a mesh made by Calculate
  float Extent = 100000.0f;

  CMetaballs();
  ~CMetaballs();
  CMetaballs(const CMetaballs&) = delete;
  CMetaballs& operator=(const CMetaballs&) = delete;

  // Append a positive or negative ball or tube; false, and nothing written,
  // once the list holds METABALLS_MAX_BALLS or METABALLS_MAX_TUBES.
  bool AddMetaball(const CVector& centre, float radius);
  bool SubMetaball(const CVector& centre, float radius);
  bool AddMetaballTube(const CVector& a, const CVector& b, float va, float vb);
  bool SubMetaballTube(const CVector& a, const CVector& b, float va, float vb);
  void SetEquipotentielle(float level, float scale);

  // The field at p: balls, then tubes, in list order.
  float Potentiel(const CVector& p) const;
  // Unit normal at p, pointing to where the field falls.
  CVector Gradiant(const CVector& p) const;

  // World and cell bounds from the sources.
  void Init();
  // Polygonises into Result (and the drawable copy). Returns the cell count,
  // 64-bit (sources far apart make a grid of more cells than an int counts,
  // of which only those near the sources cost anything); -1 without sources;
  // 0, with an empty mesh, for a non-positive level or cell size or a run
  // past the size cap.
  int64_t Calculate();
  // Releases the mesh and the drawable copy.
  void Free();
  // The vertex placement between two corners that cross the level.
  CVector EquiPotentielle(const CVector& P, const CVector& Q, float vP, float vQ, int steps) const;
};

// The squared distance between a and b.
float dist(const CVector& a, const CVector& b);
// The squared distance from p to the segment a-b.
float DistancePointSegment(const CVector& p, const CVector& a, const CVector& b);
// The strength of a tube at p's projection on a-b.
float PotentielPointSegment(const CVector& p, const CVector& a, const CVector& b, float va, float vb);

// The editor's preview set, made when the program loads.
extern CMetaballs METABALLS;
