// BASIC3D: the interchange model that model readers fill and writers read: keyed
// meshes with their geometry, placement, key frames and hierarchy, plus materials,
// textures and skeleton limbs.
#pragma once

#include "foundation/list.h"
#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/vector.h"

class C3DAPIBASE;
class CObject3D;
class CVertexBuffer;
class CTree;
class CNode;
class CDataReader;

// 52 bytes, stored as such in model files.
struct BASIC3D_MATERIAL {
  int id;
  int texture;   // position in the model's textures, -1 none
  int texture2;  // second texture position, -1 none
  int materialValue;
  float ambient[3];
  float diffuse[3];
  float specular[3];
};
static_assert(sizeof(BASIC3D_MATERIAL) == 52, "material records are 52 bytes");

struct BASIC3D_TEXTURE {
  int id;
  char* fileName;  // C allocator; released by BASIC3D::Free
  int slot;
  unsigned char alpha;
  int option1, option2;
  float uvParams[4];
  CMatrix uvMatrix;  // upper-left 2 x 2 block transforms texture coordinates
  char* nameBuf;     // reader text (C allocator), released by BASIC3D::Free
  int linked;
  int pathMarker;  // 999: fileName is a full path
  unsigned char used;
  // 1: fileName is a picture the import kept in its private folder
  // (formats/importmedia.h), removed with the record.
  unsigned char privateCopy;

  void Init();
};

struct BASIC3D_Cluster {
  int index;
  char name[1024];
  int linkValue;
  CMatrix clusterMatrices[3];
  long long id;
  int clusterValue;

  void Init();
};

// One key frame; the pointed-to values belong to the key.
struct BASIC3D_KEY {
  CQuaternion* rotation = nullptr;
  CVector* position = nullptr;
  void* spare1 = nullptr;
  void* spare2 = nullptr;

  BASIC3D_KEY() = default;
  BASIC3D_KEY(const BASIC3D_KEY&) = delete;
  BASIC3D_KEY& operator=(const BASIC3D_KEY&) = delete;
  ~BASIC3D_KEY();
};

// One animation key of a limb track: time and value.
struct ANM {
  float time;
  float value;
};

#define BASIC3D_LIMB_CHILDREN 1024
#define BASIC3D_LIMB_CHANNELS 9
#define BASIC3D_LIMB_TAKES 32

struct BASIC3D_Limb {
  CVector Translation;
  CVector Rotation;  // Euler angles in degrees
  CVector Scaling;
  CVector Pivot;
  char Name[1024];
  CMatrix Transform;
  CMatrix TransformLink;
  CMatrix Transform3;
  CMatrix PoseMatrix;
  CMatrix WorldMatrix;
  BASIC3D_Limb* Children[BASIC3D_LIMB_CHILDREN];
  BASIC3D_Limb* Parent;
  CVector FallbackPivot;
  int ModelIndex;
  int nChildren;
  int BoneIndex;
  int ClusterIndex;
  int nWeights;
  int ClusterValue;
  long long Id;
  // Channels translation x, y, z, rotation x, y, z, scaling x, y, z; one list a take.
  CList<ANM> Tracks[BASIC3D_LIMB_CHANNELS][BASIC3D_LIMB_TAKES];
  CVector DefaultTranslation;
  unsigned char Active;
  unsigned char Unmerged;
  unsigned char Merged;
  int NodeIndex;
  int Depth;
  BASIC3D_Limb* Next;
  BASIC3D_Limb* Prev;

  BASIC3D_Limb();
  BASIC3D_Limb(const BASIC3D_Limb&) = delete;
  BASIC3D_Limb& operator=(const BASIC3D_Limb&) = delete;
  ~BASIC3D_Limb();
};

// Rotation and position of a mesh at one frame.
struct BASIC3D_FRAME {
  CQuaternion rotation;
  CVector position;
};

#define BASIC3D_MESH_NODES 1024

struct BASIC3D_Mesh {
  char* name;  // C allocator, owned
  int flags;   // 1 plain, 2 pivot rotates, 4 skinned, 8 no geometry
  int parent;  // key of the parent mesh; -1 or 0: root
  int meshNumber;
  CObject3D* object;  // owned
  CVertexBuffer* buffer;
  CVertexBuffer* buffer2;
  CMap<int, BASIC3D_KEY> keys;  // by frame number
  BASIC3D_FRAME* frames;  // per-frame data (new[]), owned
  int frameCount;
  CMatrix keyMatrix, keyRotation, objectMatrix, objectRotation, pivotTranslation, pivotRotation, localMatrix,
      localRotation, worldMatrix, animMatrix, animRotation, rootMatrix;
  CVector position;
  CQuaternion rotation;
  CVector scaling;
  CVector position2;
  CQuaternion rotation2;
  CVector scaling2;
  int firstFrame, lastFrame;
  int level;
  int animInfo, animFrames;
  unsigned char secondTexture;
  CList<BASIC3D_Limb*> limbRefs;  // not owned
  CList<BASIC3D_Cluster> clusters;
  CVector fbxVectors[4];
  unsigned char fbxFlag;
  long long ModelId;
  CTree* tree;  // not owned
  CNode* nodes[BASIC3D_MESH_NODES];

  // Every field gets a value, so a mesh that a look-up of a missing key adds is a
  // plain root without geometry.
  BASIC3D_Mesh();
  BASIC3D_Mesh(const BASIC3D_Mesh&) = delete;
  BASIC3D_Mesh& operator=(const BASIC3D_Mesh&) = delete;
  ~BASIC3D_Mesh();
  // Releases frames, object, buffers, name, keys, clusters and limb references.
  void Release();

  BASIC3D_Limb* GetLimb(const char* name);
  BASIC3D_Limb* GetLimbById(long long id);
  BASIC3D_Cluster* GetCluster(const char* name);
  BASIC3D_Cluster* GetClusterById(long long id);

  // Fills every frame between consecutive key frames with interpolated keys.
  void SetKeys();
  // Reads a mesh header from the name on: name, parent, both poses.
  void Affect(CDataReader* r);
};

class BASIC3D {
 public:
  unsigned char smoothing = 0;
  C3DAPIBASE* render = nullptr;
  CList<BASIC3D_MATERIAL> materials;
  CList<BASIC3D_TEXTURE> textures;
  CMap<int, BASIC3D_Mesh> meshes;
  CList<BASIC3D_Limb*> limbs;  // owned records
  int info[3] = {0, 0, 0};
  int whiteTexture = 0;
  unsigned char flags[8] = {1, 1, 1, 0, 0, 0, 0, 0};
  char textureGroup[512] = {0};
  float globalSettings[32] = {0};
  int globalSettingCount = 0;

  BASIC3D() = default;
  BASIC3D(const BASIC3D&) = delete;
  BASIC3D& operator=(const BASIC3D&) = delete;
  ~BASIC3D() { Free(); }

  // Find-or-add by key: a missing key appends a new mesh.
  BASIC3D_Mesh* GetMeshByKey(int key) { return &meshes[key]; }

  BASIC3D_Mesh* GetMesh(const char* name);
  BASIC3D_MATERIAL* GetMaterial(int id);
  BASIC3D_TEXTURE* GetTexture(int id);
  BASIC3D_Limb* GetLimb(const char* name);
  BASIC3D_Limb* GetLimbById(long long id);
  BASIC3D_Mesh* GetMeshFromLimb(const char* name);

  void SetFlag(int index, int value);
  void ToggleSmoothing() { smoothing = smoothing ? 0 : 1; }
  void ToggleSmoothing(bool on) { smoothing = on ? 1 : 0; }

  void DoStuffs(int number, const char* folder);
  void DoStuffs(const char* group, const char* folder);
  void UndoStuffs();
  void Free();

  // .3d model files: Load appends a file of any of the three layouts, Save writes
  // the chunked layout (options: 1 fast packing, 2 no vertex animation, 4 no
  // meshes, textures or materials).
  void Load(const char* path);
  void LoadBASIC3D(const char* path);
  void Save(const char* path, int options);
  void Save(const char* path) { Save(path, 0); }

  // Evaluation at a frame and its fraction of the way to the next.
  void ComputeFrame(int frame, float fraction);
  void SetKeyframer();
  void CalculateVertexBuffers(unsigned int options);
  void UpdateVertexBuffers();
  void FreeVertexBuffers();

  // Geometry of every mesh with an object, in map order, in other packages'
  // formats; a file that cannot be written completely is left as it was.
  void Save3DS(const char* path);
  void SaveASC(const char* path);
  // Leaves every written object with its faces turned over.
  void SaveX(const char* path);
};

// Adds or replaces the mesh with key id: a copy of obj with the placement m baked
// into its vertices, under a copy of name.
BASIC3D_Mesh* ADD2BASIC3D(BASIC3D* model, int id, const char* name, CObject3D* obj, CMatrix m);
// The same taking obj: its records become the mesh's, with no copy made, and
// obj is deleted (also when nothing is added).
BASIC3D_Mesh* ADD2BASIC3DTaking(BASIC3D* model, int id, const char* name, CObject3D* obj, CMatrix m);
// ADD2BASIC3DTaking of an object that is not packed, whose vertices already hold
// the placement (Apply(m, m without its move) done) and whose faces point at
// its vertices.
BASIC3D_Mesh* ADD2BASIC3DTakingPlaced(BASIC3D* model, int id, const char* name, CObject3D* obj);
// Appends a material and a texture record naming fileName, both numbered id.
void ADD2BASIC3DMATERIAL(BASIC3D* model, int id, const char* fileName);
// A texture of that file (options 1 and 1) and a white material on it, both
// numbered id; `used` marks the texture as used.
void BASIC3D_AddWhiteMaterial(BASIC3D* model, int id, const char* fileName, unsigned char used);
