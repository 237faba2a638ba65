// The check programs' fixture scenes: a cube on a plain texture, seen by the
// editor's start-up camera, the release of a scene written out, the count of a
// saved scene's world objects and the bytes of a saved file.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: thumbnailoption

// An empty script page: OPEN, LOOP and CLOSE doing nothing.
inline const char kEmptyPage[] = "void OPEN()\n{\n}\n\nvoid LOOP()\n{\n}\n\nvoid CLOSE()\n{\n}\n";

// A malloc'ed copy of s, as the scene's script texts are held.
inline char* MallocCopy(const std::string& s) {
  char* c = static_cast<char*>(malloc(s.size() + 1));
  if (c) memcpy(c, s.c_str(), s.size() + 1);
  return c;
}

// A box from lo to hi on texture 0, placed at the origin.
inline CObject3D* BoxFromTo(const CVector& lo, const CVector& hi) {
  CObject3D* o = new CObject3D;
  o->Cube(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
  const CVector centre = (lo + hi) * 0.5f;
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok = v.Stok + centre;
    v.Calc = v.Stok;
  }
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = 0;
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->CalculateOptimalRadius();
  return o;
}

// A new scene whose scene script is script (the other three pages empty), with
// the camera section the program tests' scenes hold: world object 0 in focus,
// the start orbit 20 away, the other settings 0.
inline QEL* NewScriptScene(const std::string& script) {
  QEL* q = new QEL;
  q->Focus = q->FocusOld = q->SuperRendu = q->LightTool = q->SelectionMode = 0;
  q->GlowLevel = q->ObjectMode = 0;
  for (int k = 0; k < 4; ++k) q->TabObjects[k] = 0, q->TabModes[k] = 0;
  q->CamXDep = 512;
  q->CamYDep = -320;
  q->CamZoom = 20.0f;
  q->ScriptTexts[0] = MallocCopy(script);
  for (int k = 1; k < 4; ++k) q->ScriptTexts[k] = MallocCopy(kEmptyPage);
  return q;
}

// Texture slot 0: a plain 64 x 64 picture of rgb.
inline void PlainTexture(QEL* q, const unsigned char* rgb) {
  const int side = 64;
  unsigned char* rgba = (unsigned char*)malloc(side * side * 4);
  if (!rgba) return;
  for (int i = 0; i < side * side; i++)
    rgba[4 * i] = rgb[0], rgba[4 * i + 1] = rgb[1], rgba[4 * i + 2] = rgb[2], rgba[4 * i + 3] = 255;
  q->InitTexture(0, (char*)rgba, side, side);
  free(rgba);
}

// A cube of side 3 at the origin named "cube", every face on texture slot 0,
// which holds a plain 64 x 64 picture of rgb; the camera looks at it from 15
// away, as the editor's does at start-up. Returns the cube's index.
inline int AddPlainCube(QEL* q, const unsigned char* rgb) {
  CObject3D* o = new CObject3D;
  o->Cube(3, 3, 3);
  snprintf(o->Name, sizeof o->Name, "cube");
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].nT = 0;
  const int index = q->nbWorld;
  q->World[q->nbWorld++] = o;
  q->CamXDep = 512;
  q->CamYDep = -128;
  q->CamZoom = 15;
  PlainTexture(q, rgb);
  return index;
}

// Writes the scene without a thumbnail.
inline bool SaveScene(QEL* q, const char* path) {
  thumbnailoption = 0;
  return q->Save(path, false, 0, false, 0);
}

// Releases the scene with everything it holds.
inline void FreeScene(QEL* q) {
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
}

// World objects of a saved scene, -1 when it does not load.
inline int SavedWorldObjects(const std::string& path) {
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->Load(path.c_str());
  const int n = q->LoadFailed ? -1 : q->nbWorld;
  FreeScene(q);
  return n;
}

// The whole file into *s; false when it cannot be opened.
inline bool ReadWholeFile(const std::string& path, std::string* s) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  s->clear();
  char b[65536];
  for (size_t n; (n = fread(b, 1, sizeof b, f)) > 0;) s->append(b, n);
  fclose(f);
  return true;
}
