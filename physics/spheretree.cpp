// Sphere-tree hierarchy: parents merged pairwise from the leaves, level by
// level, up to one root; and the "BALLSv1" file that stores a tree.
#include <fcntl.h>   // Required for: open()
#include <stdio.h>   // Required for: fopen(), fread(), rename()
#include <stdlib.h>  // Required for: malloc(), realloc(), free()
#include <string.h>  // Required for: memcmp(), memcpy(), memset()
#include <unistd.h>  // Required for: write(), close(), unlink(), getpid()

#include <atomic>
#include <string>
#include <vector>

#include "mesh/object/physicobject.h"
#include "physics/physic.h"

namespace {

const int kFileNodes = 15000;   // most nodes a file may hold
const int kNodeBytes = 56;
const int kHeaderBytes = 16;
const int kMostNodes = 32767;   // children are 16-bit
const float kFarPartner = 10000.0f;
const char kMagic[8] = {'B', 'A', 'L', 'L', 'S', 'v', '1', 0};

CVector NodeCentre(const CSphereNode& n) { return CVector{n.centre[0], n.centre[1], n.centre[2]}; }

void SetSphere(CSphereNode& n, const CVector& c, float r) {
  n.centre[0] = c.x, n.centre[1] = c.y, n.centre[2] = c.z;
  n.radius = r;
}

// The sphere holding spheres k and t: shifted from their midpoint towards the
// larger, its radius reaching the far side of both.
void MergedSphere(const CSphereNode& k, const CSphereNode& t, CVector* centre, float* radius) {
  const CVector ck = NodeCentre(k), ct = NodeCentre(t);
  CVector u = ct - ck;
  PhysicNormalise(u);
  const CVector c = (ck + ct + u * (t.radius - k.radius)) * 0.5f;
  float r = PhysicLength(ct - c) + t.radius;
  const float rk = PhysicLength(ck - c) + k.radius;
  if (rk > r) r = rk;
  *centre = c;
  *radius = r > 0 ? r : 0.0f;
}

// The node array with room for `need` nodes; the tree's count is unchanged.
struct NodeRoom {
  CSphereTree& tree;
  int cap;
  bool Ensure(int need) {
    if (need <= cap) return true;
    if (need > kMostNodes) return false;
    int grown = cap * 2 > need ? cap * 2 : need;
    if (grown > kMostNodes) grown = kMostNodes;
    void* p = realloc(tree.nodes, sizeof(CSphereNode) * static_cast<size_t>(grown));
    if (!p) return false;
    tree.nodes = static_cast<CSphereNode*>(p);
    cap = grown;
    return true;
  }
  // A new node at the end, or null when there is no room.
  CSphereNode* Append() {
    if (!Ensure(tree.count + 1)) return nullptr;
    CSphereNode& n = tree.nodes[tree.count++];
    memset(&n, 0, sizeof(n));
    n.children[0] = n.children[1] = n.children[2] = -1;
    return &n;
  }
};

int RecursHook(CSphereTree* tree, int start, int depth) { return tree ? tree->Recurs(start, depth) : 0; }

void PutU32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v), p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16), p[3] = static_cast<unsigned char>(v >> 24);
}
uint32_t GetU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutF32(unsigned char* p, float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  PutU32(p, v);
}
float GetF32(const unsigned char* p) {
  const uint32_t v = GetU32(p);
  float f;
  memcpy(&f, &v, 4);
  return f;
}

bool WriteAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::atomic<unsigned> save_serial{0};

}  // namespace

void PhysicsInstallHooks() { SphereTreeRecursHook = RecursHook; }

int CSphereTree::Recurs(int start, int depth) {
  if (!nodes || start < 0 || start >= count || depth < 1 || depth > 100) return 0;
  if (2 * count - start + 64 > kMostNodes) return 0;
  NodeRoom room{*this, count};
  // Every pass appends at most half its level plus one node.
  if (!room.Ensure(count + (count - start) + 64)) return 0;
  for (;;) {
    const int end = count;
    int live[3];
    int nLive = 0;
    for (int i = start; i < end; ++i) {
      CSphereNode& n = nodes[i];
      if (n.level != 0) continue;
      // Spheres without a size or a place are left out.
      if (!(n.radius > 0) || !NodeCentre(n).finite() || !__builtin_isfinite(n.radius)) {
        n.level = -1;
        continue;
      }
      if (nLive < 3) live[nLive] = i;
      ++nLive;
    }
    if (nLive > 3) {
      // One pairing pass; its new nodes, from `end` on, form the next level.
      for (int k = start; k < end; ++k) {
        if (nodes[k].level != 0) continue;
        const CVector ck = NodeCentre(nodes[k]);
        int t = -1;
        float best = kFarPartner;
        for (int j = start; j < end; ++j) {
          if (j == k || nodes[j].level != 0) continue;
          const float d = PhysicLength(NodeCentre(nodes[j]) - ck);
          if (d < best && d < 2.0f * (nodes[k].radius + nodes[j].radius)) best = d, t = j;
        }
        bool created = false;
        if (t < 0) {
          // Else the nearest parent of this pass with room for a third child.
          float near = 0;
          for (int j = end; j < count; ++j) {
            if (nodes[j].children[2] != -1) continue;
            const float d = PhysicLength(NodeCentre(nodes[j]) - ck);
            if (t < 0 || d < near) near = d, t = j;
          }
          created = t >= 0;
        }
        if (t < 0) {
          // Else the nearest node of the level at any distance.
          float near = 0;
          for (int j = start; j < end; ++j) {
            if (j == k || nodes[j].level != 0) continue;
            const float d = PhysicLength(NodeCentre(nodes[j]) - ck);
            if (t < 0 || d < near) near = d, t = j;
          }
        }
        CVector c;
        float r;
        if (created) {
          MergedSphere(nodes[k], nodes[t], &c, &r);
          SetSphere(nodes[t], c, r);
          nodes[t].children[2] = static_cast<short>(k);
          nodes[k].level = static_cast<signed char>(depth);
          continue;
        }
        CSphereNode* p = room.Append();
        if (!p) return 0;
        if (t < 0) {
          // The last node of the level, alone: a parent of its own.
          SetSphere(*p, NodeCentre(nodes[k]), nodes[k].radius);
          p->children[0] = static_cast<short>(k);
        } else {
          MergedSphere(nodes[k], nodes[t], &c, &r);
          SetSphere(*p, c, r);
          p->children[0] = static_cast<short>(k);
          p->children[1] = static_cast<short>(t);
          nodes[t].level = static_cast<signed char>(depth);
        }
        nodes[k].level = static_cast<signed char>(depth);
      }
      start = end;
      ++depth;
      if (depth > 125) return depth;
      continue;
    }
    if (nLive == 1) {
      const int i = live[0];
      if (i == count - 1) {
        nodes[i].level = -1;
        return depth + 1;
      }
      // The root must be the last node: a parent of the same sphere.
      CSphereNode* p = room.Append();
      if (!p) return 0;
      SetSphere(*p, NodeCentre(nodes[i]), nodes[i].radius);
      p->children[0] = static_cast<short>(i);
      p->level = static_cast<signed char>(depth + 1);
      nodes[i].level = static_cast<signed char>(depth);
      return depth + 1;
    }
    CSphereNode root;
    memset(&root, 0, sizeof(root));
    root.children[0] = root.children[1] = root.children[2] = -1;
    if (nLive == 3) {
      CVector sum{0, 0, 0};
      float weight = 0;
      for (int i : live) {
        sum = sum + NodeCentre(nodes[i]) * nodes[i].radius;
        weight += nodes[i].radius;
      }
      const CVector c = sum / weight;
      float r = 0;
      for (int a = 0; a < 3; ++a) {
        const float e = PhysicLength(NodeCentre(nodes[live[a]]) - c) + nodes[live[a]].radius;
        if (e > r) r = e;
        root.children[a] = static_cast<short>(live[a]);
      }
      SetSphere(root, c, r);
    } else if (nLive == 2) {
      CVector c;
      float r;
      MergedSphere(nodes[live[0]], nodes[live[1]], &c, &r);
      SetSphere(root, c, r);
      root.children[0] = static_cast<short>(live[0]);
      root.children[1] = static_cast<short>(live[1]);
    } else {
      // Nothing live: an empty root over the level's first nodes.
      for (int a = 0; a < 3 && start + a < end; ++a) root.children[a] = static_cast<short>(start + a);
    }
    for (int i = start; i < end; ++i)
      if (nodes[i].level == 0) nodes[i].level = static_cast<signed char>(depth);
    root.level = static_cast<signed char>(depth + 1);
    CSphereNode* p = room.Append();
    if (!p) return 0;
    *p = root;
    return depth + 1;
  }
}

int CSphereTree::Save(const char* path) const {
  if (!path || !*path || !nodes || count < 1 || count > kFileNodes) return 0;
  std::vector<unsigned char> bytes(static_cast<size_t>(kHeaderBytes + kNodeBytes * count), 0);
  memcpy(bytes.data(), kMagic, 8);
  PutU32(&bytes[8], static_cast<uint32_t>(count));
  PutU32(&bytes[12], static_cast<uint32_t>(levels));
  for (int i = 0; i < count; ++i) {
    unsigned char* p = &bytes[static_cast<size_t>(kHeaderBytes + kNodeBytes * i)];
    const CSphereNode& n = nodes[i];
    for (int a = 0; a < 3; ++a) PutF32(p + 4 * a, n.centre[a]);
    PutF32(p + 12, n.radius);
    for (int a = 0; a < 3; ++a) {
      const uint16_t c = static_cast<uint16_t>(n.children[a]);
      p[16 + 2 * a] = static_cast<unsigned char>(c), p[17 + 2 * a] = static_cast<unsigned char>(c >> 8);
    }
    p[22] = static_cast<unsigned char>(n.level);
  }
  // Written beside the target and renamed over it once complete.
  const std::string temp = std::string(path) + "." + std::to_string(static_cast<long>(getpid())) + "." +
                           std::to_string(save_serial.fetch_add(1)) + ".part";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return 0;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  ok = close(fd) == 0 && ok;
  ok = ok && rename(temp.c_str(), path) == 0;
  if (!ok) unlink(temp.c_str());
  return ok ? 1 : 0;
}

int CSphereTree::Load(const char* path, float scale) {
  if (!path) return 0;
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  unsigned char head[kHeaderBytes];
  int n = 0;
  bool ok = fread(head, 1, sizeof(head), f) == sizeof(head) && memcmp(head, kMagic, 8) == 0;
  if (ok) {
    n = static_cast<int>(GetU32(head + 8));
    ok = n >= 1 && n <= kFileNodes;
  }
  std::vector<unsigned char> body;
  if (ok) {
    // Exactly the nodes announced: one byte more or less is refused.
    body.resize(static_cast<size_t>(kNodeBytes * n));
    unsigned char extra;
    ok = fread(body.data(), 1, body.size(), f) == body.size() && fread(&extra, 1, 1, f) == 0;
  }
  fclose(f);
  if (!ok) return 0;
  CSphereNode* read = static_cast<CSphereNode*>(malloc(sizeof(CSphereNode) * static_cast<size_t>(n)));
  if (!read) return 0;
  std::vector<unsigned char> parented(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    const unsigned char* p = &body[static_cast<size_t>(kNodeBytes * i)];
    CSphereNode& node = read[i];
    for (int a = 0; a < 3; ++a) node.centre[a] = GetF32(p + 4 * a) * scale;
    node.radius = GetF32(p + 12) * scale;
    for (int a = 0; a < 3; ++a) {
      const int c = static_cast<int16_t>(uint16_t(p[16 + 2 * a]) | uint16_t(p[17 + 2 * a]) << 8);
      // Children come before their parent and have no other, so every walk
      // ends and meets each node once.
      if (c < -1 || c >= i || (c >= 0 && parented[static_cast<size_t>(c)]++)) {
        free(read);
        return 0;
      }
      node.children[a] = static_cast<short>(c);
    }
    node.level = static_cast<signed char>(p[22]);
  }
  free(nodes);
  nodes = read;
  count = n;
  levels = static_cast<int>(GetU32(head + 12));
  return 1;
}
