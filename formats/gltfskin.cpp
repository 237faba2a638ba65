// glTF skins: the bone tree of one skin, bound through its inverse bind
// matrices, and the animations resampled into frames whose bone keys are
// solved so that the tree follows the nodes' animated world matrices.
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "formats/gltf.h"
#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace gltf {

namespace {

// Decoded accessor data, shared by every sampler that names the accessor.
struct Series {
  std::vector<float> v, rising;  // rising: running maximum (times only)
  int count = 0;
};

// One sampler's keys: keys = the pairs both its times and values hold.
struct Track {
  const Series* times;
  const Series* values;
  int keys;
};

struct Builder {
  const Document& doc;
  const std::vector<unsigned char>& bin;
  const Skin& skin;
  CObject3D* obj;
  std::vector<CVector>& pivot;
  const int nN;
  const bool scene;
  std::vector<int> joints;  // node of each joint, -1 when it names no node
  std::vector<char> mark, hasBind;
  std::vector<CVector> bindScale;
  std::vector<CMatrix> bindInverse, world;
  std::vector<int> nodeToJoint;
  std::vector<CNode*> bone;  // per node: the bone of its joint
  std::vector<int> remap;    // per node: the node its vertices move to
  std::map<long long, Series> series;  // by accessor x 8 + components

  const Series* Read(int accessor, int components) {
    const long long key = (long long)accessor * 8 + components;
    auto it = series.find(key);
    if (it != series.end()) return &it->second;
    Series& out = series[key];
    out.v = AccessorFloats(doc, bin, accessor, components, &out.count);
    if (components == 1) {
      out.rising.resize(out.count);
      for (int i = 0; i < out.count; i++) out.rising[i] = i == 0 ? out.v[0] : std::max(out.rising[i - 1], out.v[i]);
    }
    return &out;
  }

  Builder(const Document& d, const std::vector<unsigned char>& b, const Skin& s, CObject3D* o, std::vector<CVector>& p)
      : doc(d), bin(b), skin(s), obj(o), pivot(p), nN((int)d.nodes.size()), scene(d.sceneMode) {}

  bool Valid(int n) const { return n >= 0 && n < nN; }
  const std::vector<int>& Children(int n) const { return doc.nodes[n].children; }
  bool HasChildren(int n) const { return !doc.nodes[n].children.empty(); }

  // Nodes of the subtree of root in preorder, each once.
  std::vector<int> Subtree(int root) const {
    std::vector<int> out, stack{root};
    std::vector<char> seen(nN, 0);
    while (!stack.empty()) {
      const int n = stack.back();
      stack.pop_back();
      if (!Valid(n) || seen[n]) continue;
      seen[n] = 1;
      out.push_back(n);
      const std::vector<int>& ch = Children(n);
      for (size_t k = ch.size(); k-- > 0;) stack.push_back(ch[k]);
    }
    return out;
  }

  void SetBind();
  void Pivots();
  int Frames(std::vector<int>* starts, std::vector<int>* counts, std::vector<std::vector<int>>* targets,
             std::vector<std::vector<Track>>* tracks);
  void Resample(int frames, const std::vector<int>& starts, const std::vector<int>& counts,
                const std::vector<std::vector<int>>& targets, std::vector<std::vector<Track>>* tracks);
  void Solve(CNode* root, const std::vector<CMatrix>& frameMatrix);
  CTree* Build();
};

void Builder::SetBind() {
  int count = 0;
  const std::vector<float> m = AccessorFloats(doc, bin, skin.inverseBind, 16, &count);
  for (int k = 0; k < count && k < (int)joints.size(); k++) {
    const int n = joints[k];
    if (n < 0) continue;
    CMatrix inv;
    for (int e = 0; e < 16; e++) inv.m[e] = m[(size_t)k * 16 + e];
    const CMatrix w = inv.Inverse4x4();
    pivot[n] = w.getTranslation();
    hasBind[n] = 1;
    float len[3];
    for (int c = 0; c < 3; c++) {
      const float sq = w.m[c] * w.m[c] + w.m[4 + c] * w.m[4 + c] + w.m[8 + c] * w.m[8 + c];
      len[c] = sq < FLT_MIN ? 0.0f : sqrtf(sq);
    }
    bindScale[n] = CVector{len[0], len[1], len[2]};
    CMatrix s;
    s.Id();
    s.Scaling(bindScale[n]);
    bindInverse[n] = s * inv;
  }
}

// Pivots from the rest pose under the skeleton node, for the nodes that no
// inverse bind matrix placed. In scene mode the bind matrices are the inverse
// rest placements.
void Builder::Pivots() {
  std::vector<std::pair<int, CMatrix>> stack;
  CMatrix id;
  id.Id();
  stack.push_back({skin.skeleton, id});
  std::vector<char> seen(nN, 0);
  while (!stack.empty()) {
    const int n = stack.back().first;
    const CMatrix up = stack.back().second;
    stack.pop_back();
    if (!Valid(n) || seen[n]) continue;
    seen[n] = 1;
    const CMatrix w = LocalMatrix(doc.nodes[n]) * up;
    if (!hasBind[n]) pivot[n] = w.getTranslation();
    if (scene) bindInverse[n] = w.Inverse4x4();
    const std::vector<int>& ch = Children(n);
    for (size_t k = ch.size(); k-- > 0;) stack.push_back({ch[k], w});
  }
}

// Frame counts of the animations laid end to end; returns their total.
int Builder::Frames(std::vector<int>* starts, std::vector<int>* counts, std::vector<std::vector<int>>* targets,
                    std::vector<std::vector<Track>>* tracks) {
  const int A = std::min((int)doc.animations.size(), (int)kMaxAnimations);
  std::vector<int> keys(A, 0);
  std::vector<float> span(A, 0.0f);
  float D = 0;
  targets->assign(A, {});
  tracks->assign(A, {});
  for (int a = 0; a < A; a++) {
    const Animation& an = doc.animations[a];
    std::vector<int>& t = (*targets)[a];
    t.assign((size_t)nN * 3, -1);
    for (const Channel& c : an.channels)
      if (Valid(c.node)) t[(size_t)c.node * 3 + c.slot] = c.sampler;
    // The channels of the joints: targets name their tracks, one a sampler
    // read as rotations (4 components) or as vectors (3).
    std::vector<Track>& tr = (*tracks)[a];
    std::map<int, int> trackOf;
    for (int n = 0; n < nN; n++) {
      if (nodeToJoint[n] < 0) {
        for (int slot = 0; slot < 3; slot++) t[(size_t)n * 3 + slot] = -1;
        continue;
      }
      for (int slot = 0; slot < 3; slot++) {
        int& target = t[(size_t)n * 3 + slot];
        const int s = target;
        target = -1;
        if (s < 0 || s >= (int)an.samplers.size()) continue;
        const int key = s * 2 + (slot == 1);
        auto it = trackOf.find(key);
        if (it == trackOf.end()) {
          Track k;
          k.times = Read(an.samplers[s].first, 1);
          k.values = Read(an.samplers[s].second, slot == 1 ? 4 : 3);
          k.keys = std::min(k.times->count, k.values->count);
          it = trackOf.emplace(key, (int)tr.size()).first;
          tr.push_back(k);
        }
        target = it->second;
      }
    }
    // The longest rotation channel of a joint measures the animation.
    for (int n : joints) {
      if (n < 0 || t[(size_t)n * 3 + 1] < 0) continue;
      const Track& k = tr[t[(size_t)n * 3 + 1]];
      keys[a] = std::max(keys[a], k.values->count);
      if (k.times->count > 0) {
        const float sp = k.times->v[k.times->count - 1] - k.times->v[0];
        if (isfinite(sp) && sp > span[a]) span[a] = sp;
      }
    }
    D = std::max(D, span[a]);
  }
  starts->assign(A, 0);
  counts->assign(A, 0);
  int F = 0;
  for (int a = 0; a < A; a++) {
    int f;
    if (A >= 3)
      f = D > 0 ? (int)std::min(64.0, (double)span[a] * 64.0 / (double)D) : 1;
    else
      f = std::min(keys[a], 256);
    f = std::max(0, std::min(f, (int)kMaxFrames - F));
    (*starts)[a] = F;
    (*counts)[a] = f;
    F += f;
  }
  return F;
}

// The animated values of the joints at the first `frames` frames, into the
// bones' key arrays (rest values where a channel has no keys).
void Builder::Resample(int frames, const std::vector<int>& starts, const std::vector<int>& counts,
                       const std::vector<std::vector<int>>& targets, std::vector<std::vector<Track>>* tracks) {
  for (int n = 0; n < nN; n++) {
    CNode* b = bone[n];
    if (!b) continue;
    const Node& node = doc.nodes[n];
    CQuaternion rot;
    rot.Init(node.rotation[0], node.rotation[1], node.rotation[2], node.rotation[3]);
    const CVector pos{node.translation[0] * bindScale[n].x, node.translation[1] * bindScale[n].y,
                      node.translation[2] * bindScale[n].z};
    for (int i = 0; i < frames; i++) {
      b->KeyQuaternion[i] = rot;
      b->KeyTranslate[i] = pos;
      b->KeyScale[i] = CVector{1, 1, 1};
    }
  }
  for (size_t a = 0; a < counts.size(); a++) {
    const int f = counts[a];
    if (f <= 0 || starts[a] >= frames) continue;
    std::vector<Track>& tr = (*tracks)[a];
    for (int n = 0; n < nN; n++) {
      CNode* b = bone[n];
      if (!b) continue;
      for (int slot = 0; slot < 3; slot++) {
        const int s = targets[a][(size_t)n * 3 + slot];
        if (s < 0 || tr[s].keys <= 0) continue;
        const Track& k = tr[s];
        const float* times = k.times->v.data();
        const float t0 = times[0], T = times[k.keys - 1] - t0;
        const int nc = slot == 1 ? 4 : 3;
        const std::vector<float>& rising = k.times->rising;
        for (int i = 0; i < f && starts[a] + i < frames; i++) {
          const float t = t0 + (float)i * T / (float)f;
          // The first key later than t (the running maximum finds it in unsorted times too).
          const int j = (int)(std::upper_bound(rising.begin(), rising.begin() + k.keys, t) - rising.begin());
          if (j == 0) continue;
          const float* v1 = &k.values->v[(size_t)(j == k.keys ? j - 1 : j) * nc];
          const float* v0 = &k.values->v[(size_t)(j - 1) * nc];
          const float u = j == k.keys ? 1.0f : (t - times[j - 1]) / (times[j] - times[j - 1]);
          const int at = starts[a] + i;
          if (slot == 1) {
            CQuaternion q0, q1, q;
            q0.Init(v0[3], v0[0], v0[1], v0[2]);
            q1.Init(v1[3], v1[0], v1[1], v1[2]);
            if (j == k.keys) {
              q = q1;
            } else {
              q.Slerp(&q0, &q1, u);
            }
            if (q.Norme() > 1e-20f) q.Normalise();
            b->KeyQuaternion[at] = q;
          } else {
            CVector v;
            if (j == k.keys) {
              v = CVector{v1[0], v1[1], v1[2]};
            } else {
              v = CVector{v0[0] + (v1[0] - v0[0]) * u, v0[1] + (v1[1] - v0[1]) * u, v0[2] + (v1[2] - v0[2]) * u};
            }
            if (slot == 0) {
              b->KeyTranslate[at] = CVector{v.x * bindScale[n].x, v.y * bindScale[n].y, v.z * bindScale[n].z};
            } else {
              b->KeyScale[at] = v;
            }
          }
        }
      }
    }
  }
}

// The rotations of one frame, parents first: each bone turns so that its
// world matrix (under its solved ancestors) matches the frame matrix.
void Builder::Solve(CNode* root, const std::vector<CMatrix>& frameMatrix) {
  CMatrix id;
  id.Id();
  std::vector<std::pair<CNode*, CMatrix>> stack{{root, id}};
  while (!stack.empty()) {
    CNode* b = stack.back().first;
    const CMatrix up = stack.back().second;
    stack.pop_back();
    auto local = [b]() {
      CMatrix l;
      l.Id();
      l.Translation(-b->Pivot.x, -b->Pivot.y, -b->Pivot.z);
      l.Scaling(b->Scale);
      l.RotationDegre(b->Euler);
      l.RotationDegre(b->Alteration);
      l.Mq(b->Quaternion);
      l.Translation(b->Pivot);
      l.Translation(b->Translate);
      return l;
    };
    const CMatrix pal = local() * up;
    b->Quaternion.From(frameMatrix[b->Id] * pal.Inverse4x4());
    const CMatrix solved = local() * up;
    for (int k = b->NbChilds; k-- > 0;)
      if (b->Childs[k] && b->Childs[k] != root) stack.push_back({b->Childs[k], solved});
  }
}

CTree* Builder::Build() {
  if (!Valid(skin.skeleton)) return nullptr;
  for (int n : skin.joints) joints.push_back(Valid(n) ? n : -1);
  if ((int)joints.size() > kMaxJoints) joints.resize(kMaxJoints);
  const int nJ = (int)joints.size();
  mark.assign(nN, 0);
  hasBind.assign(nN, 0);
  bindScale.assign(nN, CVector{1, 1, 1});
  CMatrix id;
  id.Id();
  bindInverse.assign(nN, id);
  if (pivot.size() != (size_t)nN) pivot.assign(nN, CVector{0, 0, 0});
  if (!scene) SetBind();
  for (int n : Subtree(skin.skeleton)) mark[n] = 1;

  // Joints that coincide with other jointed joints: too many, and the bind
  // pivots are not trusted.
  int C = 0;
  for (int b = 0; b < nJ; b++) {
    const int nb = joints[b];
    if (nb < 0 || !mark[nb] || !HasChildren(nb)) continue;
    int c = 0;
    for (int o = 0; o < nJ && !c; o++) {
      const int no = joints[o];
      if (o == b || no < 0 || !mark[no] || !HasChildren(no)) continue;
      if ((pivot[no] - pivot[nb]).Norme() < SMALLF) c++;
    }
    if (c > 0) C++;
  }
  if (C > nJ / 4 || scene) Pivots();

  // Vertex slots name nodes here.
  std::vector<char> referenced(nN, 0);
  for (int i = 0; i < obj->nVertices; i++) {
    unsigned short s[4];
    GetBoneIndices(obj->Vertices[i], s);
    for (int k = 0; k < 4; k++)
      if (s[k] < nN) referenced[s[k]] = 1;
  }
  // A jointless node far from its children sits at their average.
  const float R = 0.4f * obj->CalculateRadius();
  for (int n = 0; n < nN; n++) {
    if (!HasChildren(n) || referenced[n]) continue;
    CVector avg{0, 0, 0};
    int count = 0;
    for (int c : Children(n))
      if (Valid(c)) avg = avg + pivot[c], count++;
    if (!count) continue;
    avg = CVector{avg.x / count, avg.y / count, avg.z / count};
    if ((pivot[n] - avg).Norme() > R) pivot[n] = avg;
  }

  nodeToJoint.assign(nN, -1);
  for (int k = 0; k < nJ; k++)
    if (joints[k] >= 0) nodeToJoint[joints[k]] = k;
  bone.assign(nN, nullptr);
  std::vector<CNode*> made;
  for (int n = 0; n < nN; n++)
    if (nodeToJoint[n] >= 0) {
      bone[n] = new CNode(nullptr, n);
      made.push_back(bone[n]);
    }
  if (made.empty()) return nullptr;
  auto used = [&](int n) { return Valid(n) && bone[n] && (HasChildren(n) || referenced[n]); };

  std::vector<int> starts, counts;
  std::vector<std::vector<int>> targets;
  std::vector<std::vector<Track>> tracks;
  const int F = Frames(&starts, &counts, &targets, &tracks);
  const int K = std::min(F, (int)NODE_KEYS);
  Resample(K, starts, counts, targets, &tracks);
  tracks.clear();
  targets.clear();

  remap.resize(nN);
  for (int n = 0; n < nN; n++) remap[n] = n;
  std::vector<char> inSub(nN, 0);
  for (int k = 0; k < nJ; k++) {
    const int n = joints[k];
    if (n < 0 || nodeToJoint[n] != k) continue;
    CNode* b = bone[n];
    b->Pivot = pivot[n];
    if (strlen(doc.nodes[n].name) >= 2) snprintf(b->Name, sizeof b->Name, "%s", doc.nodes[n].name);
    for (int ch : Children(n)) {
      if (!Valid(ch)) continue;
      if (used(ch)) {
        CNode* c = bone[ch];
        bool ancestor = c == b;
        for (CNode* up = b->Prev; up && !ancestor; up = up->Prev) ancestor = up == c;
        // A bone keeps its first parent; a link closing a loop is dropped.
        if (ancestor || c->Prev || !b->Add(c)) continue;
        c->Prev = b;
      } else {
        // The child's subtree moves its vertices to this joint.
        const std::vector<int> sub = Subtree(ch);
        for (int x : sub) inSub[x] = 1;
        for (int x = 0; x < nN; x++)
          if (inSub[remap[x]]) remap[x] = n;
        for (int x : sub) inSub[x] = 0;
      }
    }
  }

  // The skeleton node's bone is the root; a skeleton that is no joint gives
  // the first top joint under it, with the other top joints below it.
  CNode* root = bone[skin.skeleton];
  if (!root) {
    for (int pass = 0; pass < 2 && !root; pass++)
      for (int k = 0; k < nJ && !root; k++) {
        const int n = joints[k];
        if (n >= 0 && nodeToJoint[n] == k && !bone[n]->Prev && (pass || mark[n])) root = bone[n];
      }
    for (int k = 0; k < nJ; k++) {
      const int n = joints[k];
      if (n < 0 || nodeToJoint[n] != k || !mark[n] || bone[n] == root || bone[n]->Prev) continue;
      if (root->Add(bone[n])) bone[n]->Prev = root;
    }
  }
  root->Prev = nullptr;
  std::vector<char> reach(nN, 0);
  {
    std::vector<CNode*> stack{root};
    while (!stack.empty()) {
      CNode* b = stack.back();
      stack.pop_back();
      if (reach[b->Id]) continue;
      reach[b->Id] = 1;
      for (int k = 0; k < b->NbChilds; k++)
        if (b->Childs[k]) stack.push_back(b->Childs[k]);
    }
  }

  CTree* tree = new CTree;
  tree->Root = root;
  tree->ResetFlags();
  tree->GrowMatrices(std::max(nN, nJ));

  if (K > 0) {
    world = WorldMatrices(doc, id);
    std::vector<CMatrix> rest(nN), frameMatrix(nN, id);
    for (int n = 0; n < nN; n++) rest[n] = LocalMatrix(doc.nodes[n]);
    std::vector<CVector> rawPos(nN), rawScale(nN);
    std::vector<std::pair<int, CMatrix>> stack;
    for (int i = 0; i < K; i++) {
      // The nodes' animated placements under the skeleton node.
      std::vector<char> seen(nN, 0);
      stack.assign(1, {skin.skeleton, id});
      while (!stack.empty()) {
        const int n = stack.back().first;
        const CMatrix up = stack.back().second;
        stack.pop_back();
        if (!Valid(n) || seen[n]) continue;
        seen[n] = 1;
        CMatrix l = rest[n];
        if (CNode* b = bone[n]) {
          rawPos[n] = b->KeyTranslate[i];
          rawScale[n] = b->KeyScale[i];
          l.Id();
          l.Scaling(rawScale[n]);
          l.Mq(b->KeyQuaternion[i]);
          l.Translation(rawPos[n]);
        }
        frameMatrix[n] = l * up;
        const std::vector<int>& ch = Children(n);
        for (size_t k = ch.size(); k-- > 0;) stack.push_back({ch[k], frameMatrix[n]});
      }
      for (CNode* b : made) {
        const int n = b->Id;
        if (!seen[n]) {
          rawPos[n] = b->KeyTranslate[i];
          rawScale[n] = b->KeyScale[i];
          frameMatrix[n] = id;
        }
        b->KeyTranslate[i] = CVector{0, 0, 0};
        b->KeyEuler[i] = CVector{0, 0, 0};
        b->KeyQuaternion[i].Id();
        b->Euler = b->Translate = CVector{0, 0, 0};
        b->Quaternion.Id();
        frameMatrix[n] = bindInverse[n] * frameMatrix[n];
      }
      Solve(root, frameMatrix);
      for (CNode* b : made) {
        const int n = b->Id;
        const CVector s = world[n].getScaling();
        const CVector t{doc.nodes[n].translation[0] * bindScale[n].x, doc.nodes[n].translation[1] * bindScale[n].y,
                        doc.nodes[n].translation[2] * bindScale[n].z};
        b->KeyQuaternion[i] = b->Quaternion;
        b->KeyTranslate[i] = CVector{(rawPos[n].x - t.x) * s.x, (rawPos[n].y - t.y) * s.y, (rawPos[n].z - t.z) * s.z};
        b->KeyScale[i] = rawScale[n];
      }
    }
  }

  // Vertex slots: nodes to joints; a slot whose joint has no bone in the tree
  // names the root.
  const int rootNode = root->Id;
  for (int i = 0; i < obj->nVertices; i++) {
    CVertex& v = obj->Vertices[i];
    unsigned short s[4];
    GetBoneIndices(v, s);
    for (int k = 0; k < 4; k++) {
      const int n = s[k] < nN ? remap[s[k]] : -1;
      const int j = n >= 0 && reach[n] ? nodeToJoint[n] : -1;
      s[k] = (unsigned short)(j >= 0 ? j : nodeToJoint[rootNode]);
    }
    SetBoneIndices(v, s);
  }
  for (CNode* b : made) {
    if (!reach[b->Id]) {
      delete b;
      continue;
    }
    b->Id = nodeToJoint[b->Id];
  }
  tree->ResetFlags();
  return tree;
}

}  // namespace

CTree* CreateTree(const Document& doc, const std::vector<unsigned char>& bin, int s, CObject3D* obj,
                  std::vector<CVector>* pivots) {
  if (!obj || !pivots || s < 0 || s >= (int)doc.skins.size() || doc.nodes.empty()) return nullptr;
  Builder b(doc, bin, doc.skins[s], obj, *pivots);
  return b.Build();
}

}  // namespace gltf
