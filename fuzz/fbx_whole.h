// The whole FBX import on the memory entry for the FBX harnesses: embedded media
// kept in the import's private folder (made in a scratch user data folder), the
// meshes checked and their trees released.
#pragma once

#include <stdint.h>  // Required for: uint8_t
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: abort()

#include <string>

#include "formats/basic3d.h"
#include "formats/fbx.h"
#include "foundation/globals.h"  // Required for: parentdir
#include "model_checks.h"
#include "scratch_folder.h"

inline void FbxImportWhole(const uint8_t* data, size_t size) {
  static const std::string folder = scratch::MakeFolder("velmora_fbxfuzz_");
  if (!parentdir[0] && !folder.empty()) snprintf(parentdir, sizeof parentdir, "%s", folder.c_str());
  BASIC3D model;
  const int status = FBX_LoadMemory(data, size, &model, true);
  if (status < 0 || (status > 4 && status != FBX_STATUS_INVALID)) abort();
  for (CMapElement<int, BASIC3D_Mesh>* e = model.meshes.First; e; e = e->next) {
    if (e->value.object) AbortOnBadCorners(e->value.object);
    FBXReleaseMeshTree(&e->value);
  }
}
