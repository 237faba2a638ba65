// Mesh booleans on the volume tree: the pieces of one mesh's faces inside or
// outside another mesh's volume, the faces touching it and the planes involved.
#pragma once

#include <atomic>   // Required for: std::atomic
#include <memory>   // Required for: std::unique_ptr
#include <utility>  // Required for: std::move
#include <vector>

#include "mesh/booleans/boxtree.h"
#include "mesh/booleans/volumebsp.h"

class CObject3D;

// The pieces of a lying inside b's volume (mode 1) or not inside it (any other
// mode), as a new object, or null when b has no face, no face pair meets or
// no piece is kept. b (or its ghost, child1, in its place) is welded and
// re-triangulated first. orientation
// multiplies b's normals; bias sends pieces lying on b's planes behind them
// (+1) or in front (-1). a and b are only read; bsp's working state is used
// and left empty.
CObject3D* Boolean(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias);
// Boolean of two copies the call takes over: it works on them in place of
// copies of its own and frees them, with the same result.
CObject3D* BooleanOfCopies(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias);
// Both sides: *kept what Boolean would return, *other the rest (possibly
// without faces), b taken as it is. Both null when nothing falls on the kept
// side.
void Boolean2Parts(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias,
                   CObject3D** kept, CObject3D** other);
// The step after a boolean, on one of its parts: a new object (never null
// for a part) with the part's corners at one point welded and its connected
// faces lying in one plane within SMALLF merged and triangulated again. A
// group whose new triangles would not cover exactly its faces keeps its
// faces, so the surface moves by SMALLF at most and the seams stay as they
// were. The part is only read, apart from work fields.
CObject3D* OptimizeBooleanPart(CObject3D* part);
// The same on a part the call takes over and frees, with the same result: its
// records are reordered where they are and go once welded, so that neither a
// copy nor the part stays beside the new triangles.
CObject3D* OptimizeBooleanPartOf(CObject3D* part);
// The orientation under which the volume tree of o's faces holds o's solid:
// the volume its closed surface bounds, whichever way its faces are wound
// (+1 when they look out of it, -1 when they look in). For a surface that
// bounds no volume (open, or flat), the kind says which side is inside: +1
// for an exterior object (Status not 0, faces looking out), -1 for an
// interior one. The booleans take every operand so: an add gives the union of
// the solids, a sub the first less the second, whatever kind a primitive was
// given.
float SolidOrientation(const CObject3D* o);

// Tags a's faces: 0 when a corner lies inside b's volume, -1 otherwise.
// Always true.
bool tagBoolean(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, float orientation);
// The number of distinct planes of the faces of b that meet a's faces.
int NumberOfPlanes(CBSPVolumic* bsp, CObject3D* a, CObject3D* b, int mode, float orientation, float bias);

// The collision pass of the booleans over A and B (world positions, normals
// and corner pointers set): B's faces meeting a face of A get tag 0, the
// others -1; A's faces get 0 when they met one, else -1. Faces are paired through a box
// tree holding every place the triangle test can accept; (anti)parallel faces
// whose places do not meet are not paired. True when any pair met. With
// tree, the box tree over B's faces is left there (a face without such a
// place under its own box).
bool BooleanCollide(CObject3D* A, CObject3D* B, CBoxTree* tree = nullptr);

// The working arrays of a boolean cutting A, after the collision pass: every
// vertex of A, and A's faces that met (tag 0) with their attributes. False
// when the arrays cannot grow.
bool FillWorking(CBSPVolumic* bsp, CObject3D* A);

// Whether points lie in the volume tree of a mesh's faces, without the tree:
// signed ray crossings over a box tree, and the tree's rule for a point
// within bias * SMALLF of a face (behind it with bias > 0, in front with
// bias < 0).
class CInsideTest {
 public:
  // B's world positions and normals must be computed. Tolerances are read now.
  void Build(CObject3D* B, float orientation);
  // The same with a tree already built over B's faces (items face numbers)
  // whose boxes hold each face's box: the faces are taken within their own
  // boxes only.
  void Build(CObject3D* B, float orientation, CBoxTree&& faces);
  // The same in two steps, the tree given after the faces' records (read by
  // others meanwhile).
  void BuildRecords(CObject3D* B, float orientation);
  void Adopt(CBoxTree&& faces) { tree_ = std::move(faces); }
  // True when the tree would be empty (no usable face): every answer false.
  bool Empty() const { return !usable_; }
  bool Inside(const CVector& p, float bias) const;
  // The same for a point of a face whose unit normal is n: the band's rule
  // holds only against faces parallel to it (within SMALLF2), which it lies
  // on; a face crossing them at an angle takes the side it really is on.
  bool Inside(const CVector& p, float bias, const CVector& n) const;
  int Crossings(const double o[3], const double d[3], bool* clear) const;

 private:
  // Made without zeroing: every record's used and tie are written, the rest
  // only read where used is set.
  struct Tri {
    Tri() {}
    double n[3];       // winding normal times the orientation, unit
    float p[3][3];     // corners (the face's own floats: the steps take them in double)
    float plane[4];    // the tree's plane of the face (normal times orientation)
    CBox box;          // of its corners
    bool normal;       // the face's own normal is not short
    bool used;         // a face of the test (corners valid and finite, normal not zero)
  };
  bool Answer(const CVector& p, float bias, const CVector* n) const;
  // Whether the tree would hold face i (its normal not short, its corners
  // acceptable in the tree's order), found when first asked.
  bool Tie(size_t i) const;
  std::vector<Tri> tris_;
  // Per face: 0 not asked yet, 1 the tree would not hold it, 2 it would.
  std::unique_ptr<std::atomic<unsigned char>[]> ties_;
  float orientation_ = 1, smallf3_ = 0;
  CBoxTree tree_;
  bool usable_ = false;
  bool outsideAtInfinity_ = true;
  float smallf_ = 0, smallf2_ = 0;
};
