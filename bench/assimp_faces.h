// The face count of a scene assimp imported, for the format pairs' output
// checks; the scene is released.
#pragma once

#include <assimp/cimport.h>  // Required for: aiReleaseImport()
#include <assimp/scene.h>

inline int AssimpFacesReleased(const aiScene* s) {
  int n = 0;
  if (s)
    for (unsigned i = 0; i < s->mNumMeshes; i++) n += (int)s->mMeshes[i]->mNumFaces;
  aiReleaseImport(s);
  return n;
}
