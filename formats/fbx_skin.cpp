// FBX skeleton and skin finishing: limb walks, vertex skin slots, the split of
// a skinned mesh by skeleton, the text form's bone tree, the two-bone skin and
// the body of boxes of a skeleton without geometry.
#include <math.h>    // Required for: sqrtf
#include <stdio.h>   // Required for: snprintf
#include <string.h>  // Required for: strcmp, strlen

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/basic3d.h"
#include "formats/fbx.h"
#include "formats/fbx_document.h"
#include "formats/fbx_keys.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/facegroups.h"

CNode* FBX_array_nodes[FBX_ARRAY_NODES];
int nb_FBX_array_nodes = 0;

namespace {

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

int ChildCount(const CNode* n) {
  return n->NbChilds < 0 ? 0 : n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
}

int LimbChildCount(const BASIC3D_Limb* l) {
  return l->nChildren < 0 ? 0 : l->nChildren < BASIC3D_LIMB_CHILDREN ? l->nChildren : BASIC3D_LIMB_CHILDREN;
}

// Depth-first walk of a limb tree, parents before children, each limb once.
template <class Fn>
void WalkLimbs(BASIC3D_Limb* root, int depth, Fn fn) {
  if (!root) return;
  std::unordered_set<BASIC3D_Limb*> seen{root};
  std::vector<std::pair<BASIC3D_Limb*, int>> work{{root, depth}};
  while (!work.empty()) {
    auto [l, d] = work.back();
    work.pop_back();
    fn(l, d);
    for (int i = LimbChildCount(l) - 1; i >= 0; --i)
      if (BASIC3D_Limb* c = l->Children[i])
        if (seen.insert(c).second) work.push_back({c, d + 1});
  }
}

// The same over nodes.
template <class Fn>
void WalkNodes(CNode* root, Fn fn) {
  if (!root) return;
  std::unordered_set<CNode*> seen{root};
  std::vector<CNode*> work{root};
  while (!work.empty()) {
    CNode* n = work.back();
    work.pop_back();
    fn(n);
    for (int i = ChildCount(n) - 1; i >= 0; --i)
      if (CNode* c = n->Childs[i])
        if (seen.insert(c).second) work.push_back(c);
  }
}

// First and second bone of a vertex by weight, and the larger weight.
void TwoBones(const CVertex& v, int none, int* first, int* second, float* w) {
  int a = -1;
  for (int k = 0; k < 4; ++k)
    if (BoneWeight(v, k) > 0 && (a < 0 || BoneWeight(v, k) > BoneWeight(v, a))) a = k;
  int b = -1;
  for (int k = 0; k < 4; ++k)
    if (k != a && BoneWeight(v, k) > 0 && (b < 0 || BoneWeight(v, k) > BoneWeight(v, b))) b = k;
  *w = a >= 0 ? BoneWeight(v, a) : 0;
  *first = a >= 0 ? BoneIndex(v, a) : none;
  *second = b >= 0 ? BoneIndex(v, b) : none;
}

void SetTwoBones(CVertex& v, int first, int second, float w) {
  v.Diffuse.Init(w, 1 - w, 0, 0);
  const unsigned short bones[4] = {(unsigned short)first, (unsigned short)second, 0, 0};
  SetBoneIndices(v, bones);
}

void RemoveLimbChild(BASIC3D_Limb* parent, BASIC3D_Limb* child) {
  const int n = LimbChildCount(parent);
  for (int i = 0; i < n; ++i)
    if (parent->Children[i] == child) {
      parent->Children[i] = parent->Children[n - 1];
      parent->Children[n - 1] = nullptr;
      parent->nChildren = n - 1;
      return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Walks

void recursCoordinates(CNode* node, CMatrix m, CVector v) {
  WalkNodes(node, [&](CNode* n) { n->Pivot = n->Pivot * m - v; });
}

void recPivots(BASIC3D_Limb* limb, CMatrix m) {
  if (!limb) return;
  std::unordered_set<BASIC3D_Limb*> seen{limb};
  std::vector<std::pair<BASIC3D_Limb*, CMatrix>> work{{limb, m}};
  while (!work.empty()) {
    auto [l, parent] = work.back();
    work.pop_back();
    l->WorldMatrix = l->PoseMatrix * parent;
    l->Pivot = l->WorldMatrix.Translation();
    for (int i = LimbChildCount(l) - 1; i >= 0; --i)
      if (BASIC3D_Limb* c = l->Children[i])
        if (seen.insert(c).second) work.push_back({c, l->WorldMatrix});
  }
}

void recPivotsDepth(BASIC3D_Limb* limb, int depth) {
  WalkLimbs(limb, depth, [](BASIC3D_Limb* l, int d) { l->Depth = d; });
}

void recActivate(BASIC3D_Limb* limb) {
  WalkLimbs(limb, 0, [](BASIC3D_Limb* l, int) {
    if (l->Active) return;
    l->Active = 1;
    if (BASIC3D_Limb* p = l->Parent) {
      l->BoneIndex = p->BoneIndex;
      l->Transform = p->Transform;
      l->TransformLink = p->TransformLink;
      l->PoseMatrix = p->PoseMatrix;
    }
  });
}

void recActivateN(int depth, BASIC3D_Limb* limb) {
  WalkLimbs(limb, depth, [](BASIC3D_Limb* l, int) {
    if (l->Active) return;
    l->Active = 1;
    if (l->Parent) l->BoneIndex = l->Parent->BoneIndex;
  });
}

void recLimbPos(int depth, BASIC3D_Limb* limb) {
  WalkLimbs(limb, depth, [](BASIC3D_Limb* l, int) {
    for (int i = 0; i < LimbChildCount(l); ++i)
      if (BASIC3D_Limb* c = l->Children[i]) c->Pivot = c->Pivot + l->Pivot;
  });
}

void FBXCopyANMList(CList<ANM>* to, CList<ANM>* from) {
  if (!to || !from || to == from) return;
  to->Free();
  for (CElement<ANM>* e = from->First; e; e = e->next) to->Add(e->data);
  from->Free();
}

// ---------------------------------------------------------------------------
// Vertex skin

float WeightIndex(CObject3D* object, int bone) {
  if (!object || !object->Vertices) return 0;
  float sum = 0;
  for (int i = 0; i < object->nVertices; ++i) {
    const CVertex& v = object->Vertices[i];
    for (int k = 3; k >= 0; --k)
      if (BoneIndex(v, k) == (unsigned short)bone) {
        sum += BoneWeight(v, k);
        break;
      }
  }
  return sum;
}

void ReplaceIndex(CObject3D* object, int a, int b) {
  if (!object || !object->Vertices) return;
  const unsigned short from = (unsigned short)a, to = (unsigned short)b;
  for (int i = 0; i < object->nVertices; ++i) {
    CVertex& v = object->Vertices[i];
    int sa = -1, sb = -1;
    for (int k = 0; k < 4; ++k) {
      if (sa < 0 && BoneIndex(v, k) == from) sa = k;
      if (sb < 0 && BoneIndex(v, k) == to) sb = k;
    }
    if (sa >= 0 && sb >= 0 && sa != sb) {
      const int early = sa < sb ? sa : sb, late = sa < sb ? sb : sa;
      SetBoneWeight(v, early, BoneWeight(v, early) + BoneWeight(v, late));
      SetBoneIndex(v, early, to);
      SetBoneIndex(v, late, 0);
      SetBoneWeight(v, late, 0);
    } else if (sa >= 0 && sb < 0) {
      SetBoneIndex(v, sa, to);
    }
  }
}

namespace {

// LimbIndex -> NodeIndex of the first limb model (mesh models hold no bone).
// A vertex names its bones in 16 bits: a table of those numbers.
class NodeOfBone {
 public:
  explicit NodeOfBone(FBXBinary* doc) : node_(65536), has_(65536, 0) {
    for (int k = 0; k < doc->nModels; ++k) {
      FBXModel& m = doc->Models(k);
      if (m.MeshIndex < 0 && m.LimbIndex >= 0 && m.LimbIndex < 65536 && !has_[(size_t)m.LimbIndex]) {
        has_[(size_t)m.LimbIndex] = 1;
        node_[(size_t)m.LimbIndex] = m.NodeIndex;
      }
    }
  }
  int operator()(int bone) const {
    if (bone < 0 || bone >= 65536) return bone;  // no bone: not a limb's number
    return has_[(size_t)bone] ? node_[(size_t)bone] : bone;
  }
  // -1 (no bone) is not a bone without node.
  static bool Unmapped(int first, int second) { return first > 1024 || second > 1024; }

 private:
  std::vector<int> node_;
  std::vector<char> has_;
};

// Maps every vertex's two bones to their nodes; true when some vertex keeps a
// bone without node (tag2 set on those vertices).
bool ReaffectWith(CObject3D* object, const NodeOfBone& map) {
  bool unmapped = false;
  for (int i = 0; i < object->nVertices; ++i) {
    CVertex& v = object->Vertices[i];
    v.tag2 = 0;
    int first, second;
    float w;
    TwoBones(v, -1, &first, &second, &w);
    first = map(first);
    second = map(second);
    if (NodeOfBone::Unmapped(first, second)) {
      v.tag2 = 1;
      unmapped = true;
    }
    SetTwoBones(v, first, second, w);
  }
  return unmapped;
}

// What ReaffectWith would return for object, which is only read.
bool LeavesUnmapped(const CObject3D* object, const NodeOfBone& map) {
  for (int i = 0; i < object->nVertices; ++i) {
    int first, second;
    float w;
    TwoBones(object->Vertices[i], -1, &first, &second, &w);
    if (NodeOfBone::Unmapped(map(first), map(second))) return true;
  }
  return false;
}

}  // namespace

bool ReaffectNodes(CObject3D* object, FBXBinary* doc) {
  if (!object || !object->Vertices || !doc) return false;
  return ReaffectWith(object, NodeOfBone(doc));
}

// ---------------------------------------------------------------------------
// Node lists and copied trees

bool FBXListRecursNodes(CNode* node) {
  bool fits = true;
  WalkNodes(node, [&](CNode* n) {
    if (nb_FBX_array_nodes >= FBX_ARRAY_NODES) {
      fits = false;
      return;
    }
    FBX_array_nodes[nb_FBX_array_nodes++] = n;
  });
  return fits;
}

int FBXListNodes(int id) {
  for (int i = 0; i < nb_FBX_array_nodes; ++i)
    if (FBX_array_nodes[i] && FBX_array_nodes[i]->Id == id) return i;
  return -1;
}

void FBXCopyTree(BASIC3D_Mesh* mesh) {
  const int n = nb_FBX_array_nodes;
  if (!mesh || n <= 0) return;
  CTree* tree = new CTree();
  std::unordered_map<int, int> position;  // source Id -> list position (first)
  for (int i = n - 1; i >= 0; --i) position[FBX_array_nodes[i]->Id] = i;
  for (int i = 0; i < n; ++i) {
    CNode* copy = new CNode(*FBX_array_nodes[i]);
    copy->Id = i;
    copy->Prev = nullptr;
    mesh->nodes[i] = copy;
  }
  for (int i = 0; i < n; ++i) {
    CNode* copy = mesh->nodes[i];
    int kept = 0;
    for (int c = 0; c < ChildCount(FBX_array_nodes[i]); ++c) {
      CNode* child = FBX_array_nodes[i]->Childs[c];
      auto it = child ? position.find(child->Id) : position.end();
      if (it == position.end() || it->second == 0) continue;
      copy->Childs[kept++] = mesh->nodes[it->second];
      mesh->nodes[it->second]->Prev = copy;
    }
    for (int c = kept; c < NODE_CHILD_SLOTS; ++c) copy->Childs[c] = nullptr;
    copy->NbChilds = kept;
  }
  if (CObject3D* o = mesh->object)
    for (int v = 0; v < o->nVertices; ++v) {
      unsigned short b[4];
      GetBoneIndices(o->Vertices[v], b);
      for (int k = 0; k < 4; ++k) {
        auto it = position.find(b[k]);
        b[k] = (unsigned short)(it == position.end() ? -1 : it->second);
      }
      SetBoneIndices(o->Vertices[v], b);
    }
  tree->Root = mesh->nodes[0];
  mesh->nodes[0]->Prev = nullptr;
  mesh->tree = tree;
  mesh->flags = 65540;
}

void FBXReleaseMeshTree(BASIC3D_Mesh* mesh) {
  if (!mesh) return;
  std::unordered_set<CNode*> owned;
  for (CNode*& n : mesh->nodes)
    if (n) owned.insert(n), n = nullptr;
  if (CTree* t = mesh->tree) {
    // The tree's walk deletes what it reaches; the rest are deleted here.
    WalkNodes(t->Root, [&](CNode* n) { owned.erase(n); });
    DeleteTree(t);
    mesh->tree = nullptr;
  }
  for (CNode* n : owned) delete n;
}

void FBXSuppressTextureInMeshes(int t) {
  FBXBinary* doc = FBX;
  if (!doc) return;
  std::unordered_set<CObject3D*> done;
  for (int k = 0; k < doc->nModels; ++k) {
    FBXModel& m = doc->Models(k);
    CObject3D* g = m.MeshIndex >= 0 ? doc->Geometries[m.MeshIndex] : nullptr;
    if (!g || !done.insert(g).second) continue;
    for (int f = 0; f < g->nFaces; ++f)
      if (g->Faces[f].nT > t) --g->Faces[f].nT;
  }
}

// ---------------------------------------------------------------------------
// Skin poses

void FBXrecursSkinMatrix(int k, CMatrix* W, CMatrix*, CNode* node, CMatrix parent) {
  if (!node || !W || k < 0 || k >= NODE_KEYS) return;
  std::unordered_set<CNode*> seen{node};
  std::vector<std::pair<CNode*, CMatrix>> work{{node, parent}};
  while (!work.empty()) {
    auto [n, p] = work.back();
    work.pop_back();
    CMatrix local = Identity();
    local.Scaling(n->KeyScale[k]);
    local.RotationDegre(n->KeyEuler[k]);
    local.Translation(n->KeyTranslate[k]);
    CMatrix world = local * n->ImportMatrix[0] * p;
    if (n->Id >= 0 && n->Id < FBX_TABLE) W[n->Id] = world;
    for (int i = ChildCount(n) - 1; i >= 0; --i)
      if (CNode* c = n->Childs[i])
        if (seen.insert(c).second) work.push_back({c, world});
  }
}

namespace {

// A bone's matrix as the tree's palette builds it, in two parts: the steps
// before the node's quaternion, then the quaternion and the moves.
CMatrix PaletteBefore(const CNode* n) {
  CMatrix local = Identity();
  local.Translation(-n->Pivot.x, -n->Pivot.y, -n->Pivot.z);
  local.Scaling(n->Scale);
  local.RotationDegre(n->Euler);
  local.RotationDegre(n->Alteration);
  return local;
}
CMatrix PaletteAfter(CMatrix local, const CNode* n) {
  local.Mq(n->Quaternion);
  local.Translation(n->Pivot);
  local.Translation(n->Translate);
  return local;
}

}  // namespace

void FBXrecursSkinUnBindMatrix(CTree* tree, CNode* node, CMatrix* W) {
  if (!tree || !node || !W) return;
  // Each node's palette entry is taken after its ancestors got their new
  // rotation, as a palette recomputed at every node would give it.
  tree->GrowMatrices(FBX_TABLE);
  std::unordered_set<CNode*> seen{node};
  std::vector<std::pair<CNode*, CMatrix>> work{{node, Identity()}};
  while (!work.empty()) {
    auto [n, parent] = work.back();
    work.pop_back();
    // Only the quaternion changes between the two matrices: the first steps are shared.
    const CMatrix before = PaletteBefore(n);
    const CMatrix palette = PaletteAfter(before, n) * parent;
    if (n->Id >= 0 && n->Id < FBX_TABLE) n->Quaternion.From((W[n->Id] * palette.Inverse4x4()).unScale());
    const CMatrix world = PaletteAfter(before, n) * parent;
    if (n->Id >= 0 && n->Id < tree->MatrixCount) tree->Matrices[n->Id] = world;
    for (int i = ChildCount(n) - 1; i >= 0; --i)
      if (CNode* c = n->Childs[i])
        if (c != tree->Root && seen.insert(c).second) work.push_back({c, world});
  }
}

// ---------------------------------------------------------------------------
// Body of boxes

CObject3D* GeneratePuppet(CTree* tree, float thickness) {
  if (!tree || !tree->Root) return nullptr;
  CNode* table[TREE_MAX_IDS] = {};
  const int n = tree->Bones(table);
  CGenerator* gen = NewGenerator(150000, 50000);
  if (!gen) return nullptr;
  for (int id = 0; id < n; ++id) {
    CNode* node = table[id];
    if (!node) continue;
    for (int c = 0; c < ChildCount(node); ++c) {
      CNode* child = node->Childs[c];
      if (!child) continue;
      const CVector d = child->Pivot - node->Pivot;
      float h = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
      if (!(h > 0.1f)) continue;
      if (thickness > h) h = thickness;
      const float width = thickness <= 0.2f * h ? 0.2f * h : thickness;
      CObject3D* box = new CObject3D();
      box->Cube(width, h, width);
      const unsigned short bones[4] = {(unsigned short)node->Id, 0, 0, 0};
      for (int v = 0; v < box->nVertices; ++v) {
        SetBoneIndices(box->Vertices[v], bones);
        box->Vertices[v].Diffuse.Init(1, 0, 0, 0);
      }
      CMatrix m = Identity();
      const CVector mid = (child->Pivot + node->Pivot) * 0.5f;
      m.Orientation_y(mid, d);
      CMatrix r = m;
      r.m[12] = r.m[13] = r.m[14] = 0;
      box->Calculate(&m, &r);
      if (gen->nVertices + box->nVertices <= 150000 && gen->nFaces + box->nFaces <= 50000) gen->AddCalc(box);
      DeleteObject(box);
    }
  }
  CObject3D* result = gen->pResObjet();
  DeleteGenerator(gen);
  return result;
}

// ---------------------------------------------------------------------------
// Split and correction of the last skinned mesh

namespace {

// The copied tree's nodes are placed about `at`, as the source mesh's are.
void NewMeshFromList(BASIC3D* model, FBXAssembly* s, const char* name, CObject3D* object, const CVector& at) {
  BASIC3D_Mesh* mesh = ADD2BASIC3D(model, s->MeshCounter, name, object, Identity());
  if (!mesh) return;
  mesh->object->Coo = at;
  for (int i = 0; i < 4; ++i) mesh->fbxVectors[i].Init(0, 0, 0);
  mesh->fbxVectors[1].Init(1, 1, 1);
  mesh->fbxFlag = 0;
  FBXCopyTree(mesh);
  ++s->MeshCounter;
}

}  // namespace

void FBXSplitSkins(BASIC3D* model, FBXAssembly* s) {
  FBXBinary* doc = FBX;
  if (!model || !s || !doc || s->Text) return;
  BASIC3D_Mesh* S = nullptr;
  for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next)
    if (e->value.flags & 4) S = &e->value;
  if (!S || !S->object) return;
  char name[1200];
  if ((s->Status & 1) && model->meshes.Count() == (int)s->Roots.size() + 1) {
    CObject3D* O = S->object->Duplicate2();
    if (!O) return;
    ReaffectNodes(O, doc);
    for (int g = 0; g + 1 < doc->nGeometries; ++g) {
      for (int v = 0; v < O->nVertices; ++v) O->Vertices[v].tag = 0;
      CNode* candidate = nullptr;
      for (CNode* r : s->Roots)
        if (Shared(O, r, g)) candidate = r;
      if (!candidate) continue;
      for (int f = 0; f < O->nFaces; ++f) {
        const CFace& face = O->Faces[f];
        O->Faces[f].tag = O->Vertices[face.v0].tag || O->Vertices[face.v1].tag || O->Vertices[face.v2].tag;
      }
      CObject3D* part = O->DuplicateSelected2(1);
      if (!part) continue;
      const char* source = "";
      for (int k = 0; k < doc->nModels; ++k)
        if (doc->Models(k).MeshIndex == g) source = doc->Models(k).Name;
      snprintf(name, sizeof name, "*TREE %s", source);
      nb_FBX_array_nodes = 0;
      if (FBXListRecursNodes(candidate)) NewMeshFromList(model, s, name, part, S->object->Coo);
      DeleteObject(part);
    }
    DeleteObject(O);
  } else if (!(s->Status & 1) && s->Roots.size() == 1) {
    nb_FBX_array_nodes = 0;
    if (!FBXListRecursNodes(s->Roots[0]) || nb_FBX_array_nodes == 0) return;
    // The corrected copy is made only when some vertex has a bone without node.
    if (!S->object->Vertices) return;
    const NodeOfBone map(doc);
    if (!LeavesUnmapped(S->object, map)) return;
    CObject3D* O = S->object->Duplicate2();
    if (!O) return;
    if (O->Vertices && ReaffectWith(O, map)) {
      for (int v = 0; v < O->nVertices; ++v) {
        CVertex& x = O->Vertices[v];
        if (!x.tag2) continue;
        int best = 0;
        float nearest = 10000000;
        for (int i = 0; i < nb_FBX_array_nodes; ++i) {
          CNode* n = FBX_array_nodes[i];
          if (n->NbChilds <= 1) continue;
          const CVector d = n->Pivot - x.Stok;
          const float l = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
          if (l < nearest) nearest = l, best = n->Id;
        }
        const unsigned short b[4] = {(unsigned short)best, (unsigned short)best, (unsigned short)best,
                                     (unsigned short)best};
        SetBoneIndices(x, b);
      }
      snprintf(name, sizeof name, "*CORECTED %s", S->name ? S->name : "");
      NewMeshFromList(model, s, name, O, S->object->Coo);
    }
    DeleteObject(O);
  }
}

// ---------------------------------------------------------------------------
// Text form: clusters, limbs and key lists into the first mesh; its bone tree

void FBXTextSkin(BASIC3D* model, BASIC3D_Mesh* M, int geometry) {
  FBXBinary* doc = FBX;
  if (!model || !doc || !M) return;
  M->flags = 4;
  for (CElement<FBXCluster>* e = doc->Clusters.First; e; e = e->next) {
    if ((e->data.Geometry >= 0 ? e->data.Geometry : 0) != geometry) continue;
    BASIC3D_Cluster* c = M->clusters.InsertLast();
    c->Init();
    c->index = e->data.Index;
    snprintf(c->name, sizeof c->name, "%s", e->data.Name);
    c->linkValue = e->data.nWeights;
    c->clusterMatrices[0] = e->data.Transform;
    c->clusterMatrices[1] = e->data.TransformLink;
  }
  for (int k = 0; k < doc->nModels; ++k) {
    FBXModel& m = doc->Models(k);
    if (m.MeshIndex >= 0) continue;
    BASIC3D_Limb* l = new BASIC3D_Limb();
    snprintf(l->Name, sizeof l->Name, "%s", m.Name);
    l->Translation = m.Translation;
    l->Rotation = m.Rotation;
    l->Scaling = m.Scaling;
    l->Transform = m.LimbTransform;
    l->TransformLink = m.LimbTransformLink;
    l->PoseMatrix = m.LimbPose;
    l->DefaultTranslation = m.TakeTranslation;
    l->ModelIndex = k;
    l->Id = m.Id;
    l->Active = 0;
    l->nChildren = 0;
    for (int c = 0; c < BASIC3D_LIMB_CHANNELS; ++c)
      for (int t = 0; t < BASIC3D_LIMB_TAKES; ++t)
        if (m.FindKeys(c, t)) FBXCopyANMList(&l->Tracks[c][t], m.Keys(c, t));
    model->limbs.Add(l);
  }
  FBXLinkLimbsByName(model, M, true);
  for (CElement<BASIC3D_Limb*>* e = M->limbRefs.First; e; e = e->next)
    if (e->data && !e->data->Parent) {
      recActivate(e->data);
      break;
    }
}

namespace {

void TextTree(BASIC3D* model, BASIC3D_Mesh* mesh) {
  // Limbs without weights and children go, one after the other.
  std::vector<BASIC3D_Limb*> list;
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next) list.push_back(e->data);
  std::unordered_map<BASIC3D_Limb*, size_t> at;
  for (size_t i = 0; i < list.size(); ++i) at.emplace(list[i], i);
  std::vector<char> gone(list.size(), 0);
  auto prunable = [](BASIC3D_Limb* l) { return l && l->nWeights == 0 && l->nChildren <= 0; };
  for (size_t i = 0; i < list.size();) {
    if (gone[i] || !prunable(list[i])) {
      ++i;
      continue;
    }
    BASIC3D_Limb* l = list[i];
    gone[i] = 1;
    size_t next = i + 1;
    if (BASIC3D_Limb* p = l->Parent) {
      RemoveLimbChild(p, l);
      auto it = at.find(p);
      if (it != at.end() && !gone[it->second] && it->second < i && prunable(p)) next = it->second;
    }
    i = next;
  }
  mesh->limbRefs.Free();
  for (size_t i = 0; i < list.size(); ++i)
    if (!gone[i]) mesh->limbRefs.Add(list[i]);

  reaffectnodes(model, mesh);

  CObject3D* o = mesh->object;
  if (o)
    for (int v = 0; v < o->nVertices; ++v) {
      int first, second;
      float w;
      TwoBones(o->Vertices[v], 0, &first, &second, &w);
      SetTwoBones(o->Vertices[v], first, second, w);
    }

  list.clear();
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next) list.push_back(e->data);
  // Node 0 is "Root", as the binary form's trees have it; each limb a node after it.
  const int n = (int)list.size() + 1;
  BASIC3D_Limb* root = nullptr;
  for (BASIC3D_Limb* l : list)
    if (l && !l->Parent) {
      root = l;
      break;
    }
  if (!root || n > BASIC3D_MESH_NODES) {
    mesh->flags = 1;
    return;
  }
  CTree* tree = new CTree();
  for (int k = 0; k < n; ++k) mesh->nodes[k] = new CNode(nullptr, k);
  CMatrix R = Identity();
  R.RotationDegre(mesh->fbxVectors[3].x, -mesh->fbxVectors[3].y, mesh->fbxVectors[3].z);
  recPivots(root, R);
  for (BASIC3D_Limb* l : list) l->Pivot = l->TransformLink.Translation() * R;
  tree->Root = mesh->nodes[0];
  snprintf(tree->Root->Name, sizeof tree->Root->Name, "Root");
  tree->Root->SetPivot(root->Pivot.x, root->Pivot.y, root->Pivot.z);
  std::unordered_set<BASIC3D_Limb*> inList(list.begin(), list.end());
  for (BASIC3D_Limb* l : list) l->ClusterIndex = l->BoneIndex;
  root->BoneIndex = 1;
  int number = 2;
  for (BASIC3D_Limb* l : list)
    if (l != root) l->BoneIndex = number++;
  int table[FBX_TABLE] = {0};
  FBXBinary* doc = FBX;
  for (BASIC3D_Limb* l : list) {
    CNode* node = mesh->nodes[l->BoneIndex];
    node->Pivot = l->Pivot;
    node->Id = l->BoneIndex;
    // Named as the binary form names its nodes: the last 17 characters of the limb's name.
    const char* name = l->Name;
    if (doc && l->ModelIndex >= 0 && l->ModelIndex < doc->nModels && doc->Models(l->ModelIndex).Title[0])
      name = doc->Models(l->ModelIndex).Title;
    const size_t len = strlen(name);
    snprintf(node->Name, sizeof node->Name, "%s", name + (len > 17 ? len - 17 : 0));
    for (int c = 0; c < LimbChildCount(l); ++c)
      if (BASIC3D_Limb* child = l->Children[c])
        if (inList.count(child)) node->Add(mesh->nodes[child->BoneIndex]);
    CNode* parent = l->Parent && inList.count(l->Parent) ? mesh->nodes[l->Parent->BoneIndex] : tree->Root;
    if (parent == tree->Root) tree->Root->Add(node);
    node->Prev = parent;
    if (l->ClusterIndex >= 0 && l->ClusterIndex < FBX_TABLE) table[l->ClusterIndex] = l->BoneIndex;
  }
  tree->Root->Prev = nullptr;
  tree->GrowMatrices(n);
  mesh->tree = tree;
  if (o)
    for (int v = 0; v < o->nVertices; ++v)
      for (int k = 0; k < 2; ++k) {
        const int old = BoneIndex(o->Vertices[v], k);
        SetBoneIndex(o->Vertices[v], k, (unsigned short)(old < FBX_TABLE ? table[old] : 0));
      }
}

}  // namespace

void FBXSkeletonPass(BASIC3D* model, FBXAssembly* s) {
  if (!model || !s) return;
  for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) {
    BASIC3D_Mesh& m = e->value;
    if (!(m.flags & 4)) continue;
    if (s->Text)
      TextTree(model, &m);
    else if (!(m.flags & 65536) && !s->SkeletonOnly)
      ReaffectNodes(m.object, FBX);
  }
}
