// Fuzzes the PLY reader on its memory entry: an accepted file gives one mesh
// whose faces name its own vertices. Files without faces go through the point
// clouds' normals and re-meshing at resolution 40, their texture written into a
// temporary folder.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "formats/basic3d.h"
#include "formats/ply.h"
#include "formats/pointsets.h"
#include "mesh/object/object3d.h"
#include "model_checks.h"

namespace {

int Resolution() { return 40; }

char folder[] = "/tmp/velmora_fuzz_plyXXXXXX";

// The texture and its folder go at exit.
void RemoveFolder() {
  remove((std::string(folder) + "/fuzz_rgb.png").c_str());
  rmdir(folder);
}

const std::string& Model() {
  static const std::string model = [] {
    if (!mkdtemp(folder)) abort();
    atexit(RemoveFolder);
    return std::string(folder) + "/fuzz.ply";
  }();
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PointCloudResolutionHook = Resolution;
  BASIC3D model;
  const int status = LOAD_PLY_Memory(data, size, Model().c_str(), &model);
  if (status == 0) {
    if (model.meshes.Count() != 1) abort();
    BASIC3D_Mesh* mesh = model.GetMeshByKey(0);
    const CObject3D* o = mesh->object;
    const bool cloud = mesh->name && strcmp(mesh->name, "Object PLY Point Cloud") == 0;
    if (!o || (o->nFaces < 1 && !cloud)) abort();
    AbortOnBadCorners(o);
  } else if (status != 1 || model.meshes.Count() != 0 || model.materials.Count() != 0) {
    abort();
  }
  return 0;
}
