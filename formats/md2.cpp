// MD2 models: one read of the whole file, every count and offset checked
// against the bytes before anything is made of it.
#include "formats/md2.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/datacontainer.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"

namespace {

constexpr int kHeaderBytes = 68;
constexpr int kFrameHeaderBytes = 40;
constexpr int kNameBytes = 16;

bool InFile(long long offset, long long count, long long unit, long long size) {
  return offset >= 0 && count >= 0 && offset <= size && count * unit <= size - offset;
}

// Appends a name of at most 16 characters, ended by a zero byte, to text at *at.
void AppendName(char* text, size_t* at, const char* name) {
  size_t n = 0;
  while (n < (size_t)kNameBytes && name[n]) ++n;
  memcpy(text + *at, name, n);
  text[*at + n] = 0;
  *at += n + 1;
}

// Start of frame name k in obj's AnimString, or null.
const char* FrameName(const CObject3D* obj, int k) {
  const char* s = obj->AnimString;
  if (!s || k < 0 || k >= KeyCount(obj)) return nullptr;
  for (int i = 0; i < k; ++i) s += strlen(s) + 1;
  return s;
}

bool SameWithoutBlanks(const char* frame, const char* name) {
  for (;;) {
    while (*frame == ' ' || *frame == '\t' || *frame == '\r' || *frame == '\n') ++frame;
    if (*frame != *name) return false;
    if (!*frame) return true;
    ++frame, ++name;
  }
}

int FindFrame(const CObject3D* obj, const char* name, bool blanks) {
  if (!obj || !name) return -1;
  const int n = KeyCount(obj);
  for (int k = 0; k < n; ++k) {
    const char* s = FrameName(obj, k);
    if (!s) return -1;
    if (blanks ? SameWithoutBlanks(s, name) : strcmp(s, name) == 0) return k;
  }
  return -1;
}

}  // namespace

std::vector<MD2Seam> ConvertFaceMappingToPerVertexMapping(int* nVertices, MD2Triangle* triangles, int count) {
  int nv = *nVertices;
  std::vector<MD2Seam> seams;
  seams.reserve((size_t)nv + 3 * (size_t)(count > 0 ? count : 0));
  for (int i = 0; i < nv; ++i) seams.push_back({i, -1, -1});
  for (int f = 0; f < count; ++f) {
    for (int c = 0; c < 3; ++c) {
      int& v = triangles[f].v[c];
      const int t = triangles[f].t[c];
      MD2Seam& s = seams[(size_t)v];
      if (s.tex < 0 || s.tex == t) {
        s.tex = t;
        continue;
      }
      seams.push_back({s.source, t, -1});
      v = nv++;
    }
  }
  *nVertices = nv;
  return seams;
}

CObject3D* MD2_LoadMemory(const void* data, size_t size, float scale, const int* skip) {
  if (!data || size < (size_t)kHeaderBytes || size > (size_t)INT32_MAX) return nullptr;
  CDataReader r;
  if (!r.get(data, (int)size)) return nullptr;
  const long long bytes = (long long)size;
  int h[17];
  for (int& v : h) v = r.readInt();
  const int skinW = h[2], skinH = h[3];
  const int nv = h[6], ntc = h[7], ntri = h[8];
  int nframes = h[10];
  const int ofsTc = h[12], ofsTri = h[13], ofsFrames = h[14];
  if (nframes > MD2_MAX_FRAMES) nframes = MD2_MAX_FRAMES;
  const long long frameBytes = kFrameHeaderBytes + 4LL * (nv > 0 ? nv : 0);
  if (nv < 0 || ntc < 0 || ntri < 0 || nframes < 0 || 4LL * nv > bytes || !InFile(ofsTc, ntc, 4, bytes) ||
      !InFile(ofsTri, ntri, 12, bytes) || !InFile(ofsFrames, nframes, frameBytes, bytes))
    return nullptr;

  std::vector<float> uv(2 * (size_t)ntc);
  r.cursor = (unsigned)ofsTc;
  for (int i = 0; i < ntc; ++i) {
    const short s = (short)r.readWord(), t = (short)r.readWord();
    uv[2 * i] = skinW ? (float)s / (float)skinW : 0.0f;
    uv[2 * i + 1] = skinH ? (float)t / (float)skinH : 0.0f;
  }

  // Triangles with an index outside the file's tables are dropped; the others
  // keep their file number for the leave-out list.
  std::vector<MD2Triangle> tris;
  std::vector<int> number;
  tris.reserve((size_t)ntri);
  r.cursor = (unsigned)ofsTri;
  for (int f = 0; f < ntri; ++f) {
    MD2Triangle t;
    bool ok = true;
    for (int c = 0; c < 3; ++c) ok &= (t.v[c] = r.readWord()) < nv;
    for (int c = 0; c < 3; ++c) ok &= (t.t[c] = r.readWord()) < ntc;
    if (!ok) continue;
    tris.push_back(t);
    number.push_back(f);
  }
  if (r.overrun) return nullptr;

  int count = nv;
  const std::vector<MD2Seam> seams = ConvertFaceMappingToPerVertexMapping(&count, tris.data(), (int)tris.size());
  // Key records in proportion to the file: a split that makes more vertices
  // than the frames' bytes can explain is refused.
  if ((long long)nframes * count > 2 * bytes + 65536) return nullptr;

  auto skipped = [skip](int f) {
    if (!skip) return false;
    for (const int* s = skip; *s != -1; ++s)
      if (*s == f) return true;
    return false;
  };
  int nf = 0;
  for (size_t i = 0; i < tris.size(); ++i) nf += !skipped(number[i]);

  CObject3D* obj = new CObject3D;
  obj->Init(count, nf);
  int k = 0;
  for (size_t i = 0; i < tris.size(); ++i) {
    if (skipped(number[i])) continue;
    CFace& f = obj->Faces[k++];
    const MD2Triangle& t = tris[i];
    f.Init(t.v[0], t.v[1], t.v[2]);
    CVector2* mp[3] = {&f.mp0, &f.mp1, &f.mp2};
    for (int c = 0; c < 3; ++c) mp[c]->Init(uv[2 * t.t[c]], uv[2 * t.t[c] + 1]);
    f.nT = 0, f.nT2 = 0, f.tag = 0, f.tag2 = 0;
  }
  obj->AnimString = static_cast<char*>(calloc(((size_t)kNameBytes + 1) * nframes + 1, 1));
  size_t at = 0;
  for (int fr = 0; fr < nframes; ++fr) {
    CShortVertex* key = new CShortVertex[(size_t)count]();
    obj->Keys[fr] = key;
    r.cursor = (unsigned)(ofsFrames + fr * frameBytes);
    float sc[3], tr[3];
    for (float& v : sc) v = r.readFloat();
    for (float& v : tr) v = r.readFloat();
    char name[kNameBytes];
    r.readData(name, kNameBytes);
    AppendName(obj->AnimString, &at, name);
    const unsigned char* packed = reinterpret_cast<const unsigned char*>(r.bytes) + r.cursor;
    for (int i = 0; i < count; ++i) {
      const unsigned char* p = packed + 4 * seams[(size_t)i].source;
      const float x = p[0] * sc[0] + tr[0], y = p[1] * sc[1] + tr[1], z = p[2] * sc[2] + tr[2];
      key[i].InitStok(x * scale, -z * scale, y * scale);
      if (fr) continue;
      CVertex& v = obj->Vertices[i];
      v.Stok = key[i].Stok;
      const int t = seams[(size_t)i].tex;
      if (t >= 0) v.Map.Init(uv[2 * t], uv[2 * t + 1]);
      v.SetDiffuse(1, 1, 1, 1);
      v.tag = 0, v.tag2 = 0;
    }
  }
  obj->nKeys = nframes;
  obj->SetFaces();
  MD2_KeyNormals(obj);
  return obj;
}

CObject3D* MD2_Load(const char* path, float scale, const int* skip) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) return nullptr;
  CObject3D* obj = MD2_LoadMemory(data, size, scale, skip);
  free(data);
  return obj;
}

CObject3D* MD2_Load(const char* path, float scale) { return MD2_Load(path, scale, nullptr); }
CObject3D* MD2_Load(const char* path) { return MD2_Load(path, 1.0f, nullptr); }

void MD2_KeyNormals(CObject3D* obj) {
  const int n = KeyCount(obj);
  if (n == 0) obj->CalculateNormals(-1);
  for (int k = n - 1; k >= 0; --k) {
    CShortVertex* key = obj->Keys[k];
    if (!key) continue;
    for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok = key[i].Stok;
    obj->CalculateNormals(-1);
    for (int i = 0; i < obj->nVertices; ++i) key[i].Norm = obj->Vertices[i].Norm;
  }
  // The loop ends on frame 0, so the vertices hold its positions and normals.
}

void MD2_GetPos(CObject3D* obj, int n) {
  if (!obj || n < 0 || n >= KeyCount(obj) || !obj->Keys[n]) return;
  const CShortVertex* key = obj->Keys[n];
  for (int i = 0; i < obj->nVertices; ++i) {
    obj->Vertices[i].Stok = key[i].Stok;
    obj->Vertices[i].Norm = key[i].Norm;
  }
}

void MD2_GetPos(CObject3D* obj, const char* name) { MD2_GetPos(obj, FindFrame(obj, name, false)); }

const char* MD2_FrameNameInto(CObject3D* obj, int n, char* buffer) {
  if (n < 0) return buffer;
  const char* s = obj ? FrameName(obj, n) : nullptr;
  if (!s) {
    strcpy(buffer, "UNKNOWN");
    return buffer;
  }
  size_t len = strlen(s);
  if (len > (size_t)kNameBytes) len = kNameBytes;
  memcpy(buffer, s, len);
  buffer[len] = 0;
  return buffer;
}

const char* MD2_GetPosName(CObject3D* obj, int n) {
  static char buffer[kNameBytes + 1];
  return MD2_FrameNameInto(obj, n, buffer);
}

void MD2_GetAnimState(CObject3D* obj, const char* first, const char* second, float t) {
  const int i = FindFrame(obj, first, true);
  if (i < 0) return;
  const int j = FindFrame(obj, second, true);
  if (j < 0 || !obj->Keys[i] || !obj->Keys[j]) return;
  const CShortVertex *a = obj->Keys[i], *b = obj->Keys[j];
  for (int v = 0; v < obj->nVertices; ++v) {
    CVertex& x = obj->Vertices[v];
    x.Stok = b[v].Stok * t + a[v].Stok * (1 - t);
    x.Norm = b[v].Norm * t + a[v].Norm * (1 - t);
    const float len = x.Norm.Norme();
    if (len > 0) x.Norm = x.Norm * (1.0f / len);
  }
}

void MD2_ComputeNormals(CObject3D* obj) {
  if (obj) obj->CalculateNormals2(-1);
}
