// FBXBinary: one FBX document as the readers fill it and the import entry reads
// it: models, geometries, materials, textures, media, skin clusters, animation
// curves and connections. Tables grow with the records read up to fixed
// capacities; a record beyond a capacity is logged and dropped.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <memory>
#include <unordered_set>
#include <vector>

#include "formats/basic3d.h"  // Required for: ANM
#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/vector.h"

class CObject3D;

enum {
  FBX_MAX_MODELS = 32768,
  FBX_MAX_GEOMETRIES = 32768,
  FBX_MAX_VIDEOS = 32768,
  FBX_MAX_CURVES = 32768,
  FBX_MAX_CURVE_NODES = 32768,
  FBX_MAX_TEXTURES = 128,
  FBX_MAX_MATERIALS = 128,
  FBX_MAX_CHILDREN = 8192,
  FBX_MAX_CHILD_LIMBS = 256,
  FBX_MAX_TEXT_MATERIALS = 128,
  FBX_MAX_TAKE_TIMES = 32,
  FBX_TAKE_SLOTS = 64,
  FBX_MAX_SKINS = 32,
  FBX_RANDOM_IDS = 16384,
  FBX_PATH_DEPTH = 16,
  FBX_NAME = 128,
};

// A table that grows on demand up to its capacity. Reading outside what was
// made gives the empty value; At() makes the slot, or gives null (logged) past
// the capacity.
template <class T>
class FBXTable {
 public:
  FBXTable(int capacity, const char* what) : Capacity(capacity), What(what), Empty() {}
  const T& operator[](int i) const { return i >= 0 && i < (int)Slots.size() ? Slots[i] : Empty; }
  T* At(int i);
  int Made() const { return (int)Slots.size(); }
  int Limit() const { return Capacity; }
  void Clear() { Slots.clear(); }
  // Drops slot i; the later ones move down one place.
  void Remove(int i) {
    if (i >= 0 && i < (int)Slots.size()) Slots.erase(Slots.begin() + i);
  }

 private:
  std::vector<T> Slots;
  int Capacity;
  const char* What;
  T Empty;
};

void FBXCapacityLog(const char* what, int capacity);

template <class T>
T* FBXTable<T>::At(int i) {
  if (i < 0) return nullptr;
  if (i >= Capacity) {
    FBXCapacityLog(What, Capacity);
    return nullptr;
  }
  if (i >= (int)Slots.size()) Slots.resize(i + 1, T());
  return &Slots[i];
}

struct FBXName {
  char Text[FBX_NAME];
};

// Key lists of a model: translation, rotation (degrees) and scaling per axis.
enum FBXKeyList {
  FBX_KEYS_TX,
  FBX_KEYS_TY,
  FBX_KEYS_TZ,
  FBX_KEYS_RX,
  FBX_KEYS_RY,
  FBX_KEYS_RZ,
  FBX_KEYS_SX,
  FBX_KEYS_SY,
  FBX_KEYS_SZ,
  FBX_KEY_LISTS
};

// The keys and the default of one list at one take slot.
struct FBXKeySlot {
  int List;
  int Slot;
  float Default;
  CList<ANM> Keys;
};

struct FBXModel {
  CVector Translation;
  CVector Scaling;
  CVector Rotation;
  CVector PreRotation;
  CVector GeoTranslation, GeoRotation, GeoScaling;
  CVector PosePosition;
  int MeshIndex;
  char Name[260];
  // The text form's name of a limb as the file shows it, "Model::" left out
  // (Name holds what links go by: the object id, or the whole quoted name).
  char Title[FBX_NAME];
  long long Id;
  unsigned char IsRoot;
  // 1 for a skinned mesh model whose geometry went into the merged skinned
  // mesh: the import lists that one copy only.
  unsigned char Merged;
  CMatrix LimbTransform, LimbTransformLink, LimbPose;
  CMatrix PoseMatrix;
  unsigned char HasPose;
  int nScaleTakes, nRotTakes, nTransTakes;
  int nTextTakes;
  CVector TakeTranslation;
  CList<int> MaterialLinks;
  int TextMaterials[FBX_MAX_TEXT_MATERIALS];
  int nTextMaterials;
  int LimbIndex;
  int NodeIndex;
  std::vector<int> ChildLimbs;  // at most FBX_MAX_CHILD_LIMBS
  int nChildLimbs;
  int HasCluster;
  int nMerged;

  FBXModel();
  ~FBXModel();
  FBXModel(const FBXModel&) = delete;
  FBXModel& operator=(const FBXModel&) = delete;
  void Reset();

  // The key list of a channel and axis at a take slot, made on first use; null
  // outside 0..FBX_TAKE_SLOTS-1.
  CList<ANM>* Keys(int list, int slot);
  // The same when it was made, else null.
  const CList<ANM>* FindKeys(int list, int slot) const;
  int KeyCount(int list, int slot) const;
  // The "Default" value of a list at a slot (0 until set); setting outside the
  // slots does nothing.
  float Default(int list, int slot) const;
  void SetDefault(int list, int slot, float value);
  // Appends a child limb (ignored with a log line past FBX_MAX_CHILD_LIMBS).
  bool AddChildLimb(int model);
  // Appends a text material (ignored past FBX_MAX_TEXT_MATERIALS).
  bool AddTextMaterial(int texture);

  // Named forms of Keys().
  CList<ANM>* KeysTX(int s) { return Keys(FBX_KEYS_TX, s); }
  CList<ANM>* KeysTY(int s) { return Keys(FBX_KEYS_TY, s); }
  CList<ANM>* KeysTZ(int s) { return Keys(FBX_KEYS_TZ, s); }
  CList<ANM>* KeysRX(int s) { return Keys(FBX_KEYS_RX, s); }
  CList<ANM>* KeysRY(int s) { return Keys(FBX_KEYS_RY, s); }
  CList<ANM>* KeysRZ(int s) { return Keys(FBX_KEYS_RZ, s); }
  CList<ANM>* KeysSX(int s) { return Keys(FBX_KEYS_SX, s); }
  CList<ANM>* KeysSY(int s) { return Keys(FBX_KEYS_SY, s); }
  CList<ANM>* KeysSZ(int s) { return Keys(FBX_KEYS_SZ, s); }

 private:
  FBXKeySlot* FindSlot(int list, int slot) const;
  std::vector<std::unique_ptr<FBXKeySlot>> KeySlots;
};

struct FBXElement {
  int Model;
  CMatrix LocalMatrix;
  std::vector<FBXElement*> Children;  // at most FBX_MAX_CHILDREN, not owned
  FBXElement* Parent;
  int nChildren;
};

struct FBXCluster {
  char Name[256];
  int Index;
  long long Id;
  int nWeights;
  CMatrix Transform, TransformLink, TransformLink2;
  std::vector<int> Indexes;
  std::vector<float> Weights;
  int HasTransformLink;
  // The text form: control points and weights as read, laid on the geometry
  // the cluster's skin belongs to (Geometry, -1 when no link names one) once
  // the links are read.
  std::vector<int> TextIndexes;
  std::vector<float> TextWeights;
  int Geometry;

  FBXCluster();
};

struct FBXConnection {
  char Child[FBX_NAME] = {0};
  char Parent[FBX_NAME] = {0};
  long long ParentId = -1;
  long long ChildId = -1;
  long long FromId = 0;
  long long ToId = 0;
  int Kind = 0;
  CVector PoseTranslation = {0, 0, 0};
  int Marker = -1;
};

struct FBXTexture {
  int Used = -1;
  long long Id = -1;
  char Name[1024] = {0};
  char FileName[1024] = {0};
  long long ParentId = -1;
};

struct FBXMaterial {
  int TextureIndex = -1;
  long long Id = -1;
  char Name[2048] = {0};
};

struct FBXVideo {
  char Name[1024] = {0};
  char FileName[1024] = {0};
  unsigned char* Data = nullptr;  // malloc
  int Size = 0;
};

struct FBXCurve {
  long long Id = -1;
  float Default = 0;
  std::vector<double> KeyTimes;
  std::vector<float> KeyValues;
};

struct FBXCurveNode {
  long long Id = -1;
  long long ModelId = -1;
  int Channel = 0;
  long long CurveX = -1, CurveY = -1, CurveZ = -1;
};

// One face of the geometry being read: corners, corner UV indices and UVs,
// material slot.
struct FBXTempFace {
  int v0, v1, v2;
  int uvIndex[3];
  int nT;
};

struct FBXnode;

class FBXBinary {
 public:
  int Is64;
  char Path[FBX_PATH_DEPTH][FBX_NAME];
  CList<FBXConnection> Connections;
  CList<FBXCluster> Clusters;
  std::vector<std::unique_ptr<FBXModel>> ModelSlots;  // made on demand, see Models()
  int nModels;
  FBXTable<long long> GeometryIds;
  FBXTable<FBXName> GeometryNames;
  FBXTable<CObject3D*> Geometries;  // owned
  FBXTable<unsigned char> GeometryHasSkin;
  // The compiled geometries, whose vertices have no bones, colour or mark yet.
  std::unordered_set<const CObject3D*> BlankGeometries;
  int nGeometries;
  FBXTable<FBXTexture*> Textures;  // owned
  int nTextures;
  FBXTable<FBXMaterial*> FbxMaterials;  // owned
  int nFbxMaterials;
  std::vector<int> PolygonVertexIndex;
  CList<int> MaterialIndexes, TextureIndexes;
  std::vector<int> UVIndexes;  // one marker a triangle
  FBXTempFace* TempFaces;  // new[]
  CVector* TempVertices;   // new[]
  CVector2* TempUV;        // new[]
  int nTempVertices, nTempUV, nTempFaces;
  int nTempFaceSlots;  // records in TempFaces
  unsigned char ByPolygonVertex;
  int nMeshModels;
  char ValidNameBuffer[1024];
  FBXCluster* CurrentCluster;
  unsigned char NamesChanged;
  char TakeModelName[259];
  int TakeChannel, TakeAxis;
  int nTakes;
  float TakeLocalTimes[FBX_MAX_TAKE_TIMES];
  long long PoseNodeModelId;
  FBXTable<FBXElement*> TreeElements;  // owned
  int nLimbs;
  FBXTable<FBXCurve*> Curves;          // owned
  FBXTable<FBXCurveNode*> CurveNodes;  // owned
  int nCurves, nCurveNodes;
  FBXCurve* CurrentCurve;
  FBXCurveNode* CurrentCurveNode;
  long long PoseNodeId;
  FBXTable<FBXVideo*> Videos;  // owned, with their data
  int nVideos;
  long long SkinIds[FBX_MAX_SKINS];
  char SkinNames[FBX_MAX_SKINS][FBX_NAME];
  int nSkins;
  CVector* FirstLimbScaling;
  long long RandomIds[FBX_RANDOM_IDS];
  int RandomIndex;
  char SceneRootName[FBX_NAME];
  int LastNullModel;
  int FBXVersion;
  // The file's up axis from its global settings: 0 x, 1 y (also when the file
  // says none), 2 z; and its sign, 1 or -1.
  int UpAxis, UpAxisSign;
  unsigned char ModelIsMesh;
  int nOPConnections, nOOConnections;

  // The image being read and the read position (the binary reader's "file").
  const unsigned char* Image;
  size_t ImageSize;
  size_t Pos;
  // Set when a record's sizes do not fit its parent or the file.
  unsigned char Damaged;
  // Bytes that packed arrays may still unpack to in this image (set by the load
  // in proportion to the image).
  size_t InflateBudget;

  FBXBinary();
  ~FBXBinary();
  FBXBinary(const FBXBinary&) = delete;
  FBXBinary& operator=(const FBXBinary&) = delete;

  void Reset();

  // Model k (k below nModels, or the slot being read at nModels). Models are
  // made on first use; a slot past FBX_MAX_MODELS is one scratch model that is
  // never counted.
  FBXModel& Models(int k);
  // Counts the model at nModels; false (logged) past the capacity.
  bool CountModel();

  int GetModel(const char* name);
  int GetLimb(const char* name);
  int GetModelById(long long id, const char* name);
  int GetLimbById(long long id);
  const char* NamedFromId(long long id);
  FBXCurveNode* CurveNodeFromId(long long id);
  FBXCurve* CurveFromId(long long id);
  const char* ClusterNamedFromId(long long id);
  int GetMaterial(const char* name);
  int GetTexture(const char* name);
  int GetCluster(const char* name);
  int GetMaterialById(long long id, const char* name);
  int GetTextureById(long long id, const char* name);
  int GetTextureLayeredById(long long id);
  int GetClusterById(long long id);
  FBXCluster* ClusterAt(int position);
  bool isLink(const char* a, const char* b);
  bool isLinkById(long long a, long long b);
  bool isRoot(int model);
  FBXElement* CreateTree(int model);
  CMatrix CalcMatrixAncestor(FBXElement* element);
  int GetAncestor(FBXElement* element);
  const char* ValidName(const char* name);
  long long fbxrandomize();

  // Binary reading (the node format, the element readers, the mesh compilation,
  // the node walk and the load).
  // The record header at Pos; a record whose sizes do not fit parentEnd and the
  // image sets Damaged and gives false. Fewer bytes than a header read as a
  // null record.
  bool ReadNode(FBXnode* node, size_t parentEnd = (size_t)-1);
  void ReadProperty(FBXnode* node, CList<float>* reals, CList<int>* ints, char (*texts)[257], int* nTexts,
                    long long* ids, int* nIds);
  // The array at Pos (header and data, not past end): a new[] buffer of count
  // elements, or null with count 0 when its data is not there or does not unpack.
  unsigned char* ReadData(int elementSize, int* count, size_t end);
  void ReadNewCluster(const char* name, long long id);
  void ReadIndexes(FBXnode* node);
  void ReadWeights(FBXnode* node);
  void ReadKeyTime(FBXnode* node);
  void ReadKeyValueFloat(FBXnode* node);
  void ReadMatrix(FBXnode* node, CMatrix* m);
  void ReadVertices(FBXnode* node);
  void ReadFaces(FBXnode* node);
  void ReadUV(FBXnode* node);
  void ReadUVIndex(FBXnode* node);
  void ReadTexture(FBXnode* node);
  void ReadMaterial(FBXnode* node);
  void ReadTake(FBXnode* node);
  CObject3D* CompileMesh();
  void FreeTemp();
  void CompileCluster(FBXCluster* cluster, CObject3D* object, const int* first, const int* last);
  void ReadNodes(int depth, FBXnode* node);
  // Reads a binary file image: 1 when it holds at most one geometry and no
  // model name was changed, else 0; Damaged tells a refused image.
  int LoadMemory(const void* data, size_t size);
  // When false, the load hands the skinned meshes it merges over to the merged
  // one: their geometry slots end empty (the import entry reads the merge alone).
  bool KeepMergedSources = true;
  // When false, the compiled meshes come without normals (zero): the import
  // entry makes every mesh's normals afresh once it is placed.
  bool MeshNormals = true;
  int Load(const char* path);

 private:
  void ReleaseRecords();
  void Resolve();
  FBXModel Spare;
};

// The document of the import being run; null outside one.
extern FBXBinary* FBX;

// Puts (bone, weight) into the vertex's four slots, kept sorted by weight,
// largest first; a weight not above any held one changes nothing.
void InsertWeightIndex(CObject3D* object, int vertex, int bone, float weight);

// For every face: a texture slot above c becomes one less, a slot equal to c
// becomes d.
void ReplaceTextureObj(CObject3D* object, int c, int d);


// Debug lines, written only while LOGING is set.
void LOG2(const char* title, const char* text);
void LOGINT(const char* title, int v);
void LOGFLOAT(const char* title, float v);
void LOGFLOAT2(const char* title, float a, float b);
void LOGN(const char* title, int a, int b, int c);
void LOGI(const char* title, int a, int b);
void LOGVECTOR(const char* title, const CVector& v);
void LOGVECTOR4(const char* title, const CVector4& v);
void LOG2VECTOR(const char* title, const CVector& a, const char* title2, const CVector& b);
void LOGMATRIX(const char* title, const CMatrix& m);
// n tab characters (at most 127) in a shared buffer.
char* space(int n);
int strchar(const char* text, char c);
void logss(const char* text);
