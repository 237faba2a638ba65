// MP, the mapping relaxer: a copy of an object's positions, mapping and face
// groups in which the mapping edges of one group are pushed apart where too
// short and pulled in where too long, then fitted into a rectangle. The
// object is only read; callers copy the relaxed (u, v) back themselves.
#pragma once

class CObject3D;
struct CVector2;

class MP {
 public:
  float longest = 0.0f;  // longest mapping edge of the group act measured last
  int nv = 0;
  int nf = 0;
  // Six floats a vertex: x, y, z, u, v and one spare.
  float* vertices = nullptr;
  // The group of each vertex: that of the last face using it, 0 for none.
  int* groups = nullptr;
  // Four ints a face: the three corners and the face's group.
  int* faces = nullptr;

  MP() = default;
  MP(const MP&) = delete;
  MP& operator=(const MP&) = delete;
  ~MP() { Free(); }

  // Copies the object's vertices and faces, a face's group being its tag.
  // False, with the relaxer left empty, for a null object, negative counts,
  // missing arrays, a face corner outside the vertex array or sizes that do
  // not fit the arrays.
  bool init(CObject3D* obj);
  // The same copy with a face's group taken from its selection mark: 1 for a
  // selected face, 0 otherwise.
  bool init2(CObject3D* obj);
  // Relaxes group g: iterations times one linear step (0.9 x the longest edge,
  // factor 0.002) and, with passes >= 1, that many relaxations of the edges
  // longer than the longest; for g >= 1 the group's (u, v) is then fitted
  // into (uA, vA)-(uB, vB). A coordinate that does not vary over the group
  // takes the rectangle's low end (uA or vA).
  void act(int iterations, int passes, int g, float uA, float vA, float uB, float vB);
  // Adds amount to the u (and, independently, the v) of every vertex of group
  // that lies beyond min(a, b) by more than SMALLF, whatever the edge's
  // direction.
  void decal(CVector2 a, CVector2 b, float amount, int group);
  // Every edge of the faces of group shorter than minLength pushes its far
  // side away by (minLength - length) x factor: decal (a, b) of its two ends.
  void linear(float minLength, float factor, int group);
  // Every edge of the faces of group longer than maxLength is pulled in.
  void iterrelax(float maxLength, float factor, int group);
  // Releases the arrays; the relaxer is then empty.
  void Free();

  float u(int i) const { return vertices[6 * i + 3]; }
  float v(int i) const { return vertices[6 * i + 4]; }

 private:
  bool Copy(CObject3D* obj, bool selection);
  void LinearInPlace(float minLength, float factor, int group);
};
