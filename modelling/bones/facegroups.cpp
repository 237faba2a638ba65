// Face groups and index regrouping. The full flood runs on a work list and
// finds the faces sharing a corner through per-vertex face lists; it reaches
// the same faces as comparing each reached face with every face.
#include "modelling/bones/facegroups.h"

#include <unordered_set>  // Required for: the subtree walk
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

const int kGroupsBones = 1024;  // slot values counted by the majority votes

// The faces around each vertex, as offsets into one array.
struct GroupsCornerFaces {
  std::vector<int> first;  // nVertices + 1 offsets
  std::vector<int> faces;
};

void GroupsBuildCornerFaces(const CObject3D* obj, GroupsCornerFaces& out) {
  out.first.assign(obj->nVertices + 1, 0);
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    ++out.first[f.v0 + 1], ++out.first[f.v1 + 1], ++out.first[f.v2 + 1];
  }
  for (int v = 0; v < obj->nVertices; ++v) out.first[v + 1] += out.first[v];
  out.faces.assign(out.first[obj->nVertices], 0);
  std::vector<int> fill(out.first.begin(), out.first.end() - 1);
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    out.faces[fill[f.v0]++] = i;
    out.faces[fill[f.v1]++] = i;
    out.faces[fill[f.v2]++] = i;
  }
}

bool GroupsObjectValid(const CObject3D* obj) { return obj && AllFaceCornersValid(*obj); }

void GroupsFullFlood(CObject3D* obj, const GroupsCornerFaces& around, int f, int group) {
  std::vector<int> work{f};
  while (!work.empty()) {
    CFace& face = obj->Faces[work.back()];
    work.pop_back();
    if (face.tag != 0) continue;
    face.tag = group;
    const int n[3] = {face.f01, face.f12, face.f20};
    for (int k = 0; k < 3; ++k)
      if (n[k] >= 0 && n[k] < obj->nFaces && obj->Faces[n[k]].tag == 0) work.push_back(n[k]);
    const int corners[3] = {face.v0, face.v1, face.v2};
    for (int v : corners)
      for (int j = around.first[v]; j < around.first[v + 1]; ++j)
        if (obj->Faces[around.faces[j]].tag == 0) work.push_back(around.faces[j]);
  }
}

void GroupsResetSlots(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    for (int k = 1; k < 4; ++k) SetBoneIndex(v, k, 0);
    v.Diffuse.Init(1, 0, 0, 0);
  }
}

// Majority vote of slot-0 bones below 1024: the most frequent, the lowest on
// ties, 0 when none was counted.
struct GroupsVote {
  std::vector<int> count = std::vector<int>(kGroupsBones, 0);
  std::vector<int> seen;
  void Add(const CVertex& v) {
    const int id = BoneIndex(v, 0);
    if (id >= kGroupsBones) return;
    if (count[id]++ == 0) seen.push_back(id);
  }
  int Winner() {
    int best = 0, most = 0;
    for (int id : seen) {
      if (count[id] > most || (count[id] == most && id < best)) best = id, most = count[id];
      count[id] = 0;
    }
    seen.clear();
    return best;
  }
};

}  // namespace

void TagCloseToCloseFacesFull(CObject3D* obj, int f, int, int group) {
  if (!GroupsObjectValid(obj) || f < 0 || f >= obj->nFaces || group == 0 || obj->Faces[f].tag != 0) return;
  GroupsCornerFaces around;
  GroupsBuildCornerFaces(obj, around);
  GroupsFullFlood(obj, around, f, group);
}

int TagGroupCloseToCloseObjectTagFull(CObject3D* obj) {
  if (!GroupsObjectValid(obj)) return 0;
  GroupsCornerFaces around;
  GroupsBuildCornerFaces(obj, around);
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  int group = 1;
  for (int i = 0; i < obj->nFaces; ++i)
    if (obj->Faces[i].tag == 0) GroupsFullFlood(obj, around, i, group++);
  return group;
}

int RecalculateIndexAndWeightsGroups(CObject3D* obj, int mode) {
  if (!GroupsObjectValid(obj)) return -1;
  if (mode == 0)
    obj->SetF012();
  else
    obj->SetF012Near();
  int groups = 0;
  if (mode == 2) {
    groups = TagGroupCloseToCloseObjectTagFull(obj) - 1;
  } else {
    for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
    for (int i = 0; i < obj->nFaces; ++i)
      if (obj->Faces[i].tag == 0) obj->TagCloseToCloseFaces2(i, i, ++groups);
  }
  GroupsResetSlots(obj);
  // The faces of each group in index order, groups in number order.
  std::vector<int> first(groups + 2, 0), faces(obj->nFaces);
  for (int i = 0; i < obj->nFaces; ++i) {
    const int g = obj->Faces[i].tag;
    if (g >= 1 && g <= groups) ++first[g + 1];
  }
  for (int g = 1; g <= groups; ++g) first[g + 1] += first[g];
  std::vector<int> fill(first.begin(), first.end() - 1);
  for (int i = 0; i < obj->nFaces; ++i) {
    const int g = obj->Faces[i].tag;
    if (g >= 1 && g <= groups) faces[fill[g]++] = i;
  }
  GroupsVote vote;
  for (int g = 1; g <= groups; ++g) {
    for (int j = first[g]; j < first[g + 1]; ++j) {
      const CFace& f = obj->Faces[faces[j]];
      vote.Add(obj->Vertices[f.v0]), vote.Add(obj->Vertices[f.v1]), vote.Add(obj->Vertices[f.v2]);
    }
    const unsigned short winner = (unsigned short)vote.Winner();
    for (int j = first[g]; j < first[g + 1]; ++j) {
      const CFace& f = obj->Faces[faces[j]];
      SetBoneIndex(obj->Vertices[f.v0], 0, winner);
      SetBoneIndex(obj->Vertices[f.v1], 0, winner);
      SetBoneIndex(obj->Vertices[f.v2], 0, winner);
    }
  }
  obj->Modified = 1;
  return groups;
}

int RecalculateIndexAndWeightsMore(CObject3D* obj, int fromFaces) {
  if (!GroupsObjectValid(obj)) return -1;
  GroupsResetSlots(obj);
  if (fromFaces) {
    for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
    for (int i = 0; i < obj->nFaces; ++i) {
      const CFace& f = obj->Faces[i];
      if (f.tag2 == 0) continue;
      obj->Vertices[f.v0].tag = obj->Vertices[f.v1].tag = obj->Vertices[f.v2].tag = 1;
    }
  } else {
    for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = obj->Vertices[i].tag2;
  }
  GroupsVote vote;
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag) vote.Add(obj->Vertices[i]);
  const int winner = vote.Winner();
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag) SetBoneIndex(obj->Vertices[i], 0, (unsigned short)winner);
  obj->Modified = 1;
  return winner;
}

void recursTreeObject(CObject3D*, CNode* bone, int* marks) {
  if (!bone || !marks) return;
  std::unordered_set<const CNode*> seen{bone};
  std::vector<CNode*> work{bone};
  while (!work.empty()) {
    CNode* n = work.back();
    work.pop_back();
    if (n->Id >= 0 && n->Id < 256) marks[n->Id] = 1;
    const int count = n->NbChilds < 0 ? 0 : (n->NbChilds < NODE_CHILD_SLOTS ? n->NbChilds : NODE_CHILD_SLOTS);
    for (int k = 0; k < count; ++k)
      if (n->Childs[k] && seen.insert(n->Childs[k]).second) work.push_back(n->Childs[k]);
  }
}

bool Shared(CObject3D* obj, CNode* B, int k) {
  if (!GroupsObjectValid(obj)) return false;
  int marks[256] = {0};
  recursTreeObject(obj, B, marks);
  bool tagged = false;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (v.Group != k) continue;
    int a = BoneIndex(v, 0), b = BoneIndex(v, 1);
    if (a > 255) a = 255;
    if (b > 255) b = 255;
    if (marks[a] && marks[b]) v.tag = 1, tagged = true;
  }
  return tagged;
}
