// The weight commands of the bone panel over one object's binding slots.
#include "modelling/bones/weightcommands.h"

#include <stdio.h>  // Required for: fprintf()

#include <vector>  // Required for: std::vector (renumbering map)

#include "image/imagedata.h"  // Required for: CFileReplace
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

bool WeightCmdHasVertices(const CObject3D* obj) { return obj && obj->Vertices && obj->nVertices > 0; }

// Faces are read only when every corner names a vertex of the array.
bool WeightCmdFacesUsable(const CObject3D* obj) {
  return obj && (obj->nFaces <= 0 || (obj->Faces && AllFaceCornersValid(*obj)));
}

void WeightCmdBind(CVertex& v, unsigned short node) {
  for (int k = 0; k < 4; ++k) {
    SetBoneIndex(v, k, k == 0 ? node : 0);
    SetBoneWeight(v, k, k == 0 ? 1.0f : 0.0f);
  }
}

void WeightCmdClearVertexTags(CObject3D* obj) {
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 0;
}

// Work tag 1 on the three corners of every face that passes `take`.
template <class Take>
void WeightCmdTagCorners(CObject3D* obj, Take take) {
  for (int f = 0; f < obj->nFaces; ++f) {
    const CFace& face = obj->Faces[f];
    if (!take(face)) continue;
    obj->Vertices[face.v0].tag = obj->Vertices[face.v1].tag = obj->Vertices[face.v2].tag = 1;
  }
}

// Marks (work tag 1) the vertices PosedHalf and InvertIndicesSelected treat:
// all of them in vertex mode, those used by a face in face mode.
int WeightCmdModeVertices(CObject3D* obj, int faceMode, int vertexMode) {
  if (!vertexMode && !faceMode) return WEIGHTS_NO_MODE;
  if (!WeightCmdHasVertices(obj)) return WEIGHTS_NOTHING;
  if (vertexMode) {
    for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].tag = 1;
    return WEIGHTS_DONE;
  }
  if (!WeightCmdFacesUsable(obj)) return WEIGHTS_NOTHING;
  WeightCmdClearVertexTags(obj);
  WeightCmdTagCorners(obj, [](const CFace&) { return true; });
  return WEIGHTS_DONE;
}

}  // namespace

void ResetAttribution(CObject3D* obj) {
  if (!obj) return;
  for (int i = 0; WeightCmdHasVertices(obj) && i < obj->nVertices; ++i) WeightCmdBind(obj->Vertices[i], 0);
  obj->Modified = 1;
}

void AttributeSelection(CObject3D* obj, int node, int faceMode, int vertexMode) {
  if (!obj || node < 0 || node > 65535) return;
  obj->Modified = 1;
  if (!WeightCmdHasVertices(obj)) return;
  const unsigned short n = static_cast<unsigned short>(node);
  if (faceMode && WeightCmdFacesUsable(obj)) {
    WeightCmdClearVertexTags(obj);
    WeightCmdTagCorners(obj, [](const CFace& f) { return f.tag2 != 0; });
    for (int i = 0; i < obj->nVertices; ++i)
      if (obj->Vertices[i].tag) WeightCmdBind(obj->Vertices[i], n);
  }
  if (vertexMode)
    for (int i = 0; i < obj->nVertices; ++i)
      if (obj->Vertices[i].tag2) WeightCmdBind(obj->Vertices[i], n);
}

void MappingCoordAffectWeights(CObject3D* obj, int node) {
  if (!WeightCmdHasVertices(obj) || node < 0 || node > 65535 || !WeightCmdFacesUsable(obj)) return;
  WeightCmdClearVertexTags(obj);
  for (int f = 0; f < obj->nFaces; ++f) obj->Faces[f].tag = 0;
  obj->SetF012Near();
  for (int f = 0; f < obj->nFaces; ++f)
    if (obj->Faces[f].tag2 != 0) obj->TagMappingCoordiantesFaces(f, f, 1);
  WeightCmdTagCorners(obj, [](const CFace& f) { return f.tag != 0; });
  for (int i = 0; i < obj->nVertices; ++i)
    if (obj->Vertices[i].tag) WeightCmdBind(obj->Vertices[i], static_cast<unsigned short>(node));
  obj->Modified = 1;
}

int PosedHalf(CObject3D* obj, int faceMode, int vertexMode) {
  const int r = WeightCmdModeVertices(obj, faceMode, vertexMode);
  if (r != WEIGHTS_DONE) return r;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (!v.tag) continue;
    SetBoneWeight(v, 0, 0.5f);
    SetBoneWeight(v, 1, 0.5f);
  }
  obj->Modified = 1;
  return WEIGHTS_DONE;
}

int InvertIndicesSelected(CObject3D* obj, int faceMode, int vertexMode) {
  const int r = WeightCmdModeVertices(obj, faceMode, vertexMode);
  if (r != WEIGHTS_DONE) return r;
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (!v.tag) continue;
    const unsigned short a = BoneIndex(v, 0);
    SetBoneIndex(v, 0, BoneIndex(v, 1));
    SetBoneIndex(v, 1, a);
  }
  obj->Modified = 1;
  return WEIGHTS_DONE;
}

void SmoothWeightsNormalPlanes(CObject3D* obj, CNode** nodes, short count) {
  if (!obj) return;
  const int n = count < 0 ? 0 : count > 256 ? 256 : count;
  for (int k = 0; nodes && WeightCmdHasVertices(obj) && k < n; ++k) {
    const CNode* node = nodes[k];
    if (!node || node->NbChilds != 1 || !node->Childs[0]) continue;
    const CNode* child = node->Childs[0];
    CVector d = child->Pivot - node->Pivot;
    const float len = d.Norme();
    // A zero or non-finite length gives no axis: the node's vertices stay.
    if (!(len > 0.0f) || !(len < 3.0e38f)) continue;
    d = d / len;
    const float quarter = 0.25f * len;
    for (int i = 0; i < obj->nVertices; ++i) {
      CVertex& v = obj->Vertices[i];
      if (BoneIndex(v, 0) != k) continue;
      const float s = (v.Stok - node->Pivot).dot(d);
      if (!(s > 0.0f)) continue;
      if (s >= quarter) {
        float t = (s - quarter) / (0.75f * len);
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        SetBoneIndex(v, 1, static_cast<unsigned short>(child->Id));
        SetBoneWeight(v, 0, 1.0f - t);
        SetBoneWeight(v, 1, t);
      } else {
        SetBoneIndex(v, 1, BoneIndex(v, 0));
        SetBoneWeight(v, 0, 1.0f);
        SetBoneWeight(v, 1, 0.0f);
      }
    }
  }
  obj->Modified = 1;
}

void OptimizeWeights(CObject3D* obj) {
  if (!obj) return;
  static const int kOptimizePairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (int i = 0; WeightCmdHasVertices(obj) && i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    unsigned short idx[4];
    float w[4];
    for (int k = 0; k < 4; ++k) idx[k] = BoneIndex(v, k), w[k] = BoneWeight(v, k);
    for (const auto& p : kOptimizePairs) {
      const int a = p[0], b = p[1];
      if (!(w[b] > w[a])) continue;
      const float tw = w[a];
      w[a] = w[b], w[b] = tw;
      const unsigned short ti = idx[a];
      idx[a] = idx[b], idx[b] = ti;
    }
    const float r = w[1] + w[2] + w[3];
    SetBoneIndex(v, 0, idx[0]);
    SetBoneIndex(v, 1, idx[1]);
    SetBoneIndex(v, 2, 0);
    SetBoneIndex(v, 3, 0);
    SetBoneWeight(v, 0, 1.0f - r);
    SetBoneWeight(v, 1, r);
    SetBoneWeight(v, 2, 0.0f);
    SetBoneWeight(v, 3, 0.0f);
  }
  obj->Modified = 1;
}

void CleanSecondaryWeights(CObject3D* obj) {
  if (!obj) return;
  if (!WeightCmdHasVertices(obj)) {
    obj->Modified = 1;
    return;
  }
  if (!WeightCmdFacesUsable(obj)) return;
  bool faces = false, vertices = false;
  for (int f = 0; f < obj->nFaces && !faces; ++f) faces = obj->Faces[f].tag2 != 0;
  for (int i = 0; i < obj->nVertices && !vertices; ++i) vertices = obj->Vertices[i].tag2 != 0;
  if (faces) {
    WeightCmdClearVertexTags(obj);
    WeightCmdTagCorners(obj, [](const CFace& f) { return f.tag2 != 0; });
  }
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (faces ? !v.tag : vertices ? !v.tag2 : false) continue;
    const unsigned short main = BoneIndex(v, 0);
    for (int k = 1; k < 4; ++k) SetBoneIndex(v, k, main);
    for (int k = 0; k < 4; ++k) SetBoneWeight(v, k, k == 0 ? 1.0f : 0.0f);
  }
  obj->Modified = 1;
}

int SanitizeTreeIndices(CObject3D* obj, CTree* tree) {
  if (!tree || !tree->Root) return 0;
  std::vector<int> map(TREE_MAX_IDS);
  int renumbered = 0;
  // A renumbering leaves the ids dense, so the second pass finds nothing; the
  // bound only keeps a tree that never settles from holding the editor.
  for (int pass = 0; pass < 8; ++pass) {
    for (int& m : map) m = -1;
    if (!tree->Sanitize(map.data())) break;
    renumbered = 1;
    for (int i = 0; WeightCmdHasVertices(obj) && i < obj->nVertices; ++i)
      for (int k = 0; k < 4; ++k) {
        const unsigned short b = BoneIndex(obj->Vertices[i], k);
        if (b < TREE_MAX_IDS && map[b] >= 0) SetBoneIndex(obj->Vertices[i], k, static_cast<unsigned short>(map[b]));
      }
  }
  if (renumbered && obj) obj->Modified = 1;
  return renumbered;
}

int DumpWeights(const CObject3D* obj, int nodes, const char* path) {
  if (!obj || !path) return 0;
  CFileReplace out;
  if (!out.Begin(path)) return 0;
  FILE* f = out.File();
  fprintf(f, "Bones: %d\n", nodes);
  for (int i = 0; WeightCmdHasVertices(obj) && i < obj->nVertices; ++i) {
    const CVertex& v = obj->Vertices[i];
    fprintf(f, "Vertices [%d]: indices(x4(%d,%d,%d,%d)) weights(%f,%f,%f,%f)\n", i, BoneIndex(v, 0), BoneIndex(v, 1),
            BoneIndex(v, 2), BoneIndex(v, 3), BoneWeight(v, 0), BoneWeight(v, 1), BoneWeight(v, 2), BoneWeight(v, 3));
  }
  return out.Commit() ? 1 : 0;
}

void SelectFacesWeights(CObject3D* obj, int target, bool add) {
  if (!obj || target < 0 || target > 65535 || !WeightCmdFacesUsable(obj)) return;
  for (int f = 0; f < obj->nFaces; ++f) {
    CFace& face = obj->Faces[f];
    if (!add) face.tag2 = 0;
    if (!obj->Vertices) continue;
    const CVertex* v = obj->Vertices;
    if (BoneIndex(v[face.v0], 0) == target || BoneIndex(v[face.v1], 0) == target || BoneIndex(v[face.v2], 0) == target)
      face.tag2 = 1;
  }
}

void SelectVerticesWeights(CObject3D* obj, int target, bool add) {
  if (!obj || target < 0 || target > 65535) return;
  for (int i = 0; WeightCmdHasVertices(obj) && i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    if (!add) v.tag2 = 0;
    if (BoneIndex(v, 0) == target) v.tag2 = 1;
  }
}
