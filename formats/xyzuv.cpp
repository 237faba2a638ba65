// Point-cloud reader: every point away from the origin becomes a randomly
// turned splat of two opposite faces sharing three vertices.
#include "formats/xyzuv.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: rand(), free(), malloc()
#include <string.h>

#include "foundation/datacontainer.h"
#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "formats/basic3d.h"
#include "image/imagedata.h"  // Required for: ReadWholeFile()
#include "mesh/object/object3d.h"

namespace {

const char kInvalid[] = "Error: File invalid.";
// No more textures than a scene has slots.
const int kMaxTextures = 448;

// Name without its folder.
const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}


struct XyzuvPoint {
  CVector p;
  float u, v;
  int texture;
};

}  // namespace

bool XYZUV_LoadMemory(const void* data, size_t size, const char* name, BASIC3D* model) {
  if (!model || !data || size < 4 || size > 0x7FFFFFFF) {
    POK_INFO(kInvalid);
    return false;
  }
  CDataReader in;
  in.setRaw();
  if (!in.get(data, (int)size)) {
    POK_INFO(kInvalid);
    return false;
  }
  const int first = in.readInt();
  const bool several = first < 0;
  int textures = 1, count = first;
  if (several) {
    textures = in.readInt();
    count = in.readInt();
  }
  const long long record = several ? 24 : 20;
  const long long left = (long long)in.getSize() - (long long)in.cursor;
  if (in.overrun || count < 0 || textures < 0 || textures > kMaxTextures || (long long)count * record > left) {
    POK_INFO(kInvalid);
    return false;
  }

  XyzuvPoint* points = count ? new XyzuvPoint[count] : nullptr;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    XyzuvPoint pt;
    pt.p.x = in.readFloat();
    pt.p.y = in.readFloat();
    pt.p.z = in.readFloat();
    pt.u = in.readFloat();
    pt.v = in.readFloat();
    pt.texture = several ? in.readInt() : 0;
    if (pt.p.Norme() <= SMALLF) continue;
    points[kept++] = pt;
  }
  if (in.overrun) {
    delete[] points;
    POK_INFO(kInvalid);
    return false;
  }

  const char* base = BaseName(name ? name : "");
  char fileName[1200];
  if (several) {
    char stem[1024];
    snprintf(stem, sizeof stem, "%s", base);
    char* dot = strrchr(stem, '.');
    if (dot) *dot = 0;
    for (int i = 0; i < textures; ++i) {
      snprintf(fileName, sizeof fileName, "%s%d.tga", stem, i);
      BASIC3D_AddWhiteMaterial(model, i, fileName, 1);
    }
  } else {
    snprintf(fileName, sizeof fileName, "%s", base);
    char* dot = strrchr(fileName, '.');
    if (dot)
      snprintf(dot + 1, sizeof fileName - (size_t)(dot + 1 - fileName), "png");
    else
      snprintf(fileName + strlen(fileName), sizeof fileName - strlen(fileName), ".png");
    BASIC3D_AddWhiteMaterial(model, 0, fileName, 1);
  }

  float s = 10000.0f;
  for (int k = 1; k < kept; ++k) {
    const float d = (points[k].p - points[0].p).Norme();
    if (d > SMALLF && d < s) s = d;
  }

  CObject3D* obj = new CObject3D;
  obj->Init(3 * kept, 2 * kept);
  const CVector corners[3] = {CVector{2.0f * s, 0.0f, 0.0f}, CVector{-1.0000001f * s, 1.7320508f * s, 0.0f},
                              CVector{-0.9999998f * s, -1.7320509f * s, 0.0f}};
  for (int k = 0; k < kept; ++k) {
    const XyzuvPoint& pt = points[k];
    CMatrix turn;
    turn.Id();
    const float ax = (float)(rand() % 360);
    const float ay = (float)(rand() % 360);
    const float az = (float)(rand() % 360);
    turn.RotationDegre(ax, ay, az);
    for (int c = 0; c < 3; ++c) {
      CVertex& v = obj->Vertices[3 * k + c];
      v.Stok = corners[c] * turn + pt.p;
      v.Map.x = pt.u;
      v.Map.y = pt.v;
    }
    CFace* f = &obj->Faces[2 * k];
    f[0].Init(3 * k, 3 * k + 1, 3 * k + 2);
    f[1].Init(3 * k, 3 * k + 2, 3 * k + 1);
    for (int j = 0; j < 2; ++j) {
      f[j].nT = several ? (short)(pt.texture & 0xFFFF) : 0;
      f[j].tag = 0;
      f[j].tag2 = 0;
      if (several) f[j].tag3 = 0;
    }
  }
  delete[] points;

  CMatrix id;
  id.Id();
  ADD2BASIC3D(model, 0, "PointCloud", obj, id);
  DeleteObject(obj);
  return true;
}

bool XYZUV_Load(char* path, BASIC3D* model) {
  size_t size = 0;
  unsigned char* bytes = ReadWholeFile(path, &size);
  if (!bytes) {
    POK_INFO(kInvalid);
    return false;
  }
  const bool ok = XYZUV_LoadMemory(bytes, size, path, model);
  free(bytes);
  return ok;
}
