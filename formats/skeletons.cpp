// XML skeleton files: a bone tree with one track of keys per bone, read into a
// new tree or into the keys of an existing one, and written from a tree; the
// skeletons that XML mesh files link take the same paths with their own rules.
#include "formats/skeletons.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"         // Required for: BASIC3D_Mesh
#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "image/imagedata.h"         // Required for: ReadWholeFile, CFileReplace
#include "mesh/object/object3d.h"    // Required for: BoneIndex(), SetBoneIndex()
#include "modelling/bones/bonetree.h"

int START_XML_SKELETION_ANIM = 0;
int END_XML_SKELETION_ANIM = 1024;

namespace {

unsigned char* ReadSkeletonFile(const char* path, size_t* size) { return ReadWholeFile(path, size); }

// Lines of a memory image, tabs, spaces and line breaks removed (a NUL ends a line's text).
struct XmlLines {
  XmlLines(const unsigned char* d, size_t n) : data(d), size(n) {}
  const unsigned char* data;
  size_t size;
  size_t at = 0;
  std::string line;

  bool Next() {
    if (at >= size) return false;
    line.clear();
    bool ended = false;
    for (; at < size && data[at] != '\n'; ++at) {
      const char c = (char)data[at];
      if (!c) ended = true;
      if (ended || c == '\t' || c == '\r' || c == ' ') continue;
      line += c;
    }
    if (at < size) ++at;
    return true;
  }
  bool Has(const char* tag) const { return line.find(tag) != std::string::npos; }
  const char* At(const char* tag) const { return line.c_str() + line.find(tag); }
  // The text between quotes 2k+1 and 2k+2; false without them.
  bool Quoted(int k, std::string* out) const {
    size_t p = std::string::npos;
    for (int q = 0; q <= 2 * k; ++q) {
      p = line.find('"', p == std::string::npos ? 0 : p + 1);
      if (p == std::string::npos) return false;
    }
    const size_t e = line.find('"', p + 1);
    if (e == std::string::npos) return false;
    *out = line.substr(p + 1, e - p - 1);
    return true;
  }
};

void ReadVector(const char* at, const char* pattern, CVector* v) {
  float x = 0, y = 0, z = 0;
  sscanf(at, pattern, &x, &y, &z);
  v->Init(x, y, z);
}

void ReadAngle(const XmlLines& in, float* angle) {
  if (in.Has("<rotate")) sscanf(in.At("<rotate"), "<rotateangle=\"%f\">", angle);
  if (in.Has("<rotation")) sscanf(in.At("<rotation"), "<rotationangle=\"%f\">", angle);
}

CQuaternion AxisQuaternion(const XmlLines& in, float angle) {
  CVector axis;
  ReadVector(in.At("<axis"), "<axisx=\"%f\"y=\"%f\"z=\"%f\"/>", &axis);
  axis.Normalise();
  CQuaternion q;
  q.Id();
  q.AxisAngle(axis, angle);
  return q;
}

CQuaternion ReadQuaternion(const XmlLines& in) {
  float x = 0, y = 0, z = 0, w = 1;
  sscanf(in.At("<quaternion"), "<quaternionx=\"%f\"y=\"%f\"z=\"%f\"w=\"%f\"/>", &x, &y, &z, &w);
  CQuaternion q;
  q.Init(w, x, y, z);
  return q;
}

CQuaternion Unit(CQuaternion q) {
  const float n = q.Norme();
  if (n > 0) {
    q.Init(q.s / n, q.x / n, q.y / n, q.z / n);
  } else {
    q.Id();
  }
  return q;
}

int NoFile() {
  POK_INFO("Problem accessing file.");
  return 0;
}

// The writers' key range, kept within the key arrays.
void KeyRange(int* first, int* end) {
  *first = START_XML_SKELETION_ANIM < 0 ? 0 : (START_XML_SKELETION_ANIM > NODE_KEYS ? NODE_KEYS : START_XML_SKELETION_ANIM);
  *end = END_XML_SKELETION_ANIM < *first ? *first : (END_XML_SKELETION_ANIM > NODE_KEYS ? NODE_KEYS : END_XML_SKELETION_ANIM);
}

CVector RelativePivot(const CNode* n) { return n->Prev ? n->Pivot - n->Prev->Pivot : n->Pivot; }

void DeleteNodes(std::vector<CNode*>* nodes) {
  for (CNode* n : *nodes) delete n;
  nodes->clear();
}

// What the two tree readers do differently: the tree files of the editor, and
// the skeletons linked by XML mesh files.
struct TreeReading {
  bool lastOfName;     // names and the root resolve to the last bone that fits
  bool translations;   // tracks reset and read key translations
  bool needsChildren;  // no tree when the first bone read has no child
};
const TreeReading kTreeFile{false, true, true};
const TreeReading kMeshLink{true, false, false};

int FindName(const std::vector<std::string>& names, const std::string& name, bool last) {
  int found = -1;
  for (size_t k = 0; k < names.size(); ++k)
    if (names[k] == name) {
      found = (int)k;
      if (!last) break;
    }
  return found;
}

CNode* FindRoot(const std::vector<CNode*>& nodes, bool last) {
  CNode* root = nullptr;
  for (CNode* b : nodes)
    if (!b->Prev) {
      root = b;
      if (!last) break;
    }
  return root;
}

void MarkReached(CNode* n, std::vector<char>* reached) {
  std::vector<CNode*> stack{n};
  while (!stack.empty()) {
    CNode* b = stack.back();
    stack.pop_back();
    if ((*reached)[b->Id]) continue;
    (*reached)[b->Id] = 1;
    for (int c = 0; c < b->NbChilds; ++c) stack.push_back(b->Childs[c]);
  }
}

// The vertices' bone slots (four times the id) after the ids moved by map;
// a slot of a dropped bone loses its weight.
void RenumberBoneSlots(CObject3D* obj, const std::vector<int>& map) {
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    for (int k = 0; k < 4; ++k) {
      const unsigned short slot = BoneIndex(v, k);
      if (slot == 0xFFFF) continue;
      const size_t id = slot >> 2;
      if (id < map.size() && map[id] >= 0) {
        SetBoneIndex(v, k, (unsigned short)(map[id] << 2 | (slot & 3)));
      } else {
        SetBoneIndex(v, k, 0);
        SetBoneWeight(v, k, 0);
      }
    }
  }
}

// A new tree from a tree file's lines; with a mesh, the bone slots of its
// vertices follow the bones' ids when stray bones are dropped.
CTree* ReadTree(const unsigned char* data, size_t size, const TreeReading& how, BASIC3D_Mesh* mesh) {
  if (!data || !size) return nullptr;
  XmlLines in(data, size);
  CTree* tree = new CTree();
  std::vector<CNode*> nodes;
  std::vector<std::string> names;
  std::vector<CMatrix> local;
  CNode* root = nullptr;
  float angle = 0;
  size_t n = 0;
  while (in.Next()) {
    if (in.Has("<bones>")) {
      while (!in.Has("</bones>") && in.Next()) {
        if (in.Has("</bone>")) {
          if (n < nodes.size()) ++n;
        } else if (in.Has("<bone")) {
          std::string name;
          in.Quoted(1, &name);
          if (n == nodes.size() && nodes.size() < TREE_MAX_IDS) {
            nodes.push_back(new CNode(nullptr, (int)n));
            names.push_back(name);
            CMatrix id;
            id.Id();
            local.push_back(id);
          } else if (n < nodes.size()) {
            names[n] = name;
          }
        }
        ReadAngle(in, &angle);
        if (n < nodes.size() && in.Has("<axis")) {
          CVector axis;
          ReadVector(in.At("<axis"), "<axisx=\"%f\"y=\"%f\"z=\"%f\"/>", &axis);
          axis.Normalise();
          local[n].Id();
          local[n].RotationAngleVecteur(axis, angle);
        }
        if (n < nodes.size() && in.Has("<position")) {
          CNode* b = nodes[n];
          ReadVector(in.At("<position"), "<positionx=\"%f\"y=\"%f\"z=\"%f\"/>", &b->Pivot);
          b->SetEuler(0, 0, 0);
          b->Quaternion.Id();
          // A bone listed again in a later section leaves its parent for good.
          if (b->Prev) b->Prev->Del(b);
          b->Prev = nullptr;
        }
      }
      tree->GrowMatrices((int)nodes.size());
    } else if (in.Has("<bonehierarchy>")) {
      while (!in.Has("</bonehierarchy>") && in.Next()) {
        if (!in.Has("<boneparent")) continue;
        std::string boneName, parentName;
        if (!in.Quoted(0, &boneName) || !in.Quoted(1, &parentName)) continue;
        const int bi = FindName(names, boneName, how.lastOfName), pi = FindName(names, parentName, how.lastOfName);
        if (bi < 0 || pi < 0) continue;
        CNode *bone = nodes[bi], *parent = nodes[pi];
        bool cycle = false;
        for (CNode* up = parent; up && !cycle; up = up->Prev) cycle = up == bone;
        if (cycle || bone->Prev == parent || parent->NbChilds >= NODE_MAX_CHILDS) continue;
        if (bone->Prev) bone->Prev->Del(bone);
        parent->Add(bone);
        bone->Prev = parent;
      }
      root = FindRoot(nodes, how.lastOfName);
      if (root) {
        std::vector<CMatrix> world(nodes.size());
        CMatrix id;
        id.Id();
        RecursMatrices(root, id, local.data(), world.data());
        const CMatrix r = local[root->Id];
        for (CNode* b : nodes) b->Pivot = b->Pivot * r;
      }
    } else if (in.Has("<animations>")) {
      while (!in.Has("</animations>") && in.Next()) {
        if (!in.Has("<tracks>")) continue;
        while (!in.Has("</tracks>") && in.Next()) {
          if (!in.Has("<track")) continue;
          std::string name;
          in.Quoted(0, &name);
          const int bi = FindName(names, name, how.lastOfName);
          if (bi < 0) continue;
          CNode* b = nodes[bi];
          for (int k = 0; k < NODE_KEYS; ++k) {
            b->KeyEuler[k].Init(0, 0, 0);
            b->KeyQuaternion[k].Id();
            if (how.translations) b->KeyTranslate[k].Init(0, 0, 0);
          }
          int l = 0;
          while (in.Next() && !in.Has("</keyframes>")) {
            ReadAngle(in, &angle);
            if (how.translations && in.Has("<translate")) {
              CVector t;
              ReadVector(in.At("<translate"), "<translatex=\"%f\"y=\"%f\"z=\"%f\"/>", &t);
              if (l < NODE_KEYS) b->KeyTranslate[l] = t;
            }
            // Both kinds take quaternion lines: they are what the writers store.
            if (in.Has("<axis") || in.Has("<quaternion")) {
              const CQuaternion q = in.Has("<axis") ? AxisQuaternion(in, angle) : ReadQuaternion(in);
              if (l < NODE_KEYS) {
                b->KeyQuaternion[l] = q;
                b->KeyEuler[l].Init(0, 0, 0);
                ++l;
              }
            }
          }
        }
      }
      break;
    }
  }
  if (nodes.empty() || (how.needsChildren && nodes[0]->NbChilds == 0)) {
    DeleteNodes(&nodes);
    tree->FreeMatrices();
    delete tree;
    return nullptr;
  }
  if (!root) root = FindRoot(nodes, how.lastOfName);
  tree->Root = root;
  // Bones under other roots are not part of the tree.
  std::vector<char> reached(nodes.size(), 0);
  MarkReached(root, &reached);
  bool dropped = false;
  for (CNode* b : nodes)
    if (!reached[b->Id]) {
      delete b;
      dropped = true;
    }
  if (dropped) {
    std::vector<int> map(nodes.size(), -1);
    tree->Sanitize(map.data());
    std::vector<CNode*> table(TREE_MAX_IDS);
    const int count = tree->Bones(table.data());
    for (int k = 0; k < count; ++k)
      if (table[k]) snprintf(table[k]->Name, sizeof table[k]->Name, "node%d", k);
    if (mesh && mesh->object) RenumberBoneSlots(mesh->object, map);
  }
  return tree;
}

}  // namespace

SkeletonFileReader SkeletonReadFile = ReadSkeletonFile;

CQuaternion SkeletonKeyRotation(const CNode* node, int k) {
  CQuaternion e;
  e.Id();
  e.SetEuler(node->KeyEuler[k].x, node->KeyEuler[k].y, node->KeyEuler[k].z);
  return HamiltonProduct(e, node->KeyQuaternion[k]);
}

void RecursMatrices(CNode* node, CMatrix parent, CMatrix* local, CMatrix* world) {
  CMatrix pass = parent;
  if (node->Prev) {
    pass = parent * local[node->Id];
    node->Pivot = node->Pivot * pass + node->Prev->Pivot;
    world[node->Id] = pass;
  } else {
    node->Pivot = node->Pivot * parent;
  }
  for (int c = 0; c < node->NbChilds && c < 16; ++c) RecursMatrices(node->Childs[c], pass, local, world);
}

CTree* LOADSKELETON_XML(const char* path) {
  size_t size = 0;
  unsigned char* data = SkeletonReadFile ? SkeletonReadFile(path, &size) : nullptr;
  if (!data) return nullptr;
  CTree* tree = LOADSKELETON_XML_Memory(data, size);
  free(data);
  return tree;
}

CTree* LOADSKELETON_XML_Memory(const unsigned char* data, size_t size) {
  return ReadTree(data, size, kTreeFile, nullptr);
}

CTree* LOAD_SKELETON_XML(const char* folder, const char* skeletonName, BASIC3D_Mesh* mesh) {
  const std::string path = std::string(folder ? folder : "") + (skeletonName ? skeletonName : "") + ".xml";
  size_t size = 0;
  unsigned char* data = SkeletonReadFile ? SkeletonReadFile(path.c_str(), &size) : nullptr;
  CTree* tree = LOAD_SKELETON_XML_Memory(data, data ? size : 0, mesh);
  free(data);
  return tree;
}

CTree* LOAD_SKELETON_XML_Memory(const unsigned char* data, size_t size, BASIC3D_Mesh* mesh) {
  CTree* tree = ReadTree(data, size, kMeshLink, mesh);
  if (mesh) mesh->tree = tree;
  return tree;
}

int LOADSKELETON_XML_ANIMONLY(const char* path, CTree* tree, int key) {
  if (!tree) return 0;
  size_t size = 0;
  unsigned char* data = SkeletonReadFile ? SkeletonReadFile(path, &size) : nullptr;
  if (!data) return NoFile();
  const int r = LOADSKELETON_XML_ANIMONLY_Memory(data, size, tree, key);
  free(data);
  return r;
}

int LOADSKELETON_XML_ANIMONLY_Memory(const unsigned char* data, size_t size, CTree* tree, int k0) {
  if (!tree || (!data && size)) return 0;
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int count = tree->Bones(table.data());
  float minY = 100000, maxY = -100000;
  for (int k = 0; k < count; ++k)
    if (table[k]) {
      if (table[k]->Pivot.y < minY) minY = table[k]->Pivot.y;
      if (table[k]->Pivot.y > maxY) maxY = table[k]->Pivot.y;
    }
  const float treeHeight = maxY - minY;
  float fileMin = 100000, fileMax = -100000;
  float s = 1;
  std::vector<CVector> translations(NODE_KEYS, CVector{0, 0, 0});
  std::vector<CQuaternion> rotations(NODE_KEYS);
  for (CQuaternion& q : rotations) q.Id();
  int previous = 0;
  float angle = 0;
  XmlLines in(data, size);
  while (in.Next()) {
    if (in.Has("<bones>") && !in.Has("</bones>")) {
      while (in.Next() && !in.Has("</bones>")) {
        if (!in.Has("<position")) continue;
        CVector p;
        ReadVector(in.At("<position"), "<positionx=\"%f\"y=\"%f\"z=\"%f\"/>", &p);
        if (p.y < fileMin) fileMin = p.y;
        if (p.y > fileMax) fileMax = p.y;
      }
      // Bones all at one height scale nothing.
      s = fileMax - fileMin > 0 ? treeHeight / (fileMax - fileMin) : 1;
    } else if (in.Has("<animations>")) {
      while (!in.Has("</animations>") && in.Next()) {
        if (!in.Has("<tracks>")) continue;
        while (!in.Has("</tracks>") && in.Next()) {
          if (!in.Has("<track")) continue;
          std::string name;
          in.Quoted(0, &name);
          CNode* b = nullptr;
          for (int k = 0; k < count && !b; ++k)
            if (table[k] && name == table[k]->Name) b = table[k];
          if (!b) continue;
          int l = 0;
          while (in.Next() && !in.Has("</keyframes>")) {
            ReadAngle(in, &angle);
            if (in.Has("<translate")) {
              CVector t;
              ReadVector(in.At("<translate"), "<translatex=\"%f\"y=\"%f\"z=\"%f\"/>", &t);
              if (l < NODE_KEYS) translations[l] = t * s;
            }
            if (in.Has("<axis") || in.Has("<quaternion")) {
              const CQuaternion q = in.Has("<axis") ? AxisQuaternion(in, angle) : ReadQuaternion(in);
              if (l < NODE_KEYS) rotations[l++] = q;
            }
          }
          const int n = previous > l ? previous : l;
          previous = n;
          if (START_XML_SKELETION_ANIM < 0) {
            const int mode = START_XML_SKELETION_ANIM;
            const int m = mode == -8 ? 8 : mode == -16 ? 16 : mode == -24 ? 24 : 0;
            printf("partial %d start:%d-%d\n", m, k0, n);
            for (int v = 0; v < m; ++v) {
              const int i = n > 0 ? v * (n - 1) / m : 0;
              const long long k = (long long)k0 + v;
              if (k < 0 || k >= NODE_KEYS) continue;
              b->KeyTranslate[k] = translations[i];
              b->KeyEuler[k].Init(0, 0, 0);
              b->KeyQuaternion[k] = Unit(rotations[i]);
            }
          } else {
            printf("full start:%d-%d\n", k0, n);
            for (int w = 0; w < n; ++w) {
              printf("p:%s\n", translations[w].strlog());
              printf("q:%s\n", rotations[w].strlog());
              const long long k = (long long)k0 + w;
              if (k < 0 || k >= NODE_KEYS) continue;
              b->KeyTranslate[k] = translations[w];
              b->KeyEuler[k].Init(0, 0, 0);
              b->KeyQuaternion[k] = rotations[w];
            }
          }
        }
      }
      break;
    }
  }
  return 1;
}

namespace {

// The tree file of the editor, or with meshLink the skeleton an XML mesh file
// links: bones named by id, every key, translations written as zero.
int WriteTree(const char* path, CTree* tree, bool meshLink) {
  if (!tree) return 0;
  CFileReplace out;
  if (!out.Begin(path)) return meshLink ? 0 : NoFile();
  FILE* f = out.File();
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int c = tree->Bones(table.data());
  int first = 0, end = NODE_KEYS;
  if (!meshLink) KeyRange(&first, &end);
  char name[32], parent[32];
  auto nameOf = [meshLink](const CNode* b, char* text) -> const char* {
    if (!meshLink) return b->Name;
    snprintf(text, 32, "node%d", b->Id);
    return text;
  };
  fprintf(f, "<XML3D>\n<skeleton>\n\t<bones>\n");
  for (int id = 0; id < c; ++id) {
    const CNode* b = table[id];
    if (!b) continue;
    const CVector p = RelativePivot(b);
    fprintf(f, "\t\t<bone id=\"%d\" name=\"%s\">\n", id, nameOf(b, name));
    fprintf(f, "\t\t\t<position x=\"%3.4f\" y=\"%3.4f\" z=\"%3.4f\" />\n", p.x, p.y, p.z);
    fprintf(f, "\t\t\t<rotation angle=\"0\">\n\t\t\t\t<axis x=\"1\" y=\"0\" z=\"0\" />\n\t\t\t</rotate>\n\t\t</bone>\n");
  }
  fprintf(f, "\t</bones>\n\t<bonehierarchy>\n");
  for (int id = 0; id < c; ++id) {
    const CNode* b = table[id];
    if (b && b->Prev)
      fprintf(f, "\t\t<boneparent bone=\"%s\" parent=\"%s\" />\n", nameOf(b, name), nameOf(b->Prev, parent));
  }
  fprintf(f, "\t</bonehierarchy>\n\t<animations>\n\t\t<animation name=\"ANIM\" length=\"%d\" >\n\t\t\t<tracks>\n",
          end - first);
  const char* indent = meshLink ? "                         " : "                            ";
  for (int id = 0; id < c; ++id) {
    const CNode* b = table[id];
    if (!b) continue;
    fprintf(f, "\t\t\t\t<track bone=\"%s\" >\n\t\t\t\t\t<keyframes>\n", nameOf(b, name));
    for (int k = first; k < end; ++k) {
      const CVector& t = b->KeyTranslate[k];
      const CQuaternion q = SkeletonKeyRotation(b, k);
      fprintf(f, "\t\t\t\t\t\t<keyframe key=\"%d\">\n", k - first);
      if (meshLink)
        fprintf(f, "\t\t\t\t\t\t\t<translate x=\"0\" y=\"0\" z=\"0\" />\n");
      else
        fprintf(f, "%s<translate x=\"%3.4f\" y=\"%3.4f\" z=\"%3.4f\" />\n", indent, t.x, t.y, t.z);
      fprintf(f, "%s<quaternion x=\"%3.4f\" y=\"%3.4f\" z=\"%3.4f\" w=\"%3.4f\" />\n", indent, q.x, q.y, q.z, q.s);
      fprintf(f, "\t\t\t\t\t\t</keyframe>\n");
    }
    fprintf(f, "\t\t\t\t\t</keyframes>\n\t\t\t\t</track>\n");
  }
  fprintf(f, "\t\t\t</tracks>\n\t\t</animation>\n\t</animations>\n</skeleton>\n</XML3D>\n");
  if (!out.Commit()) return meshLink ? 0 : NoFile();
  return 1;
}

}  // namespace

int WRITESKELETON_XML(const char* path, CTree* tree) { return WriteTree(path, tree, false); }

int WriteSkeleton_XML(const char* folder, const char* name, BASIC3D_Mesh* mesh) {
  if (!mesh) return 0;
  const std::string path = std::string(folder ? folder : "") + (name ? name : "") + ".skeleton.xml";
  return WriteTree(path.c_str(), mesh->tree, true);
}
