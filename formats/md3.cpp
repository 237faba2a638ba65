// MD3 models: the first surface, read once from the whole file, every count
// and offset checked against the bytes before anything is made of it.
#include "formats/md3.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "formats/md2.h"
#include "foundation/datacontainer.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"

namespace {

constexpr int kHeaderBytes = 108;
constexpr int kSurfaceBytes = 108;
constexpr int kFrameBytes = 56;
constexpr int kNameBytes = 16;

bool InFile(long long offset, long long count, long long unit, long long size) {
  return offset >= 0 && count >= 0 && offset <= size && count * unit <= size - offset;
}

}  // namespace

CObject3D* MD3_LoadMemory(const void* data, size_t size, float scale) {
  if (!data || size < (size_t)kHeaderBytes || size > (size_t)INT32_MAX) return nullptr;
  CDataReader r;
  if (!r.get(data, (int)size)) return nullptr;
  const long long bytes = (long long)size;
  r.cursor = 76;
  int nframes = r.readInt();
  r.readInt();  // tags
  const int nsurfaces = r.readInt();
  r.readInt();  // skins
  const int ofsFrames = r.readInt();
  r.readInt();  // tags' offset
  const int ofsSurfaces = r.readInt();
  if (nframes > MD2_MAX_FRAMES) nframes = MD2_MAX_FRAMES;
  if (nframes < 0 || nsurfaces < 1 || !InFile(ofsFrames, nframes, kFrameBytes, bytes) ||
      !InFile(ofsSurfaces, 1, kSurfaceBytes, bytes))
    return nullptr;
  r.cursor = (unsigned)ofsSurfaces + 80;
  const int nv = r.readInt(), ntri = r.readInt();
  const long long ofsTri = ofsSurfaces + (long long)r.readInt();
  r.readInt();  // shaders
  const long long ofsTc = ofsSurfaces + (long long)r.readInt();
  const long long ofsXyz = ofsSurfaces + (long long)r.readInt();
  if (nv < 0 || ntri < 0 || !InFile(ofsTri, ntri, 12, bytes) || !InFile(ofsTc, nv, 8, bytes) ||
      !InFile(ofsXyz, (long long)nframes * nv, 8, bytes))
    return nullptr;

  // Triangles with a corner outside the surface are dropped.
  std::vector<int> corners;
  corners.reserve(3 * (size_t)ntri);
  r.cursor = (unsigned)ofsTri;
  for (int f = 0; f < ntri; ++f) {
    int c[3];
    bool ok = true;
    for (int& v : c) ok &= (unsigned)(v = r.readInt()) < (unsigned)nv;
    if (ok) corners.insert(corners.end(), c, c + 3);
  }
  if (r.overrun) return nullptr;

  CObject3D* obj = new CObject3D;
  const int nf = (int)(corners.size() / 3);
  obj->Init(nv, nf);
  for (int f = 0; f < nf; ++f) {
    CFace& face = obj->Faces[f];
    face.Init(corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]);
    face.nT = 0, face.nT2 = 0, face.tag = 0, face.tag2 = 0;
  }
  r.cursor = (unsigned)ofsTc;
  for (int i = 0; i < nv; ++i) {
    const float u = r.readFloat(), v = r.readFloat();
    obj->Vertices[i].Map.Init(u, v);
  }
  obj->AnimString = static_cast<char*>(calloc(((size_t)kNameBytes + 1) * nframes + 1, 1));
  size_t at = 0;
  const float l = scale / 64.0f;
  for (int fr = 0; fr < nframes; ++fr) {
    CShortVertex* key = new CShortVertex[(size_t)nv]();
    obj->Keys[fr] = key;
    const unsigned char* name = reinterpret_cast<const unsigned char*>(r.bytes) + ofsFrames + fr * kFrameBytes + 40;
    size_t n = 0;
    while (n < (size_t)kNameBytes && name[n]) ++n;
    memcpy(obj->AnimString + at, name, n);
    at += n + 1;
    r.cursor = (unsigned)(ofsXyz + 8LL * nv * fr);
    for (int i = 0; i < nv; ++i) {
      const short x = (short)r.readWord(), y = (short)r.readWord(), z = (short)r.readWord();
      r.readWord();  // packed normal
      key[i].InitStok(x * l, -(z * l), y * l);
      if (fr) continue;
      CVertex& v = obj->Vertices[i];
      v.Stok = key[i].Stok;
      v.SetDiffuse(1, 1, 1, 1);
      v.tag = 0, v.tag2 = 0;
    }
  }
  obj->nKeys = nframes;
  obj->SetFaces();
  MD2_KeyNormals(obj);
  return obj;
}

CObject3D* MD3_Load(const char* path, float scale) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) return nullptr;
  CObject3D* obj = MD3_LoadMemory(data, size, scale);
  free(data);
  return obj;
}

CObject3D* MD3_Load(const char* path) { return MD3_Load(path, 1.0f); }

void MD3_GetPos(CObject3D* obj, const char* name) { MD2_GetPos(obj, name); }
void MD3_GetPos(CObject3D* obj, int n) { MD2_GetPos(obj, n); }

const char* MD3_GetPosName(CObject3D* obj, int n) {
  static char buffer[17];
  return MD2_FrameNameInto(obj, n, buffer);
}

void MD3_GetAnimState(CObject3D* obj, const char* first, const char* second, float t) {
  MD2_GetAnimState(obj, first, second, t);
}
