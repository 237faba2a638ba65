// Binary FBX node walk: one record and its subtree, read into the document by
// the record's own name and its ancestors' names (FBX 6 and FBX 7 layouts).
#include <stdio.h>   // Required for: snprintf
#include <stdlib.h>  // Required for: malloc
#include <string.h>  // Required for: strcmp, strstr, memcpy

#include <vector>

#include "formats/fbx_document.h"
#include "formats/fbx_node.h"
#include "mesh/object/object3d.h"

namespace {

enum { IDS = 16, TEXTS = 8, TEXT = 257 };

void Copy(char* out, size_t size, const char* text) {
  size_t n = strlen(text);
  if (n >= size) n = size - 1;
  memcpy(out, text, n);
  out[n] = 0;
}

// The text after the last '\' or '/' (from position 1 on), else the whole text.
const char* BaseName(const char* text) {
  const char* base = text;
  for (const char* p = text + (text[0] ? 1 : 0); *p; ++p)
    if (*p == '\\' || *p == '/') base = p + 1;
  return base;
}

int PropertyCode(const char* t) {
  static const char* const names[] = {"Lcl Translation",   "Lcl Rotation",      "Lcl Scaling", "GeometricTranslation",
                                      "GeometricRotation", "GeometricScaling", "PreRotation"};
  for (int k = 0; k < 7; ++k)
    if (!strcmp(t, names[k])) return k + 1;
  return 0;
}

// One node's decoded properties.
struct NodeValues {
  long long ids[IDS];
  int nIds = 0;
  char texts[TEXTS][TEXT];
  int nTexts = 0;
  std::vector<float> reals;
  std::vector<int> ints;
  FBXProperty lastF, lastD;
  bool hasF = false, hasD = false;
  int code = 0;

  const char* Text(int k) const { return k < nTexts ? texts[k] : ""; }
  const char* LastText() const { return nTexts ? texts[nTexts - 1] : ""; }

  // Identity, then the 16 values of the last 'f' array, then of the last 'd' array.
  CMatrix Matrix(size_t* budget) const {
    CMatrix m;
    m.Id();
    int count = 0;
    if (hasF) {
      unsigned char* f = fbxArrayData(lastF, 4, &count, budget);
      for (int k = 0; k < 16 && k < count; ++k) {
        float v;
        memcpy(&v, f + 4 * k, 4);
        m.m[k] = v;
      }
      delete[] f;
    }
    if (hasD) {
      unsigned char* d = fbxArrayData(lastD, 8, &count, budget);
      for (int k = 0; k < 16 && k < count; ++k) {
        double v;
        memcpy(&v, d + 8 * k, 8);
        m.m[k] = (float)v;
      }
      delete[] d;
    }
    return m;
  }
};

}  // namespace

void FBXBinary::ReadNodes(int depth, FBXnode* node) {
  NodeValues nv;
  for (long long& id : nv.ids) id = fbxrandomize();
  if (Pos >= ImageSize || depth < 1 || depth >= FBX_PATH_DEPTH) return;
  const char* name = node->Name;
  Copy(Path[depth], FBX_NAME, name);
  const char* parent = Path[depth - 1];
  const char* grand = depth >= 2 ? Path[depth - 2] : "";
  const bool isModel = !strcmp(name, "Model");
  FBXModel& model = Models(nModels);

  if (!strcmp(name, "AnimationCurveNode")) {
    FBXCurveNode** slot = nCurveNodes < FBX_MAX_CURVE_NODES ? CurveNodes.At(nCurveNodes) : nullptr;
    CurrentCurveNode = nullptr;
    if (slot) {
      *slot = new FBXCurveNode();
      CurrentCurveNode = *slot;
      ++nCurveNodes;
    } else {
      FBXCapacityLog("animation curve nodes", FBX_MAX_CURVE_NODES);
    }
  } else if (!strcmp(name, "AnimationCurve")) {
    FBXCurve** slot = nCurves < FBX_MAX_CURVES ? Curves.At(nCurves) : nullptr;
    CurrentCurve = nullptr;
    if (slot) {
      *slot = new FBXCurve();
      CurrentCurve = *slot;
      ++nCurves;
    } else {
      FBXCapacityLog("animation curves", FBX_MAX_CURVES);
    }
  }

  // Properties.
  Pos = node->PropertyStart;
  const bool isContent = !strcmp(name, "Content");
  for (unsigned k = 0; k < node->NumProperties; ++k) {
    FBXProperty p;
    if (!fbxNextProperty(*this, node->PropertyEnd, &p)) break;
    switch (p.code) {
      case 'L':
        if (nv.nIds < IDS) nv.ids[nv.nIds++] = p.i;
        if (k == 0 && isModel) model.Id = p.i;
        if (!strcmp(name, "AnimationCurveNode") && CurrentCurveNode) CurrentCurveNode->Id = p.i;
        if (!strcmp(name, "AnimationCurve") && CurrentCurve) CurrentCurve->Id = p.i;
        break;
      case 'R':
        if (isContent && Videos[nVideos]) {
          // The file name may come before the content or after it (assimp
          // writes it after, and leaves the medium's own name empty): the
          // medium counts once it has both.
          FBXVideo* v = Videos[nVideos];
          free(v->Data);
          v->Data = (unsigned char*)malloc(p.length ? p.length : 1);
          v->Size = 0;
          if (v->Data) {
            memcpy(v->Data, p.bytes, p.length);
            v->Size = (int)p.length;
          }
          if (v->Data && v->FileName[0]) ++nVideos;
        }
        break;
      case 'S': {
        char text[TEXT];
        if (p.length <= 256) {
          fbxTextOf(p, text, sizeof text);
          if (nv.nTexts < TEXTS) memcpy(nv.texts[nv.nTexts++], text, sizeof text);
        } else {
          text[0] = 0;
        }
        if (isModel && !model.Name[0]) Copy(model.Name, sizeof model.Name, text);
        if (isModel && !strcmp(text, "Mesh")) ModelIsMesh = 1;
        if (!strcmp(text, "ByPolygonVertex")) ByPolygonVertex = 1;
        if (const int c = PropertyCode(text)) nv.code = c;
        break;
      }
      case 'F':
      case 'D':
        nv.reals.push_back((float)p.d);
        break;
      case 'I':
      case 'Y':
        nv.ints.push_back((int)p.i);
        break;
      case 'f':
        nv.lastF = p, nv.hasF = true;
        break;
      case 'd':
        nv.lastD = p, nv.hasD = true;
        break;
      default:
        break;
    }
  }
  Pos = node->PropertyEnd;

  if (!strcmp(name, "FBXVersion") && !nv.ints.empty()) FBXVersion = nv.ints[0];
  if (!strcmp(name, "P") && !strcmp(parent, "Properties70") && !strcmp(grand, "GlobalSettings") && !nv.ints.empty()) {
    if (!strcmp(nv.Text(0), "UpAxis") && nv.ints[0] >= 0 && nv.ints[0] <= 2) UpAxis = nv.ints[0];
    if (!strcmp(nv.Text(0), "UpAxisSign")) UpAxisSign = nv.ints[0] < 0 ? -1 : 1;
  }
  if (!strcmp(name, "Default") && CurrentCurve && !nv.reals.empty()) CurrentCurve->Default = nv.reals[0];

  // Connections, keyed on the first text.
  const char* t0 = nv.Text(0);
  const char* t1 = nv.Text(1);
  if (!strcmp(t0, "OP") && nv.nIds == 2) {
    ++nOPConnections;
    const long long a = nv.ids[0], b = nv.ids[1];
    if (strstr(t1, "diffuse") || strstr(t1, "Diffuse") || !strcmp(t1, "TransparencyFactor")) {
      FBXConnection* c = Connections.InsertLast();
      c->Kind = strcmp(t1, "TransparencyFactor") ? 1 : 2;
      c->FromId = a;
      c->ToId = b;
    }
    if (FBXCurveNode* cn = CurveNodeFromId(a)) {
      const int limb = GetLimbById(b);
      if (limb >= 0) {
        if (!strcmp(t1, "Lcl Translation")) cn->Channel = 1;
        if (!strcmp(t1, "Lcl Rotation")) cn->Channel = 2;
        if (!strcmp(t1, "Lcl Scaling")) cn->Channel = 3;
        cn->ModelId = b;
      }
    } else if (CurveFromId(a)) {
      if (FBXCurveNode* target = CurveNodeFromId(b)) {
        if (strchar(t1, 'X')) target->CurveX = a;
        if (strchar(t1, 'Y')) target->CurveY = a;
        if (strchar(t1, 'Z')) target->CurveZ = a;
      }
    }
  } else if (!strcmp(t0, "OO")) {
    ++nOOConnections;
    FBXConnection* c = Connections.InsertLast();
    c->ChildId = c->FromId = nv.ids[0];
    c->ParentId = c->ToId = nv.ids[1];
    if (nv.nIds < 2) {
      Copy(c->Child, FBX_NAME, t1);
      Copy(c->Parent, FBX_NAME, nv.Text(2));
      if (!strcmp(nv.Text(2), "Scene")) Copy(SceneRootName, FBX_NAME, t1);
    } else {
      const char* child = NamedFromId(nv.ids[0]);
      if (!child[0]) child = ClusterNamedFromId(nv.ids[0]);
      const char* par = NamedFromId(nv.ids[1]);
      if (!par[0]) par = ClusterNamedFromId(nv.ids[1]);
      Copy(c->Child, FBX_NAME, child);
      Copy(c->Parent, FBX_NAME, par);
    }
  }

  if (nv.reals.size() == 3 && nv.code) {
    const CVector v = {nv.reals[0], nv.reals[1], nv.reals[2]};
    CVector* fields[7] = {&model.Translation,    &model.Rotation,    &model.Scaling,    &model.GeoTranslation,
                          &model.GeoRotation, &model.GeoScaling, &model.PreRotation};
    *fields[nv.code - 1] = v;
  }

  const bool inPose = !strcmp(parent, "PoseNode") && !strcmp(grand, "Pose");
  if (!strcmp(name, "Node") && inPose) PoseNodeModelId = nv.ids[0];
  if (!strcmp(name, "Matrix") && inPose) {
    const int limb = GetLimbById(PoseNodeModelId);
    if (limb >= 0) {
      Models(limb).PoseMatrix = nv.Matrix(&InflateBudget);
      Models(limb).HasPose = 1;
    }
  }

  if (!strcmp(name, "Material")) {
    if (FBXMaterial** slot = FbxMaterials.At(nFbxMaterials)) {
      if (!*slot) *slot = new FBXMaterial();
      FBXMaterial* m = *slot;
      if (nv.nIds) m->Id = nv.ids[0];
      Copy(m->Name, sizeof m->Name, t0);
      if (m->Id < 0) m->Id = nFbxMaterials;
      ++nFbxMaterials;
    }
  }
  if (!strcmp(name, "Texture")) {
    if (FBXTexture** slot = Textures.At(nTextures)) {
      if (!*slot) *slot = new FBXTexture();
      FBXTexture* t = *slot;
      if (nv.nIds) t->Id = nv.ids[0];
      Copy(t->Name, sizeof t->Name, t0);
      if (t->Id < 0) t->Id = nTextures;
    }
  }
  if ((!strcmp(name, "FileName") || !strcmp(name, "Filename")) && !strcmp(parent, "Texture")) {
    if (FBXTexture** slot = Textures.At(nTextures)) {
      if (!*slot) *slot = new FBXTexture();
      Copy((*slot)->FileName, sizeof(*slot)->FileName, BaseName(t0));
      ++nTextures;
    }
  }
  if (!strcmp(name, "Relations")) Pos = node->EndOffset;
  if (!strcmp(name, "Take") && !strcmp(Path[0], "Takes")) ++nTakes;
  if (!strcmp(name, "LocalTime") && !strcmp(Path[1], "Takes") && !strcmp(parent, "Take") && nv.nIds) {
    if (nTakes >= 1 && nTakes <= FBX_MAX_TAKE_TIMES)
      TakeLocalTimes[nTakes - 1] = (float)nv.ids[nv.nIds - 1];
    else
      FBXCapacityLog("take times", FBX_MAX_TAKE_TIMES);
  }
  if (!strcmp(name, "Video") && !strcmp(t1, "Clip")) {
    if (FBXVideo** slot = Videos.At(nVideos)) {
      if (*slot) {
        free((*slot)->Data);
        delete *slot;
      }
      *slot = new FBXVideo();
      Copy((*slot)->Name, sizeof(*slot)->Name, t0);
    }
  }
  if (!strcmp(name, "Filename") && !strcmp(parent, "Video") && Videos[nVideos]) {
    FBXVideo* v = Videos[nVideos];
    const bool had = v->FileName[0] != 0;
    Copy(v->FileName, sizeof v->FileName, BaseName(t0));
    if (!had && v->FileName[0] && v->Data) ++nVideos;
  }
  if (depth >= 2 && !strcmp(Path[2], "Pose")) {
    if (!strcmp(name, "Node")) PoseNodeId = nv.ids[0];
    if (!strcmp(name, "Matrix")) {
      const CMatrix m = nv.Matrix(&InflateBudget);
      FBXConnection* c = Connections.InsertLast();
      c->Marker = 666;
      c->FromId = PoseNodeId;
      c->ToId = -1;
      c->PoseTranslation = m.Translation();
    }
  }

  if (Pos == node->EndOffset) return;  // no nested list

  if (!strcmp(name, "Deformer")) {
    if (!strcmp(t1, "Cluster")) {
      ReadNewCluster(t0, nv.ids[0]);
    } else if (!strcmp(t1, "Skin")) {
      if (nSkins < FBX_MAX_SKINS) {
        Copy(SkinNames[nSkins], FBX_NAME, t0);
        SkinIds[nSkins++] = nv.ids[0];
      } else {
        FBXCapacityLog("skins", FBX_MAX_SKINS);
      }
    }
  }
  const char* last = nv.LastText();
  if (isModel && !strcmp(last, "Null")) LastNullModel = nModels;

  const bool inTakes = !strcmp(Path[1], "Takes");
  if (TakeModelName[0] && depth > 1 && !strcmp(name, "Channel") && !strcmp(parent, "Channel")) {
    if (!strcmp(grand, "Channel")) {
      if (!strcmp(t0, "X")) TakeAxis = 0;
      if (!strcmp(t0, "Y")) TakeAxis = 1;
      if (!strcmp(t0, "Z")) TakeAxis = 2;
    } else if (!strcmp(grand, "Model")) {
      if (!strcmp(t0, "R")) TakeChannel = 1;
      if (!strcmp(t0, "S")) TakeChannel = 0;
      if (!strcmp(t0, "T")) TakeChannel = 2;
    }
  }
  if (isModel && inTakes) Copy(TakeModelName, sizeof TakeModelName, t0);
  if (!strcmp(name, "Default") && inTakes && !strcmp(parent, "Channel") && TakeChannel == 2 && !nv.reals.empty()) {
    const int m = GetModel(TakeModelName);
    if (m >= 0) (&Models(m).TakeTranslation.x)[TakeAxis] = nv.reals[0];
  }

  // Children.
  bool verticesRead = false;
  FBXnode child;
  if (!ReadNode(&child, node->EndOffset)) return;
  if (child.EndOffset != 0) {
    const int cd = depth + 1;
    while (!Damaged && child.EndOffset != 0 && Pos < ImageSize) {
      const char* cn = child.Name;
      if (!strcmp(cn, "Model") && !inTakes) ModelIsMesh = 0;
      if (!strcmp(cn, "LayerElementUV")) ByPolygonVertex = 0;
      if (!strcmp(cn, "Key") && inTakes && TakeModelName[0])
        ReadTake(&child);
      else if (!strcmp(cn, "Indexes"))
        ReadIndexes(&child);
      else if (!strcmp(cn, "Weights"))
        ReadWeights(&child);
      else if (!strcmp(cn, "KeyTime"))
        ReadKeyTime(&child);
      else if (!strcmp(cn, "KeyValueFloat"))
        ReadKeyValueFloat(&child);
      else if (!strcmp(cn, "Transform"))
        ReadMatrix(&child, CurrentCluster ? &CurrentCluster->Transform : nullptr);
      else if (!strcmp(cn, "TransformLink")) {
        ReadMatrix(&child, CurrentCluster ? &CurrentCluster->TransformLink : nullptr);
        if (CurrentCluster) {
          CurrentCluster->TransformLink2 = CurrentCluster->TransformLink;
          CurrentCluster->HasTransformLink = 1;
        }
      } else if (!strcmp(cn, "Vertices")) {
        ReadVertices(&child);
        verticesRead = true;
      } else if (!strcmp(cn, "PolygonVertexIndex"))
        ReadFaces(&child);
      else if (!strcmp(cn, "UV"))
        ReadUV(&child);
      else if (!strcmp(cn, "UVIndex"))
        ReadUVIndex(&child);
      else if (!strcmp(cn, "TextureId") && !strcmp(name, "LayerElementTexture"))
        ReadTexture(&child);
      else if (!strcmp(cn, "Materials") && !strcmp(name, "LayerElementMaterial"))
        ReadMaterial(&child);
      else if (cd < FBX_PATH_DEPTH)
        ReadNodes(cd, &child);
      if (Damaged) return;
      Pos = child.EndOffset;  // nodes past the deepest level are skipped whole
      if (!ReadNode(&child, node->EndOffset)) return;
    }
  }
  Pos = node->EndOffset;

  if (!strcmp(last, "Mesh")) {
    if (FBXName* n = GeometryNames.At(nGeometries)) Copy(n->Text, FBX_NAME, t0);
    if (long long* id = GeometryIds.At(nGeometries)) *id = nv.ids[0];
  }
  if (!strcmp(name, "Geometry")) {
    if (verticesRead) {
      if (CObject3D** slot = Geometries.At(nGeometries)) {
        *slot = CompileMesh();
        ++nGeometries;
      }
    }
    FreeTemp();
  }
  if (isModel && !inTakes) {
    FBXModel& m = Models(nModels);
    if (verticesRead) {
      if (CObject3D** slot = Geometries.At(nGeometries)) {
        *slot = CompileMesh();
        ++nGeometries;
      }
      FreeTemp();
      m.MeshIndex = nMeshModels++;
    } else if (!strcmp(last, "Mesh")) {
      m.MeshIndex = nMeshModels++;
    } else if (!strcmp(last, "LimbNode")) {
      m.LimbIndex = nLimbs++;
      if (FirstLimbScaling)
        m.Scaling = *FirstLimbScaling;
      else if (nModels < FBX_MAX_MODELS)
        FirstLimbScaling = &m.Scaling;
    }
    char own[sizeof m.Name];
    Copy(own, sizeof own, m.Name);
    char work[sizeof m.Name + 16];
    Copy(work, sizeof work, own);
    for (int n = 0; GetModel(work) >= 0; ++n) {
      snprintf(work, sizeof work, "%s%d", own, n);
      NamesChanged = 1;
    }
    Copy(ValidNameBuffer, sizeof ValidNameBuffer, work);
    Copy(m.Name, sizeof m.Name, work);
    m.LimbPose.Id();
    CountModel();
  }
}
