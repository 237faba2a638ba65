// CGenerator, the mesh builder: vertices and triangles gathered from several
// objects (or one triangle at a time) into two arrays of fixed capacity, then
// turned into a new CObject3D.
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"

class CObject3D;
struct CFace;
struct CVertex;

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

  // Appending (builder.cpp).
  void Add(CObject3D* obj);
  void AddCalc(CObject3D* obj);
  void AddMatrix(CObject3D* obj, CMatrix M);
  void AddInverse(CObject3D* obj);
  void AddSelected(CObject3D* obj, int tag);
  void AddSelectedCalc(CObject3D* obj, int tag);
  void AddPlanar(CObject3D* obj);
  void AddPlanarMod(CObject3D* obj);
  void AddConvertingFaceMappingToPerVertexMapping(CObject3D* obj);
  void AddMinimized(CObject3D* obj);
  void AddMinimizedVerticesIndexing(CObject3D* obj, float tol);
  void AddTri(CVector& p0, CVector& p1, CVector& p2);
  void AddTriNorm(CVector& p0, CVector& n0, CVector& p1, CVector& n1, CVector& p2, CVector& n2);
  void AddWithOptimization(CObject3D* obj);
  void TagObjetCoplanarFaces(CObject3D* obj, int face, int ref, int value);

  // Results (builder.cpp).
  void SetFaces();
  CObject3D* pResObjet();
  CObject3D* pResObjetMap2();
  CObject3D ResObjet();

  // Topology, tagging and ordering of the held faces (builder_topo.cpp).
  int Face_01(int c);
  int Face_12(int c);
  int Face_20(int c);
  int iFace_01(int c);
  int iFace_12(int c);
  int iFace_20(int c);
  int Faces_01(int n, int* list, int* count);
  int Faces_12(int n, int* list, int* count);
  int Faces_20(int n, int* list, int* count);
  bool EdgeConfondue(int a, int b, int c, int d);
  void SetTopo();
  void TagCoplanarFaces(int c, int ref, int value);
  void TagCoplanarFacesTopo(int c, int ref, int value);
  void TagALLRecCoplanarFaces(int c, int ref, int value, int unused);
  void TagRecursNearToNear(int c, int unused, int value);
  void TagAllCoplanarFaces(int c, int value, int max);
  int FacePresent(int a, int b, int c);
  int FaceWithEdges(int a, int b);
  int FaceWithEdges(int a, int b, int skip);
  int nbFaceWithEdges(int a, int b);
  void Tri(CVector p);
  void Tric(CVector p);
};

// A generator with arrays of the given capacities (vertex flags cleared);
// null when an allocation fails or a capacity is negative.
CGenerator* NewGenerator(int nVerticesMax, int nFacesMax);
// Releases both arrays and the record (null: nothing).
void DeleteGenerator(CGenerator* g);

// The unit normal of a face from the vertex array; 1 when written, 0 when every
// pivot corner gives an edge or normal shorter than 0.001.
int FaceNormal(CFace* face, CVertex* vertices);
