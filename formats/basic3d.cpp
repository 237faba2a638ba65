// The interchange model: records, look-ups, release and the texture set-up.
#include "formats/basic3d.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "formats/importmedia.h"  // Required for: DropImportMedia()
#include "image/imagedata.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/texture.h"
#include "render/vertexbuffer.h"

void BASIC3D_TEXTURE::Init() {
  id = 0;
  fileName = nullptr;
  slot = 0;
  alpha = 0;
  option1 = option2 = 0;
  uvParams[0] = uvParams[1] = 0.0f;
  uvParams[2] = uvParams[3] = 1.0f;
  uvMatrix.Id();
  nameBuf = nullptr;
  linked = 0;
  pathMarker = 0;
  used = 0;
  privateCopy = 0;
}

void BASIC3D_Cluster::Init() {
  index = 0;
  name[0] = 0;
  linkValue = 0;
  for (CMatrix& m : clusterMatrices) m.Id();
  id = 0;
  clusterValue = 0;
}

BASIC3D_KEY::~BASIC3D_KEY() {
  delete rotation;
  delete position;
}

BASIC3D_Mesh::BASIC3D_Mesh() {
  name = nullptr;
  flags = 0;
  parent = -1;
  meshNumber = 0;
  object = nullptr;
  buffer = buffer2 = nullptr;
  frames = nullptr;
  frameCount = 0;
  CMatrix* const ms[12] = {&keyMatrix,  &keyRotation,   &objectMatrix,  &objectRotation,
                           &pivotTranslation, &pivotRotation, &localMatrix, &localRotation,
                           &worldMatrix, &animMatrix, &animRotation, &rootMatrix};
  for (CMatrix* m : ms) m->Id();
  position.Init(0, 0, 0);
  rotation.Init(1, 0, 0, 0);
  scaling.Init(1, 1, 1);
  position2.Init(0, 0, 0);
  rotation2.Init(1, 0, 0, 0);
  scaling2.Init(1, 1, 1);
  firstFrame = lastFrame = 0;
  level = 0;
  animInfo = animFrames = 0;
  secondTexture = 0;
  fbxVectors[0].Init(0, 0, 0);
  fbxVectors[1].Init(1, 1, 1);
  fbxVectors[2].Init(0, 0, 0);
  fbxVectors[3].Init(0, 0, 0);
  fbxFlag = 0;
  ModelId = 0;
  tree = nullptr;
  memset(nodes, 0, sizeof(nodes));
}

BASIC3D_Mesh::~BASIC3D_Mesh() { Release(); }

void BASIC3D_Mesh::Release() {
  delete[] frames;
  frames = nullptr;
  frameCount = 0;
  if (object) {
    DeleteObject(object);
    object = nullptr;
  }
  ReleaseVertexBuffer(buffer);
  ReleaseVertexBuffer(buffer2);
  limbRefs.Free();
  keys.Free();
  clusters.Free();
  free(name);
  name = nullptr;
}

BASIC3D_Limb* BASIC3D_Mesh::GetLimb(const char* n) {
  if (!n) return nullptr;
  for (BASIC3D_Limb** l = limbRefs.GetFirst(); l; l = limbRefs.GetNext())
    if (*l && strcmp((*l)->Name, n) == 0) return *l;
  return nullptr;
}

BASIC3D_Limb* BASIC3D_Mesh::GetLimbById(long long id) {
  for (BASIC3D_Limb** l = limbRefs.GetFirst(); l; l = limbRefs.GetNext())
    if (*l && (*l)->Id == id) return *l;
  return nullptr;
}

BASIC3D_Cluster* BASIC3D_Mesh::GetCluster(const char* n) {
  if (!n) return nullptr;
  for (BASIC3D_Cluster* c = clusters.GetFirst(); c; c = clusters.GetNext())
    if (strcmp(c->name, n) == 0) return c;
  return nullptr;
}

BASIC3D_Cluster* BASIC3D_Mesh::GetClusterById(long long id) {
  for (BASIC3D_Cluster* c = clusters.GetFirst(); c; c = clusters.GetNext())
    if (c->id == id) return c;
  return nullptr;
}

BASIC3D_Mesh* BASIC3D::GetMesh(const char* n) {
  if (!n) return nullptr;
  for (BASIC3D_Mesh* m = meshes.GetFirst(); m; m = meshes.GetNext())
    if (m->name && strcmp(m->name, n) == 0) return m;
  return nullptr;
}

BASIC3D_MATERIAL* BASIC3D::GetMaterial(int id) {
  BASIC3D_MATERIAL* found = nullptr;
  for (BASIC3D_MATERIAL* m = materials.GetFirst(); m; m = materials.GetNext())
    if (m->id == id) found = m;
  return found;
}

BASIC3D_TEXTURE* BASIC3D::GetTexture(int id) {
  BASIC3D_TEXTURE* found = nullptr;
  for (BASIC3D_TEXTURE* t = textures.GetFirst(); t; t = textures.GetNext())
    if (t->id == id) found = t;
  return found;
}

BASIC3D_Limb* BASIC3D::GetLimb(const char* n) {
  if (!n) return nullptr;
  for (BASIC3D_Limb** l = limbs.GetFirst(); l; l = limbs.GetNext())
    if (*l && strcmp((*l)->Name, n) == 0) return *l;
  return nullptr;
}

BASIC3D_Limb* BASIC3D::GetLimbById(long long id) {
  for (BASIC3D_Limb** l = limbs.GetFirst(); l; l = limbs.GetNext())
    if (*l && (*l)->Id == id) return *l;
  return nullptr;
}

BASIC3D_Mesh* BASIC3D::GetMeshFromLimb(const char* n) {
  if (!n) return nullptr;
  for (BASIC3D_Mesh* m = meshes.GetFirst(); m; m = meshes.GetNext()) {
    for (CElement<BASIC3D_Limb*>* e = m->limbRefs.First; e; e = e->next)
      if (e->data && strcmp(e->data->Name, n) == 0) return m;
  }
  return nullptr;
}

void BASIC3D::SetFlag(int index, int value) {
  if (index >= 0 && index < 8) flags[index] = (unsigned char)value;
}

namespace {

C3DAPIBASE* RenderOf(C3DAPIBASE* r) { return r ? r : &Render; }

int AddWhite(C3DAPIBASE* r) {
  std::vector<char> white(32 * 32 * 4, (char)255);
  return r->AddTexture(32, 32, white.data(), 32, 32, 0);
}

void SetColours(CMaterial* m, const BASIC3D_MATERIAL& mat) {
  if (!m) return;
  m->setAmbient(mat.ambient[0], mat.ambient[1], mat.ambient[2], 1.0f);
  m->setDiffuse(mat.diffuse[0], mat.diffuse[1], mat.diffuse[2], 1.0f);
  m->setSpecular(mat.specular[0], mat.specular[1], mat.specular[2], 1.0f);
}

// Adds a loaded image at its own width and height; grey images (one byte a
// pixel) are widened to four bytes first.
int AddImage(C3DAPIBASE* r, IMAGE_DATAS& im, int* alphaOut) {
  *alphaOut = 0;
  if (!im.data || im.width <= 0 || im.height <= 0) return AddWhite(r);
  const size_t n = (size_t)im.width * (size_t)im.height;
  std::vector<char> rgba;
  char* pixels = (char*)im.data;
  if (im.grayscale) {
    rgba.resize(n * 4);
    for (size_t i = 0; i < n; i++) {
      rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = (char)im.data[i];
      rgba[4 * i + 3] = (char)255;
    }
    pixels = rgba.data();
  } else {
    *alphaOut = im.alpha ? 1 : 0;
  }
  return r->AddTexture(im.width, im.height, pixels, im.width, im.height, *alphaOut);
}

}  // namespace

void BASIC3D::DoStuffs(int number, const char* folder) {
  char group[64];
  snprintf(group, sizeof(group), "BASIC3D_GROUP_%d", number);
  DoStuffs(group, folder);
}

void BASIC3D::DoStuffs(const char* group, const char* folder) {
  C3DAPIBASE* r = RenderOf(render);
  snprintf(textureGroup, sizeof(textureGroup), "%s", group ? group : "");
  r->SetTextureGroup(textureGroup);

  whiteTexture = 0;
  if (flags[0]) {
    r->SetParams(7, 15);
    whiteTexture = AddWhite(r);
    for (BASIC3D_TEXTURE* t = textures.GetFirst(); t; t = textures.GetNext()) {
      const char* base = t->fileName ? t->fileName : "";
      for (const char* p = base; *p; p++)
        if (*p == '/' || *p == '\\') base = p + 1;
      char path[1024];
      snprintf(path, sizeof(path), "%s%s", folder ? folder : "", base);
      if (LOGING) LIB3DLog(path);
      if (FichierExistant(path)) {
        r->SetParams(7, 9);
        IMAGE_DATAS im = {};
        READ_PNG(path, &im, 0);
        int alpha = 0;
        t->slot = AddImage(r, im, &alpha);
        t->alpha = (unsigned char)alpha;
        free(im.data);
      } else {
        t->slot = AddWhite(r);
      }
    }
  }

  if (flags[2]) {
    for (BASIC3D_MATERIAL* m = materials.GetFirst(); m; m = materials.GetNext()) {
      if (m->texture < 0 && m->texture2 < 0) {
        const int slot = AddWhite(r);
        SetColours(r->Material(slot), *m);
        m->texture = slot;
      } else if (m->texture >= 0) {
        BASIC3D_TEXTURE* t = textures[m->texture];
        if (t) SetColours(r->Material(t->slot), *m);
      }
    }
  }

  if (!flags[1]) {
    r->SetTextureGroup(nullptr);
    return;
  }

  for (BASIC3D_Mesh* mesh = meshes.GetFirst(); mesh; mesh = meshes.GetNext()) {
    CObject3D* o = mesh->object;
    if (!o || !o->Vertices) continue;
    for (int i = 0; i < o->nVertices; i++) o->Vertices[i].tag = -1;
    if (o->Faces && materials.Count() > 0) {
      for (int f = 0; f < o->nFaces; f++) {
        CFace& face = o->Faces[f];
        BASIC3D_MATERIAL* m = materials[face.nT];
        const int corners[3] = {face.v0, face.v1, face.v2};
        if (m->texture < 0) {
          face.ref = 0;
          for (int c : corners)
            if (c >= 0 && c < o->nVertices) o->Vertices[c].tag = -1;
          if (flags[0]) face.nT = (short)whiteTexture;
        } else {
          BASIC3D_TEXTURE* t = textures[m->texture];
          if (t) {
            const int pos = m->texture < textures.Count() ? m->texture : textures.Count() - 1;
            face.ref = t->alpha;
            for (int c : corners)
              if (c >= 0 && c < o->nVertices) o->Vertices[c].tag = pos;
            if (flags[0]) face.nT = (short)t->slot;
          }
        }
        if (m->texture2 >= 0) {
          if (flags[0]) {
            BASIC3D_TEXTURE* t2 = textures[m->texture2];
            if (t2) face.nT2 = (short)t2->slot;
          }
          mesh->secondTexture = 1;
        }
      }
    }
    for (int i = 0; i < o->nVertices; i++) {
      CVertex& v = o->Vertices[i];
      if (v.tag < 0) continue;
      BASIC3D_TEXTURE* t = textures[v.tag];
      if (!t) continue;
      const float* M = t->uvMatrix.m;
      const float u = v.Map.x, w = v.Map.y;
      v.Map.x = u * M[0] + w * M[4];
      v.Map.y = 1.0f - (u * M[1] + w * M[5]);
    }
  }
  r->SetTextureGroup(nullptr);
}

void BASIC3D::UndoStuffs() {
  C3DAPIBASE* r = RenderOf(render);
  r->SetTextureGroup(textureGroup);
  r->FreeAllTextures();
  r->SetTextureGroup(nullptr);
}

void BASIC3D::Free() {
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next) e->value.Release();
  for (CElement<BASIC3D_Limb*>* e = limbs.First; e; e = e->next) delete e->data;
  limbs.Free();
  meshes.Free();
  materials.Free();
  for (CElement<BASIC3D_TEXTURE>* e = textures.First; e; e = e->next) {
    if (e->data.privateCopy) DropImportMedia(e->data.fileName);
    free(e->data.fileName);
    free(e->data.nameBuf);
  }
  textures.Free();
}
