// What the light projections share: the light and placement checks, facing and
// receiver tests, the cutting scratch (vertex copies and pieces held by a volume
// record so the cutters can grow them), texture coordinates on a receiver face,
// bounded writing into a projection buffer, its index ranges and the draw rule.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <vector>

#include "mesh/booleans/volumebsp.h"
#include "render/api.h"

class CObject3D;
struct CFace;
struct CFaceGROUP;

namespace lightproj {

// Least room the scratch starts with for vertex copies and for pieces.
enum { kScratchFloor = 256 };

// Light n's position (first three floats of its record); false outside the table.
bool LightPosition(const C3DAPIBASE* api, int light, CVector* L);

// Face whose three corners lie in the object's vertex array.
bool FaceValid(const CObject3D* obj, int face);
CVector FaceCentre(const CObject3D* obj, const CFace& f);

// Face tag 1 for the faces turned away from L ((centre - L) . n >= 0), else 0;
// world positions and face normals are read as they stand.
void FacingTags(CObject3D* obj, const CVector& L);

// Plane ratio t = (n.A - n.L) / (n.V - n.L) of V against the plane through A.
inline float PlaneRatio(const CVector& n, const CVector& A, const CVector& L, const CVector& V) {
  return (n.dot(A) - n.dot(L)) / (n.dot(V) - n.dot(L));
}

// A receiver face faces L and some source vertex lies between L and its plane
// (t > threshold).
bool FaceSelected(const CObject3D* receiver, int face, const CObject3D* source, const CVector& L, float threshold);

// The radius cache, computed when negative.
void FillRadius(CObject3D* obj);

// The occluder's frustum from its position C and radius r away from L: P0 =
// C + near * r * dir and four corners at far along the rays from L through
// C +- spread * r * (a0 +- a1).
void Frustum(const CVector& C, float r, const CVector& L, float nearK, float spreadK, float far, CVector out[5]);

// The working arrays of one call, owned by `vol` so that its cutters can grow
// them. Copies are the source vertices (numbers 0 to copies - 1).
struct Scratch {
  CBSPVolumic vol;
  std::vector<int> index;  // buffer vertex of each copy, -1 when none
  int copies = 0;

  ~Scratch();
  // Room for at least this many copies and pieces; false when memory runs out.
  bool Start(int copyCount, int pieceCount);
  // Copies from the object's vertices: local and world positions, mapping.
  void CopyVertices(const CObject3D* obj);
  // Back to the source copies with no piece and no inside flag.
  void Reset();
  // Appends a piece over copies a, b, c (inside mark 0); false without room.
  bool AddPiece(int a, int b, int c, int face);
  // After a cut: the index table follows the record's vertices.
  void Follow();
  // Inside pieces get mark 1 and flag their copies, the others 0: byTree after
  // InOut or InOutNoMap (Code -1 inside), else by ShortFaceInside. Returns the
  // number of inside pieces.
  int Classify(bool byTree);
};

// The mapping of a receiver face at a projected point (from its vertices' Map,
// or Map2 for the light-map coordinates).
struct FaceFrame {
  CVector A, B, C, E, F;
  CVector2 uv[3], lm[3];
  float eb, fc;  // F . (B - A), E . (C - A)

  void Init(const CObject3D* obj, const CFace& f);
  CVector2 Map(const CVector& X) const;
  CVector2 Map2(const CVector& X) const;
};

// Writing into one projection buffer from a start vertex and triangle. The
// interface's own buffers (flat and mapped shadows) grow to what the call
// writes, keeping what they hold, so their room follows the occluder; a
// caller's lent buffer keeps its capacities. What does not fit (or cannot be
// given memory) is skipped, logged once while LOGING is set.
struct Emission {
  CVertexBuffer* vb = nullptr;
  int startVertex = 0, startTriangle = 0;
  int vertices = 0, triangles = 0;  // next numbers
  bool full = false;
  bool grows = false;

  void Begin(const C3DAPIBASE* api, CVertexBuffer* buffer, int vertex, int triangle);
  // Room for this many vertices and triangles from the start in a growing buffer,
  // made in one step (false when it cannot be made); nothing for a lent one.
  bool Reserve(int vertexCount, int triangleCount);
  // The next vertex number, -1 when the buffer is full.
  int Vertex();
  // Triangle (a, c, b): the reverse of the piece's winding; false when a corner
  // has no vertex or the buffer is full.
  bool Triangle(int a, int b, int c);
  // Counts set and buffer unlocked.
  void End();
};

// The casting faces of src (tag 1; with wantMark also face tag2 1; with
// wantClear also a zero secondary tag byte) appended as pieces; false when none.
bool CastingPieces(Scratch* s, const CObject3D* src, bool wantMark, bool wantClear);

// The occluder's source (its child object when it has one) placed by the
// occluder, radius caches of source and receiver filled, world data and facing
// tags; C is the occluder's world position. The world matrix becomes identity.
CObject3D* PlaceSource(C3DAPIBASE* api, CObject3D* occ, CObject3D* recv, const CVector& L, CVector* C);

// Source vertices between L and the plane through A (t > 1 - SMALLF) get tag2
// 1, the casting faces holding one face tag2 1; false when no vertex is in front.
bool FlagInFront(CObject3D* src, const CVector& n, const CVector& A, const CVector& L);

// The group's first face, -1 when it has none in the receiver.
int LeadingFace(const CFaceGROUP* g, const CObject3D* recv);

// Groups sorted into buckets by key, buckets in order of first occurrence,
// groups in list order.
template <class Key>
void Bucket(CList<CFaceGROUP*>* list, Key key, std::vector<long long>* keys,
            std::vector<std::vector<CFaceGROUP*>>* buckets) {
  if (!list) return;
  for (CElement<CFaceGROUP*>* e = list->First; e; e = e->next) {
    if (!e->data) continue;
    const long long k = key(*e->data);
    size_t b = 0;
    while (b < keys->size() && (*keys)[b] != k) ++b;
    if (b == keys->size()) {
      keys->push_back(k);
      buckets->emplace_back();
    }
    (*buckets)[b].push_back(e->data);
  }
}

// Empties the range list (count 0, cursor -1) and clears groups_used.
void ClearRanges(CVertexBuffer* vb);
// Appends a range; fields not given are -1 (numbers) or 0 (slots).
void AppendRange(CVertexBuffer* vb, int indexStart, int indexEnd, int vertexMin, int vertexMax, int nT, int nT2,
                 int nL, int nLV, int pass);

// Statement state 69 not 0 (never set counts as not 0).
bool DrawingProjections(const C3DAPIBASE* api);
// Makes vb current and draws it under depth bias k (k < 0: no bias set).
void Draw(C3DAPIBASE* api, CVertexBuffer* vb, int k);

}  // namespace lightproj
