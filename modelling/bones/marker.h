// The marker probe of the nodal generators: a sphere placed in a mesh, its
// faces tested against the boxes of the mesh's faces, the touching marker
// faces gathered into openings with their centres and sizes.
#pragma once

#include <vector>

#include "foundation/vector.h"     // Required for: CVector
#include "mesh/booleans/boxtree.h"  // Required for: CBoxTree

struct CFace;
class CObject3D;

// Stretch of the marker in x and z.
constexpr float KF_IMF = 1.1f;
enum { MARKER_MAX_OPENINGS = 128, MARKER_MAX_RELAX_STEPS = 64 };

// The working values of the probes over one mesh and one marker. The caller
// fills Connected and the face boxes (MarkerBoxObj) of the mesh; the probes
// write the rest. The hit marks stay until the next probe (the caller clears
// them after using an opening).
struct MarkerMarks {
  std::vector<unsigned char> Connected;  // per mesh face: 1 takes part
  std::vector<CVector> BoxMin, BoxMax;   // per mesh face
  std::vector<unsigned char> Band;       // per mesh face: box meets the height band
  std::vector<unsigned short> Hit;       // per mesh face: 1 + the last marker face that hit it
  std::vector<unsigned short> HitFlag;   // per marker face
  std::vector<unsigned short> GroupMark; // per marker face
  // Face boxes as a tree (built at the first probe from BoxMin and BoxMax);
  // Reset() after changing the boxes.
  CBoxTree Tree;
  bool TreeBuilt = false;
  void Reset() { TreeBuilt = false; }
  // Connected 1 and MarkerBoxObj for every face of mesh; marks cleared.
  void Prepare(CObject3D* mesh);
};

// Box of the face's three placed corner positions (Calc), from min 10000 and
// max -10000.
void MarkerBox(CFace* face, CVector& min, CVector& max);
// The same on the corner positions (Stok).
void MarkerBoxObj(CFace* face, CVector& min, CVector& max);

// One probe at point with radius: the marker placed as an ellipsoid of radii
// 1.1 r, r, 1.1 r about the point, mesh faces tagged and hit-marked, the mean
// centre of the touched boxes returned (the point when nothing is touched).
// The direction is not used. Nothing (the point) when the marks do not fit
// the objects or a face corner lies outside its vertex array.
CVector IntersectMarkerFaces(CVector point, CVector direction, float radius, CObject3D* marker, CObject3D* mesh,
                             MarkerMarks& marks);
// Probes again from each result until a step is shorter than 0.1 r, longer
// than the one before, or 64 probes were made; the marks of the last probe
// stay.
CVector IntersectMarkerFacesRelax(CVector point, CVector direction, float radius, CObject3D* marker,
                                  CObject3D* mesh, MarkerMarks& marks);
// Openings of the last probe: the number found (at most 128, later ones are
// dropped), their centres (of the mesh faces met there, zero for none) and
// sizes (diagonal of the opening's box on the unit marker); every mesh face
// met through opening k (from 0) gets tag k + 1, the others 0; the marker
// faces of every opening end with tag 0. Nothing (0) when the marks do not
// fit the objects.
int GetSelectedGroupNodes(CObject3D* marker, CObject3D* mesh, CVector* centres, float* sizes, MarkerMarks& marks);

// Face f and every face of tag 0 with a non-zero group mark connected to it
// through such faces take tag. Nothing when f's tag is not 0, its mark is 0
// or tag is 0. groupMark has one entry per face.
void TagCloseToCloseFaces2(CObject3D* obj, int face, int tag, const unsigned short* groupMark);
