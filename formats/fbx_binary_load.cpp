// Binary FBX load: the record walk over a file image, then the resolution of
// the raw tables: model trees, textures of materials and faces, limb links,
// cluster binding, skin weights, the merged skinned mesh and the curve keys.
#include <stdio.h>   // Required for: snprintf
#include <stdlib.h>  // Required for: free
#include <string.h>  // Required for: strcmp, memcmp

#include <algorithm>
#include <memory>
#include <vector>

#include "formats/basic3d.h"
#include "formats/fbx.h"
#include "formats/fbx_document.h"
#include "formats/fbx_node.h"
#include "image/imagedata.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "mesh/object/placement.h"
#include "render/api.h"  // Required for: LIB3DLog()

namespace {

void Copy(char* out, size_t size, const char* text) {
  size_t n = strlen(text);
  if (n >= size) n = size - 1;
  memcpy(out, text, n);
  out[n] = 0;
}

CMatrix RotationFromIdentity(float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.RotationDegre(x, y, z);
  return m;
}

// The geometry of a mesh model, or null.
CObject3D* GeometryOf(FBXBinary& d, FBXModel& m) { return m.MeshIndex >= 0 ? d.Geometries[m.MeshIndex] : nullptr; }

void FaceSlots(FBXBinary& d, int c, int to) {
  for (int k = 0; k < d.nModels; ++k)
    if (CObject3D* g = GeometryOf(d, d.Models(k))) ReplaceTextureObj(g, c, to);
}

void ResolveTextures(FBXBinary& d) {
  for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next) {
    const FBXConnection& c = e->data;
    if (c.Kind != 0) continue;
    const int t = d.GetTextureById(c.FromId, c.Child);
    if (t >= 0) d.Textures[t]->ParentId = c.ToId;
  }
  for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next) {
    const FBXConnection& c = e->data;
    const int m = d.GetMaterialById(c.ToId, c.Parent);
    const int t = d.GetTextureById(c.FromId, c.Child);
    if (c.Kind != 2) {
      if (m >= 0 && t >= 0)
        d.FbxMaterials[m]->TextureIndex = t;
      else if (m >= 0)
        d.FbxMaterials[m]->TextureIndex = d.GetTextureLayeredById(c.FromId);
      const int m2 = d.GetMaterialById(c.FromId, c.Child);
      const int model = d.GetModelById(c.ToId, c.Parent);
      if (m2 >= 0 && model >= 0) d.Models(model).MaterialLinks.Add(m2);
    }
  }
  for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next) {
    const FBXConnection& c = e->data;
    if (c.Kind != 2) continue;
    const int m = d.GetMaterialById(c.ToId, c.Parent);
    const int t = d.GetTextureById(c.FromId, c.Child);
    if (m >= 0 && t >= 0) d.FbxMaterials[m]->TextureIndex = t;
  }
  // Materials of one name share the first one's texture; nameless ones (as
  // assimp writes them) are each their own.
  for (int i = 0; i < d.nFbxMaterials; ++i)
    for (int j = i; j < d.nFbxMaterials; ++j)
      if (d.FbxMaterials[i] && d.FbxMaterials[j] && d.FbxMaterials[i]->Name[0] &&
          !strcmp(d.FbxMaterials[i]->Name, d.FbxMaterials[j]->Name))
        d.FbxMaterials[j]->TextureIndex = d.FbxMaterials[i]->TextureIndex;
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    if (m.MeshIndex < 0) continue;
    CObject3D* g = GeometryOf(d, m);
    if (!g) {
      m.MeshIndex = -1;
      continue;
    }
    std::vector<int> links;
    for (CElement<int>* e = m.MaterialLinks.First; e; e = e->next) links.push_back(e->data);
    for (int f = 0; f < g->nFaces; ++f) {
      CFace& face = g->Faces[f];
      const int s = face.nT;
      int mat = 0;
      if (!links.empty()) mat = s < 0 ? links.front() : s < (int)links.size() ? links[s] : links.back();
      if (mat < 0 || mat >= d.nFbxMaterials || !d.FbxMaterials[mat])
        face.nT = face.nT2;
      else
        face.nT = (short)(d.FbxMaterials[mat]->TextureIndex >= 0 ? d.FbxMaterials[mat]->TextureIndex : mat);
    }
  }
  for (int i = 0; i < d.nTextures; ++i)
    if (d.Textures[i]) d.Textures[i]->Used = -1;
  for (int k = 0; k < d.nModels; ++k)
    if (CObject3D* g = GeometryOf(d, d.Models(k)))
      for (int f = 0; f < g->nFaces; ++f) {
        const int s = g->Faces[f].nT;
        if (s >= 0 && s < d.nTextures && d.Textures[s]) d.Textures[s]->Used = 1;
      }
  int i = 0;
  while (i < d.nTextures) {
    FBXTexture* t = d.Textures[i];
    int dup = -1;
    for (int j = 0; j < i && t; ++j)
      if (d.Textures[j] && !strcmp(d.Textures[j]->FileName, t->FileName)) {
        dup = j;
        break;
      }
    if (!t || t->Used != 1 || dup >= 0) {
      FaceSlots(d, i, t && t->Used == 1 ? dup : -1);
      delete t;
      d.Textures.Remove(i);
      --d.nTextures;
      continue;
    }
    ++i;
  }
  for (int k = 0; k < d.nTextures; ++k)
    if (d.Textures[k]) d.Textures[k]->Used = k;
}

// Control point tables of a geometry: the lowest and highest vertex of each.
void ControlPoints(CObject3D* g, std::vector<int>* first, std::vector<int>* last) {
  const int n = g->nVertices;
  first->assign(n, n);
  last->assign(n, 0);
  for (int v = 0; v < n; ++v) {
    const int c = g->Vertices[v].tag2;
    if (c < 0 || c >= n) continue;
    if (v < (*first)[c]) (*first)[c] = v;
    if (v > (*last)[c]) (*last)[c] = v;
  }
}

FBXCluster* ClusterFor(FBXBinary& d, const FBXConnection& c, bool byNameOnly) {
  if (!byNameOnly) {
    const int k = d.GetClusterById(c.FromId);
    if (k >= 0) return d.ClusterAt(k);
  }
  return d.ClusterAt(d.GetCluster(c.Child));
}

int LastMeshModel(FBXBinary& d, long long id, const char* name) {
  int found = -1;
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    if (m.MeshIndex < 0) continue;
    if (name ? !strcmp(d.GeometryNames[m.MeshIndex].Text, name) : d.GeometryIds[m.MeshIndex] == id) found = k;
  }
  return found;
}

// The faces of o that a whole-object append keeps: those with their three
// corners among its vertices.
int MergedFaces(const CObject3D* o) {
  const int nv = o->Vertices && o->nVertices > 0 ? o->nVertices : 0;
  const int nf = o->Faces && o->nFaces > 0 ? o->nFaces : 0;
  int kept = 0;
  for (int k = 0; k < nf; ++k) {
    const CFace& f = o->Faces[k];
    kept += f.v0 >= 0 && f.v0 < nv && f.v1 >= 0 && f.v1 < nv && f.v2 >= 0 && f.v2 < nv;
  }
  return kept;
}

// The records of o in the merged mesh, written at vertices and faces (which may
// be o's own arrays), its corners moved by base: the computed position and
// normals, the mappings, colour, marks and face values; every other field zero.
// Returns the faces written.
int AppendMerged(CVertex* vertices, CFace* faces, int base, const CObject3D* o) {
  const int nv = o->Vertices && o->nVertices > 0 ? o->nVertices : 0;
  const int nf = o->Faces && o->nFaces > 0 ? o->nFaces : 0;
  for (int i = 0; i < nv; ++i) {
    CVertex v{};
    CopyVertexCalc(v, o->Vertices[i]);
    memcpy(&vertices[i], &v, sizeof v);
  }
  int kept = 0;
  for (int k = 0; k < nf; ++k) {
    const CFace& s = o->Faces[k];
    if (!(s.v0 >= 0 && s.v0 < nv && s.v1 >= 0 && s.v1 < nv && s.v2 >= 0 && s.v2 < nv)) continue;
    CFace f;
    memset(&f, 0, sizeof f);
    CopyFaceCalc(f, s);
    f.v0 = s.v0 + base;
    f.v1 = s.v1 + base;
    f.v2 = s.v2 + base;
    memcpy(&faces[kept++], &f, sizeof f);
  }
  return kept;
}

// o placed by a and b and made the merged mesh in its own records, in one walk
// over each array: what Calculate(&a, &b), then AppendMerged(o->Vertices,
// o->Faces, 0, o) and SetFaces give. Returns the faces kept. A compiled
// geometry (blank) holds zero bytes in every field the merge clears and its
// faces point at its vertices already: only its positions and normals change
// while its faces are all kept.
int MergeInPlace(CObject3D* o, const CMatrix& a, const CMatrix& b, bool blank) {
  const int nv = o->Vertices && o->nVertices > 0 ? o->nVertices : 0;
  const int nf = o->Faces && o->nFaces > 0 ? o->nFaces : 0;
  CVertex* V = o->Vertices;
  int start = 0;  // the first face of the full merge
  if (blank) {
    for (int i = 0; i < nv; ++i) {
      CVertex& s = V[i];
      s.Stok = PlacedPoint(s.Stok, a);
      s.Norm = PlacedDirection(s.Norm, b);
    }
    for (; start < nf; ++start) {
      CFace& s = o->Faces[start];
      if (!(s.v0 >= 0 && s.v0 < nv && s.v1 >= 0 && s.v1 < nv && s.v2 >= 0 && s.v2 < nv)) break;
      s.Norm = PlacedDirection(s.Norm, b);
    }
    if (start == nf) return nf;
  }
  // Blank records copied in (all bytes zero, as a cleared one's), without a
  // clearing call for each.
  static const CVertex kBlankVertex{};
  static const CFace kBlankFace{};
  for (int i = 0; i < nv && !blank; ++i) {
    CVertex& s = V[i];
    s.Calc = PlacedPoint(s.Stok, a);
    s.NormCalc = PlacedDirection(s.Norm, b);
    CVertex v;
    memcpy(static_cast<void*>(&v), &kBlankVertex, sizeof v);
    CopyVertexCalc(v, s);
    memcpy(static_cast<void*>(&s), &v, sizeof v);
  }
  int kept = start;
  for (int k = start; k < nf; ++k) {
    CFace& s = o->Faces[k];
    if (!(s.v0 >= 0 && s.v0 < nv && s.v1 >= 0 && s.v1 < nv && s.v2 >= 0 && s.v2 < nv)) continue;
    s.NormCalc = PlacedDirection(s.Norm, b);
    CFace f;
    memcpy(static_cast<void*>(&f), &kBlankFace, sizeof f);
    CopyFaceCalc(f, s);
    f.v0 = s.v0;
    f.v1 = s.v1;
    f.v2 = s.v2;
    f.v[0] = V + s.v0;
    f.v[1] = V + s.v1;
    f.v[2] = V + s.v2;
    memcpy(static_cast<void*>(&o->Faces[kept++]), &f, sizeof f);
  }
  return kept;
}

void ResolveSkins(FBXBinary& d, int skinFlag) {
  if (d.LastNullModel >= 0) {
    bool other = false;
    if (d.LastNullModel < d.nModels) {
      const char* n = d.Models(d.LastNullModel).Name;
      for (int k = 0; k < d.nModels && !other; ++k)
        other = k != d.LastNullModel && d.Models(k).MeshIndex < 0 && !strcmp(d.Models(k).Name, n);
    }
    if (!other) d.LastNullModel = -1;
  }
  for (int g = 0; g < d.Geometries.Made(); ++g)
    if (unsigned char* h = d.GeometryHasSkin.At(g)) *h = 0;
  for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next) {
    if (e->data.Marker != 666) continue;
    const int l = d.GetLimbById(e->data.FromId);
    if (l < 0) continue;
    FBXModel& m = d.Models(l);
    m.PosePosition.Init(m.Scaling.x * e->data.PoseTranslation.x, m.Scaling.y * e->data.PoseTranslation.y,
                        m.Scaling.z * e->data.PoseTranslation.z);
  }
  bool byId = false;
  for (CElement<FBXConnection>* e = d.Connections.First; e && !byId; e = e->next)
    byId = d.GetLimbById(e->data.FromId) >= 0 && d.GetLimbById(e->data.ToId) >= 0;
  for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next) {
    int child = d.GetLimbById(e->data.FromId), parent = d.GetLimbById(e->data.ToId);
    if (!byId && (child < 0 || parent < 0)) {
      child = d.GetLimb(e->data.Child);
      parent = d.GetLimb(e->data.Parent);
    }
    if (child >= 0 && parent >= 0) d.Models(parent).AddChildLimb(child);
  }
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    CObject3D* g = GeometryOf(d, m);
    const bool blank = g && d.BlankGeometries.count(g) != 0;
    if (g && !blank)
      for (int v = 0; v < g->nVertices; ++v) {
        CVertex& x = g->Vertices[v];
        x.Diffuse.Init(0, 0, 0, 0);
        const unsigned short none[4] = {0, 0, 0, 0};
        SetBoneIndices(x, none);
        x.tag = 0;
      }
    if (m.MeshIndex < 0 && m.nChildLimbs >= 16) m.LimbIndex = -1;
  }
  // Clusters bound to their limbs.
  for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next) {
    const FBXConnection& c = e->data;
    FBXCluster* cl = d.ClusterAt(d.GetClusterById(c.ToId));
    int limb = -1;
    if (cl) {
      limb = d.GetLimbById(c.FromId);
    } else if (!byId) {
      cl = d.ClusterAt(d.GetCluster(c.Parent));
      limb = d.GetLimb(c.Child);
    }
    if (cl && limb >= 0) cl->Index = d.Models(limb).LimbIndex;
  }
  // Weights.
  std::vector<int> first, last;
  if (d.SceneRootName[0]) {
    long long s = -1, g = -666;
    char buffer[FBX_NAME] = {0};
    for (int k = 0; k < d.nSkins; ++k) {
      s = d.SkinIds[k];
      for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next)
        if (e->data.FromId == s) {
          g = e->data.ToId;
          break;
        }
      if (LastMeshModel(d, g, nullptr) < 0 || d.nModels == 0)
        Copy(buffer, sizeof buffer, strlen(d.SkinNames[k]) > 5 ? d.SkinNames[k] + 5 : "");
    }
    if (skinFlag == 1) {
      for (int k = 0; k < d.nModels; ++k) {
        FBXModel& m = d.Models(k);
        CObject3D* geo = GeometryOf(d, m);
        if (!geo) continue;
        *d.GeometryHasSkin.At(m.MeshIndex) = 1;
        ControlPoints(geo, &first, &last);
        for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next) {
          if (!buffer[0] && e->data.ToId != s) continue;
          FBXCluster* cl = ClusterFor(d, e->data, buffer[0] != 0);
          if (cl && cl->Index >= 0) d.CompileCluster(cl, geo, first.data(), last.data());
        }
      }
    }
  } else {
    for (int k = 0; k < d.nSkins; ++k) {
      char buffer[FBX_NAME] = {0};
      const long long skin = d.SkinIds[k];
      long long g = -666;
      for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next)
        if (e->data.FromId == skin) {
          g = e->data.ToId;
          break;
        }
      int mesh = LastMeshModel(d, g, nullptr);
      if (mesh < 0) {
        Copy(buffer, sizeof buffer, strlen(d.SkinNames[k]) > 5 ? d.SkinNames[k] + 5 : "");
        mesh = LastMeshModel(d, 0, buffer);
      }
      if (mesh < 0) continue;
      FBXModel& m = d.Models(mesh);
      CObject3D* geo = GeometryOf(d, m);
      if (!geo) continue;
      *d.GeometryHasSkin.At(m.MeshIndex) = 1;
      if (skinFlag == 1) ControlPoints(geo, &first, &last);
      for (CElement<FBXConnection>* e = d.Connections.First; e; e = e->next) {
        if (!buffer[0] && e->data.ToId != skin) continue;
        FBXCluster* cl = ClusterFor(d, e->data, buffer[0] != 0);
        if (!cl || cl->Index < 0) continue;
        if (skinFlag == 1) d.CompileCluster(cl, geo, first.data(), last.data());
        if (d.nSkins >= 2) {
          const CMatrix r = RotationFromIdentity(-m.PreRotation.x, -m.PreRotation.y, m.PreRotation.z);
          const CVector v = m.Translation * r;
          CMatrix t;
          t.Id();
          t.Translation(v);
          cl->TransformLink2 = cl->TransformLink * t;
        }
      }
    }
  }
  // The merged skinned mesh.
  int meshes = 0;
  long long vertices = 0, faces = 0;
  for (int k = 0; k < d.nModels; ++k) {
    FBXModel& m = d.Models(k);
    CObject3D* g = GeometryOf(d, m);
    if (!g || !d.GeometryHasSkin[m.MeshIndex]) continue;
    ++meshes;
    vertices += g->nVertices;
    faces += g->nFaces;
  }
  if (skinFlag != 1 || faces == 0 || vertices + 1000 > 0x7FFFFFFF || faces + 1000 > 0x7FFFFFFF) return;
  CObject3D** slot = d.Geometries.At(d.nGeometries);
  if (!slot || d.nModels >= FBX_MAX_MODELS) return;
  const int n = d.nModels;
  int source = -1;
  std::vector<int> sources;
  // The merged records: those a whole-object append of each mesh keeps, each
  // mesh appended as soon as it is computed. Without the sources kept, one
  // mesh becomes the merged one in its own records.
  const bool inPlace = !d.KeepMergedSources && meshes == 1;
  CObject3D* result = new CObject3D;
  if (!inPlace) {
    long long heldVertices = 0, keptFaces = 0;
    for (int k = 0; k < n; ++k) {
      CObject3D* g = GeometryOf(d, d.Models(k));
      if (!g || !d.GeometryHasSkin[d.Models(k).MeshIndex]) continue;
      heldVertices += g->Vertices && g->nVertices > 0 ? g->nVertices : 0;
      keptFaces += MergedFaces(g);
    }
    result->Init((int)heldVertices, (int)keptFaces);
  }
  int nv = 0, nf = 0;
  for (int k = 0; k < n; ++k) {
    FBXModel& m = d.Models(k);
    CObject3D* g = GeometryOf(d, m);
    if (!g || !d.GeometryHasSkin[m.MeshIndex]) continue;
    FBXElement* el = d.TreeElements[k];
    CMatrix a, b;
    if (el && el->Parent) {
      CMatrix w = d.CalcMatrixAncestor(el);
      CMatrix wn = w;
      wn.m[12] = wn.m[13] = wn.m[14] = 0;
      g->Apply(w, wn);
      FBXModel& r = d.Models(d.GetAncestor(el));
      b = RotationFromIdentity(-r.PreRotation.x, -r.PreRotation.y, r.PreRotation.z);
      a = b;
    } else {
      b.Id();
      b.RotationDegre(-m.PreRotation.x, -m.PreRotation.y, m.PreRotation.z);
      b.RotationDegre(m.Rotation.x, m.Rotation.y, 0);
      a = b;
      if (d.FBXVersion != 7300) a.Scaling(m.Scaling);
      const CVector v = m.Translation * RotationFromIdentity(-m.PreRotation.x, -m.PreRotation.y, m.PreRotation.z);
      a.Translation(v);
    }
    if (inPlace) {
      // The mesh's group number, which the merged records do not keep, is not set.
      const bool blank = d.BlankGeometries.count(g) != 0;
      const int kept = MergeInPlace(g, a, b, blank);
      result->Vertices = g->Vertices;
      result->Faces = g->Faces;
      result->nVertices = g->Vertices && g->nVertices > 0 ? g->nVertices : 0;
      result->nFaces = kept;
      g->Vertices = nullptr;
      g->Faces = nullptr;
      g->nVertices = g->nFaces = 0;
    } else {
      g->Calculate(&a, &b);
      for (int v = 0; v < g->nVertices; ++v) g->Vertices[v].Group = (short)m.MeshIndex;
      nf += AppendMerged(result->Vertices + nv, result->Faces + nf, nv, g);
      nv += g->Vertices && g->nVertices > 0 ? g->nVertices : 0;
    }
    sources.push_back(k);
    m.Merged = 1;
    source = k;
  }
  result->Status = 0;
  result->Coo.Init(0, 0, 0);
  result->Rot.Init(0, 0, 0);
  if (!inPlace) result->SetFaces();
  *slot = result;
  if (!d.KeepMergedSources)
    for (int k : sources) {
      CObject3D** g = d.Geometries.At(d.Models(k).MeshIndex);
      if (*g) DeleteObject(*g);  // a geometry two models share goes once
      *g = nullptr;
    }
  FBXModel& merged = d.Models(d.nModels);
  // One skinned model keeps its own name; several are named by their count.
  if (meshes == 1 && source >= 0)
    snprintf(merged.Name, sizeof merged.Name, "%s", d.Models(source).Name);
  else
    snprintf(merged.Name, sizeof merged.Name, "COMPILED TREE (%d)", meshes);
  merged.MeshIndex = d.nGeometries;
  merged.HasCluster = 1;
  merged.Scaling.Init(1, 1, 1);
  merged.LimbPose.Id();
  d.CountModel();
  ++d.nGeometries;
}

void ResolveCurves(FBXBinary& d) {
  for (int i = 0; i < d.nCurveNodes; ++i) {
    FBXCurveNode* cn = d.CurveNodes[i];
    if (!cn) continue;
    const int limb = d.GetLimbById(cn->ModelId);
    if (limb < 0) continue;
    FBXModel& m = d.Models(limb);
    int* counter = nullptr;
    int base = 0;
    switch (cn->Channel) {
      case 1:
        counter = &m.nTransTakes, base = FBX_KEYS_TX;
        break;
      case 2:
        counter = &m.nRotTakes, base = FBX_KEYS_RX;
        break;
      case 3:
        counter = &m.nScaleTakes, base = FBX_KEYS_SX;
        break;
      default:
        continue;
    }
    if (*counter > FBX_TAKE_SLOTS - 1) {
      FBXCapacityLog("take slots of a channel", FBX_TAKE_SLOTS);
      continue;
    }
    const int slot = (*counter)++;
    const long long ids[3] = {cn->CurveX, cn->CurveY, cn->CurveZ};
    for (int axis = 0; axis < 3; ++axis) {
      FBXCurve* c = d.CurveFromId(ids[axis]);
      if (!c) continue;
      m.SetDefault(base + axis, slot, c->Default);
      if (c->KeyValues.empty()) continue;  // times without values give no keys
      CList<ANM>* keys = m.Keys(base + axis, slot);
      size_t v = 0;  // the last value serves the times past the values
      for (double t : c->KeyTimes) {
        ANM a = {(float)t, c->KeyValues[v]};
        keys->Add(a);
        if (v + 1 < c->KeyValues.size()) ++v;
      }
    }
  }
}

}  // namespace

void FBXBinary::Resolve() {
  for (int k = 0; k < nModels; ++k)
    if (!TreeElements[k]) CreateTree(k);
  int skinFlag = 1;
  if (nModels == 0 && nGeometries > 0) {
    for (int k = 0; k < nGeometries; ++k) {
      FBXModel& m = Models(nModels);
      snprintf(m.Name, sizeof m.Name, "Object %d", k);
      m.LimbPose.Id();
      m.MeshIndex = k;
      if (!CountModel()) break;
    }
  } else if (nModels > 0 && nGeometries == 0 && nModels < FBX_MAX_MODELS) {
    FBXModel& m = Models(nModels);
    Copy(m.Name, sizeof m.Name, "Tree without Object");
    m.LimbPose.Id();
    m.MeshIndex = 0;
    m.Id = 666666;
    m.Scaling.Init(1, 1, 1);
    m.Translation.Init(0, 0, 0);
    m.Rotation.Init(0, 0, 0);
    m.HasCluster = 1;
    CObject3D* cube = new CObject3D();
    cube->Cube2(1, 1, 1);
    *Geometries.At(0) = cube;
    *GeometryIds.At(0) = 111111;
    SkinIds[0] = 666666;
    Copy(SkinNames[0], FBX_NAME, "TOTO");
    FBXConnection* c = Connections.InsertLast();
    c->FromId = 666666;
    c->ToId = 111111;
    nGeometries = 1;
    CountModel();
    nSkins = 1;
    skinFlag = 0;
  }
  if (nTextures > 0 && nFbxMaterials > 0) ResolveTextures(*this);
  if (nSkins >= 1 && nSkins <= 31) ResolveSkins(*this, skinFlag);
  ResolveCurves(*this);
}

int FBXBinary::LoadMemory(const void* data, size_t size) {
  Reset();
  Image = (const unsigned char*)data;
  ImageSize = data ? size : 0;
  Pos = 0;
  static const char magic[] = "Kaydara FBX Binary";
  if (ImageSize < 27 || memcmp(Image, magic, 18)) {
    Damaged = 1;
    Image = nullptr;
    ImageSize = 0;
    return 0;
  }
  // Packed arrays may unpack to a few times the image, as real files do, not
  // to the thousand times a zlib stream allows.
  InflateBudget = ((size_t)16 << 20) + 8 * ImageSize;
  Is64 = 0;
  for (size_t o = 31; o <= 67 && o + 18 <= ImageSize; ++o)
    if (!memcmp(Image + o, "FBXHeaderExtension", 18)) {
      Is64 = o == 52;
      break;
    }
  Pos = 27;
  FBXnode node;
  const size_t header = Is64 ? 25 : 13;
  for (;;) {
    // A whole file ends its top-level records with a null record: one cut
    // before it is damaged.
    if (ImageSize - Pos < header) {
      Damaged = 1;
      LIB3DLog("FBX: the file ends before its last record");
      break;
    }
    if (!ReadNode(&node, ImageSize) || node.EndOffset == 0) break;
    Copy(Path[0], FBX_NAME, node.Name);
    ReadNodes(1, &node);
    if (Damaged) break;
    Pos = node.EndOffset;
  }
  FreeTemp();
  Image = nullptr;
  ImageSize = 0;
  if (Damaged) return 0;
  Resolve();
  return nGeometries <= 1 && !NamesChanged ? 1 : 0;
}

int FBXBinary::Load(const char* path) {
  size_t size = 0;
  unsigned char* bytes = ReadWholeFile(path, &size);
  if (!bytes) {
    Reset();
    Damaged = 1;
    return 0;
  }
  const int r = LoadMemory(bytes, size);
  free(bytes);
  return r;
}

int FBX_LoadBinaryMemory(const void* data, size_t size, FBXBinary* doc) {
  if (!doc) return FBX_STATUS_INVALID;
  const int r = doc->LoadMemory(data, size);
  return doc->Damaged ? FBX_STATUS_INVALID : r;
}

bool FBX_IsBinary(const void* data, size_t size) {
  return data && size >= 18 && !memcmp(data, "Kaydara FBX Binary", 18);
}

int FBX_LoadBinaryModel(const void* data, size_t size, BASIC3D* model) {
  if (!FBX_IsBinary(data, size)) return FBX_STATUS_INVALID;
  std::unique_ptr<FBXBinary> doc(new FBXBinary());
  FBXBinary* previous = FBX;
  FBX = doc.get();
  const int r = FBX_LoadBinaryMemory(data, size, doc.get());
  int added = 0;
  if (r != FBX_STATUS_INVALID && model) {
    CMatrix id;
    id.Id();
    for (int k = 0; k < doc->nModels; ++k) {
      FBXModel& m = doc->Models(k);
      CObject3D* g = m.MeshIndex >= 0 ? doc->Geometries[m.MeshIndex] : nullptr;
      if (g && g->nFaces > 0 && ADD2BASIC3D(model, added + 1, m.Name, g, id)) ++added;
    }
  }
  FBX = previous;
  if (r == FBX_STATUS_INVALID) return FBX_STATUS_INVALID;
  return added ? 0 : FBX_STATUS_NO_MESH;
}

int FBX_LoadBinary(const char* path, BASIC3D* model) {
  size_t size = 0;
  unsigned char* bytes = ReadWholeFile(path, &size);
  if (!bytes) return FBX_STATUS_INVALID;
  const int r = FBX_LoadBinaryModel(bytes, size, model);
  free(bytes);
  return r;
}
