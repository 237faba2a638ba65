// Procedural volumes: the metaball generator with its balls and tubes, its
// settings and result surface, and the command that builds them from the
// selected objects.
#pragma once

#include "foundation/list.h"
#include "foundation/vector.h"

// What one generator holds at most of each.
enum { METABALLS_MAX_BALLS = 4096, METABALLS_MAX_TUBES = 4096 };

// One ball: centre, radius and sign (a negative ball carves).
struct CMetaBall {
  CVector centre;
  float radius;
  int negative;
};

// One tube between two centres, with a radius at each end.
struct CMetaTube {
  CVector a, b;
  float ra, rb;
  int negative;
};

// A vertex of the result surface: its position first.
struct CMetaVertex {
  CVector Stok;
  CVector Norm;
};

// A triangle of the result surface: its three vertices, in the surface's own
// vertex array.
struct CMetaTriangle {
  CMetaVertex* v[3];
};

struct CMetaballs {
  CList<CMetaBall> balls;
  CList<CMetaTube> tubes;
  // Cleared before a rebuild.
  unsigned char States[2] = {0, 0};
  // The iso-level, and the sampling step (kept x 0.01).
  float Equipotentielle = 0, Step = 0;
  // Cell division of the sampling and the refinement passes.
  float Div = 1;
  int Extra[2] = {0, 0};
  int Iter = 4;
  // The result: nTriangles triangles over nVertices vertices, placed by Origin.
  int nTriangles = 0;
  CMetaTriangle* Triangles = nullptr;
  int nVertices = 0;
  CMetaVertex* Vertices = nullptr;
  CVector Origin{0, 0, 0};

  CMetaballs();
  ~CMetaballs();
  CMetaballs(const CMetaballs&) = delete;
  CMetaballs& operator=(const CMetaballs&) = delete;

  // Empties both lists.
  void Init();
  // Add a ball or tube (positive) or carve one (negative); false, and nothing
  // added, once the generator holds its most.
  bool AddMetaballTube(CVector a, CVector b, float ra, float rb);
  bool SubMetaballTube(CVector a, CVector b, float ra, float rb);
  bool AddMetaball(CVector centre, float radius);
  bool SubMetaball(CVector centre, float radius);
  void SetEquipotentielle(float level, float step);
  // Builds the result surface from the balls and tubes. No surface builder
  // exists in this build: the result is left empty, at the origin.
  void Calculate();
  // Frees the result surface.
  void FreeResult();
};

// The editor's generator, made when the program loads.
extern CMetaballs METABALLS;

// Balls and tubes from the selected objects' oriented boxes. No surface builder
// exists in this build: the information window says "There is nothing to do
// with your selection." and the generator is left as it was.
void MegaFunction();
