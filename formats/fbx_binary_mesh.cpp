// Binary FBX mesh and cluster compilation: the geometry read for one FBX
// geometry becomes a mesh object (vertices split along UV seams), and a skin
// cluster's weights go to the compiled vertices.
#include <string.h>  // Required for: memcpy

#include <algorithm>
#include <vector>

#include "formats/fbx_document.h"
#include "mesh/object/object3d.h"

namespace {

// Entry i of a list: the last entry past the end, 0 for an empty list.
struct IndexList {
  std::vector<int> v;
  explicit IndexList(CList<int>& l) {
    v.reserve(l.Count());
    for (CElement<int>* e = l.First; e; e = e->next) v.push_back(e->data);
  }
  int operator[](int i) const {
    if (v.empty()) return 0;
    if (i < 0) return v.front();
    return i < (int)v.size() ? v[i] : v.back();
  }
};

bool FaceInside(const FBXTempFace& f, int n) {
  return f.v0 >= 0 && f.v0 < n && f.v1 >= 0 && f.v1 < n && f.v2 >= 0 && f.v2 < n;
}

CVector2 UVAt(const CVector2* uv, int n, int i) {
  if (!uv || i < 0 || i >= n) return CVector2{{0}, {0}};
  return uv[i];
}

// Records of an object that the compilation writes whole, each once: every
// record is set blank (as a new array's) where it is first written, with no
// clearing pass before. The blank vertex has no bones, colour or mark, as the
// compiled mesh's vertices must; faces point at their corners as written.
void UnclearedRecords(CObject3D* o, int nv, int nf) {
  o->Vertices = nv > 0 ? new CVertex[nv] : nullptr;
  o->Faces = nf > 0 ? new CFace[nf] : nullptr;
  o->nVertices = nv > 0 ? nv : 0;
  o->nFaces = nf > 0 ? nf : 0;
  o->Status = 0;
}

template <class T>
inline void Blank(T& r) {
  static const T kBlank{};
  memcpy(static_cast<void*>(&r), &kBlank, sizeof(T));
}

}  // namespace

CObject3D* FBXBinary::CompileMesh() {
  IndexList materials(MaterialIndexes), textures(TextureIndexes);
  const int nv = nTempVertices > 0 && TempVertices ? nTempVertices : 0;
  int nf = TempFaces ? nTempFaces : 0;
  CObject3D* result = nullptr;
  if (!ByPolygonVertex || !TempUV) {
    int kept = 0;
    for (int i = 0; i < nf; ++i) kept += FaceInside(TempFaces[i], nv);
    result = new CObject3D();
    UnclearedRecords(result, nv, kept);
    for (int i = 0; i < nv; ++i) {
      CVertex& v = result->Vertices[i];
      Blank(v);
      v.Stok = TempVertices[i];
      v.tag2 = i;
      v.Map = UVAt(TempUV, nTempUV, i);
    }
    int k = 0;
    for (int i = 0; i < nf; ++i) {
      const FBXTempFace& t = TempFaces[i];
      if (!FaceInside(t, nv)) continue;  // a corner outside the vertices drops the triangle
      CFace& f = result->Faces[k++];
      Blank(f);
      f.Init(t.v0, t.v1, t.v2);
      f.v[0] = result->Vertices + t.v0;
      f.v[1] = result->Vertices + t.v1;
      f.v[2] = result->Vertices + t.v2;
      f.nT = (short)materials[i];
      f.nT2 = (short)textures[i];
    }
  } else {
    if (UVIndexes.empty()) {
      for (int i = 0; i < nf; ++i)
        for (int c = 0; c < 3; ++c) TempFaces[i].uvIndex[c] = 3 * i + c;
    }
    // The vertices the seams add, counted first: the comparisons are always with
    // a control point's own vertex, so its UV and use count tell.
    std::vector<CVector2> seen(nv);
    std::vector<int> uses(nv, 0);
    long long splits = 0;
    int kept = 0;
    for (int i = 0; i < nf; ++i) {
      const FBXTempFace& t = TempFaces[i];
      if (!FaceInside(t, nv)) continue;
      ++kept;
      const int corner[3] = {t.v0, t.v1, t.v2};
      for (int c = 0; c < 3; ++c) {
        const CVector2 m = UVAt(TempUV, nTempUV, t.uvIndex[c]);
        const float du = seen[corner[c]].u - m.u, dv = seen[corner[c]].v - m.v;
        if (uses[corner[c]] > 0 && du * du + dv * dv > SMALLF) {
          ++splits;
        } else {
          seen[corner[c]] = m;
          ++uses[corner[c]];
        }
      }
    }
    if (nv + splits > 0x7FFFFFFF) splits = 0, kept = 0, nf = 0;
    CObject3D* work = new CObject3D();
    UnclearedRecords(work, (int)(nv + splits), kept);
    work->nVertices = nv;
    for (int i = 0; i < nv; ++i) {
      CVertex& v = work->Vertices[i];
      Blank(v);
      v.Stok = TempVertices[i];
      v.tag2 = i;
    }
    // The same walk again, writing: the uses of each control point's own vertex
    // counted anew (the records' marks stay blank).
    std::fill(uses.begin(), uses.end(), 0);
    CVertex* const V = work->Vertices;
    int p = 0;
    size_t marker = 0;
    int k = 0;
    for (int i = 0; i < nf; ++i) {
      FBXTempFace& t = TempFaces[i];
      if (FaceInside(t, nv)) {
        int corner[3] = {t.v0, t.v1, t.v2};
        for (int c = 0; c < 3; ++c) {
          const int v = corner[c];
          const CVector2 m = UVAt(TempUV, nTempUV, t.uvIndex[c]);
          CVertex& vv = V[v];
          const float du = vv.Map.u - m.u, dv = vv.Map.v - m.v;
          if (uses[v] > 0 && du * du + dv * dv > SMALLF) {
            const int w = work->nVertices++;
            CVertex& nw = V[w];
            Blank(nw);
            nw.Stok = V[v].Stok;
            nw.tag2 = v;
            corner[c] = w;
          } else {
            ++uses[v];
          }
          V[corner[c]].Map = m;
        }
        CFace& f = work->Faces[k++];
        Blank(f);
        f.Init(corner[0], corner[1], corner[2]);
        f.v[0] = V + corner[0];
        f.v[1] = V + corner[1];
        f.v[2] = V + corner[2];
        f.tag = 0;
        f.tag2 = 0;
        f.tag3 = 0;
        f.nT = (short)materials[p];
        f.nT2 = (short)textures[p];
      }
      if (marker < UVIndexes.size()) p += UVIndexes[marker++];
    }
    if (work->nVertices == nv + splits) {
      result = work;  // sized exactly by the count above
    } else {
      result = work->Duplicate2();  // its faces point at its own vertices
      DeleteObject(work);
    }
  }
  if (MeshNormals) result->CalculateNormals(-1);
  UVIndexes = std::vector<int>();
  BlankGeometries.insert(result);
  return result;
}

void InsertWeightIndex(CObject3D* object, int vertex, int bone, float weight) {
  if (!object || vertex < 0 || vertex >= object->nVertices) return;
  CVertex& v = object->Vertices[vertex];
  int s = 0;
  while (s < 4 && !(BoneWeight(v, s) < weight)) ++s;
  if (s == 4) return;
  for (int k = 3; k > s; --k) {
    SetBoneWeight(v, k, BoneWeight(v, k - 1));
    SetBoneIndex(v, k, BoneIndex(v, k - 1));
  }
  SetBoneWeight(v, s, weight);
  SetBoneIndex(v, s, (unsigned short)bone);
}

void FBXBinary::CompileCluster(FBXCluster* cluster, CObject3D* object, const int* first, const int* last) {
  if (!cluster) return;
  cluster->nWeights = (int)cluster->Indexes.size();
  if (object && first && last) {
    const int n = object->nVertices;
    const size_t pairs = std::min(cluster->Indexes.size(), cluster->Weights.size());  // up to the shorter list
    for (size_t k = 0; k < pairs; ++k) {
      const int c = cluster->Indexes[k];
      if (c < 0 || c >= n) continue;
      const int a = first[c], b = last[c];
      if (a < 0 || a >= n || b < 0 || b >= n || b < a) continue;
      for (int v = a; v <= b; ++v)
        if (object->Vertices[v].tag2 == c) InsertWeightIndex(object, v, cluster->Index, cluster->Weights[k]);
    }
  }
  cluster->Indexes = std::vector<int>();
  cluster->Weights = std::vector<float>();
}
