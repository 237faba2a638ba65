// Random displacement along the normals, grouped by position keys.
#include "modelling/deform/randomize.h"

#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint32_t

#include <vector>

#include "foundation/random.h"  // Required for: staticrandom()
#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/object/object3d.h"

namespace {

// Truncated toward zero; a value that is no number (only non-finite
// positions give one) goes to cell 0, so the key never overflows.
inline int Cell(float v) { return v > -1024.0f && v < 1024.0f ? (int)v : 0; }

inline int PositionKey(const CVector& p, float k) {
  const int qx = Cell(p.x * k + 256.0f), qy = Cell(p.y * k + 256.0f), qz = Cell(p.z * k + 256.0f);
  return (qy + qz * 512) * 512 + qx;
}

// A vertex still unmoved: its position (which stays as it is until it moves)
// and its index.
struct Member {
  float x, y, z;
  int index;
};

// Key numbers by key: an open-addressed table that doubles at half load. A
// row of cells (one y and z) lands on consecutive slots, as neighbouring
// vertices mostly fall in neighbouring cells.
class Slots {
 public:
  Slots() : slots_((size_t)1 << bits_, Slot{-1, 0}) {}
  // The number of key, given the number fresh when key is new.
  int Find(int key, int fresh) {
    size_t s = Home(key);
    while (slots_[s].key != -1 && slots_[s].key != key) s = (s + 1) & Mask();
    if (slots_[s].key == key) return slots_[s].id;
    slots_[s] = Slot{key, fresh};
    if (++used_ * 2 > slots_.size()) Grow();
    return fresh;
  }

 private:
  struct Slot {
    int key, id;
  };
  size_t Mask() const { return slots_.size() - 1; }
  size_t Home(int key) const {
    const uint32_t row = (uint32_t)key >> 9;
    return ((size_t)((row * 2654435761u) >> (32 - bits_)) + ((uint32_t)key & 511u)) & Mask();
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    ++bits_;
    slots_.assign((size_t)1 << bits_, Slot{-1, 0});
    for (const Slot& e : old) {
      if (e.key == -1) continue;
      size_t s = Home(e.key);
      while (slots_[s].key != -1) s = (s + 1) & Mask();
      slots_[s] = e;
    }
  }
  int bits_ = 12;
  size_t used_ = 0;
  std::vector<Slot> slots_;
};

// The vertices of each key in index order, keys numbered by first appearance:
// the unmoved members of key b are members[start[b] .. start[b] + live[b]).
struct KeyTable {
  std::vector<int> keyOf;  // per vertex: its key's number
  std::vector<int> start, live;
  std::vector<Member> members;

  // Also gives every vertex its key in tag2 and tag 0, scale k.
  void Build(CVertex* V, int n, float k) {
    keyOf.resize((size_t)n);
    live.clear();
    Slots slots;
    int lastKey = -1, lastId = -1;
    for (int i = 0; i < n; ++i) {
      const int key = PositionKey(V[i].Stok, k);
      V[i].tag2 = key;
      V[i].tag = 0;
      if (key != lastKey || lastId < 0) {
        lastKey = key;
        lastId = slots.Find(key, (int)live.size());
        if (lastId == (int)live.size()) live.push_back(0);
      }
      keyOf[(size_t)i] = lastId;
      ++live[(size_t)lastId];
    }
    start.resize(live.size());
    int sum = 0;
    for (size_t b = 0; b < live.size(); ++b) start[b] = sum, sum += live[b];
    std::vector<int> fill(start);
    members.resize((size_t)n);
    for (int i = 0; i < n; ++i) {
      const CVector& p = V[i].Stok;
      members[(size_t)fill[(size_t)keyOf[(size_t)i]]++] = Member{p.x, p.y, p.z, i};
    }
  }
};

}  // namespace

void Randomize(CObject3D* obj, float strength) {
  if (!obj) return;
  const int n = obj->Vertices ? obj->nVertices : 0;
  CVertex* V = obj->Vertices;
  if (n > 0) {
    CVector mn = V[0].Stok, mx = V[0].Stok;
    float r2 = 0.0f;
    for (int i = 0; i < n; ++i) {
      GrowBox(&mn, &mx, V[i].Stok);
      const float d = V[i].Stok.Norme2();
      if (d > r2) r2 = d;
    }
    const float sx = mx.x - mn.x, sy = mx.y - mn.y, sz = mx.z - mn.z;
    float big = sx, small = sx;
    if (sy > big) big = sy;
    if (sz > big) big = sz;
    if (sy < small) small = sy;
    if (sz < small) small = sz;
    const float S = big + 2.0f * small;

    // Everything at the origin: a zero scale puts every vertex in one key.
    const float R = __builtin_sqrtf(r2);
    const float k = R > 0.0f ? 256.0f / R : 0.0f;
    const float a = strength * 0.0000016666667f * S;
    KeyTable keys;
    keys.Build(V, n, k);
    Member* members = keys.members.data();
    for (int j = 0; j < n; ++j) {
      const int r = staticrandom();
      const CVector D = V[j].Norm * ((float)(r % 10000) * a);
      const CVector P = V[j].Stok;
      // The key's unmoved members in index order; the moved ones leave the list.
      const int b = keys.keyOf[(size_t)j];
      const int first = keys.start[(size_t)b], end = first + keys.live[(size_t)b];
      int kept = first;
      for (int s = first; s < end; ++s) {
        const Member m = members[s];
        const CVector d{m.x - P.x, m.y - P.y, m.z - P.z};
        if (d.Norme2() < SMALLF) {
          CVertex& v = V[m.index];
          v.Stok += D;
          v.tag = 1;
        } else {
          members[kept++] = m;
        }
      }
      keys.live[(size_t)b] = kept - first;
    }
  }
  obj->CalculateNormals(-1);
}
