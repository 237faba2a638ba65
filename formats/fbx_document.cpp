// The FBX document: its records, Reset, the lookups, the model tree, unique
// names, made-up ids and the debug lines.
#include "formats/fbx_document.h"

#include <stdio.h>   // Required for: snprintf
#include <stdlib.h>  // Required for: rand, free
#include <string.h>  // Required for: strcmp, strlen, memset

#include "mesh/object/object3d.h"
#include "render/api.h"

FBXBinary* FBX = nullptr;

void FBXCapacityLog(const char* what, int capacity) {
  char line[160];
  snprintf(line, sizeof line, "FBX: more %s than %d, the rest ignored", what, capacity);
  LIB3DLog(line);
}

static void CopyText(char* out, size_t size, const char* text) {
  if (!text) text = "";
  size_t n = strlen(text);
  if (n >= size) n = size - 1;
  memcpy(out, text, n);
  out[n] = 0;
}

static void MatrixId(CMatrix& m) { m.Id(); }

// ---------------------------------------------------------------------------
// FBXModel

FBXModel::FBXModel() {
  MatrixId(LimbTransform);
  MatrixId(LimbTransformLink);
  MatrixId(LimbPose);
  MatrixId(PoseMatrix);
  PosePosition.Init(0, 0, 0);
  IsRoot = 0;
  HasPose = 0;
  nScaleTakes = nRotTakes = nTransTakes = nTextTakes = 0;
  memset(TextMaterials, 0, sizeof TextMaterials);
  nTextMaterials = 0;
  LimbIndex = 0;
  NodeIndex = 0;
  nChildLimbs = 0;
  HasCluster = -1;
  nMerged = 0;
  Reset();
}

FBXModel::~FBXModel() { Reset(); }

void FBXModel::Reset() {
  nScaleTakes = nRotTakes = nTransTakes = nTextTakes = 0;
  MatrixId(LimbTransform);
  MatrixId(LimbTransformLink);
  MatrixId(LimbPose);
  Id = -1;
  MeshIndex = -1;
  Merged = 0;
  Name[0] = 0;
  Name[FBX_NAME] = 0;  // the id text kept after the name
  Title[0] = 0;
  MaterialLinks.Free();
  TakeTranslation.Init(0, 0, 0);
  Translation.Init(0, 0, 0);
  Rotation.Init(0, 0, 0);
  PreRotation.Init(0, 0, 0);
  GeoTranslation.Init(0, 0, 0);
  GeoRotation.Init(0, 0, 0);
  Scaling.Init(1, 1, 1);
  GeoScaling.Init(1, 1, 1);
  KeySlots.clear();
}

FBXKeySlot* FBXModel::FindSlot(int list, int slot) const {
  for (const std::unique_ptr<FBXKeySlot>& k : KeySlots)
    if (k->List == list && k->Slot == slot) return k.get();
  return nullptr;
}

CList<ANM>* FBXModel::Keys(int list, int slot) {
  if (list < 0 || list >= FBX_KEY_LISTS || slot < 0 || slot >= FBX_TAKE_SLOTS) return nullptr;
  FBXKeySlot* k = FindSlot(list, slot);
  if (!k) {
    KeySlots.emplace_back(new FBXKeySlot{list, slot, 0.0f, CList<ANM>()});
    k = KeySlots.back().get();
  }
  return &k->Keys;
}

const CList<ANM>* FBXModel::FindKeys(int list, int slot) const {
  const FBXKeySlot* k = FindSlot(list, slot);
  return k ? &k->Keys : nullptr;
}

int FBXModel::KeyCount(int list, int slot) const {
  const CList<ANM>* k = FindKeys(list, slot);
  return k ? k->Count() : 0;
}

float FBXModel::Default(int list, int slot) const {
  const FBXKeySlot* k = FindSlot(list, slot);
  return k ? k->Default : 0.0f;
}

void FBXModel::SetDefault(int list, int slot, float value) {
  if (!Keys(list, slot)) return;
  FindSlot(list, slot)->Default = value;
}

bool FBXModel::AddChildLimb(int model) {
  if (nChildLimbs >= FBX_MAX_CHILD_LIMBS) {
    FBXCapacityLog("child limbs", FBX_MAX_CHILD_LIMBS);
    return false;
  }
  ChildLimbs.push_back(model);
  nChildLimbs = (int)ChildLimbs.size();
  return true;
}

bool FBXModel::AddTextMaterial(int texture) {
  if (nTextMaterials >= FBX_MAX_TEXT_MATERIALS) {
    FBXCapacityLog("materials of a model", FBX_MAX_TEXT_MATERIALS);
    return false;
  }
  TextMaterials[nTextMaterials++] = texture;
  return true;
}

FBXCluster::FBXCluster() {
  Name[0] = 0;
  Index = 0;
  Id = -1;
  nWeights = 0;
  MatrixId(Transform);
  MatrixId(TransformLink);
  MatrixId(TransformLink2);
  HasTransformLink = 0;
  Geometry = -1;
}

// ---------------------------------------------------------------------------
// FBXBinary

FBXBinary::FBXBinary()
    : nModels(0),
      GeometryIds(FBX_MAX_GEOMETRIES, "geometries"),
      GeometryNames(FBX_MAX_GEOMETRIES, "geometries"),
      Geometries(FBX_MAX_GEOMETRIES, "geometries"),
      GeometryHasSkin(FBX_MAX_GEOMETRIES, "geometries"),
      Textures(FBX_MAX_TEXTURES, "textures"),
      FbxMaterials(FBX_MAX_MATERIALS, "materials"),
      TempFaces(nullptr),
      TempVertices(nullptr),
      TempUV(nullptr),
      nTempFaceSlots(0),
      TreeElements(FBX_MAX_MODELS, "tree elements"),
      Curves(FBX_MAX_CURVES, "animation curves"),
      CurveNodes(FBX_MAX_CURVE_NODES, "animation curve nodes"),
      Videos(FBX_MAX_VIDEOS, "videos"),
      Image(nullptr),
      ImageSize(0),
      Pos(0),
      Damaged(0),
      InflateBudget((size_t)-1) {
  Is64 = 0;
  memset(Path, 0, sizeof Path);
  nGeometries = nTextures = nFbxMaterials = 0;
  nTempVertices = nTempUV = nTempFaces = 0;
  nCurves = nCurveNodes = nVideos = nSkins = 0;
  CurrentCurve = nullptr;
  CurrentCurveNode = nullptr;
  PoseNodeId = PoseNodeModelId = -1;
  memset(SkinIds, 0, sizeof SkinIds);
  memset(SkinNames, 0, sizeof SkinNames);
  memset(TakeLocalTimes, 0, sizeof TakeLocalTimes);
  FBXVersion = 0;
  UpAxis = 1;
  UpAxisSign = 1;
  ModelIsMesh = 0;
  nOPConnections = nOOConnections = 0;
  Reset();
}

FBXBinary::~FBXBinary() {
  FreeTemp();
  ReleaseRecords();
}

void FBXBinary::ReleaseRecords() {
  for (int i = 0; i < Geometries.Made(); ++i)
    if (Geometries[i]) DeleteObject(Geometries[i]);
  Geometries.Clear();
  GeometryIds.Clear();
  GeometryNames.Clear();
  GeometryHasSkin.Clear();
  BlankGeometries.clear();
  for (int i = 0; i < Curves.Made(); ++i) delete Curves[i];
  Curves.Clear();
  for (int i = 0; i < CurveNodes.Made(); ++i) delete CurveNodes[i];
  CurveNodes.Clear();
  for (int i = 0; i < TreeElements.Made(); ++i) delete TreeElements[i];
  TreeElements.Clear();
  for (int i = 0; i < Textures.Made(); ++i) delete Textures[i];
  Textures.Clear();
  for (int i = 0; i < FbxMaterials.Made(); ++i) delete FbxMaterials[i];
  FbxMaterials.Clear();
  for (int i = 0; i < Videos.Made(); ++i) {
    if (Videos[i]) free(Videos[i]->Data);
    delete Videos[i];
  }
  Videos.Clear();
  ModelSlots.clear();
  Spare.Reset();
  Connections.Free();
  Clusters.Free();
}

void FBXBinary::Reset() {
  SceneRootName[0] = 0;
  UpAxis = 1;
  UpAxisSign = 1;
  nLimbs = 0;
  LastNullModel = -1;
  RandomIndex = 0;
  for (long long& r : RandomIds) r = rand();
  FirstLimbScaling = nullptr;
  CurrentCluster = nullptr;
  CurrentCurve = nullptr;
  CurrentCurveNode = nullptr;
  nSkins = 0;
  ReleaseRecords();
  nGeometries = nModels = nTextures = nFbxMaterials = nVideos = nCurves = nCurveNodes = nMeshModels = 0;
  ByPolygonVertex = 1;
  FreeTemp();
  TakeModelName[0] = 0;
  TakeChannel = TakeAxis = nTakes = 0;
  NamesChanged = 0;
  Damaged = 0;
}

FBXModel& FBXBinary::Models(int k) {
  if (k < 0 || k >= FBX_MAX_MODELS) return Spare;
  while ((int)ModelSlots.size() <= k) ModelSlots.emplace_back(new FBXModel());
  return *ModelSlots[k];
}

bool FBXBinary::CountModel() {
  if (nModels >= FBX_MAX_MODELS) {
    FBXCapacityLog("models", FBX_MAX_MODELS);
    Spare.Reset();
    return false;
  }
  Models(nModels);
  ++nModels;
  return true;
}

int FBXBinary::GetModel(const char* name) {
  if (!name || !name[0]) return -1;  // a nameless link names nothing
  for (int i = 0; i < nModels; ++i)
    if (Models(i).MeshIndex >= 0 && !strcmp(Models(i).Name, name)) return i;
  return -1;
}

int FBXBinary::GetLimb(const char* name) {
  if (!name || !name[0]) return -1;  // a nameless link names nothing
  for (int i = 0; i < nModels; ++i)
    if (Models(i).MeshIndex < 0 && !strcmp(Models(i).Name, name)) return i;
  return -1;
}

int FBXBinary::GetModelById(long long id, const char* name) {
  for (int i = 0; i < nModels; ++i)
    if (Models(i).MeshIndex >= 0 && Models(i).Id == id) return i;
  return GetModel(name);
}

int FBXBinary::GetLimbById(long long id) {
  for (int i = 0; i < nModels; ++i)
    if (Models(i).MeshIndex < 0 && Models(i).Id == id) return i;
  return -1;
}

const char* FBXBinary::NamedFromId(long long id) {
  for (int i = 0; i < nModels; ++i)
    if (Models(i).Id == id) return Models(i).Name;
  return "";
}

FBXCurveNode* FBXBinary::CurveNodeFromId(long long id) {
  for (int i = 0; i < nCurveNodes; ++i)
    if (CurveNodes[i] && CurveNodes[i]->Id == id) return CurveNodes[i];
  return nullptr;
}

FBXCurve* FBXBinary::CurveFromId(long long id) {
  for (int i = 0; i < nCurves; ++i)
    if (Curves[i] && Curves[i]->Id == id) return Curves[i];
  return nullptr;
}

const char* FBXBinary::ClusterNamedFromId(long long id) {
  for (CElement<FBXCluster>* e = Clusters.First; e; e = e->next)
    if (e->data.Id == id) return e->data.Name;
  return "";
}

int FBXBinary::GetMaterial(const char* name) {
  if (!name || !name[0]) return -1;  // a nameless link names nothing
  for (int i = 0; i < nFbxMaterials; ++i)
    if (FbxMaterials[i] && !strcmp(FbxMaterials[i]->Name, name)) return i;
  return -1;
}

int FBXBinary::GetTexture(const char* name) {
  if (!name || !name[0]) return -1;  // a nameless link names nothing
  for (int i = 0; i < nTextures; ++i)
    if (Textures[i] && !strcmp(Textures[i]->Name, name)) return i;
  return -1;
}

int FBXBinary::GetCluster(const char* name) {
  if (!name || !name[0]) return -1;  // a nameless link names nothing
  int k = 0;
  for (CElement<FBXCluster>* e = Clusters.First; e; e = e->next, ++k)
    if (!strcmp(e->data.Name, name)) return k;
  return -1;
}

int FBXBinary::GetMaterialById(long long id, const char* name) {
  for (int i = 0; i < nFbxMaterials; ++i)
    if (FbxMaterials[i] && FbxMaterials[i]->Id >= 0 && FbxMaterials[i]->Id == id) return i;
  return GetMaterial(name);
}

int FBXBinary::GetTextureById(long long id, const char* name) {
  for (int i = 0; i < nTextures; ++i)
    if (Textures[i] && Textures[i]->Id >= 0 && Textures[i]->Id == id) return i;
  return GetTexture(name);
}

int FBXBinary::GetTextureLayeredById(long long id) {
  for (int i = 0; i < nTextures; ++i)
    if (Textures[i] && Textures[i]->ParentId >= 0 && Textures[i]->ParentId == id) return i;
  return -1;
}

int FBXBinary::GetClusterById(long long id) {
  int k = 0;
  for (CElement<FBXCluster>* e = Clusters.First; e; e = e->next, ++k)
    if (e->data.Id == id) return k;
  return -1;
}

FBXCluster* FBXBinary::ClusterAt(int position) {
  if (position < 0 || position >= Clusters.Count()) return nullptr;
  return Clusters[position];
}

bool FBXBinary::isLink(const char* a, const char* b) {
  if (GetLimb(a) < 0) return false;
  return GetLimb(b) >= 0 || GetCluster(b) >= 0;
}

bool FBXBinary::isLinkById(long long a, long long b) {
  if (GetLimbById(a) < 0) return false;
  return GetLimbById(b) >= 0 || GetClusterById(b) >= 0;
}

bool FBXBinary::isRoot(int model) {
  FBXModel& m = Models(model);
  for (CElement<FBXConnection>* e = Connections.First; e; e = e->next) {
    if (!strcmp(e->data.Child, m.Name)) return false;
    if (m.Id >= 0 && e->data.ChildId == m.Id) return false;
  }
  return true;
}

// The element of a model, made with its local matrix; null when it has one.
static FBXElement* MakeElement(FBXBinary* doc, int c) {
  if (c < 0 || c >= doc->nModels || doc->TreeElements[c]) return nullptr;
  FBXElement** slot = doc->TreeElements.At(c);
  if (!slot) return nullptr;
  FBXModel& m = doc->Models(c);
  CMatrix pre;
  pre.Id();
  pre.RotationDegre(m.PreRotation);
  m.Translation = m.Translation * pre;
  m.Rotation.Init(-m.Rotation.x, -m.Rotation.y, -m.Rotation.z);
  FBXElement* el = new FBXElement();
  el->Model = c;
  el->LocalMatrix.Id();
  el->LocalMatrix.Scaling(m.Scaling);
  el->LocalMatrix.RotationDegre(m.Rotation);
  el->LocalMatrix.Translation(m.Translation);
  el->Parent = nullptr;
  el->nChildren = 0;
  *slot = el;
  return el;
}

static void Attach(FBXElement* parent, FBXElement* child) {
  if (parent->nChildren >= FBX_MAX_CHILDREN) {
    FBXCapacityLog("children of a model", FBX_MAX_CHILDREN);
    return;  // the child stays a root of its own
  }
  parent->Children.push_back(child);
  parent->nChildren = (int)parent->Children.size();
  child->Parent = parent;
}

// Depth-first over a work list, children in connection order, so long chains
// cost no stack.
FBXElement* FBXBinary::CreateTree(int c) {
  FBXElement* root = MakeElement(this, c);
  if (!root) return nullptr;
  struct Work {
    FBXElement* element;
    CElement<FBXConnection>* next;  // the connection to look at next
    int stage;                      // 0 mesh-model child, 1 limb child of that connection
  };
  std::vector<Work> stack;
  stack.push_back(Work{root, Connections.First, 0});
  while (!stack.empty()) {
    Work& w = stack.back();
    if (!w.next) {
      stack.pop_back();
      continue;
    }
    FBXModel& m = Models(w.element->Model);
    const FBXConnection& cn = w.next->data;
    int child = -1;
    const bool byName = !strcmp(cn.Parent, m.Name);
    const bool byId = !byName && m.Id >= 0 && m.Id == cn.ParentId;
    if (byName) {
      child = w.stage == 0 ? GetModel(cn.Child) : GetLimb(cn.Child);
    } else if (byId) {
      child = w.stage == 0 ? GetModelById(cn.ChildId, cn.Child) : GetLimbById(cn.ChildId);
    }
    if (w.stage == 0) {
      w.stage = 1;
    } else {
      w.stage = 0;
      w.next = w.next->next;
    }
    if (child < 0) continue;
    FBXElement* parent = w.element;
    FBXElement* el = MakeElement(this, child);
    if (!el) continue;
    Attach(parent, el);
    stack.push_back(Work{el, Connections.First, 0});
  }
  return root;
}

CMatrix FBXBinary::CalcMatrixAncestor(FBXElement* element) {
  CMatrix r = element->LocalMatrix;
  int guard = 0;
  for (FBXElement* p = element->Parent; p && guard < FBX_MAX_MODELS; p = p->Parent, ++guard) r = r * p->LocalMatrix;
  return r;
}

int FBXBinary::GetAncestor(FBXElement* element) {
  int guard = 0;
  while (element->Parent && guard < FBX_MAX_MODELS) element = element->Parent, ++guard;
  return element->Model;
}

const char* FBXBinary::ValidName(const char* name) {
  char work[1024];
  CopyText(work, sizeof work, name);
  for (int n = 0; GetModel(work) >= 0; ++n) {
    snprintf(work, sizeof work, "%s%d", name, n);
    NamesChanged = 1;
  }
  CopyText(ValidNameBuffer, sizeof ValidNameBuffer, work);
  return ValidNameBuffer;
}

long long FBXBinary::fbxrandomize() {
  long long v = RandomIds[RandomIndex];
  RandomIndex = (RandomIndex + 1) % FBX_RANDOM_IDS;
  return v;
}

void ReplaceTextureObj(CObject3D* object, int c, int d) {
  if (!object) return;
  for (int i = 0; i < object->nFaces; ++i) {
    CFace& f = object->Faces[i];
    if (f.nT > c)
      --f.nT;
    else if (f.nT == c)
      f.nT = (short)d;
  }
}

// ---------------------------------------------------------------------------
// Debug lines

static void LogLine(const char* line) {
  if (LOGING) LIB3DLog(line);
}

void LOG2(const char* title, const char* text) {
  if (!LOGING) return;
  char s[256];
  snprintf(s, sizeof s, "%s(%s)", title, text);
  LogLine(s);
}

void LOGINT(const char* title, int v) {
  if (!LOGING) return;
  char s[256];
  snprintf(s, sizeof s, "%s(%d)", title, v);
  LogLine(s);
}

void LOGFLOAT(const char* title, float v) {
  if (!LOGING) return;
  char s[256];
  snprintf(s, sizeof s, "%s(%3.3f)", title, v);
  LogLine(s);
}

void LOGFLOAT2(const char* title, float a, float b) {
  if (!LOGING) return;
  char s[256];
  snprintf(s, sizeof s, "%s(%3.3f)(%3.3f)", title, a, b);
  LogLine(s);
}

void LOGN(const char* title, int a, int b, int c) {
  if (!LOGING) return;
  char s[256];
  snprintf(s, sizeof s, "%s: %d %d %d", title, a, b, c);
  LogLine(s);
}

void LOGI(const char* title, int a, int b) {
  if (!LOGING) return;
  char s[256];
  snprintf(s, sizeof s, "%s: %d %d", title, a, b);
  LogLine(s);
}

void LOGVECTOR(const char* title, const CVector& v) {
  if (!LOGING) return;
  char s[256];
  snprintf(s, sizeof s, "%s(%3.3f,%3.3f,%3.3f)", title, v.x, v.y, v.z);
  LogLine(s);
}

void LOGVECTOR4(const char* title, const CVector4& v) {
  if (!LOGING) return;
  char s[256];
  snprintf(s, sizeof s, "%s(%3.3f,%3.3f,%3.3f,%3.3f)", title, v.x, v.y, v.z, v.w);
  LogLine(s);
}

void LOG2VECTOR(const char* title, const CVector& a, const char* title2, const CVector& b) {
  if (!LOGING) return;
  char s[256];
  snprintf(s, sizeof s, "%s(%3.3f,%3.3f,%3.3f) %s(%3.3f,%3.3f,%3.3f)", title, a.x, a.y, a.z, title2, b.x, b.y, b.z);
  LogLine(s);
}

void LOGMATRIX(const char* title, const CMatrix& m) {
  if (!LOGING) return;
  char pad[256];
  size_t n = strlen(title);
  if (n >= sizeof pad) n = sizeof pad - 1;
  memset(pad, ' ', n);
  pad[n] = 0;
  for (int r = 0; r < 4; ++r) {
    char s[256];
    if (snprintf(s, sizeof s, "%s(%f,%f,%f,%f)", r == 0 ? title : pad, m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2],
                 m.m[r * 4 + 3]) >= 0)
      LogLine(s);
  }
}

static char _ss_space[128];

char* space(int n) {
  if (n < 0) n = 0;
  if (n > 127) n = 127;
  memset(_ss_space, '\t', n);
  _ss_space[n] = 0;
  return _ss_space;
}

int strchar(const char* text, char c) {
  if (!text) return 0;
  for (; *text; ++text)
    if (*text == c) return 1;
  return 0;
}

void logss(const char*) {}

void FBXBinary::FreeTemp() {
  delete[] TempVertices;
  delete[] TempUV;
  delete[] TempFaces;
  TempVertices = nullptr;
  TempUV = nullptr;
  TempFaces = nullptr;
  nTempFaceSlots = 0;
  PolygonVertexIndex = std::vector<int>();
  MaterialIndexes.Free();
  TextureIndexes.Free();
  UVIndexes = std::vector<int>();
  nTempFaces = nTempVertices = nTempUV = 0;
}
