// FBX import: the document's models become meshes, skinned ones with their
// clusters, limbs, numbered bone nodes (at most 255 a tree) and bone tree; the
// takes are sampled into the nodes' keys; the entry runs the readers of either
// form, writes embedded media and gives every mesh its final placement.
#include <math.h>    // Required for: sqrtf, fminf, fmaxf
#include <stdio.h>   // Required for: snprintf
#include <stdlib.h>  // Required for: free
#include <string.h>  // Required for: strcmp, strlen, strchr
#include <strings.h>  // Required for: strcasecmp

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/basic3d.h"
#include "formats/fbx.h"
#include "formats/fbx_ascii.h"
#include "formats/fbx_document.h"
#include "formats/fbx_keys.h"
#include "formats/importmedia.h"
#include "foundation/quaternion.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "mesh/object/placement.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"

namespace {

// Hangs every node of the mesh the tree's walk does not reach (parentless
// nodes left out of the root, children a full parent refused, rings) below the
// root, or below the first reached node with a free slot, so the tree owns them all.
void AdoptLooseNodes(BASIC3D_Mesh* mesh) {
  if (!mesh || !mesh->tree || !mesh->tree->Root) return;
  CNode* root = mesh->tree->Root;
  int n = 0;
  while (n < BASIC3D_MESH_NODES && mesh->nodes[n]) ++n;
  std::vector<CNode*> order;
  std::unordered_set<CNode*> reached;
  for (int pass = 0; pass < n; ++pass) {
    order.clear();
    reached.clear();
    order.push_back(root);
    reached.insert(root);
    for (size_t i = 0; i < order.size(); ++i)
      for (int c = 0; c < order[i]->NbChilds && c < NODE_CHILD_SLOTS; ++c)
        if (CNode* child = order[i]->Childs[c])
          if (reached.insert(child).second) order.push_back(child);
    CNode* pick = nullptr;
    for (int k = 0; k < n; ++k) {
      CNode* node = mesh->nodes[k];
      if (reached.count(node)) continue;
      const bool held = node->Prev && node->Prev->IndexNode(node) >= 0;
      if (!held) {
        pick = node;
        break;
      }
      if (!pick) pick = node;  // only rings and what hangs from them are left
    }
    if (!pick) return;
    if (pick->Prev && pick->Prev->IndexNode(pick) >= 0) pick->Prev->Del(pick);
    CNode* host = nullptr;
    for (CNode* r : order)
      if (r->NbChilds < NODE_MAX_CHILDS) {
        host = r;
        break;
      }
    if (!host || !host->Add(pick)) return;
    pick->Prev = host;
  }
}

}  // namespace

namespace {

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

CMatrix Rotated(float x, float y, float z) {
  CMatrix m = Identity();
  m.RotationDegre(x, y, z);
  return m;
}

float Length(const CVector& v) { return sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

// Tabs, line breaks and double quotes dropped, cut at the first comma.
std::string Cleaned(const char* text) {
  std::string out;
  for (const char* p = text; *p && *p != ','; ++p)
    if (*p != '\t' && *p != '\n' && *p != '\r' && *p != '"') out += *p;
  return out;
}

bool HasLimb(const std::unordered_set<BASIC3D_Limb*>& in, BASIC3D_Limb* l) { return in.count(l) != 0; }

void AddMeshLimb(BASIC3D_Mesh* mesh, std::unordered_set<BASIC3D_Limb*>* in, BASIC3D_Limb* l) {
  if (l && in->insert(l).second) mesh->limbRefs.Add(l);
}

// True when `limb` is `top` or lies below it.
bool Below(BASIC3D_Limb* limb, BASIC3D_Limb* top) {
  std::unordered_set<BASIC3D_Limb*> seen;
  for (BASIC3D_Limb* l = limb; l && seen.insert(l).second; l = l->Parent)
    if (l == top) return true;
  return false;
}

// Child joins parent unless that would close a loop or it is there already.
void LinkLimbs(BASIC3D_Limb* parent, BASIC3D_Limb* child) {
  if (!parent || !child || Below(parent, child)) return;
  for (int i = 0; i < parent->nChildren; ++i)
    if (parent->Children[i] == child) {
      child->Parent = parent;
      return;
    }
  if (parent->nChildren >= BASIC3D_LIMB_CHILDREN) return;
  parent->Children[parent->nChildren++] = child;
  child->Parent = parent;
}

void ClusterIntoLimb(const BASIC3D_Cluster* c, BASIC3D_Limb* l, bool text) {
  l->BoneIndex = c->index;
  l->nWeights = c->linkValue;
  l->Transform = c->clusterMatrices[0];
  l->TransformLink = c->clusterMatrices[1];
  if (!text) {
    l->ClusterValue = c->clusterValue;
    l->Transform3 = c->clusterMatrices[2];
  }
  l->Active = 1;
}

BASIC3D_Limb* FirstParentless(BASIC3D_Mesh* mesh) {
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next)
    if (e->data && !e->data->Parent) return e->data;
  return nullptr;
}

// The first limb of the mesh made from each model.
std::unordered_map<int, BASIC3D_Limb*> LimbsOfModels(BASIC3D_Mesh* mesh) {
  std::unordered_map<int, BASIC3D_Limb*> limbs;
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next)
    if (e->data) limbs.emplace(e->data->ModelIndex, e->data);
  return limbs;
}

BASIC3D_Limb* LimbOf(const std::unordered_map<int, BASIC3D_Limb*>& limbs, int k) {
  auto it = limbs.find(k);
  return it == limbs.end() ? nullptr : it->second;
}

bool ValidChild(FBXBinary& d, int c) { return c >= 0 && c < d.nModels; }

// Node numbers from n: a model with child limbs, and the ones right after it.
int NumberNodes(FBXBinary& d, const std::vector<char>& inMesh, int n) {
  bool f = false;
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    if (m.nChildLimbs < 0 || m.nChildLimbs > 31 || !inMesh[k]) continue;
    if (m.nChildLimbs > 0 || f) {
      m.NodeIndex = n++;
      f = true;
    } else {
      f = false;
    }
  }
  return n;
}

// Per bone (a 16-bit number), the weight sum of WeightIndex, in one pass.
std::vector<float> WeightSums(CObject3D* o) {
  std::vector<float> sums(65536, 0.0f);
  if (!o || !o->Vertices) return sums;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    for (int k = 3; k >= 0; --k) {
      bool later = false;
      for (int j = k + 1; j < 4; ++j) later = later || BoneIndex(v, j) == BoneIndex(v, k);
      if (!later) sums[BoneIndex(v, k)] += BoneWeight(v, k);
    }
  }
  return sums;
}

// Merges the lightest leaves into their parents until fewer than 256 nodes remain.
int ReduceNodes(FBXBinary& d, CObject3D* o, const std::vector<char>& inMesh, int n) {
  int threshold = 1;
  std::vector<float> sums;
  if (n >= 256) sums = WeightSums(o);
  auto weight = [&](int bone) { return sums[(unsigned short)bone]; };
  while (n >= 256) {
    int parent = -1, slot = -1;
    float best = 1000000;
    for (int p = 0; p < d.nModels; ++p) {
      FBXModel& pm = d.Models(p);
      for (int s = 0; s < pm.nChildLimbs && s < (int)pm.ChildLimbs.size(); ++s) {
        const int c = pm.ChildLimbs[s];
        if (!ValidChild(d, c)) continue;
        FBXModel& cm = d.Models(c);
        int leafParent = p, leafSlot = s, leaf = -1;
        if (cm.nChildLimbs == 0) {
          leaf = c;
        } else if (cm.nChildLimbs == 1 && !cm.ChildLimbs.empty() && ValidChild(d, cm.ChildLimbs[0])) {
          FBXModel& g = d.Models(cm.ChildLimbs[0]);
          if (g.nChildLimbs == 0 && g.nMerged < threshold) leafParent = c, leafSlot = 0, leaf = cm.ChildLimbs[0];
        }
        if (leaf < 0) continue;
        const float w = weight(d.Models(leaf).LimbIndex);
        if (w < best) best = w, parent = leafParent, slot = leafSlot;
      }
    }
    if (parent < 0) {
      if (threshold > d.nModels) break;  // nothing qualifies at any threshold
      ++threshold;
      continue;
    }
    FBXModel& pm = d.Models(parent);
    FBXModel& leaf = d.Models(pm.ChildLimbs[slot]);
    ReplaceIndex(o, leaf.LimbIndex, pm.LimbIndex);
    sums = WeightSums(o);
    leaf.nChildLimbs = -1;
    ++pm.nMerged;
    --pm.nChildLimbs;
    pm.ChildLimbs[slot] = pm.ChildLimbs.back();
    pm.ChildLimbs.pop_back();
    for (int k = 0; k < d.nModels; ++k) d.Models(k).NodeIndex = -1;
    n = NumberNodes(d, inMesh, 1);
  }
  return n;
}

// The box of an object's vertex positions as BoundingCenter measures it.
struct PositionBox {
  CVector min{10000000.0f, 10000000.0f, 10000000.0f}, max{-10000000.0f, -10000000.0f, -10000000.0f};
  void Add(const CVector& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.x > max.x) max.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.y > max.y) max.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.z > max.z) max.z = p.z;
  }
};

// BoundingCentered of an object without morph keys whose box is known.
CVector CentredIn(CObject3D* o, const PositionBox& b) {
  o->Modified = 1;
  const CVector c{(b.max.x + b.min.x) * 0.5f, (b.max.y + b.min.y) * 0.5f, (b.max.z + b.min.z) * 0.5f};
  if (is_nan(c.x) || is_nan(c.y) || is_nan(c.z)) return CVector{0.0f, 0.0f, 0.0f};
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok -= c;
  return c;
}

// Clusters, limbs, their links and positions, the node numbers and the bone
// tree of a skinned mesh; box: its vertices' box when known.
void SkinnedMesh(BASIC3D* model, FBXAssembly* s, BASIC3D_Mesh* mesh, const PositionBox* box) {
  FBXBinary& d = *FBX;
  CObject3D* o = mesh->object;
  mesh->fbxFlag = 0;
  mesh->flags = 4;
  o->Coo = box && KeyCount(o) == 0 ? CentredIn(o, *box) : o->BoundingCentered();
  int position = 0;
  for (CElement<FBXCluster>* e = d.Clusters.First; e; e = e->next, ++position) {
    BASIC3D_Cluster* c = mesh->clusters.InsertLast();
    c->Init();
    c->index = position;
    snprintf(c->name, sizeof c->name, "%s", e->data.Name);
    c->linkValue = e->data.nWeights;
    c->clusterMatrices[0] = e->data.Transform;
    c->clusterMatrices[1] = e->data.TransformLink;
    c->clusterMatrices[2] = e->data.TransformLink2;
    c->id = e->data.Id;
    c->clusterValue = e->data.HasTransformLink;
  }
  std::unordered_set<BASIC3D_Limb*> inMeshLimbs;
  if (d.Clusters.Count() > 0 || s->SkeletonOnly) {
    for (int k = 0; k < d.nModels; ++k) {
      FBXModel& m = d.Models(k);
      if (m.MeshIndex >= 0) continue;
      BASIC3D_Limb* l = new BASIC3D_Limb();
      snprintf(l->Name, sizeof l->Name, "%s", m.Name);
      l->Translation = m.Translation;
      l->Rotation = m.Rotation;
      l->Scaling = m.Scaling;
      l->Transform = m.LimbTransform;
      l->TransformLink = l->Transform3 = m.LimbTransformLink;
      l->PoseMatrix = m.LimbPose;
      l->DefaultTranslation = m.TakeTranslation;
      l->FallbackPivot = m.PosePosition;
      l->Id = m.Id;
      l->ModelIndex = k;
      l->Active = 0;
      l->nChildren = 0;
      model->limbs.Add(l);
    }
    // Links by id.
    std::unordered_map<long long, int> nullById;
    for (int k = 0; k < d.nModels; ++k)
      if (d.Models(k).MeshIndex < 0) nullById.emplace(d.Models(k).Id, k);
    std::unordered_set<long long> clusterIds;
    for (CElement<FBXCluster>* e = d.Clusters.First; e; e = e->next) clusterIds.insert(e->data.Id);
    std::unordered_map<long long, BASIC3D_Limb*> limbById;
    for (CElement<BASIC3D_Limb*>* e = model->limbs.First; e; e = e->next)
      if (e->data) limbById.emplace(e->data->Id, e->data);
    std::unordered_map<long long, BASIC3D_Cluster*> meshCluster;
    for (CElement<BASIC3D_Cluster>* e = mesh->clusters.First; e; e = e->next) meshCluster.emplace(e->data.id, &e->data);
    for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next) {
      const FBXConnection& c = e->data;
      if (!nullById.count(c.FromId)) continue;
      if (!nullById.count(c.ToId) && !clusterIds.count(c.ToId)) continue;
      const std::string child = Cleaned(c.Child), parent = Cleaned(c.Parent);
      if (model->GetMesh(child.c_str())) continue;
      auto p = limbById.find(c.ToId);
      auto l = limbById.find(c.FromId);
      if (p != limbById.end() && parent != "Model::Armature") {
        AddMeshLimb(mesh, &inMeshLimbs, p->second);
        if (l != limbById.end()) {
          LinkLimbs(p->second, l->second);
          AddMeshLimb(mesh, &inMeshLimbs, l->second);
        }
      } else {
        auto cl = meshCluster.find(c.ToId);
        if (cl != meshCluster.end() && l != limbById.end()) {
          ClusterIntoLimb(cl->second, l->second, false);
          AddMeshLimb(mesh, &inMeshLimbs, l->second);
        }
      }
    }
    if (!FirstParentless(mesh)) FBXLinkLimbsByName(model, mesh, false);
    if (BASIC3D_Limb* root = FirstParentless(mesh)) recActivateN(0, root);
  }

  // Limb positions.
  BASIC3D_Limb* root = FirstParentless(mesh);
  s->Degenerate = false;
  if (root) {
    const CVector& pre = mesh->fbxVectors[3];
    const CMatrix R = Rotated(pre.x, -pre.y, pre.z);
    recPivots(root, R);
    recPivotsDepth(root, 0);
    for (int k = 0; k < d.nModels; ++k) d.Models(k).IsRoot = d.Models(k).nChildLimbs > 0;
    for (int k = 0; k < d.nModels; ++k) {
      FBXModel& m = d.Models(k);
      for (int i = 0; i < m.nChildLimbs && i < (int)m.ChildLimbs.size(); ++i)
        if (ValidChild(d, m.ChildLimbs[i])) d.Models(m.ChildLimbs[i]).IsRoot = 0;
    }
    int roots = 0;
    for (int k = 0; k < d.nModels; ++k) roots += d.Models(k).IsRoot;
    if (roots > 1) s->Status |= 1;
    int same = 0, limbs = 0;
    CVector previous{0, 0, 0};
    for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next) {
      BASIC3D_Limb* l = e->data;
      if (!l) continue;
      ++limbs;
      if (s->SkeletonOnly) {
        l->Pivot = l->Translation;
      } else {
        l->Pivot = (roots == 1 ? l->TransformLink : l->Transform3).Translation() * R;
        if (Length(l->Pivot) < SMALLF3) l->Pivot = l->FallbackPivot;
        if (Length(l->Pivot - previous) < SMALLF) ++same;
        previous = l->Pivot;
      }
      s->BoxMin.Init(fminf(s->BoxMin.x, l->Pivot.x), fminf(s->BoxMin.y, l->Pivot.y), fminf(s->BoxMin.z, l->Pivot.z));
      s->BoxMax.Init(fmaxf(s->BoxMax.x, l->Pivot.x), fmaxf(s->BoxMax.y, l->Pivot.y), fmaxf(s->BoxMax.z, l->Pivot.z));
    }
    s->Degenerate = same > 0.8f * limbs;
  }

  if (s->SkeletonOnly) {
    recLimbPos(0, root);
  } else {
    std::unordered_map<BASIC3D_Limb*, std::vector<BASIC3D_Limb*>> parents;
    for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next)
      if (BASIC3D_Limb* p = e->data)
        for (int i = 0; i < p->nChildren; ++i)
          if (p->Children[i] && HasLimb(inMeshLimbs, p->Children[i])) parents[p->Children[i]].push_back(p);
    for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next) {
      BASIC3D_Limb* q = e->data;
      if (!q || q == root || q->nChildren > 1) continue;
      const CMatrix back = Rotated(-q->Rotation.x, -q->Rotation.y, -q->Rotation.z);
      for (BASIC3D_Limb* p : parents[q])
        if (p != q && Length(q->Pivot) < SMALLF3) q->Pivot = p->Pivot + q->Translation * back;
    }
  }

  // Node numbers.
  std::vector<char> inMesh(d.nModels, 0);
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next)
    if (e->data && ValidChild(d, e->data->ModelIndex)) inMesh[e->data->ModelIndex] = 1;
  for (int k = 0; k < d.nModels; ++k) d.Models(k).NodeIndex = -1;
  int n = NumberNodes(d, inMesh, s->NodeCounter);
  if (n >= 129) s->Status |= 2;
  n = ReduceNodes(d, o, inMesh, n);
  if (n >= 256 || n > BASIC3D_MESH_NODES) return;  // no tree: bit 1 tells

  // Bone tree.
  CMatrix S = Identity();
  if (d.LastNullModel >= 0 && d.LastNullModel < d.nModels) S.Scaling(d.Models(d.LastNullModel).Scaling);
  CTree* tree = new CTree();
  tree->ResetFlags();
  for (int k = 0; k < n; ++k) {
    CNode* node = new CNode(nullptr, k);
    const size_t len = strnlen(node->Name, sizeof node->Name - 2);
    memmove(node->Name + 1, node->Name, len);
    node->Name[0] = '!';
    node->Name[len + 1] = 0;
    mesh->nodes[k] = node;
  }
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next)
    if (e->data) e->data->NodeIndex = ValidChild(d, e->data->ModelIndex) ? d.Models(e->data->ModelIndex).NodeIndex : -1;
  std::vector<int> modelOfNode(n, -1);
  const std::unordered_map<int, BASIC3D_Limb*> limbOfModel = LimbsOfModels(mesh);
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    if (m.NodeIndex < 0 || m.NodeIndex >= n) continue;
    if (modelOfNode[m.NodeIndex] < 0) modelOfNode[m.NodeIndex] = k;
    CNode* node = mesh->nodes[m.NodeIndex];
    CVector pivot{0, 0, 0};
    if (s->Degenerate) {
      pivot = m.PosePosition;
    } else {
      if (BASIC3D_Limb* l = LimbOf(limbOfModel, k)) pivot = l->Pivot;
      const size_t len = strlen(m.Name);
      snprintf(node->Name, sizeof node->Name, "%s", m.Name + (len > 17 ? len - 17 : 0));
    }
    node->Pivot = pivot * S - o->Coo;
    for (int i = 0; i < 32 && i < m.nChildLimbs && i < (int)m.ChildLimbs.size(); ++i) {
      const int c = m.ChildLimbs[i];
      if (!ValidChild(d, c)) continue;
      const int ci = d.Models(c).NodeIndex;
      if (ci < 0 || ci >= n || ci == m.NodeIndex) continue;
      CNode* child = mesh->nodes[ci];
      if (node->Add(child)) child->Prev = node;
    }
  }
  if (n >= 2) {
    CVector sum{0, 0, 0};
    for (int k = 1; k < n; ++k) {
      CNode* node = mesh->nodes[k];
      if (node->Prev || node->NbChilds <= 0) continue;
      s->Roots.push_back(node);
      sum = sum + node->Pivot;
    }
    mesh->nodes[0]->Pivot = s->Roots.empty() ? CVector{0, 0, 0} : sum * (1.0f / (float)s->Roots.size());
  }
  // The binary form's skeleton pass marks every vertex again (ReaffectNodes)
  // before anything reads the marks.
  if (s->Text || s->SkeletonOnly)
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].tag2 = 0;
  if (n >= 2) {
    std::vector<CNode*> loose;
    for (int k = 1; k < n; ++k)
      if (!mesh->nodes[k]->Prev) loose.push_back(mesh->nodes[k]);
    for (CNode* node : loose) {
      if (loose.size() >= 16) {
        const int k = modelOfNode[node->Id] >= 0 ? modelOfNode[node->Id] : 0;
        if (!ValidChild(d, k) || !d.Models(k).IsRoot) continue;
      }
      if (mesh->nodes[0]->Add(node)) node->Prev = mesh->nodes[0];
    }
  }
  tree->Root = mesh->nodes[0];
  snprintf(tree->Root->Name, sizeof tree->Root->Name, "Root");
  mesh->tree = tree;
  AdoptLooseNodes(mesh);
  s->NodeCounter = n;
  FBXSampleTakes(mesh);
}

}  // namespace

void FBXLinkLimbsByName(BASIC3D* model, BASIC3D_Mesh* mesh, bool text) {
  FBXBinary* doc = FBX;
  if (!model || !mesh || !doc) return;
  std::unordered_set<BASIC3D_Limb*> in;
  for (CElement<BASIC3D_Limb*>* e = mesh->limbRefs.First; e; e = e->next) in.insert(e->data);
  std::unordered_map<std::string, BASIC3D_Limb*> byName;
  for (CElement<BASIC3D_Limb*>* e = model->limbs.First; e; e = e->next)
    if (e->data) byName.emplace(e->data->Name, e->data);
  auto limb = [&](const std::string& name) {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
  };
  for (CElement<FBXConnection>* e = doc->Connections.First; e; e = e->next) {
    const FBXConnection& c = e->data;
    if (!doc->isLink(c.Child, c.Parent)) continue;
    const std::string child = Cleaned(c.Child), parent = Cleaned(c.Parent);
    if (model->GetMesh(child.c_str())) continue;
    BASIC3D_Limb* p = limb(parent);
    BASIC3D_Limb* l = limb(child);
    if (p && parent != "Model::Armature") {
      AddMeshLimb(mesh, &in, p);
      if (l) {
        LinkLimbs(p, l);
        AddMeshLimb(mesh, &in, l);
      }
    } else if (BASIC3D_Cluster* cl = mesh->GetCluster(parent.c_str())) {
      if (!l) continue;
      ClusterIntoLimb(cl, l, text);
      AddMeshLimb(mesh, &in, l);
    }
  }
}

namespace {

// What the faces' marks (1), g->Apply(M1, M2), then the taking of g by a mesh
// placed by M (Apply(M, M without its move), the faces pointed at the
// vertices) give, in one walk over each array, which also measures the box of
// the placed positions. g holds no morph keys.
void PlaceTwice(CObject3D* g, const CMatrix& M1, const CMatrix& M2, const CMatrix& M, PositionBox* box) {
  CMatrix D = M;
  D.m[12] = D.m[13] = D.m[14] = 0.0f;
  CVertex* V = g->Vertices;
  for (int i = 0; i < g->nVertices; ++i) {
    CVertex& v = V[i];
    v.Stok = PlacedPoint(PlacedPoint(v.Stok, M1), M);
    v.Norm = PlacedDirection(PlacedDirection(v.Norm, M2), D);
    box->Add(v.Stok);
  }
  for (int i = 0; i < g->nFaces; ++i) {
    CFace& f = g->Faces[i];
    f.tag = 1;
    f.Norm = PlacedDirection(PlacedDirection(f.Norm, M2), D);
    f.v[0] = V + f.v0;
    f.v[1] = V + f.v1;
    f.v[2] = V + f.v2;
  }
  g->Modified = 1;
}

}  // namespace

void FBXAssembleModels(BASIC3D* model, FBXAssembly* s) {
  FBXBinary* doc = FBX;
  if (!model || !s || !doc) return;
  FBXBinary& d = *doc;
  // A geometry of one model, which takes its records, gets its geometric
  // placement and the mesh's placement in one walk (see PlaceTwice).
  std::unordered_map<int, int> users;
  for (int k = 0; k < d.nModels; ++k) {
    const FBXModel& m = d.Models(k);
    CObject3D* g = m.MeshIndex >= 0 ? d.Geometries[m.MeshIndex] : nullptr;
    if (g && g->Faces) ++users[m.MeshIndex];
  }
  std::vector<char> placed((size_t)d.nModels, 0);
  std::vector<PositionBox> boxes((size_t)d.nModels);
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    CObject3D* g = m.MeshIndex >= 0 ? d.Geometries[m.MeshIndex] : nullptr;
    if (!g || !g->Faces) continue;
    CMatrix M1 = Identity();
    M1.Scaling(m.GeoScaling);
    M1.RotationDegre(-m.GeoRotation.x, -m.GeoRotation.y, -m.GeoRotation.z);
    M1.Translation(m.GeoTranslation);
    CMatrix M2 = Rotated(m.GeoRotation.x, m.GeoRotation.y, m.GeoRotation.z);
    const bool once = users[m.MeshIndex] == 1 && !m.Merged && !g->Packed && KeyCount(g) == 0;
    if (once) {
      const CMatrix M = d.TreeElements[k] ? d.CalcMatrixAncestor(d.TreeElements[k]) : Identity();
      PlaceTwice(g, M1, M2, M, &boxes[(size_t)k]);
      placed[(size_t)k] = 1;
    } else {
      for (int f = 0; f < g->nFaces; ++f) g->Faces[f].tag = 1;
    }
    for (int i = 0; i < m.nTextMaterials && i < FBX_MAX_TEXT_MATERIALS; ++i)
      for (CElement<BASIC3D_TEXTURE>* t = model->textures.First; t; t = t->next) {
        if (t->data.id != m.TextMaterials[i]) continue;
        for (int f = 0; f < g->nFaces; ++f)
          if (g->Faces[f].tag == 1 && g->Faces[f].nT == i) g->Faces[f].tag = 0, g->Faces[f].nT = (short)t->data.id;
      }
    if (!once) g->Apply(M1, M2);
  }
  // The last model listing a geometry takes its records; the ones before copy them.
  std::unordered_map<int, int> lastUser;
  for (int k = 0; k < d.nModels; ++k) {
    const FBXModel& m = d.Models(k);
    if (m.MeshIndex >= 0 && !m.Merged) lastUser[m.MeshIndex] = k;
  }
  auto add = [&](int k, CObject3D* g, const CMatrix& M) {
    FBXModel& m = d.Models(k);
    if (lastUser[m.MeshIndex] != k) return ADD2BASIC3D(model, s->MeshCounter, m.Name, g, M);
    *d.Geometries.At(m.MeshIndex) = nullptr;
    if (placed[(size_t)k]) return ADD2BASIC3DTakingPlaced(model, s->MeshCounter, m.Name, g);
    return ADD2BASIC3DTaking(model, s->MeshCounter, m.Name, g, M);
  };
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    if (m.MeshIndex < 0) {
      ++s->NullModels;
      continue;
    }
    // A skinned model merged into the skinned mesh is listed through it alone.
    if (m.Merged) continue;
    CObject3D* g = d.Geometries[m.MeshIndex];
    if (!g) continue;
    BASIC3D_Mesh* mesh = nullptr;
    if (FBXElement* el = d.TreeElements[k]) {
      const CMatrix M = d.CalcMatrixAncestor(el);
      mesh = add(k, g, M);
      if (!mesh) continue;
      mesh->fbxVectors[0].Init(0, 0, 0);
      mesh->fbxVectors[1].Init(1, 1, 1);
      mesh->fbxVectors[2].Init(0, 0, 0);
      mesh->fbxVectors[3].Init(0, 0, 0);
      if (m.HasCluster < 0) {
        mesh->fbxVectors[0] = M.Translation();
        CObject3D* o = mesh->object;
        for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok = o->Vertices[v].Stok - mesh->fbxVectors[0];
        mesh->fbxFlag = 1;
      } else {
        mesh->fbxFlag = 0;
      }
    } else {
      mesh = add(k, g, Identity());
      if (!mesh) continue;
      mesh->fbxVectors[0] = m.Translation;
      mesh->fbxVectors[1] = m.Scaling;
      mesh->fbxVectors[2] = m.Rotation;
      mesh->fbxVectors[3] = m.PreRotation;
      mesh->fbxFlag = 1;
      // Its normals are made by the final passes, once it is placed.
    }
    mesh->meshNumber = s->MeshCounter;
    if (m.MeshIndex >= (int)s->GeometryMesh.size()) s->GeometryMesh.resize((size_t)m.MeshIndex + 1, -1);
    if (s->GeometryMesh[m.MeshIndex] < 0) s->GeometryMesh[m.MeshIndex] = s->MeshCounter;
    mesh->ModelId = m.Id;
    if (s->SkeletonOnly) mesh->fbxFlag = 0;
    if (m.HasCluster >= 0) SkinnedMesh(model, s, mesh, placed[(size_t)k] ? &boxes[(size_t)k] : nullptr);
    ++s->MeshCounter;
  }
}

// ---------------------------------------------------------------------------
// Takes

namespace {

// FBXSampleKeys over one key list at times that mostly grow: the search starts
// after the last key found before the previous time when the time has not gone
// back (every key up to it lies before that time, so before this one too), which
// finds the keys and gives the value FBXSampleKeys gives.
struct KeySampler {
  CList<ANM>* keys = nullptr;
  float fallback = 0;
  CElement<ANM>* before = nullptr;  // the last key before `last`
  float last = 0;

  KeySampler(FBXModel& m, int list, int take) {
    keys = const_cast<CList<ANM>*>(m.FindKeys(list, take));
    if (!keys || keys->Count() == 0) keys = nullptr, fallback = m.Default(list, take);
  }
  float At(float t) {
    if (!keys) return fallback;
    CElement<ANM>* e = keys->First;
    if (!e) return 0.0f;
    if (!e->next) {
      keys->Current = e;
      return e->data.value;
    }
    CElement<ANM>* b = nullptr;
    if (before && t >= last) b = before, e = before->next;
    last = t;
    return FBXSampleKeysAfter(keys, b, e, t, &before);
  }
};

int RotKeys(FBXModel& m, int take) {
  int c = 0;
  for (int a = FBX_KEYS_RX; a <= FBX_KEYS_RZ; ++a) c = c > m.KeyCount(a, take) ? c : m.KeyCount(a, take);
  return c;
}

}  // namespace

int FBXSampleTakes(BASIC3D_Mesh* mesh) {
  FBXBinary* doc = FBX;
  if (!mesh || !doc || !mesh->tree) return 1;
  FBXBinary& d = *doc;
  CTree* tree = mesh->tree;
  int count = 0;
  while (count < BASIC3D_MESH_NODES && mesh->nodes[count]) ++count;
  auto node = [&](int i) { return i >= 0 && i < count ? mesh->nodes[i] : nullptr; };
  int T = 0;
  for (int k = 0; k < d.nModels; ++k)
    if (node(d.Models(k).NodeIndex) && d.Models(k).nRotTakes > T) T = d.Models(k).nRotTakes;
  if (T > FBX_TAKE_SLOTS) T = FBX_TAKE_SLOTS;
  const int L = T < 8 ? 128 : T <= 10 ? 1024 / T : 96;
  int F = 1, c = 0;
  CVector reference{0, 0, 0};
  for (int i = 0; i < T && F < NODE_KEYS; ++i) {
    for (int k = 0; k < d.nModels; ++k) {
      FBXModel& m = d.Models(k);
      if (!node(m.NodeIndex) || RotKeys(m, i) == 0) continue;
      const int r = RotKeys(m, i);
      c = c > r ? c : r;
      if (c > L) c = L;
    }
    for (int k = 0; k < d.nModels; ++k) {
      FBXModel& m = d.Models(k);
      CNode* n = node(m.NodeIndex);
      if (!n || RotKeys(m, i) == 0) continue;
      float D = 0;
      for (int a = FBX_KEYS_RX; a <= FBX_KEYS_RZ; ++a)
        if (const CList<ANM>* keys = m.FindKeys(a, i))
          for (CElement<ANM>* e = keys->First; e; e = e->next) D = e->data.time > D ? e->data.time : D;
      n->ImportMatrix[0] = Rotated(-m.PreRotation.x, -m.PreRotation.y, -m.PreRotation.z);
      n->ImportMatrix[1] = Rotated(m.Rotation.x, m.Rotation.y, m.Rotation.z);
      KeySampler tx(m, FBX_KEYS_TX, i), ty(m, FBX_KEYS_TY, i), tz(m, FBX_KEYS_TZ, i);
      KeySampler rx(m, FBX_KEYS_RX, i), ry(m, FBX_KEYS_RY, i), rz(m, FBX_KEYS_RZ, i);
      for (int j = 0; j < c; ++j) {
        const int key = F + j;
        if (key > NODE_KEYS - 1) break;
        const float t = c > 1 ? (float)j * D / (float)(c - 1) : 0;
        const CVector tr{tx.At(t), ty.At(t), tz.At(t)};
        const CVector ro{rx.At(t), ry.At(t), rz.At(t)};
        if (n->Name[0] != '!') n->KeyEuler[key].Init(-ro.x, -ro.y, -ro.z);
        n->KeyScale[key].Init(1, 1, 1);
        n->KeyQuaternion[key].Id();
        if (n->Id == 1) {
          if (key == 1) reference = tr;
          mesh->nodes[0]->KeyTranslate[key] = tr - reference;
        }
      }
    }
    F = F + c < NODE_KEYS ? F + c : NODE_KEYS;
  }

  std::vector<CMatrix> B(FBX_TABLE, Identity()), W(FBX_TABLE, Identity());
  const std::unordered_map<int, BASIC3D_Limb*> limbOfModel = LimbsOfModels(mesh);
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    if (!node(m.NodeIndex) || m.NodeIndex >= FBX_TABLE) continue;
    if (BASIC3D_Limb* l = LimbOf(limbOfModel, k)) B[m.NodeIndex] = l->TransformLink.unScale().Inverse4x4();
  }
  tree->GrowMatrices(FBX_TABLE);
  for (int j = 0; j < tree->MatrixCount; ++j) tree->Matrices[j].Id();
  // The entries of W read at a key are those of the nodes the walks from the
  // root reach, each written at that key first: only they are multiplied.
  std::vector<int> reached;
  {
    std::vector<char> in(FBX_TABLE, 0);
    std::unordered_set<CNode*> seen;
    std::vector<CNode*> work;
    if (tree->Root) work.push_back(tree->Root), seen.insert(tree->Root);
    while (!work.empty()) {
      CNode* n = work.back();
      work.pop_back();
      if (n->Id >= 0 && n->Id < FBX_TABLE && !in[(size_t)n->Id]) in[(size_t)n->Id] = 1, reached.push_back(n->Id);
      const int children = n->NbChilds < 0 ? 0 : n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS;
      for (int i = 0; i < children; ++i)
        if (CNode* c = n->Childs[i])
          if (seen.insert(c).second) work.push_back(c);
    }
  }
  for (int key = 0; key < F; ++key) {
    mesh->nodes[0]->KeyEuler[key].Init(0, 0, 0);
    mesh->nodes[0]->KeyQuaternion[key].Id();
    FBXrecursSkinMatrix(key, W.data(), nullptr, tree->Root, Identity());
    for (int i = 0; i < count; ++i) {
      CNode* n = mesh->nodes[i];
      n->Euler.Init(0, 0, 0);
      n->Translate = n->KeyTranslate[key];
      n->Quaternion.Id();
    }
    for (int j : reached) W[(size_t)j] = B[(size_t)j] * W[(size_t)j];
    FBXrecursSkinUnBindMatrix(tree, tree->Root, W.data());
    for (int i = 0; i < count; ++i) {
      CNode* n = mesh->nodes[i];
      n->KeyEuler[key].Init(0, 0, 0);
      if (n->Name[0] != '!') n->KeyQuaternion[key] = n->Quaternion;
      n->Euler.Init(0, 0, 0);
      n->Translate.Init(0, 0, 0);
    }
  }
  for (int i = 0; i < count; ++i) {
    CNode* n = mesh->nodes[i];
    n->KeyQuaternion[0].Id();
    n->Quaternion.Id();
    n->Euler.Init(0, 0, 0);
    n->KeyEuler[0].Init(0, 0, 0);
    n->Translate.Init(0, 0, 0);
    n->KeyTranslate[0].Init(0, 0, 0);
  }
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    if (m.NodeIndex < 0) continue;
    for (int i = 0; i < m.nChildLimbs && i < (int)m.ChildLimbs.size(); ++i) {
      const int c2 = m.ChildLimbs[i];
      if (ValidChild(d, c2) && d.Models(c2).NodeIndex < 0) d.Models(c2).NodeIndex = m.NodeIndex;
    }
  }
  return F;
}

// ---------------------------------------------------------------------------
// The entry

namespace {

// Each embedded medium that a texture names is kept in the import's private
// folder, and the texture names the copy; nothing is written beside the file.
void KeepMedia(BASIC3D* model, FBXBinary& d) {
  for (int i = 0; i < d.nVideos; ++i) {
    FBXVideo* v = d.Videos[i];
    if (!v || !v->Data || v->Size <= 0) continue;
    std::vector<BASIC3D_TEXTURE*> users;
    for (CElement<BASIC3D_TEXTURE>* e = model->textures.First; e; e = e->next)
      if (e->data.fileName && !e->data.privateCopy && !strcasecmp(e->data.fileName, v->FileName))
        users.push_back(&e->data);
    if (users.empty()) continue;
    const std::string path = KeepImportMedia(v->FileName, v->Data, (size_t)v->Size);
    for (BASIC3D_TEXTURE* t : users) NameKeptMedia(t, path);
  }
}

void BinaryTextures(BASIC3D* model, FBXBinary& d) {
  for (int t = 0; t < d.nTextures; ++t) {
    FBXTexture* tex = d.Textures[t];
    if (!tex || tex->Used < 0) continue;
    if (tex->FileName[0]) {
      BASIC3D_AddWhiteMaterial(model, model->materials.Count(), tex->FileName, 0);
      model->materials.Current = nullptr;
    } else {
      FBXSuppressTextureInMeshes(t);
    }
  }
}

void TextTextures(BASIC3D* model, FBXBinary& d) {
  bool marked = false;
  for (CElement<BASIC3D_TEXTURE>* e = model->textures.First; e; e = e->next) marked = marked || e->data.linked;
  if (!marked) return;
  for (CElement<BASIC3D_TEXTURE>* e = model->textures.First; e;) {
    if (e->data.linked) {
      e = e->next;
      continue;
    }
    model->textures.Current = e;
    free(e->data.fileName);
    free(e->data.nameBuf);
    e->data.fileName = e->data.nameBuf = nullptr;
    model->textures.DeleteAndGetNext();
    e = model->textures.Current;
  }
  model->materials.Free();
  model->materials.Current = nullptr;
  std::unordered_map<std::string, std::vector<std::string>> childrenOf;
  for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next)
    childrenOf[e->data.Parent].push_back(e->data.Child);
  std::unordered_map<std::string, std::vector<int>> modelsByIdText;
  for (int k = 0; k < d.nModels; ++k) modelsByIdText[FBXIdText(d.Models(k))].push_back(k);
  int k = 0;
  for (CElement<BASIC3D_TEXTURE>* e = model->textures.First; e; e = e->next, ++k) {
    BASIC3D_MATERIAL mat = {};
    mat.id = mat.texture = k;
    mat.texture2 = mat.materialValue = -1;
    for (int c = 0; c < 3; ++c) mat.ambient[c] = 0, mat.diffuse[c] = mat.specular[c] = 1;
    model->materials.Add(mat);
    model->materials.Current = nullptr;
    e->data.id = k;
    if (!e->data.nameBuf) continue;
    for (CElement<FBXConnection>* c = d.Connections.First; c; c = c->next) {
      if (strcmp(c->data.Child, e->data.nameBuf)) continue;
      auto links = childrenOf.find(c->data.Parent);
      if (links == childrenOf.end()) continue;
      for (const std::string& child : links->second) {
        auto models = modelsByIdText.find(child);
        if (models == modelsByIdText.end()) continue;
        for (int m : models->second) d.Models(m).AddTextMaterial(k);
      }
    }
  }
}

// A point of a file whose up axis is `up` (0 x, 1 y, 2 z) pointing along its
// sign, in the editor's frame: the up axis turned to y, then y and z negated
// (the editor's y points down); turns, never a mirror.
CVector ToEditorFrame(const CVector& p, int up, int sign) {
  CVector q = up == 2 ? CVector{p.x, p.z, -p.y} : up == 0 ? CVector{-p.y, p.x, p.z} : p;
  if (sign < 0) q = CVector{q.x, -q.y, -q.z};
  return CVector{q.x, -q.y, -q.z};
}

// A quaternion's rotation seen in the editor's frame: its axis turned as points are.
CQuaternion ToEditorFrame(const CQuaternion& q, int up, int sign) {
  const CVector axis = ToEditorFrame(CVector{q.x, q.y, q.z}, up, sign);
  CQuaternion r;
  r.Init(q.s, axis.x, axis.y, axis.z);
  return r;
}

// A skinned mesh from the file's frame into the editor's: the nodes of its tree
// (each moved by its shift first), the nodes' rotations and moves of every key,
// then its vertices, whose world copies (Calculate) are made in the same walk,
// which gives their sum and their largest y. The object then stands at the
// origin unturned, as the scene import places a mesh with a tree.
void SkinnedToEditorFrame(BASIC3D_Mesh* mesh, CVector vertexShift, CVector nodeShift, int up, int sign,
                          CVector* total, float* foot) {
  CObject3D* o = mesh->object;
  std::vector<CNode*> nodes;
  std::unordered_set<CNode*> seen;
  for (int k = 0; k < BASIC3D_MESH_NODES && mesh->nodes[k]; ++k)
    if (seen.insert(mesh->nodes[k]).second) nodes.push_back(mesh->nodes[k]);
  if (mesh->tree && mesh->tree->Root && seen.insert(mesh->tree->Root).second) nodes.push_back(mesh->tree->Root);
  for (size_t i = 0; i < nodes.size(); ++i)
    for (int c = 0; c < nodes[i]->NbChilds && c < NODE_CHILD_SLOTS; ++c)
      if (CNode* child = nodes[i]->Childs[c])
        if (seen.insert(child).second) nodes.push_back(child);
  for (CNode* n : nodes) {
    n->Pivot = ToEditorFrame(n->Pivot + nodeShift, up, sign);
    n->Quaternion = ToEditorFrame(n->Quaternion, up, sign);
    for (int k = 0; k < NODE_KEYS; ++k) {
      n->KeyQuaternion[k] = ToEditorFrame(n->KeyQuaternion[k], up, sign);
      n->KeyTranslate[k] = ToEditorFrame(n->KeyTranslate[k], up, sign);
    }
  }
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  // Calculate's matrices of the placement just set.
  CMatrix M, R;
  M.Id();
  M.RotationDegre(o->Rot.x, o->Rot.y, o->Rot.z);
  R = M;
  M.Translation(o->Coo);
  CVector sum{0, 0, 0};
  float high = 0;
  for (int v = 0; v < o->nVertices; ++v) {
    CVertex& x = o->Vertices[v];
    x.Stok = ToEditorFrame(x.Stok + vertexShift, up, sign);
    x.Calc = PlacedPoint(x.Stok, M);
    x.NormCalc = PlacedDirection(x.Norm, R);
    if (v == 0) high = x.Calc.y;
    sum = sum + x.Calc;
    high = fmaxf(high, x.Calc.y);
  }
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].NormCalc = PlacedDirection(o->Faces[i].Norm, R);
  *total = sum;
  *foot = high;
}

// Placement, skeleton and axis passes over the meshes.
void FinalPasses(BASIC3D* model, FBXAssembly* s) {
  const CVector size = s->BoxMax - s->BoxMin;
  const int upAxis = FBX ? FBX->UpAxis : 1, upSign = FBX ? FBX->UpAxisSign : 1;
  for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) {
    BASIC3D_Mesh& mesh = e->value;
    CObject3D* o = mesh.object;
    if (!o) continue;
    if (s->Text) {
      o->Coo = mesh.fbxVectors[0];
    } else if (!mesh.fbxFlag) {
      if ((mesh.flags & 4) && s->SkeletonOnly && mesh.tree) {
        if (CObject3D* puppet = GeneratePuppet(mesh.tree, 0.05f * Length(size))) {
          const CVector at = o->Coo;
          DeleteObject(o);
          o = mesh.object = puppet;
          o->InverseOrientation();
          o->Coo = at;
        }
      }
      // A skinned mesh keeps in Coo what its centring took from its vertices
      // and nodes; the axis pass gives it back.
      if (mesh.flags & 4) o->Rot.Init(0, 0, 0);
    } else {
      const CVector& pre = mesh.fbxVectors[3];
      const CMatrix R = Rotated(pre.x, -pre.y, pre.z);
      CVector& t = mesh.fbxVectors[0];
      t = t * R;
      mesh.fbxVectors[2].y = -mesh.fbxVectors[2].y;
      const CVector& sc = mesh.fbxVectors[1];
      for (int v = 0; v < o->nVertices; ++v) {
        CVector& p = o->Vertices[v].Stok;
        p.Init(p.x * sc.x, p.y * sc.y, p.z * sc.z);
      }
      o->Coo = t;  // in the file's axes, turned up with the vertices below
      o->Rot = mesh.fbxVectors[2];
    }
    o->CalculateNormals(-1);
  }
  FBXSkeletonPass(model, s);
  for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) AdoptLooseNodes(&e->value);
  for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) {
    BASIC3D_Mesh& mesh = e->value;
    CObject3D* o = mesh.object;
    if (!o) continue;
    if (mesh.flags & 4) {
      mesh.flags = 5;
      // The text form's keys, sampled in the file's frame like the binary form's.
      if (s->Text && mesh.tree)
        for (int t = 0; t < model->globalSettingCount; ++t)
          FBXCompileANMMesh(model, &mesh, t, mesh.nodes, t * FBX_TAKE_KEYS);
      // Binary form: vertices and nodes centred on Coo; text form: vertices
      // about the model's translation (Coo), nodes where the file has them.
      CVector mean{0, 0, 0};
      float foot = 0;
      SkinnedToEditorFrame(&mesh, o->Coo, s->Text ? CVector{0, 0, 0} : o->Coo, upAxis, upSign, &mean, &foot);
      // The root stands at the foot of the body (the editor's y points down).
      if (mesh.tree && mesh.tree->Root && o->nVertices > 0) {
        mean = mean * (1.0f / (float)o->nVertices);
        mesh.tree->Root->Pivot = CVector{mean.x, foot, mean.z};
      }
      o->CalculateNormals(-1);
      mesh.clusters.Free();
      mesh.limbRefs.Free();
    } else {
      // Both forms read the file's axes: its up axis turned to y, then into
      // the editor's frame, whose y points down (y and z negated), for the
      // vertices and the position alike.
      for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Stok = ToEditorFrame(o->Vertices[v].Stok, upAxis, upSign);
      o->Coo = ToEditorFrame(o->Coo, upAxis, upSign);
      o->CalculateNormals(-1);
    }
  }
  for (CElement<BASIC3D_Limb*>* e = model->limbs.First; e; e = e->next)
    if (e->data)
      for (int c = 0; c < BASIC3D_LIMB_CHANNELS; ++c)
        for (int t = 0; t < BASIC3D_LIMB_TAKES; ++t) e->data->Tracks[c][t].Free();
}

}  // namespace

int FBX_LoadMemory(const void* data, size_t size, BASIC3D* model, bool keepMedia) {
  if (!model || (!data && size)) return FBX_STATUS_INVALID;
  std::unique_ptr<FBXBinary> doc(new FBXBinary());
  FBXBinary* previous = FBX;
  FBX = doc.get();
  FBXBinary& d = *doc;
  FBXAssembly s;
  s.Text = !FBX_IsBinary(data, size);
  model->globalSettingCount = 0;
  bool clusters = false;  // the text form read clusters
  int status = 0;
  if (!s.Text) {
    d.KeepMergedSources = false;  // the assembly below reads the merged mesh alone
    d.MeshNormals = false;        // the final passes make them
    d.LoadMemory(data, size);
    if (d.Damaged) status = FBX_STATUS_INVALID;
    if (!status) {
      model->globalSettingCount = d.nTakes < 0 ? 0 : d.nTakes > 32 ? 32 : d.nTakes;
      for (int i = 0; i < 32; ++i) model->globalSettings[i] = d.TakeLocalTimes[i];
      BinaryTextures(model, d);
      if (keepMedia) KeepMedia(model, d);
    }
  } else {
    d.Reset();
    if (!FBXReadTextMemory(model, data, size, &clusters)) status = FBX_STATUS_INVALID;
    if (!status) TextTextures(model, d);
  }
  if (!status) {
    s.SkeletonOnly = d.GeometryIds.Made() > 0 && d.GeometryIds[0] == 111111;
    FBXAssembleModels(model, &s);
    if (model->meshes.Count() == 0) status = FBX_STATUS_NO_MESH;
  }
  if (!status) {
    FBXSplitSkins(model, &s);
    if (s.Text && s.NullModels < 128 && clusters && d.Clusters.Count() > 0) {
      // The skin of the geometry the first cluster belongs to (the first one
      // when no link names it).
      const int g = d.Clusters.First->data.Geometry >= 0 ? d.Clusters.First->data.Geometry : 0;
      const int key = g < (int)s.GeometryMesh.size() ? s.GeometryMesh[g] : -1;
      if (BASIC3D_Mesh* skinned = key >= 0 ? model->meshes.Find(key) : nullptr) FBXTextSkin(model, skinned, g);
    }
    FinalPasses(model, &s);
    status = s.Status;
  }
  for (int k = 0; k < d.nModels; ++k) d.Models(k).Reset();
  FBX = previous;
  return status;
}

int FBX_Load(const char* path, BASIC3D* model) {
  size_t size = 0;
  unsigned char* bytes = path ? ReadWholeFile(path, &size) : nullptr;
  if (!bytes) return FBX_STATUS_INVALID;
  const int r = FBX_LoadMemory(bytes, size, model, true);
  free(bytes);
  return r;
}
