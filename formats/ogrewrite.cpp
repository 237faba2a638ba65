// OGRE binary mesh writer: one mesh chunk a mesh, one submesh with its own
// geometry in three vertex buffers.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/ogre.h"
#include "foundation/debuglog.h"  // Required for: Logg
#include "image/imagedata.h"  // Required for: CFileReplace
#include "mesh/object/object3d.h"

namespace {

struct OgreOut {
  std::vector<unsigned char> b;
  void U8(unsigned v) { b.push_back((unsigned char)v); }
  void U16(unsigned v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void F32(float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    U32(v);
  }
  void Text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    U8('\n');
  }
  void Chunk(unsigned id, uint32_t len) {
    U16(id);
    U32(len);
  }
};

void OgreWriteMesh(OgreOut& o, int n, CObject3D* obj) {
  obj->Calculate();
  const uint32_t nv = (uint32_t)obj->nVertices, nf = (uint32_t)obj->nFaces;
  char name[32];
  snprintf(name, sizeof name, "object%d", n);
  const uint32_t L = (uint32_t)strlen(name) + 1;
  o.Chunk(0x3000, 179 + L + 12 * nf + 52 * nv);
  o.U8(0);
  o.Chunk(0x4000, 12 + L + 12 * nf);
  o.Text(name);
  o.U8(0);
  o.U32(3 * nf);
  o.U8(1);
  for (uint32_t f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    o.U32((uint32_t)face.v0);
    o.U32((uint32_t)face.v2);
    o.U32((uint32_t)face.v1);
  }
  o.Chunk(0x5000, 160 + 52 * nv);
  o.U32(nv);
  o.Chunk(0x5100, 102);
  static const unsigned kElements[6][5] = {{0, 2, 1, 0, 0}, {0, 2, 4, 12, 0}, {2, 9, 3, 0, 0},
                                           {2, 2, 2, 4, 0}, {1, 11, 5, 0, 0}, {1, 1, 7, 4, 0}};
  for (const auto& e : kElements) {
    o.Chunk(0x5110, 16);
    for (unsigned v : e) o.U16(v);
  }
  const unsigned sizes[3] = {24, 12, 16};
  for (unsigned bind = 0; bind < 3; ++bind) {
    o.Chunk(0x5200, 16 + nv * sizes[bind]);
    o.U16(bind);
    o.U16(sizes[bind]);
    o.Chunk(0x5210, 6 + nv * sizes[bind]);
    for (uint32_t i = 0; i < nv; ++i) {
      const CVertex& v = obj->Vertices[i];
      if (bind == 0) {
        o.F32(v.Calc.x), o.F32(v.Calc.y), o.F32(v.Calc.z);
        o.F32(v.NormCalc.x), o.F32(v.NormCalc.y), o.F32(v.NormCalc.z);
      } else if (bind == 1) {
        o.U32(0);
        o.F32(v.Map.x), o.F32(v.Map.y);
      } else {
        for (int k = 0; k < 4; ++k) o.F32(1.0f);
      }
    }
  }
}

}  // namespace

bool WriteOgreMesh(const char* path, BASIC3D* model) {
  if (!path || !model) return false;
  OgreOut o;
  o.U16(0x1000);
  o.Text("[MeshSerializer_v1.40]");
  int n = 0;
  for (BASIC3D_Mesh* m = model->meshes.GetFirst(); m; m = model->meshes.GetNext(), ++n)
    if (m->object) OgreWriteMesh(o, n, m->object);
  CFileReplace file;
  if (!file.Begin(path)) return false;
  if (fwrite(o.b.data(), 1, o.b.size(), file.File()) != o.b.size() || !file.Commit()) {
    file.Abort();
    return false;
  }
  return true;
}

void SAVE_OGRE(const char* path, BASIC3D* model) {
  if (!WriteOgreMesh(path, model)) Logg("ogre", "could not write the file");
}
