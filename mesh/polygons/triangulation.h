// Polygon triangulation: outlines (CFigure) and outlines with holes cut into
// triangles (CShortFace) over a destination vertex array that receives copies.
#pragma once

#include <stdint.h>  // Required for: int32_t, uint8_t

#include <atomic>  // Required for: the call counter shared by worker threads

#include "foundation/list.h"
#include "foundation/vector.h"
#include "mesh/polygons/figure.h"

struct CVertex;

// A triangle of the triangulation (indices into the destination vertex array).
struct CShortFace {
  int32_t n0, n1, n2;
  int16_t nT;   // texture index
  int16_t nT2;  // second texture index
  int32_t nL;   // light-map index
  int32_t nLV;  // light-map vector index
  int16_t tag;
  uint8_t ref;
};

// Where a triangulation writes: vertex copies and triangles with their counts.
// Both arrays grow (realloc) when full, so a caller may start from empty arrays
// or from malloc'ed ones with their capacities and keep passing the same output
// to several calls. Failed is set when an allocation fails; nothing is written
// past either array. Release with Free.
struct CTriangulationOutput {
  CVertex* Vertices = nullptr;
  int nVertices = 0;
  int VerticesCapacity = 0;
  CShortFace* Faces = nullptr;
  int nFaces = 0;
  int FacesCapacity = 0;
  bool Failed = false;
  // Vertices lies in a block of the caller's, which the output never grows
  // nor frees: once full, the vertices move to an array of the output's own
  // (and this turns false).
  bool Borrowed = false;

  void Free();
  // Room for more vertices past nVertices; false (Failed set) when the array
  // cannot grow.
  bool RoomForVertices(int more);
};

// Tolerances and switches of one call, read once at its start so that calls on
// several threads never share them.
struct CTriangulationContext {
  float eps;     // small tolerance (SMALLF)
  float tol;     // length and parameter tolerance (SMALLF2)
  float near2;   // occurrence distance (SMALLF2)
  float tiny3;   // hole size limit (SMALLF3)
  int fordegen;  // OPTIMIZE_FORDEGEN
};

// The context from the current tolerances and OPTIMIZE_FORDEGEN.
CTriangulationContext TriangulationContext();

// When non-zero the final fan looks for an apex giving no degenerate triangle.
// Set by the main thread only, around its own calls.
extern int OPTIMIZE_FORDEGEN;
// Grows by one at every Triangularisation0.
extern std::atomic<int> count_number_of_triangularisation;
// Set to 1 by callers whose re-triangulation of a mesh failed, for the user to
// report; several vertex-buffer workers may set it at once.
extern std::atomic<unsigned char> TRIANGULARISATION_ERROR;

// Entry points. Each takes its tolerances from ctx, or from the globals at its
// start when ctx is null. The result is false when a closing fan triangle is
// turned against N (or on an allocation failure, out->Failed).
bool TriangularisationSimple(CVertex* V, CFigure* f, CVector N, CTriangulationOutput* out, int nT, int nT2, int nL,
                             uint8_t ref, int tag, const CTriangulationContext* ctx = nullptr);
bool TriangularisationSimple2(CVertex* V, CFigure* f, CVector N, CTriangulationOutput* out, int nT, int nT2, int nL,
                              int nLV, uint8_t ref, int tag, const CTriangulationContext* ctx = nullptr);
// As TriangularisationSimple, with an ear also needing equal vertex tag at its
// middle and last corner and the other value at its first.
bool TriangularisationSimpleTag(CVertex* V, CFigure* f, CVector N, CTriangulationOutput* out, int nT, int nT2, int nL,
                                uint8_t ref, int tag, const CTriangulationContext* ctx = nullptr);

// Outer outline and holes, in any order; the list is emptied.
bool Triangularisation0(CVertex* V, CList<CFigure>* figures, CVector N, CTriangulationOutput* out, int nT, int nT2,
                        int nL, uint8_t ref, int tag, const CTriangulationContext* ctx = nullptr);
bool Triangularisation(CVertex* V, CList<CFigure>* figures, CVector N, CTriangulationOutput* out, int nT, int nT2,
                       int nL, uint8_t ref, const CTriangulationContext* ctx = nullptr);
// Triangularisation of one outline of n points given as an array (pts may
// change).
bool TriangularisationOutline(CVertex* V, int* pts, int n, CVector N, CTriangulationOutput* out, int nT, int nT2,
                              int nL, uint8_t ref, const CTriangulationContext* ctx = nullptr);
bool Triangularisation2(CVertex* V, CList<CFigure>* figures, CVector N, CTriangulationOutput* out, int nT, int nT2,
                        int nL, int nLV, uint8_t ref, int tag, const CTriangulationContext* ctx = nullptr);

// Tests over an outline's points (ctx null: the current tolerances).
// Some outline point lies inside the clockwise triangle a, b, c.
bool TRIANGULARISATION_PointsInsideTriangle(CVertex* V, CFigure* f, CVector N, int a, int b, int c,
                                            const CTriangulationContext* ctx = nullptr);
// Segment a-b meets an edge of the outline (touching counts when inclusive).
bool TRIANGULARISATION_NouveauSegmentIntersectionnant(CVertex* V, CFigure* f, CVector N, int a, int b, bool inclusive,
                                                      const CTriangulationContext* ctx = nullptr);
// The outline has points strictly on both sides of the line a-b.
bool TRIANGULARISATION_PlanSecant2(CVertex* V, CFigure* f, int a, int b, CVector N,
                                   const CTriangulationContext* ctx = nullptr);
// Some point other than e1 and e2 has A x + B y + C z + D > eps.
bool TRIANGULARISATION_PlanSecant(CVertex* V, CFigure* f, float A, float B, float C, float D, int e1, int e2,
                                  const CTriangulationContext* ctx = nullptr);
// 1 when point i occurs more than once in f or is a needle between a and b.
int FIGURE_Recurence(CFigure* f, CVertex* V, int i, int a, int b);
// Occurrence count of point i in f (the first point counted twice).
int FIGURE_Recurence(CFigure* f, CVertex* V, int i);
