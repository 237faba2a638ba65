// OGRE binary skeleton reader: bones, parent links and rotation tracks into a
// CTree whose node numbers replace the mesh's bone handles in the vertex slots.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/ogre.h"
#include "formats/ogrecursor.h"
#include "modelling/bones/bonetree.h"
#include "mesh/object/object3d.h"

extern OgreFileHook OgreSecondFile;

namespace {

struct OgreBone {
  CNode* node;
  unsigned handle;
  int track = -1;
  CNode* parent = nullptr;
};

struct OgreLink {
  unsigned child, parent;
};

// The last bone of each handle, or -1.
struct OgreHandles {
  std::vector<int> last = std::vector<int>(65536, -1);
  int Find(unsigned handle) const { return handle < last.size() ? last[handle] : -1; }
};

bool OgreIsAncestor(const std::vector<OgreBone>& bones, const CNode* maybe, int of) {
  // Walks the parents of bone of; the chain has at most bones.size() links.
  const CNode* n = bones[of].parent;
  for (size_t guard = 0; n && guard <= bones.size(); ++guard) {
    if (n == maybe) return true;
    n = n->Prev;
  }
  return false;
}

// Makes the pivots absolute and fills rpM with each node's parents' rotation,
// depth first without recursion (chains may be thousands of bones long).
void OgreRecursPivots(CNode* top, const CMatrix& start, std::vector<CMatrix>& rpM) {
  struct Item {
    CNode* node;
    CMatrix M;
  };
  std::vector<Item> stack;
  stack.push_back(Item{top, start});
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    CNode* node = it.node;
    CMatrix R;
    R.Id();
    R.Mq(node->Quaternion);
    const CMatrix W = R * it.M;
    if (node->Id >= 0 && node->Id < (int)rpM.size()) rpM[node->Id] = it.M;
    if (node->Prev) node->Pivot = node->Pivot * it.M + node->Prev->Pivot;
    for (int k = node->NbChilds - 1; k >= 0; --k)
      if (node->Childs[k]) stack.push_back(Item{node->Childs[k], W});
  }
}

struct OgreKey {
  CQuaternion rotation;
};

}  // namespace

CTree* LOAD_SKELETON_OGRE_Memory(const void* data, size_t size, BASIC3D_Mesh* mesh) {
  if (!data && size) return nullptr;
  OgreCursor r{(const unsigned char*)data, size};
  std::vector<OgreBone> bones;
  CNode* root = new CNode();
  root->Id = 0;
  root->Pivot.Init(0, 0, 0);
  root->Quaternion.Id();
  bones.push_back(OgreBone{root, 0xFFFF});
  std::vector<OgreLink> links;
  OgreHandles handles;
  std::vector<std::vector<OgreKey>> tracks;
  int linkCounter = 1;
  bool linked = false;
  long selected = -1;
  while (r.pos < size) {
    const unsigned id = r.U16();
    if (r.bad) break;
    if (id == 0x1000) {
      const long t = r.TextLength(size);
      if (t < 0) break;
      r.pos += t + 1;
      continue;
    }
    const size_t start = r.pos - 2;
    const uint32_t len = r.U32();
    if (r.bad || len < 6 || len > size - start) break;
    const size_t end = start + len;
    const size_t P = len - 6;
    if (id == 0x2000 && !linked && bones.size() < TREE_MAX_IDS) {
      const long nameLen = r.TextLength(end);
      if (nameLen >= 0) {
        r.pos += nameLen + 1;
        const unsigned handle = r.U16();
        CNode* node = new CNode();
        node->Id = (int)bones.size();
        node->Pivot.Init(0, 0, 0);
        node->Quaternion.Id();
        const size_t head = (size_t)nameLen + 1 + 2;
        if (P >= head + 12) node->Pivot = r.Vec();
        if (P >= head + 28) {
          CQuaternion q = r.Quat();
          if (q.Norme() > 0.0f && q.Norme() < 1e30f) {
            q.Normalise();
            node->Quaternion = q;
          }
        }
        if (!r.bad && r.pos <= end) {
          handles.last[handle] = (int)bones.size();
          bones.push_back(OgreBone{node, handle});
        } else {
          delete node;
        }
      }
    } else if (id == 0x3000) {
      const unsigned child = r.U16(), parent = r.U16();
      if (!r.bad && r.pos <= end) {
        if (links.empty() || links.back().child != child) links.push_back(OgreLink{child, parent});
        linked = true;
        const int b = handles.Find(child);
        if (b >= 0) bones[b].track = linkCounter++;
      }
    } else if (id == 0x4100) {
      const unsigned handle = r.U16();
      selected = -1;
      if (!r.bad && r.pos <= end && handle < bones.size()) {
        if (tracks.size() <= handle) tracks.resize(handle + 1);
        selected = handle;
      }
    } else if (id == 0x4110) {
      if (P >= 20 && selected >= 0 && tracks[selected].size() < NODE_KEYS) {
        r.F32();
        tracks[selected].push_back(OgreKey{r.Quat()});
      }
    }
    r.pos = end;
  }

  // Parent links, each at most once a child and never closing a cycle.
  for (const OgreLink& l : links) {
    const int c = handles.Find(l.child), p = handles.Find(l.parent);
    if (c < 0 || p < 0 || c == p || bones[c].parent) continue;
    if (OgreIsAncestor(bones, bones[c].node, p)) continue;
    if (!bones[p].node->Add(bones[c].node)) continue;
    bones[c].parent = bones[p].node;
    bones[c].node->Prev = bones[p].node;
  }

  CTree* tree = new CTree();
  tree->ResetFlags();
  tree->GrowMatrices((int)bones.size());

  CObject3D* obj = mesh ? mesh->object : nullptr;
  if (obj) {
    for (int i = 0; i < obj->nVertices; ++i) {
      unsigned short s[4];
      GetBoneIndices(obj->Vertices[i], s);
      for (int k = 0; k < 4; ++k) s[k] = (unsigned short)(s[k] + 1);
      SetBoneIndices(obj->Vertices[i], s);
    }
  }

  CNode* top = root;
  int parentless = 0, lone = -1;
  for (size_t b = 1; b < bones.size(); ++b)
    if (!bones[b].parent) ++parentless, lone = (int)b;
  if (parentless == 1) {
    top = bones[lone].node;
    delete root;
    bones[0].node = nullptr;
  } else {
    std::vector<int> adopted;
    for (size_t b = 1; b < bones.size(); ++b) {
      if (bones[b].parent) continue;
      // A full root slot list hangs the bone under an earlier parentless one.
      CNode* parent = root;
      bool done = root->Add(bones[b].node) != 0;
      for (int k = (int)adopted.size() - 1; !done && k >= 0; --k) {
        parent = bones[adopted[k]].node;
        done = parent->Add(bones[b].node) != 0;
      }
      if (!done) continue;  // cannot happen within TREE_MAX_IDS bones
      bones[b].node->Prev = parent;
      bones[b].parent = parent;
      adopted.push_back((int)b);
    }
  }

  std::vector<CMatrix> rpM(bones.size());
  for (CMatrix& m : rpM) m.Id();
  CMatrix id;
  id.Id();
  top->Prev = nullptr;
  OgreRecursPivots(top, id, rpM);

  for (size_t b = 1; b < bones.size(); ++b) {
    CNode* node = bones[b].node;
    if (!node) continue;
    const int t = bones[b].track;
    const std::vector<OgreKey>* keys = t >= 0 && t < (int)tracks.size() ? &tracks[t] : nullptr;
    for (int k = 0; k < NODE_KEYS; ++k) {
      node->KeyTranslate[k].Init(0, 0, 0);
      if (keys && k < (int)keys->size()) {
        CVector axis;
        float angle;
        (*keys)[k].rotation.GetAxisAngle(axis, angle);
        axis = axis * rpM[b];
        node->KeyQuaternion[k].AxisAngle(axis, angle);
      } else {
        node->KeyQuaternion[k].Id();
      }
    }
  }

  if (links.empty())
    for (size_t b = 0; b < bones.size(); ++b)
      if (bones[b].node) bones[b].node->Quaternion.Id(), bones[b].node->Id = (int)b;

  tree->Root = top;
  if (obj) {
    for (int i = 0; i < obj->nVertices; ++i) {
      unsigned short s[4];
      GetBoneIndices(obj->Vertices[i], s);
      for (int k = 0; k < 4; ++k) s[k] = (unsigned short)(s[k] * 4);
      SetBoneIndices(obj->Vertices[i], s);
    }
  }
  return tree;
}

CTree* LOAD_SKELETON_OGRE(char* folder, char* name, BASIC3D_Mesh* mesh) {
  if (!name) return nullptr;
  std::string path = std::string(folder ? folder : "") + name;
  size_t size = 0;
  unsigned char* data = OgreSecondFile(path.c_str(), &size);
  if (!data) return nullptr;
  CTree* tree = LOAD_SKELETON_OGRE_Memory(data, size, mesh);
  free(data);
  return tree;
}
