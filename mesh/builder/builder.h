// CGenerator, the mesh builder: vertices and triangles gathered from several
// objects (or one triangle at a time) into two arrays of fixed capacity, then
// turned into a new CObject3D.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"

class CObject3D;
struct CFace;
struct CVertex;

// The records of an AddCalc: the vertex's Calc and NormCalc as its position and
// normal, with its mappings, colour and marks; the face's fields with its
// NormCalc and tag2. Other fields of d are left as they are.
void CopyVertexCalc(CVertex& d, const CVertex& s);
void CopyFaceCalc(CFace& d, const CFace& s);

// A plain record: whoever creates a generator allocates and releases its two
// arrays (NewGenerator / DeleteGenerator do both); the members never grow them.
struct CGenerator {
  int nVertices;
  int nFaces;
  CVertex* Vertices;
  CFace* Faces;
  int nVerticesMax;
  int nFacesMax;
  int SearchStart;  // first face of the face searches; negative: 0

  // Appending (builder.cpp). Every append fills only the free slots: records
  // that do not fit are skipped, and a face is dropped (the later faces close up)
  // when one of its corners lies outside the source's vertex array or names a
  // vertex that did not fit. The object's vertex and face marks are scratch.
  void Add(CObject3D* obj);
  // World coordinates (Calc, NormCalc; the faces' NormCalc and tag2).
  void AddCalc(CObject3D* obj);
  // Writes the object's Calc and NormCalc through M, then as AddCalc (flags kept).
  void AddMatrix(CObject3D* obj, CMatrix M);
  // Corners stored as v0, v2, v1.
  void AddInverse(CObject3D* obj);
  // The faces whose tag is the given value and the vertices they use (tag 1).
  void AddSelected(CObject3D* obj, int tag);
  void AddSelectedCalc(CObject3D* obj, int tag);
  // One coplanar group at a time (groups in the faces' tag2), vertices shared
  // only inside a group.
  void AddPlanar(CObject3D* obj);
  // Every face with vertices of its own, its texture coordinates moved by whole
  // units: u - (trunc(smallest u of the face) + 1), and the same for v.
  void AddPlanarMod(CObject3D* obj);
  // One coplanar group at a time (groups in the faces' tag), the first face of a
  // group to use a vertex giving its Map; the object's vertex Map is overwritten.
  void AddConvertingFaceMappingToPerVertexMapping(CObject3D* obj);
  // World coordinates; faces with two equal corners, a degenerate recomputed
  // normal or one against the face's NormCalc are dropped.
  void AddMinimized(CObject3D* obj);
  // The same over the object welded at tol (the object is reordered and loses its
  // keys), each vertex reusing the held vertex of highest index closer than tol.
  void AddMinimizedVerticesIndexing(CObject3D* obj, float tol);
  // One triangle; nothing when 3 vertices or 1 face do not fit.
  void AddTri(CVector& p0, CVector& p1, CVector& p2);
  void AddTriNorm(CVector& p0, CVector& n0, CVector& p1, CVector& n1, CVector& p2, CVector& n2);
  // Numbers the object's coplanar groups in the faces' tag2; appends nothing.
  void AddWithOptimization(CObject3D* obj);
  // Coplanar fill of the object's face tag from face, by normal against face ref;
  // a value of 0 or a face outside the object does nothing.
  void TagObjetCoplanarFaces(CObject3D* obj, int face, int ref, int value);

  // Results (builder.cpp). The objects belong to the caller; pResObjet and
  // pResObjetMap2 are identical and at the origin. SetFaces leaves the pointers
  // of a corner outside the held vertices null.
  void SetFaces();
  CObject3D* pResObjet();
  CObject3D* pResObjetMap2();
  CObject3D ResObjet();

  // Builder script (builder_script.cpp): runs the text on copies of up to four
  // operand objects and appends the mesh left in its result register.
  void ReadScript(char* script, CObject3D* a, CObject3D* b, CObject3D* c, CObject3D* d);
  void ReadScript(char* script);
  void ReadScript(char* script, CObject3D* a);
  void ReadScript(char* script, CObject3D* a, CObject3D* b);
  void ReadScript(char* script, CObject3D* a, CObject3D* b, CObject3D* c);
  // The operation code of a word (0 unknown, -1 "END") and its register code
  // (-1 for a word naming no register).
  static int WitchOp(char* word);
  static int WitchRes(char* word);
  // The token at *pos (up to the next blank or line feed, at most 1023
  // characters kept) in a per-thread buffer; *pos moves past the separator.
  static char* ParseScript(char* text, int* pos);
  static char* ParseScript(char* text, int* pos, int length);

  // Topology, tagging and ordering of the held faces (builder_topo.cpp).
  // Neighbour across an edge: the first other face holding it reversed, -1 none;
  // the i forms give the second such face.
  int Face_01(int c);
  int Face_12(int c);
  int Face_20(int c);
  int iFace_01(int c);
  int iFace_12(int c);
  int iFace_20(int c);
  // Faces holding the reversed edge or an edge along its line; list needs room
  // for nFaces entries (null: counted only). Returns the count too.
  int Faces_01(int n, int* list, int* count);
  int Faces_12(int n, int* list, int* count);
  int Faces_20(int n, int* list, int* count);
  // Whether a-b lies along the line of c-d (false for vertices not held).
  bool EdgeConfondue(int a, int b, int c, int d);
  // Fills f01, f12, f20 of every held face (-1 none).
  void SetTopo();
  // Flood fills of the face tag (value 0 does nothing); the normal of each face
  // entered is compared with face ref's. The Topo form walks SetTopo's fields.
  void TagCoplanarFaces(int c, int ref, int value);
  void TagCoplanarFacesTopo(int c, int ref, int value);
  void TagALLRecCoplanarFaces(int c, int ref, int value, int unused);
  void TagRecursNearToNear(int c, int unused, int value);
  // Face c and at most max other faces in its plane, connected or not.
  void TagAllCoplanarFaces(int c, int value, int max);
  // These four search from face max(SearchStart, 0).
  int FacePresent(int a, int b, int c);
  int FaceWithEdges(int a, int b);
  int FaceWithEdges(int a, int b, int skip);
  int nbFaceWithEdges(int a, int b);
  // Reorder the held faces by increasing key in coef: the farthest corner from p
  // (Tri) or the distance of the centre (Tric); a face with a corner outside the
  // held vertices sorts last.
  void Tri(CVector p);
  void Tric(CVector p);
};

// Records the generator holds, within its capacities (0 without an array).
inline int HeldVertices(const CGenerator& g) {
  if (!g.Vertices || g.nVertices <= 0) return 0;
  return g.nVertices < g.nVerticesMax ? g.nVertices : g.nVerticesMax;
}
inline int HeldFaces(const CGenerator& g) {
  if (!g.Faces || g.nFaces <= 0) return 0;
  return g.nFaces < g.nFacesMax ? g.nFaces : g.nFacesMax;
}

// A generator with arrays of the given capacities (vertex flags cleared);
// null when an allocation fails or a capacity is negative.
CGenerator* NewGenerator(int nVerticesMax, int nFacesMax);
// Grows g's arrays to at least the given capacities, keeping what they hold
// (new vertex flags cleared); false, g unchanged, without memory.
bool GrowGenerator(CGenerator* g, int nVerticesMax, int nFacesMax);
// Releases both arrays and the record (null: nothing).
void DeleteGenerator(CGenerator* g);
// *gen emptied, replaced first by a new one when it is null or holds fewer
// than the given vertices or faces; null (and *gen null) without memory.
CGenerator* GeneratorRoom(CGenerator** gen, int nVertices, int nFaces);

// The unit normal of a face from the vertex array (which must hold its corners);
// 1 when written, 0 when every pivot corner gives an edge or normal shorter than
// 0.001 (Norm left as it was).
int FaceNormal(CFace* face, CVertex* vertices);
