// 3D Studio binary export: every mesh as a named triangle object with its
// vertices (placed by the mesh position), texture coordinates, faces and
// identity local axes. Geometry only.
#include <stdio.h>
#include <string.h>

#include <vector>

#include "foundation/debuglog.h"     // Required for: Logg
#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "formats/basic3d.h"
#include "image/imagedata.h"  // Required for: CFileReplace
#include "mesh/object/object3d.h"

namespace {

struct CHUNK3DS {
  unsigned short id;
  unsigned int length;  // counts the 6 header bytes and everything inside
};

void put16(std::vector<unsigned char>& out, unsigned int v) {
  out.push_back((unsigned char)(v & 0xFF));
  out.push_back((unsigned char)((v >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, unsigned int v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void putFloat(std::vector<unsigned char>& out, float f) {
  unsigned int v;
  memcpy(&v, &f, 4);
  put32(out, v);
}

void writechunk(std::vector<unsigned char>& out, const CHUNK3DS& c) {
  put16(out, c.id);
  put32(out, c.length);
}

const unsigned int kMaxCount = 65535;

unsigned int NamedObjectSize(const CObject3D* o) {
  return 97u + 20u * (unsigned int)o->nVertices + 8u * (unsigned int)o->nFaces;
}

void WriteMesh(std::vector<unsigned char>& out, const BASIC3D_Mesh& mesh, int index) {
  const CObject3D* o = mesh.object;
  const unsigned int nv = (unsigned int)o->nVertices, nf = (unsigned int)o->nFaces;
  const unsigned int S = NamedObjectSize(o);
  writechunk(out, {0x4000, S});
  char name[8];
  snprintf(name, sizeof name, "%6d", index % 1000000);
  for (int k = 0; k < 6 && name[k] == ' '; ++k) name[k] = 'X';
  out.insert(out.end(), name, name + 7);  // six characters and the zero byte

  writechunk(out, {0x4100, S - 13});
  writechunk(out, {0x4110, 8 + 12 * nv});
  put16(out, nv);
  for (unsigned int i = 0; i < nv; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    const float x = p.x + mesh.position.x, y = p.y + mesh.position.y, z = p.z + mesh.position.z;
    // z up, turned (not mirrored) from the scene's y-down frame.
    putFloat(out, x), putFloat(out, z), putFloat(out, -y);
  }
  writechunk(out, {0x4140, 8 + 8 * nv});
  put16(out, nv);
  for (unsigned int i = 0; i < nv; ++i) {
    putFloat(out, o->Vertices[i].Map.x);
    putFloat(out, 1.0f - o->Vertices[i].Map.y);
  }
  writechunk(out, {0x4120, 8 + 8 * nf});
  put16(out, nf);
  for (unsigned int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    put16(out, (unsigned int)f.v0 & 0xFFFF), put16(out, (unsigned int)f.v2 & 0xFFFF);
    put16(out, (unsigned int)f.v1 & 0xFFFF), put16(out, 0xFFFF);
  }
  writechunk(out, {0x4160, 54});
  static const float axes[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  for (float a : axes) putFloat(out, a);
}

}  // namespace

void BASIC3D::Save3DS(const char* path) {
  // Meshes whose counts do not fit the 16-bit fields are left out, named in a message.
  std::vector<const BASIC3D_Mesh*> written;
  unsigned long long total = 0;
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next) {
    const CObject3D* o = e->value.object;
    if (o == nullptr) continue;
    if (o->nVertices < 0 || o->nFaces < 0 || (unsigned int)o->nVertices > kMaxCount ||
        (unsigned int)o->nFaces > kMaxCount) {
      char message[512];
      snprintf(message, sizeof message,
               "3DS export: the mesh \"%.400s\" has more than 65,535 vertices or faces and is left out.",
               e->value.name ? e->value.name : "");
      POK_INFO(message);
      written.push_back(nullptr);
      continue;
    }
    const unsigned long long size = NamedObjectSize(o);
    if (total + size > 0xFFFFFFFFull - 12) {
      Logg("3ds", "the meshes pass the 4 GB chunk length; the rest are left out");
      break;
    }
    total += size;
    written.push_back(&e->value);
  }

  std::vector<unsigned char> out;
  out.reserve(12 + (size_t)total);
  writechunk(out, {0x4D4D, (unsigned int)(12 + total)});
  writechunk(out, {0x3D3D, (unsigned int)(6 + total)});
  for (size_t i = 0; i < written.size(); ++i)
    if (written[i]) WriteMesh(out, *written[i], (int)i);

  CFileReplace file;
  if (!file.Begin(path)) {
    Logg("3ds", "could not create the file");
    return;
  }
  if (fwrite(out.data(), 1, out.size(), file.File()) != out.size() || !file.Commit()) {
    file.Abort();
    Logg("3ds", "could not write the file");
  }
}
