// Vertex buffers built from meshes: the whole mesh or the faces of one tag, key
// frames into morph streams, edge buffers refilled through their source tables,
// and the unit cube a buffer gets next to its effect.
#include <limits.h>  // Required for: INT_MAX
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"

namespace {

// What a builder may read of a mesh: no vertices or faces when the array is
// missing or the count is not positive.
int VertexCount(const CObject3D* obj) { return obj && obj->Vertices && obj->nVertices > 0 ? obj->nVertices : 0; }
int FaceCount(const CObject3D* obj) { return obj && obj->Faces && obj->nFaces > 0 ? obj->nFaces : 0; }

bool Inside(int v, int count) { return v >= 0 && v < count; }
bool FaceInside(const CFace& f, int count) { return Inside(f.v0, count) && Inside(f.v1, count) && Inside(f.v2, count); }

// Coordinate set 0 comes from the faces' corners: asked for, but not from the vertices.
bool CornerMapping(int format) { return (format & VB_TEX0) && !(format & VB_MAPPING); }

// The builders' format word. Init keeps an attached effect, so its flag stays too;
// without it the draw would take the buffer for one without an effect.
int BuiltFormat(const CVertexBuffer* vb, int format) {
  return format | (vb->effect ? (vb->format & VB_EFFECT) : 0);
}

// Mesh vertex v into buffer vertex n, the attributes the format asks for.
void CopyVertex(CVertexBuffer* vb, int n, const CVertex& v, int format, bool alternative) {
  const bool transformed = (format & VB_TRANSFORMED) != 0;
  vb->SetVertex(n, transformed ? v.Calc : v.Stok);
  if (format & VB_MAPPING) {
    vb->SetTexCoo(n, v.Map);
    if (format & VB_TEX1) vb->SetTexCoo2(n, v.Map2);
  }
  if (format & VB_NORMALS) vb->SetNormal(n, transformed ? v.NormCalc : v.Norm);
  if (format & VB_COLOURS) {
    // The alternative colour is Stok0 with its alpha in coef.
    if (alternative)
      vb->SetColor(n, v.Stok0.x, v.Stok0.y, v.Stok0.z, v.coef);
    else
      vb->SetColor(n, v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, v.Diffuse.a);
  }
  if (format & VB_SKINNING) {
    CopyVertexSkin(vb, n, v);
  }
}

// Target 0 is the base arrays, target n morph stream n - 1, which must exist.
bool TargetExists(const CVertexBuffer* vb, int target) {
  if (target == 0) return true;
  if (target < 0) return false;  // before the subtraction: any int may come in
  const int s = target - 1;
  return s < vb->stream_count && vb->stream_positions && vb->stream_positions[s];
}

// Sends what the refill wrote: the interleaved vertices, or only the stream.
void UploadSelected(CVertexBuffer* vb) {
  if (vb->locked_stream == -1)
    vb->UnlockVertices();
  else
    vb->UnlockStream();
}

// The edge buffer refill: position from the vertex source_vertex[i], normal from
// the face source_face[i] (a negative entry is ~face, its normal negated).
void FillFromSources(CVertexBuffer* vb, int target, const CObject3D* obj, CVector CVertex::*position,
                     CVector CFace::*normal) {
  vb->locked_stream = -1;
  if (!obj || !vb->source_vertex || !vb->source_face || !TargetExists(vb, target)) return;
  const int nv = VertexCount(obj), nf = FaceCount(obj);
  vb->locked_stream = target - 1;
  for (int i = 0; i < vb->vertex_capacity; ++i) {
    const int v = vb->source_vertex[i];
    CVector p = {0, 0, 0};
    if (Inside(v, nv)) p = obj->Vertices[v].*position;
    vb->SetVertex(i, p);

    const int f = vb->source_face[i];
    const int face = f < 0 ? ~f : f;
    CVector n = {0, 0, 0};
    if (face < nf) {
      n = obj->Faces[face].*normal;
      if (f < 0) n.neg();
    }
    vb->SetNormal(i, n);
  }
  UploadSelected(vb);
}

}  // namespace

// A skinned mesh keeps four weights in the colour and four 16-bit bone numbers in
// the second mapping; the low byte of each is the bone.
void CopyVertexSkin(CVertexBuffer* vb, int n, const CVertex& v) {
  unsigned short bones[4];
  static_assert(sizeof bones == sizeof v.Map2, "four 16-bit bone numbers fill the second mapping");
  memcpy(bones, &v.Map2, sizeof bones);
  const float w[4] = {v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, v.Diffuse.a};
  for (int k = 0; k < 4; ++k) {
    vb->SetMatrixIndex(n, k, bones[k] & 0xFF);
    vb->SetWeights(n, k, w[k]);
  }
}

void CVertexBuffer::CreateFrom2(CObject3D* obj, int word) {
  const int nv = VertexCount(obj);
  const int nf = FaceCount(obj);
  if (nv == 0 || nf > INT_MAX / 3) return;

  groups_used = 0;
  format = BuiltFormat(this, word);
  int streams = 0;
  if (word & VB_KEY_STREAMS)
    streams = obj->nKeys < 0 ? 0 : obj->nKeys > MAX_KEYS ? MAX_KEYS : obj->nKeys;
  else if ((word & VB_MORPH) && (word & VB_NORMALS))
    streams = 1;
  Init(nv, 3 * nf, streams);
  locked_stream = -1;

  const bool alternative = (word & VB_ALTERNATIVE_COLOUR) != 0;
  for (int i = 0; i < nv; ++i) CopyVertex(this, i, obj->Vertices[i], word, alternative);

  // One stream a key frame (Init made them only with the morph bit). A missing key
  // frame leaves its stream zero and does not send it.
  if (word & VB_KEY_STREAMS) {
    for (int k = 0; k < stream_count; ++k) {
      const CShortVertex* key = obj->Keys[k];
      if (!key) continue;
      LockStream(k);
      for (int i = 0; i < nv; ++i) {
        SetNormal(i, key[i].Norm);
        SetVertex(i, key[i].Stok);
      }
      UnlockStream();
    }
  }

  // A face with a corner outside the mesh becomes the empty triangle 0, 0, 0, so
  // that triangle j stays face j and no index points outside the buffer.
  const bool corner = CornerMapping(word);
  for (int j = 0; j < nf; ++j) {
    const CFace& f = obj->Faces[j];
    if (!FaceInside(f, nv)) {
      SetIndices(j, 0, 0, 0);
      continue;
    }
    SetIndices(j, f.v0, f.v1, f.v2);
    // A vertex shared by several faces keeps the corner of the last of them.
    if (corner) {
      SetTexCoo(f.v0, f.mp0);
      SetTexCoo(f.v1, f.mp1);
      SetTexCoo(f.v2, f.mp2);
    }
  }

  UnlockVertices();
  locked_stream = -1;
  UnlockIndices();
}

void CVertexBuffer::CreateFrom(CObject3D* obj, int tag, int word) {
  const int nv = VertexCount(obj);
  if (nv == 0) return;
  const int nf = FaceCount(obj);
  CVertex* vertices = obj->Vertices;

  // Marks the vertices of the faces of the tag; a face with a corner outside the
  // mesh is not taken.
  for (int i = 0; i < nv; ++i) vertices[i].flags = 0;
  int faces = 0;
  for (int j = 0; j < nf; ++j) {
    const CFace& f = obj->Faces[j];
    if (f.tag != tag || !FaceInside(f, nv)) continue;
    vertices[f.v0].flags = vertices[f.v1].flags = vertices[f.v2].flags = 1;
    ++faces;
  }
  int marked = 0;
  for (int i = 0; i < nv; ++i) marked += vertices[i].flags == 1;
  if (faces == 0 || marked == 0 || faces > INT_MAX / 3) return;

  // New numbers of the marked vertices, in mesh order.
  int* number = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(nv)));
  if (!number) return;
  for (int i = 0, next = 0; i < nv; ++i) number[i] = vertices[i].flags == 1 ? next++ : -1;

  format = BuiltFormat(this, word);
  Init(marked, 3 * faces, 0);
  for (int i = 0; i < nv; ++i)
    if (number[i] >= 0) CopyVertex(this, number[i], vertices[i], word, false);

  const bool corner = CornerMapping(word);
  for (int j = 0, t = 0; j < nf; ++j) {
    const CFace& f = obj->Faces[j];
    if (f.tag != tag || !FaceInside(f, nv)) continue;
    const int a = number[f.v0], b = number[f.v1], c = number[f.v2];
    SetIndices(t++, a, b, c);
    if (corner) {
      SetTexCoo(a, f.mp0);
      SetTexCoo(b, f.mp1);
      SetTexCoo(c, f.mp2);
    }
  }

  UnlockVertices();
  UnlockIndices();
  free(number);
}

void CVertexBuffer::FillMorphStream(int target, CObject3D* obj, int key) {
  locked_stream = -1;
  const int nv = VertexCount(obj);
  if (nv == 0 || !TargetExists(this, target) || key < 0 || key >= obj->nKeys || key >= MAX_KEYS || !obj->Keys[key])
    return;
  const CShortVertex* frame = obj->Keys[key];
  const int n = nv < vertex_capacity ? nv : vertex_capacity;
  locked_stream = target - 1;
  for (int i = 0; i < n; ++i) {
    SetVertex(i, frame[i].Stok);
    if (format & VB_NORMALS) SetNormal(i, frame[i].Norm);
  }
  UploadSelected(this);
}

void CVertexBuffer::FillMorphStreamEDGESDG(int target, CObject3D* obj) {
  FillFromSources(this, target, obj, &CVertex::Stok, &CFace::Norm);
}

void CVertexBuffer::FillMorphStreamEDGESDGCalc(int target, CObject3D* obj) {
  FillFromSources(this, target, obj, &CVertex::Calc, &CFace::NormCalc);
}

void CVertexBuffer::BasicEffect() {
  CObject3D* cube = new CObject3D;
  cube->Cube(1, 1, 1);
  CreateFrom2(cube, VB_POSITIONS | VB_COLOURS | VB_TEX0 | VB_MAPPING);
  DeleteObject(cube);
}
