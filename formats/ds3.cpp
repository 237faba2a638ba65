// 3DS import: the image is checked by our chunk walk, read by lib3ds from
// memory, and turned into one object a mesh, placed by the key-frame nodes at
// frame 0.
#include "formats/ds3.h"

#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/material.h>
#include <lib3ds/matrix.h>
#include <lib3ds/mesh.h>
#include <lib3ds/node.h>
#include <lib3ds/vector.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "foundation/debuglog.h"  // Required for: Logg
#include "formats/ds3chunks.h"
#include "image/imagedata.h"  // Required for: ReadWholeFile
#include "mesh/object/object3d.h"

READ3DS_Material Materials[READ3DS_MATERIALS] = {};
int nMaterials = 0;
CObject3D* READ3DS_Objects = nullptr;
int READ3DS_nObjects = 0;

namespace {

// The size rule: a model reaching less than this far, or farther than kFar, is
// scaled so that its farthest vertex lies at kFar.
const float kNear = 4.0f, kFar = 32.0f;

// The memory image lib3ds reads through its io callbacks.
struct MemoryCursor {
  const unsigned char* data;
  long size;
  long pos;
};

Lib3dsBool CursorError(void*) { return LIB3DS_FALSE; }

long CursorSeek(void* self, long offset, Lib3dsIoSeek origin) {
  MemoryCursor* c = (MemoryCursor*)self;
  const long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? c->pos : c->size;
  if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > c->size - base)) return -1;
  c->pos = base + offset;
  return 0;
}

long CursorTell(void* self) { return ((MemoryCursor*)self)->pos; }

size_t CursorRead(void* self, void* buffer, size_t size) {
  MemoryCursor* c = (MemoryCursor*)self;
  size_t n = (size_t)(c->size - c->pos);
  if (size < n) n = size;
  if (n) memcpy(buffer, c->data + c->pos, n);
  c->pos += (long)n;
  return n;
}

size_t CursorWrite(void*, const void*, size_t) { return 0; }

char* CopyText(const char* s) {
  const size_t n = strlen(s) + 1;
  char* t = (char*)malloc(n);
  if (t) memcpy(t, s, n);
  return t;
}

void ClearMaterials() {
  for (READ3DS_Material& m : Materials) {
    free(m.name);
    free(m.texture);
    m.name = m.texture = nullptr;
  }
  nMaterials = 0;
}

// Placement of every mesh, by the index kept in the mesh's user word.
struct Placement {
  Lib3dsMatrix m;
};
struct Placements {
  std::vector<Lib3dsMesh*> meshes;
  std::vector<Placement> matrices;
};

void PlaceMesh(Lib3dsNode* node, Lib3dsFile* file, Placements& placed) {
  if (node->type != LIB3DS_OBJECT_NODE) return;
  Lib3dsMesh* mesh = nullptr;
  if (node->data.object.instance[0]) mesh = lib3ds_file_mesh_by_name(file, node->data.object.instance);
  if (!mesh) mesh = lib3ds_file_mesh_by_name(file, node->name);
  if (!mesh || mesh->points < 1 || mesh->faces < 1) return;
  Lib3dsMatrix m, inv;
  lib3ds_matrix_copy(m, node->matrix);
  lib3ds_matrix_translate_xyz(m, -node->data.object.pivot[0], -node->data.object.pivot[1],
                              -node->data.object.pivot[2]);
  lib3ds_matrix_copy(inv, mesh->matrix);
  // A flat mesh frame has no inverse; the points are then taken as they stand.
  if (!lib3ds_matrix_inv(inv)) lib3ds_matrix_identity(inv);
  lib3ds_matrix_mult(m, inv);
  lib3ds_matrix_copy(placed.matrices[mesh->user.d].m, m);
}

// The node, then its children, then its following siblings; an explicit list
// keeps the stack flat whatever the nesting, and the walk stops after as many
// nodes as the chunk walk lets through.
void recurs3DS(Lib3dsNode* first, Lib3dsFile* file, Placements& placed) {
  std::vector<Lib3dsNode*> work;
  if (first) work.push_back(first);
  for (int steps = 0; !work.empty() && steps < DS3_MAX_NODES; ++steps) {
    Lib3dsNode* node = work.back();
    work.pop_back();
    PlaceMesh(node, file, placed);
    if (node->next) work.push_back(node->next);
    if (node->childs) work.push_back(node->childs);
  }
}

int gAllocated = 0;        // entries of READ3DS_Objects, whether or not counted yet
int gLibraryRefusals = 0;  // files lib3ds refused after the chunk walk passed them

void FreeObjects() {
  for (int i = 0; i < gAllocated; ++i) READ3DS_Objects[i].Free();
  delete[] READ3DS_Objects;
  READ3DS_Objects = nullptr;
  READ3DS_nObjects = 0;
  gAllocated = 0;
}

}  // namespace

void Release3DSObjects() { FreeObjects(); }

namespace {

void Convert(Lib3dsFile* file) {
  int dropped = 0;
  for (Lib3dsMaterial* m = file->materials; m; m = m->next) {
    if (!m->texture1_map.name[0]) continue;
    if (nMaterials >= READ3DS_MATERIALS) {
      ++dropped;
      continue;
    }
    Materials[nMaterials].name = CopyText(m->name);
    Materials[nMaterials].texture = CopyText(m->texture1_map.name);
    ++nMaterials;
  }
  if (dropped) Logg("3ds", "textured materials past the table's 512 are left out");

  Placements placed;
  for (Lib3dsMesh* mesh = file->meshes; mesh; mesh = mesh->next) {
    mesh->user.d = (Lib3dsDword)placed.meshes.size();
    placed.meshes.push_back(mesh);
  }
  placed.matrices.resize(placed.meshes.size());
  for (Placement& p : placed.matrices) lib3ds_matrix_identity(p.m);
  const int count = (int)placed.meshes.size();
  if (count) {
    READ3DS_Objects = new CObject3D[(size_t)count];
    gAllocated = count;
  }

  lib3ds_file_eval(file, 0);
  recurs3DS(file->nodes, file, placed);

  float farthest = 0.0f;
  for (int i = 0; i < count; ++i) {
    Lib3dsMesh* mesh = placed.meshes[(size_t)i];
    CObject3D& o = READ3DS_Objects[i];
    o.Init((int)mesh->points, (int)mesh->faces);
    snprintf(o.Name, sizeof o.Name, "Object n\xB0%d", i);
    Lib3dsMatrix& m = placed.matrices[(size_t)i].m;
    for (Lib3dsDword v = 0; v < mesh->points; ++v) {
      Lib3dsVector p;
      lib3ds_vector_transform(p, m, mesh->pointL[v].pos);
      CVertex& out = o.Vertices[v];
      out.Stok.Init(p[0], -p[2], p[1]);
      if (v < mesh->texels) out.Map.Init(mesh->texelL[v][0], mesh->texelL[v][1]);
      const float d = sqrtf(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      if (d > farthest) farthest = d;
    }
    for (Lib3dsDword f = 0; f < mesh->faces; ++f) {
      const Lib3dsFace& in = mesh->faceL[f];
      CFace& out = o.Faces[f];
      out.Init(in.points[0], in.points[2], in.points[1]);
      char name[sizeof in.material + 1];
      memcpy(name, in.material, sizeof in.material);
      name[sizeof in.material] = 0;
      out.nT = (short)GetMaterialNumber(name);
      out.tag = 0;
      out.nT2 = 0;
      out.ref = 0;
    }
    o.Coo.Init(0, 0, 0);
    o.Rot.Init(0, 0, 0);
    o.SetFaces();
    o.CalculateNormals(-1);
    ++READ3DS_nObjects;
  }

  // A model all at the origin has no size to fit and keeps it.
  if (farthest > 0.0f && isfinite(farthest) && (farthest < kNear || farthest > kFar)) {
    const float k = kFar / farthest;
    for (int i = 0; i < count; ++i) {
      CObject3D& o = READ3DS_Objects[i];
      for (int v = 0; v < o.nVertices; ++v) o.Vertices[v].Stok = o.Vertices[v].Stok * k;
    }
  }
}

}  // namespace

bool Read3DSMemory(const unsigned char* data, size_t size) {
  FreeObjects();
  ClearMaterials();
  if (size > (size_t)0x7FFFFFFF) {
    Logg("3ds", "file too large");
    return false;
  }
  std::vector<unsigned char> shorter;
  if (DS3_DropViews(data, size, &shorter)) {
    data = shorter.data();
    size = shorter.size();
  }
  DS3_ChunkReport report;
  if (!DS3_CheckChunks(data, size, &report)) {
    char message[160];
    snprintf(message, sizeof message, "file refused at byte %zu: %s", report.offset, report.error);
    Logg("3ds", message);
    return false;
  }
  MemoryCursor cursor{data, (long)size, 0};
  Lib3dsIo* io = lib3ds_io_new(&cursor, CursorError, CursorSeek, CursorTell, CursorRead, CursorWrite);
  if (!io) return false;
  Lib3dsFile* file = lib3ds_file_new();
  if (!file) {
    lib3ds_io_free(io);
    return false;
  }
  const bool read = lib3ds_file_read(file, io) != LIB3DS_FALSE;
  lib3ds_io_free(io);
  if (!read) {
    Logg("3ds", "lib3ds refused a file the chunk walk accepted");
    ++gLibraryRefusals;
    lib3ds_file_free(file);
    return false;
  }
  Convert(file);
  lib3ds_file_free(file);
  return true;
}

bool Read3DS(const char* path) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) {
    FreeObjects();
    ClearMaterials();
    return false;
  }
  const bool ok = Read3DSMemory(data, size);
  free(data);
  return ok;
}

int GetMaterialNumber(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < nMaterials; ++i)
    if (Materials[i].name && strcmp(Materials[i].name, name) == 0) return i;
  return -1;
}

void GetFrame3DS(int) {}

int Read3DSLibraryRefusals() { return gLibraryRefusals; }
