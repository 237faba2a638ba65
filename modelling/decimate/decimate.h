// Quadric decimation: edge collapses in the order of a quadric error, keeping
// the corner mapping, the textures and reference byte of the faces and the
// bones and weights of the vertices. Open borders stay in place when
// protected. Every entry returns a new object that the caller owns (the source
// stays the caller's); null for a null object or one with a face corner
// outside its vertex array.
#pragma once

#include <vector>

#include "foundation/hugepages.h"
#include "foundation/vector.h"

class CObject3D;

class Simplifyier {
 public:
  struct Vertex {
    CVector p;
    int tstart = 0, tcount = 0;
    int border = 0;
    double q[10] = {};  // a2, ab, ac, ad, b2, bc, bd, c2, cd, d2
    short bones[4] = {};
    float weights[4] = {};
  };
  struct Triangle {
    int v[3] = {};
    float err[4] = {};  // edges 0-1, 1-2, 2-0 and the smallest
    CVector n = {0, 0, 0};
    unsigned char deleted = 0, dirty = 0;
    unsigned char borderFace = 0;
  };
  // What a triangle carries to the result, in a table beside the triangles
  // (same index) so that the collapse tests read compact records.
  struct TriangleAttrs {
    CVector2 uvs[3] = {};
    short texture = 0, texture2 = 0;
    unsigned char reference = 0;
  };
  // A triangle and one of its corners (0-2), in one word: the tables hold
  // fewer than kMaxTriangles triangles.
  struct TriangleRef {
    unsigned tid : 30, tvertex : 2;
  };
  static const int kMaxTriangles = 1 << 30;

  // Fills the tables from obj (corners inside its vertex array, fewer than
  // kMaxTriangles faces, else the tables stay empty); with protectBorders the
  // faces with an open edge never change.
  void load(CObject3D* obj, int protectBorders);
  // The tables of ConvertLinear (obj, dist, mapDist), filled straight from the
  // weld of obj's vertices without making the welded object (obj is changed
  // as that weld changes it); the faces with an open edge are found by the
  // first pass. False, with empty tables, when the weld leaves no face or
  // kMaxTriangles or more.
  bool load_weld(CObject3D* obj, float dist, float mapDist, int protectBorders);
  // Collapses until at most target triangles live, the 100 passes run out or
  // no edge passes the tests. The verbosity flag is not read.
  void simplify_mesh(int target, float aggressiveness, bool verbose);
  // A new object of the tables, vertices split where corner mappings differ.
  CObject3D* get();
  // Trades the tables and work arrays, their room included, with o's.
  void swap_tables(Simplifyier& o);
  // The room of the tables and work arrays in bytes.
  size_t table_bytes() const;

  // In large pages where the kernel allows it: a large mesh's tables are
  // hundreds of megabytes of fresh pages.
  HugeVector<Triangle> triangles;
  HugeVector<TriangleAttrs> attrs;
  HugeVector<Vertex> vertices;
  HugeVector<TriangleRef> refs;
  // Whether the first pass took its errors with border marks already set (a
  // second run): then every error of a moved triangle is taken again.
  bool staleBorders = true;
  // Set by load_weld: the first pass marks the faces with an open edge.
  bool markBorderFaces = false;

  // The steps of the reduction, open to the tests.
  void update_mesh(int pass);
  float calculate_error(int a, int b, CVector& result);
  bool flipped(const CVector& p, int a, int b, const Vertex& va, const Vertex& vb, std::vector<int>& flags);
  void update_uvs(int ia, const Vertex& v, const CVector& p, const std::vector<int>& flags);
  void update_triangles(int ia, const Vertex& v, const std::vector<int>& flags, int& deletedTriangles);
  void compact_mesh();
  // The errors of every triangle's edges, with the reference table filled.
  void edge_errors();

 private:
  void fill(const CObject3D* obj);
  // update_triangles over the references of v, the errors of the edges from
  // ia kept in fanErrors by their other end: the two triangles on such an edge
  // take one error (the error of an edge does not depend on its direction).
  void update_fan(int ia, const Vertex& v, const std::vector<int>& flags, int& deletedTriangles);
  float fan_error(int ia, int other);
  struct EdgeError {
    int other;
    float err;
  };
  std::vector<EdgeError> fanErrors;
  template <class At>
  bool flipped_at(At at, const CVector& p, int ib, const Vertex& va, std::vector<int>& flags) const;
  template <class At>
  void update_uvs_at(At at, const Vertex& v, const CVector& p, const std::vector<int>& flags);
  std::vector<int> scratch;
  std::vector<CVector> positions;
  // The weld's maps, the border walk's counts and the result's corners.
  std::vector<int> where, from, stamp, count, corners;
  std::vector<float> edgeErrors;
};

// The barycentric weights (u, v, w) of p in the triangle a, b, c.
CVector barycentric(const CVector& p, const CVector& a, const CVector& b, const CVector& c);
// u * attrs[0] + v * attrs[1] + w * attrs[2], the weights of p in a, b, c.
CVector interpolate(const CVector& p, const CVector& a, const CVector& b, const CVector& c, const CVector* attrs);
inline float f_min(float a, float b) { return a < b ? a : b; }

// Welds obj in place at SMALLF, the mappings within 0.0005 (0.04 with
// leftShift): corners split by the decimation whose mapping nearly agrees
// share a vertex again. An object the weld would empty is left as it is.
void LinearMappingApprox(CObject3D* obj, bool leftShift = false);

// Whole object: borders protected, aggressiveness 7 / 10; Edges: borders not
// protected, 10. percent of the welded face count is the target.
CObject3D* ReduceSimplyfier(CObject3D* obj, int percent, bool leftShift = false);
CObject3D* ReduceSimplyfierAgressive(CObject3D* obj, int percent, bool leftShift = false);
CObject3D* ReduceSimplyfierEdges(CObject3D* obj, int percent, bool leftShift = false);
// The selected faces (tag2) only; the rest comes back unchanged. Without a
// selected face the message "You must select faces in this edition mode." and
// an unreduced copy.
CObject3D* ReduceSimplyfierSelect(CObject3D* obj, int percent, bool leftShift = false);
CObject3D* ReduceSimplyfierAggressiveSelect(CObject3D* obj, int percent, bool leftShift = false);
CObject3D* ReduceSimplyfierEdgesSelect(CObject3D* obj, int percent, bool leftShift = false);
// In face edition the selected faces through ReduceSimplyfierAgressive,
// otherwise the whole object (Agressive, or Edges for the second).
CObject3D* ReduceSimplyfierAgressiveSelect(CObject3D* obj, int percent, bool faceEdition, bool leftShift = false);
CObject3D* ReduceSimplyfierAgressiveEdgesSelect(CObject3D* obj, int percent, bool faceEdition, bool leftShift = false);
