// Regrouping an object's faces: the coplanar fill over the neighbour links,
// the pair lookup, the rebuild by texture number and the one-pass split of an
// object into the parts of its face tags.
#include "modelling/groups/regroup.h"


#include <algorithm>  // Required for: std::sort()
#include <vector>

#include "mesh/builder/partfields.h"  // Required for: PartVertexFields(), PartFaceFields()
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags()
#include "modelling/weld/weld.h"    // Required for: ConvertLinear()

namespace {

enum { TEXTURE_GROUPS = 4096 };

bool Usable(const CObject3D* o) {
  return o && o->nVertices >= 0 && o->nFaces >= 0 && (o->nVertices == 0 || o->Vertices) &&
         (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

// Faces bucketed by a key 0 ... keys - 1, in face order inside each bucket:
// the faces of key k are order[first[k]] ... order[first[k + 1] - 1].
struct Buckets {
  std::vector<int> first, order;
};

template <class Key>
void Bucket(int nf, int keys, Key key, Buckets& b) {
  b.first.assign((size_t)keys + 1, 0);
  for (int i = 0; i < nf; ++i) {
    const int k = key(i);
    if (k >= 0) ++b.first[(size_t)k + 1];
  }
  for (int k = 0; k < keys; ++k) b.first[(size_t)k + 1] += b.first[k];
  b.order.resize((size_t)b.first[keys]);
  std::vector<int> at(b.first.begin(), b.first.end() - 1);
  for (int i = 0; i < nf; ++i) {
    const int k = key(i);
    if (k >= 0) b.order[(size_t)at[k]++] = i;
  }
}

// The vertices the faces of one bucket use, in increasing index; slot[v] their
// place in that list (valid while stamp[v] is the bucket's stamp).
void UsedVertices(const CObject3D& s, const int* faces, int n, int stamp, std::vector<int>& mark,
                  std::vector<int>& used) {
  used.clear();
  for (int p = 0; p < n; ++p) {
    const CFace& f = s.Faces[faces[p]];
    for (const int v : {f.v0, f.v1, f.v2})
      if (mark[v] != stamp) {
        mark[v] = stamp;
        used.push_back(v);
      }
  }
  std::sort(used.begin(), used.end());
}

// The part of the listed faces as DuplicateSelected2 makes it.
CObject3D* Part(CObject3D& s, const int* faces, int n, int stamp, std::vector<int>& mark, std::vector<int>& slot,
                std::vector<int>& used) {
  UsedVertices(s, faces, n, stamp, mark, used);
  const int nv = (int)used.size();
  CObject3D* r = new CObject3D;
  r->Init(nv, n);
  naming(r->Name, s.Name);
  for (int j = 0; j < nv; ++j) {
    slot[used[j]] = j;
    PartVertexFields(r->Vertices[j], s.Vertices[used[j]], true);
  }
  PartKeys(r, s, used.data());
  for (int p = 0; p < n; ++p) {
    const CFace& f = s.Faces[faces[p]];
    CFace& d = r->Faces[p];
    d.v0 = slot[f.v0];
    d.v1 = slot[f.v1];
    d.v2 = slot[f.v2];
    PartFaceFields(d, f, true);
  }
  r->SetFaces();
  CopyObjectValues(r, &s);
  return r;
}

}  // namespace

void TagyCoplanarFaces(CObject3D* obj, int face, int ref, int tag) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces || ref < 0 || ref >= obj->nFaces) return;
  const int nf = obj->nFaces;
  const CVector r = obj->Faces[ref].Norm;
  // The faces reached do not depend on the order of the visit: every test
  // reads only the face and ref, and every tagged face gets the same value.
  std::vector<int> stack{face};
  // Each face is visited once: a fill with tag 0 leaves the faces untagged and
  // would otherwise go round for ever.
  std::vector<char> seen((size_t)nf, 0);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    CFace& f = obj->Faces[i];
    if (f.tag != 0 || seen[i]) continue;
    seen[i] = 1;
    const float d = f.Norm.x * r.x + f.Norm.y * r.y + f.Norm.z * r.z;
    const float l = f.Norm.x * f.Norm.x + f.Norm.y * f.Norm.y + f.Norm.z * f.Norm.z;
    if (d <= 1.0f - SMALLF2 && l >= 0.01f) continue;
    f.tag = tag;
    for (const int n : {f.f20, f.f12, f.f01})
      if (n >= 0 && n < nf && obj->Faces[n].tag == 0 && !seen[n]) stack.push_back(n);
  }
}

int getnRT(int key, int* pairs, int n) {
  if (!pairs) return -1;
  for (int i = 0; i < n; ++i)
    if (pairs[2 * i] == key) return i;
  return -1;
}

void RegroupByTexture(CObject3D* obj) {
  if (!Usable(obj) || obj->nFaces == 0) return;
  CObject3D& s = *obj;
  const int nf = s.nFaces, nv = s.nVertices;
  Buckets b;
  Bucket(nf, TEXTURE_GROUPS + 1, [&](int i) {
    const int t = s.Faces[i].nT;
    return t >= 0 && t < TEXTURE_GROUPS ? t : (int)TEXTURE_GROUPS;
  }, b);

  // One vertex per (group, used vertex): count first, then fill.
  std::vector<int> mark((size_t)nv, -1), slot((size_t)nv, 0), used, source;
  std::vector<int> groupStart;
  int groups = 0;
  for (int g = 0; g <= TEXTURE_GROUPS; ++g) {
    const int n = b.first[g + 1] - b.first[g];
    if (n == 0) continue;
    ++groups;
    UsedVertices(s, b.order.data() + b.first[g], n, g, mark, used);
    groupStart.push_back((int)source.size());
    source.insert(source.end(), used.begin(), used.end());
  }
  const size_t total = source.size();
  if (total > 0x7fffffff) return;

  CVertex* V = new CVertex[total > 0 ? total : 1]();
  CFace* F = new CFace[nf]();
  int at = 0, k = 0;
  for (int g = 0; g <= TEXTURE_GROUPS; ++g) {
    const int n = b.first[g + 1] - b.first[g];
    if (n == 0) continue;
    const int start = groupStart[k++];
    const int end = k < (int)groupStart.size() ? groupStart[k] : (int)total;
    for (int j = start; j < end; ++j) {
      slot[source[j]] = j;
      PartVertexFields(V[j], s.Vertices[source[j]], true);
    }
    for (int p = b.first[g]; p < b.first[g + 1]; ++p) {
      const CFace& f = s.Faces[b.order[p]];
      CFace& d = F[at++];
      d.v0 = slot[f.v0];
      d.v1 = slot[f.v1];
      d.v2 = slot[f.v2];
      PartFaceFields(d, f, true);
      d.tag = 1;
    }
  }
  ReplaceArrays(obj, V, (int)total, F, nf);
  RemapKeys(obj, nv, source.data());
  obj->SetFaces();
  // Appending the groups one to the other makes the normals afresh.
  if (groups > 1) obj->CalculateNormals(-1);
  obj->Modified = 1;
}

int SplitByFaceTags(CObject3D* obj, int n, CObject3D** parts) {
  if (!obj || n < 2 || !parts || obj->nVertices < 0 || obj->nFaces < 0 || (obj->nVertices > 0 && !obj->Vertices) ||
      (obj->nFaces > 0 && !obj->Faces))
    return 0;
  CObject3D& s = *obj;
  Buckets b;
  Bucket(s.nFaces, n - 1, [&](int i) {
    const CFace& f = s.Faces[i];
    return f.tag >= 1 && f.tag < n && FaceCornersValid(s, f) ? f.tag - 1 : -1;
  }, b);
  std::vector<int> mark((size_t)s.nVertices, -1), slot((size_t)s.nVertices, 0), used;
  int made = 0;
  for (int j = 0; j < n - 1; ++j) {
    const int count = b.first[j + 1] - b.first[j];
    parts[j] = count > 0 ? Part(s, b.order.data() + b.first[j], count, j, mark, slot, used) : nullptr;
    made += parts[j] != nullptr;
  }
  return made;
}

CObject3D** SplitElements(CObject3D* obj, int* count) {
  int dummy = 0;
  int& n = count ? *count : dummy;
  n = -1;
  if (!obj) return nullptr;
  n = 0;
  CObject3D* d = obj->Duplicate2();
  d->SetMappingFacesFromVertices();
  CObject3D* c = ConvertLinear(d, SMALLF, 100.0f, 1);
  DeleteObject(d);
  if (!c) return nullptr;
  for (int i = 0; i < c->nFaces; ++i) c->Faces[i].tag2 = 0, c->Faces[i].tag = 0;
  const int groups = c->TagSelectingFacesCloseNear();
  if (groups < 2) {
    DeleteObject(c);
    return nullptr;
  }
  CObject3D** parts = new CObject3D*[groups - 1]();
  SplitByFaceTags(c, groups, parts);
  DeleteObject(c);
  for (int j = 0; j < groups - 1; ++j) {
    CObject3D* p = parts[j];
    if (!p || p->nFaces <= 0) {
      DeleteObject(p);
      continue;
    }
    p->SetMappingVerticesFromFaces();
    resetobjecttags(p);
    p->CalculateNormals(-1);
    parts[n++] = p;
  }
  if (n == 0) {
    delete[] parts;
    return nullptr;
  }
  return parts;
}
