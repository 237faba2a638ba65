// The staging shared by the skeleton harnesses: temporary-node tables with
// arbitrary links, bindings with any 16-bit bone value, bone trees from parent
// bytes or stored records, and the odd node ids, keys and bone ids arguments
// name.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "fuzz/mesh_ops_common.h"  // Required for: Number()
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/tempnodes.h"  // Required for: TEMP_NODES_MAX
#include "modelling/bones/voxelaffect.h"  // Required for: VoxelGridOf()

namespace bone_staging {

constexpr int kMaxTreeBones = 64;

// A temporary-node table as the scene keeps one.
struct Nodes {
  CNode* n[TEMP_NODES_MAX] = {};
  short count = 0;

  void Free() {
    for (int i = 0; i < TEMP_NODES_MAX; ++i) {
      delete n[i];
      n[i] = nullptr;
    }
    count = 0;
  }
};

// Bytes read in order, zero past the end.
struct Bytes {
  const uint8_t* p;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? p[at++] : 0; }
  uint16_t Word() { return uint16_t(Next() | Next() << 8); }
  size_t Left() const { return at < size ? size - at : 0; }
};

// Binding values: small ids, the table's edges and the odd ones.
inline uint16_t BoneValue(uint8_t b, uint8_t hi) {
  static const uint16_t odd[8] = {65535, 6666, 255, 256, 1023, 1024, 4095, 32768};
  if (b < 200) return uint16_t(b % 40);
  if (b < 248) return uint16_t(b | hi << 8);
  return odd[b - 248];
}

inline void StageNodes(Bytes& in, Nodes* t) {
  const int count = 1 + in.Next();  // 1 .. 256
  for (int i = 0; i < count; ++i) {
    t->n[i] = new CNode(nullptr, i);
    t->n[i]->Pivot = CVector{Number(in.Next()), Number(in.Next()), Number(in.Next())};
  }
  t->count = short(count);
  const int links = in.Next() * 2;  // up to 510 pairs
  for (int k = 0; k < links; ++k) {
    const int a = in.Next() % count, b = in.Next() % count;
    t->n[a]->Add(t->n[b]);
  }
  // A 129th child when asked: Add must refuse it.
  if (links == 510 && count > 130)
    for (int c = 1; c <= 129; ++c) t->n[0]->Add(t->n[c]);
}

inline void StageBinding(Bytes& in, CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    const uint8_t a = in.Next(), b = in.Next(), hi = in.Next();
    SetBoneIndex(v, 0, BoneValue(a, hi));
    SetBoneIndex(v, 1, BoneValue(b, hi >> 1));
    SetBoneIndex(v, 2, hi & 1 ? BoneValue(hi, a) : 0);
    SetBoneIndex(v, 3, 0);
    v.Diffuse.Init(float(hi) / 255.0f, 1.0f - float(hi) / 255.0f, 0, 0);
  }
}

// A tree from a stored record, or from parent bytes (parent below the child).
inline CTree* StageTree(Bytes& in, bool record) {
  CTree* t = new CTree;
  if (record && in.Left() >= 4) {
    const uint32_t n = uint32_t(in.Word()) | uint32_t(in.Word()) << 16;
    if (n <= in.Left()) {
      CTreeMemory m{in.p + in.at, (long long)n, 0};
      CTreeSource s = TreeSourceFromMemory(&m);
      in.at += n;
      if (t->Load(&s, 1006) >= 0 && t->Root) return t;
    }
    DeleteTree(t);
    t = new CTree;
  }
  const int count = 1 + in.Next() % kMaxTreeBones;
  CNode* bones[kMaxTreeBones];
  for (int i = 0; i < count; ++i) {
    bones[i] = new CNode(nullptr, i);
    bones[i]->Pivot = CVector{Number(in.Next()), Number(in.Next()), Number(in.Next())};
    if (i > 0) {
      CNode* p = bones[in.Next() % i];
      if (p->Add(bones[i])) bones[i]->Prev = p;
    }
  }
  t->Root = bones[0];
  t->GrowMatrices(count);
  t->MatrixPalette();
  return t;
}

inline void FreeTree(CTree* t) { DeleteTree(t); }

inline void CheckNodes(const Nodes& t) {
  if (t.count < 0 || t.count > TEMP_NODES_MAX) __builtin_trap();
  for (int i = 0; i < t.count; ++i)
    if (!t.n[i]) __builtin_trap();
}

// The node id an argument names: one of the table's, one past, or odd.
inline int NodeId(uint8_t b, int count) {
  static const int odd[8] = {-1, -2, 255, 256, 1023, 1024, 65535, 0x7FFFFFFF};
  return b >= 248 ? odd[b - 248] : b % (count + 1);
}

inline CNode* NodeAt(const Nodes& t, int id) { return id >= 0 && id < t.count ? t.n[id] : nullptr; }

// A key near the end of the table, or anywhere, or outside it.
inline int Key(uint8_t b) {
  static const int odd[8] = {-1, 1024, 1023, 1022, 1020, 1018, 0x7FFFFFFF, -0x7FFFFFFF - 1};
  return b >= 248 ? odd[b - 248] : b < 128 ? 1000 + b % 24 : b * 4;
}

// A tree bone id: one of the tree's, one past, or odd.
inline int TreeId(uint8_t b, const CTree* t) {
  const int n = t->Root ? const_cast<CTree*>(t)->NbEntries() : 0;
  static const int odd[4] = {-1, 4096, 65535, 0x7FFFFFFF};
  return b >= 252 ? odd[b - 252] : b % (n + 1);
}

// The voxel affectation paints every cell its bound faces cover, a cost that
// grows with the grid (32 cells on the shortest side): the runs that reach it
// keep to grids of at most 32^3 cells, so that each stays well under 2 s.
inline bool VoxelSized(CObject3D* o) {
  const VoxelGridSize v = VoxelGridOf(o);
  if ((double)v.n[0] * v.n[1] * v.n[2] > 32768.0) return false;
  // A face is painted through a lattice of (area / threshold)^2 samples, whose
  // cell borders cost about that side each: large faces on a fine grid take
  // seconds under the sanitizers.
  double sides = 0;
  for (int i = 0; o->Faces && i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (f.v0 < 0 || f.v1 < 0 || f.v2 < 0 || f.v0 >= o->nVertices || f.v1 >= o->nVertices || f.v2 >= o->nVertices)
      continue;
    CVector n;
    n.cross(o->Vertices[f.v1].Stok - o->Vertices[f.v0].Stok, o->Vertices[f.v2].Stok - o->Vertices[f.v0].Stok);
    const double k = 0.5 * n.Norme() / (v.threshold > 0 ? v.threshold : 1e-30);
    sides += k < 1e6 ? k : 1e6;
  }
  return sides <= 20000.0;
}

}  // namespace bone_staging
