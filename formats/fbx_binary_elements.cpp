// Binary FBX element readers: the numeric child nodes of geometries, clusters,
// curves and 6.x takes. Each reads its node's property list within the record
// and leaves the position at the record's end.
#include <string.h>  // Required for: memcpy

#include <vector>

#include "formats/fbx_document.h"
#include "formats/fbx_node.h"

namespace {

// Each element of an array of `count` elements of E at data, as a double, then as T.
template <class E, class T>
void Decode(const unsigned char* data, int count, T* out) {
  for (int i = 0; i < count; ++i) {
    E v;
    memcpy(&v, data + (size_t)i * sizeof(E), sizeof(E));
    out[i] = (T)(double)v;
  }
}

// The node's values, each read as a double and then made a T: one array of an
// allowed array code, or a run of scalar records of an allowed scalar code (a
// record of another code ends the run). Codes are given as a text of letters,
// e.g. "Ii".
template <class T>
void ReadNumbers(FBXBinary& doc, FBXnode* node, const char* codes, std::vector<T>* out) {
  out->clear();
  doc.Pos = node->PropertyStart;
  const size_t end = node->PropertyEnd;
  if (node->NumProperties == 0 || doc.Pos >= end) {
    doc.Pos = node->EndOffset;
    return;
  }
  const char first = (char)doc.Image[doc.Pos];
  if (!strchr(codes, first) || !first) {
    doc.Pos = node->EndOffset;
    return;
  }
  FBXProperty p;
  if (first >= 'a' && first <= 'z') {
    if (fbxNextProperty(doc, end, &p)) {
      const int size = first == 'd' || first == 'l' ? 8 : 4;
      int count = 0;
      unsigned char* data = fbxArrayData(p, size, &count, &doc.InflateBudget);
      if (data) {
        out->resize(count);
        switch (first) {
          case 'd':
            Decode<double>(data, count, out->data());
            break;
          case 'l':
            Decode<long long>(data, count, out->data());
            break;
          case 'f':
            Decode<float>(data, count, out->data());
            break;
          default:
            Decode<int>(data, count, out->data());
        }
      }
      delete[] data;
    }
  } else {
    for (unsigned k = 0; k < node->NumProperties; ++k) {
      if (doc.Pos >= end || (char)doc.Image[doc.Pos] != first) break;
      if (!fbxNextProperty(doc, end, &p)) break;
      out->push_back((T)(first == 'I' || first == 'L' ? (double)p.i : p.d));
    }
  }
  doc.Pos = node->EndOffset;
}

}  // namespace

void FBXBinary::ReadNewCluster(const char* name, long long id) {
  const int index = Clusters.Count();
  FBXCluster* c = Clusters.InsertLast();
  *c = FBXCluster();
  c->Index = index;
  size_t n = strlen(name);
  if (n >= sizeof c->Name) n = sizeof c->Name - 1;
  memcpy(c->Name, name, n);
  c->Name[n] = 0;
  c->Id = id;
  CurrentCluster = c;
}

void FBXBinary::ReadIndexes(FBXnode* node) {
  std::vector<int> v;
  ReadNumbers(*this, node, "Ii", &v);
  if (!CurrentCluster) return;
  CurrentCluster->Indexes = std::move(v);
}

void FBXBinary::ReadWeights(FBXnode* node) {
  std::vector<float> v;
  ReadNumbers(*this, node, "DFdf", &v);
  if (!CurrentCluster) return;
  CurrentCluster->Weights = std::move(v);
}

void FBXBinary::ReadKeyTime(FBXnode* node) {
  std::vector<double> v;
  ReadNumbers(*this, node, "ldfLDF", &v);
  if (!CurrentCurve) return;
  CurrentCurve->KeyTimes.insert(CurrentCurve->KeyTimes.end(), v.begin(), v.end());
}

void FBXBinary::ReadKeyValueFloat(FBXnode* node) {
  std::vector<float> v;
  ReadNumbers(*this, node, "DFdf", &v);
  if (!CurrentCurve) return;
  CurrentCurve->KeyValues.insert(CurrentCurve->KeyValues.end(), v.begin(), v.end());
}

void FBXBinary::ReadMatrix(FBXnode* node, CMatrix* m) {
  std::vector<double> v;
  ReadNumbers(*this, node, "dDfF", &v);
  if (!m) return;
  m->Id();
  for (size_t k = 0; k < v.size() && k < 16; ++k) m->m[k] = (float)v[k];
}

void FBXBinary::ReadVertices(FBXnode* node) {
  std::vector<float> v;
  ReadNumbers(*this, node, "DdfF", &v);
  const int n = (int)(v.size() / 3);
  delete[] TempVertices;
  TempVertices = new CVector[n > 0 ? n : 1];
  for (int i = 0; i < n; ++i) TempVertices[i].Init(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
  nTempVertices = n;
}

// Calls f(first, count) for each polygon of the list: a polygon ends at its
// first negative entry (a negative first entry is a one-corner polygon) or at
// the end of the list.
template <class F>
static void EachPolygon(const std::vector<int>& list, F f) {
  size_t i = 0;
  while (i < list.size()) {
    size_t j = i;
    while (list[j] >= 0 && j + 1 < list.size()) ++j;
    f(i, j - i + 1);
    i = j + 1;
  }
}

static int Corner(int e) { return e < 0 ? ~e : e; }

void FBXBinary::ReadFaces(FBXnode* node) {
  std::vector<int> v;
  ReadNumbers(*this, node, "Ii", &v);
  if (PolygonVertexIndex.empty())
    PolygonVertexIndex = std::move(v);
  else
    PolygonVertexIndex.insert(PolygonVertexIndex.end(), v.begin(), v.end());
  const std::vector<int>& list = PolygonVertexIndex;
  size_t triangles = 0;
  EachPolygon(list, [&](size_t, size_t n) { triangles += n > 2 ? n - 2 : 0; });
  delete[] TempFaces;
  nTempFaceSlots = (int)triangles;
  // Every triangle counted is written whole below.
  TempFaces = new FBXTempFace[nTempFaceSlots > 0 ? nTempFaceSlots : 1];
  if (nTempFaceSlots <= 0) TempFaces[0] = FBXTempFace();
  nTempFaces = 0;
  EachPolygon(list, [&](size_t first, size_t n) {
    for (size_t k = 1; k + 1 < n; ++k) {
      FBXTempFace& f = TempFaces[nTempFaces++];
      f = FBXTempFace();
      f.v0 = Corner(list[first]);
      f.v1 = Corner(list[first + k]);
      f.v2 = Corner(list[first + k + 1]);
    }
  });
}

void FBXBinary::ReadUV(FBXnode* node) {
  std::vector<float> v;
  ReadNumbers(*this, node, "DdfF", &v);
  const int n = (int)(v.size() / 2);
  delete[] TempUV;
  TempUV = new CVector2[n > 0 ? n : 1];
  for (int i = 0; i < n; ++i) TempUV[i].Init(v[2 * i], v[2 * i + 1]);
  nTempUV = n;
}

void FBXBinary::ReadUVIndex(FBXnode* node) {
  std::vector<int> v;
  ReadNumbers(*this, node, "iI", &v);
  const std::vector<int>& list = PolygonVertexIndex;
  size_t u = 0;  // next UV index
  int t = 0;     // next triangle
  EachPolygon(list, [&](size_t, size_t corners) {
    if (u >= v.size()) {
      for (size_t k = 0; k < corners; ++k) UVIndexes.push_back(1);
      return;
    }
    // The polygon's UV indexes: its corners' count, or those left.
    const int* g = v.data() + u;
    const int n = (int)(corners < v.size() - u ? corners : v.size() - u);
    u += (size_t)n;
    if (n >= 3) {
      for (int k = 1; k + 1 < n; ++k) {
        if (t + k - 1 >= nTempFaces) break;  // the UV polygons outrun the triangles
        FBXTempFace& f = TempFaces[t + k - 1];
        f.uvIndex[0] = g[0];
        f.uvIndex[1] = g[k];
        f.uvIndex[2] = g[k + 1];
        if (k >= 2) UVIndexes.push_back(0);
      }
      t += n - 2;
    }
    UVIndexes.push_back(1);
  });
}

void FBXBinary::ReadTexture(FBXnode* node) {
  std::vector<int> v;
  ReadNumbers(*this, node, "Ii", &v);
  if (TextureIndexes.Count()) return;
  for (int x : v) TextureIndexes.Add(x);
}

void FBXBinary::ReadMaterial(FBXnode* node) {
  std::vector<int> v;
  ReadNumbers(*this, node, "Ii", &v);
  for (int x : v) MaterialIndexes.Add(x);
}

void FBXBinary::ReadTake(FBXnode* node) {
  const int model = GetModel(TakeModelName);
  const int slot = nTakes - 1;
  CList<ANM>* keys = nullptr;
  if (model >= 0 && TakeChannel == 2 && TakeAxis >= 0 && TakeAxis <= 2)
    keys = Models(model).Keys(FBX_KEYS_TX + TakeAxis, slot);
  if (!keys) {
    Pos = node->EndOffset;
    return;
  }
  Pos = node->PropertyStart;
  ANM* last = nullptr;
  FBXProperty p;
  for (unsigned k = 0; k < node->NumProperties; ++k) {
    if (!fbxNextProperty(*this, node->PropertyEnd, &p)) break;
    if (p.code == 'L') {
      ANM a = {(float)p.i, 0.0f};
      last = keys->Add(a);
    } else if ((p.code == 'D' || p.code == 'F') && last) {
      last->value = (float)p.d;
    }
  }
  Pos = node->EndOffset;
}
