// Bone trees for the skinning tests: a tree by parents with neutral keys, and
// the posed-vertex fixtures the numpy scripts write.
#pragma once

#include <stdio.h>

#include <memory>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"

// A tree of bones by parent (-1 the root, parents first); keys hold scale 1.
struct KeyedTree {
  CTree tree;
  std::vector<CNode*> bones;
  explicit KeyedTree(const std::vector<int>& parents) {
    for (size_t i = 0; i < parents.size(); ++i) {
      CNode* p = parents[i] < 0 ? nullptr : bones[(size_t)parents[i]];
      bones.push_back(new CNode(p, (int)i));
      if (p) p->Add(bones.back());
      for (int k = 0; k < NODE_KEYS; ++k) {
        bones.back()->KeyScale[k].Init(1, 1, 1);
        bones.back()->KeyEuler[k].Init(0, 0, 0);
        bones.back()->KeyTranslate[k].Init(0, 0, 0);
        bones.back()->KeyQuaternion[k].Id();
      }
    }
    tree.Root = bones[0];
  }
  ~KeyedTree() {
    tree.Free();
    tree.FreeMatrices();
  }
};

// A numpy fixture of tests/fixtures/make_bone_morphs.py's layout: a keyed tree and
// two-slot vertices with their posed positions at each key.
struct PosedFixture {
  int nb = 0, nk = 0, nv = 0;
  float radius = 0;
  std::unique_ptr<KeyedTree> tree;
  Obj obj;
  std::vector<CVector> posed;  // key-major
  bool Load(const char* path) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    int head[3];
    bool ok = fread(head, 4, 3, f) == 3 && fread(&radius, 4, 1, f) == 1;
    nb = head[0], nk = head[1], nv = head[2];
    ok = ok && nb > 0 && nb < 64 && nk > 0 && nk < 16 && nv > 0 && nv < 1000;
    if (!ok) return fclose(f), false;
    std::vector<int> parents((size_t)nb);
    std::vector<float> pivots((size_t)nb * 3), rows((size_t)nb * nk * 10);
    for (int b = 0; ok && b < nb; ++b)
      ok = fread(&parents[(size_t)b], 4, 1, f) == 1 && fread(&pivots[(size_t)b * 3], 4, 3, f) == 3 &&
           fread(&rows[(size_t)b * nk * 10], 4, (size_t)nk * 10, f) == (size_t)nk * 10;
    if (!ok) return fclose(f), false;
    tree.reset(new KeyedTree(parents));
    for (int b = 0; b < nb; ++b) {
      CNode* n = tree->bones[(size_t)b];
      n->Pivot.Init(pivots[(size_t)b * 3], pivots[(size_t)b * 3 + 1], pivots[(size_t)b * 3 + 2]);
      for (int k = 0; k < nk; ++k) {
        const float* r = &rows[((size_t)b * nk + k) * 10];
        n->KeyEuler[k].Init(r[0], r[1], r[2]);
        n->KeyQuaternion[k].Init(r[3], r[4], r[5], r[6]);
        n->KeyTranslate[k].Init(r[7], r[8], r[9]);
      }
    }
    obj.Init(nv, 0);
    posed.resize((size_t)nk * nv);
    for (int v = 0; ok && v < nv; ++v) {
      float s[3], w[4];
      int slot[4];
      ok = fread(s, 4, 3, f) == 3 && fread(slot, 4, 4, f) == 4 && fread(w, 4, 4, f) == 4;
      obj.Vertices[v].Stok.Init(s[0], s[1], s[2]);
      for (int j = 0; j < 4; ++j) {
        SetBoneIndex(obj.Vertices[v], j, (unsigned short)slot[j]);
        SetBoneWeight(obj.Vertices[v], j, w[j]);
      }
      for (int k = 0; ok && k < nk; ++k) {
        float p[3];
        ok = fread(p, 4, 3, f) == 3;
        posed[(size_t)k * nv + v].Init(p[0], p[1], p[2]);
      }
    }
    fclose(f);
    return ok;
  }
};
