// A digest of a whole imported model, for the readers' tests that pin their
// output and the import benchmarks that print it.
#pragma once

#include <string.h>

#include "formats/basic3d.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

// FNV-1a over the whole imported model: each mesh's key, name and flags, its
// object's vertex and face records byte for byte (the corner pointers as vertex
// numbers), and its bone tree with every key; textures by file name.
struct ModelDigest {
  unsigned long long h = 1469598103934665603ULL;
  void Add(const void* p, size_t n) {
    for (size_t i = 0; i < n; i++) h = (h ^ ((const unsigned char*)p)[i]) * 1099511628211ULL;
  }
  template <class T>
  void Value(const T& v) {
    Add(&v, sizeof v);
  }
  void Text(const char* t) {
    if (t) Add(t, strlen(t) + 1);
  }
  void Node(const CNode* n) {
    Value(n->Id);
    Text(n->Name);
    Value(n->Pivot);
    Add(n->KeyQuaternion, sizeof n->KeyQuaternion);
    Add(n->KeyEuler, sizeof n->KeyEuler);
    Add(n->KeyTranslate, sizeof n->KeyTranslate);
    Add(n->KeyScale, sizeof n->KeyScale);
    Value(n->NbChilds);
    for (int k = 0; k < n->NbChilds; k++) Node(n->Childs[k]);
  }
  void Model(BASIC3D& m) {
    for (int i = 0; i < m.textures.Count(); i++) {
      const char* name = m.textures[i]->fileName;
      const char* slash = name ? strrchr(name, '/') : nullptr;
      Text(slash ? slash + 1 : name);
    }
    for (const CMapElement<int, BASIC3D_Mesh>* e = m.meshes.First; e; e = e->next) {
      const BASIC3D_Mesh& mesh = e->value;
      Value(e->key);
      Text(mesh.name);
      Value(mesh.flags);
      if (const CObject3D* o = mesh.object) {
        Text(o->Name);
        Value(o->Coo);
        Value(o->Rot);
        Value(o->nVertices);
        Value(o->nFaces);
        Add(o->Vertices, sizeof(CVertex) * (size_t)o->nVertices);
        for (int i = 0; i < o->nFaces; i++) {
          CFace f = o->Faces[i];
          long long corner[3];
          for (int k = 0; k < 3; k++) {
            corner[k] = f.v[k] ? f.v[k] - o->Vertices : -1;
            f.v[k] = nullptr;
          }
          Value(f);
          Value(corner);
        }
      }
      if (mesh.tree) {
        Value(mesh.tree->SceneMode);
        Node(mesh.tree->Root);
      }
    }
  }
};
