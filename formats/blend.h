// Blender files (.blend): the reader BLENDER gives typed access to the stored
// structures through the file's own layout catalogue, extracts triangulated
// meshes with mapping, skin weights, materials, images and one armature, and
// BLENDER_Load turns them into the interchange model.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint64_t

#include <memory>
#include <string>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"

class BASIC3D;

// Limits of the reader's tables; each keeps its first entries and logs the rest.
enum {
  BLEND_LINKS = 4096,
  BLEND_MESHES = 2048,
  BLEND_TABLE = 1024,  // excluded images, MTex pairs, textures, materials, images, packed pictures
  BLEND_TEXTURE_NAMES = 288,
  BLEND_IMAGE_POSITIONS = 256,
  BLEND_BONE_RECORDS = 512,
  BLEND_BONES_KEPT = 256,  // a 257th bone drops the armature
  BLEND_GROUPS = 1024,
  BLEND_NAME_CHARS = 263,
  BLEND_TYPE_CHARS = 255,
  BLEND_PATH_CHARS = 1023,
  BLEND_TREE_BONES = 191,  // skinned meshes with more bones are not imported
  BLEND_WELD_FACES = 16383,
};

// One block header; data points into the file image.
struct BLENDCHUNCK {
  char code[5];
  int length;
  uint64_t oldAddress;
  int sdnaIndex;
  int count;
  const unsigned char* data;
};

// One catalogue structure: per field its name and type index, byte offset and size.
struct BLENDStruct {
  int type;
  int size;
  std::vector<int> names;
  std::vector<int> types;
  std::vector<int> offsets;
  std::vector<int> sizes;
  int fieldCount;
};

struct BLENDType {
  std::string name;  // at most 255 characters
  int length;
};

struct BLENDLink {
  uint64_t address;
  uint64_t next;
  uint64_t prev;
};

struct BLENDBone {
  char name[128];
  uint64_t address;
  uint64_t parentAddress;
  BLENDBone* parentBone;
  int parent;
  int deforms;
  CVector armHead;
  CVector pivot;
};

class BLENDArmature {
 public:
  uint64_t activeBoneAddress = 0;
  uint64_t objectAddress = 0;
  BLENDBone* root = nullptr;
  int rootIndex = -1;
  int activeIndex = -1;
  CVector meshLocation{0, 0, 0};
  CVector offset{0, 0, 0};
  CVector rotation{0, 0, 0};  // radians
  CVector scale{1, 1, 1};
  std::vector<BLENDBone> bones;  // grows with the bones read, at most BLEND_BONE_RECORDS
  int boneCount = 0;
  int maxDepth = 0;

  // Parents (a parent link that would close a loop is cut), pivots and the root.
  void calcptrs();
  // Raises maxDepth to at least depth and recurses into the children of bone;
  // never deeper than the bone count, so a parent loop ends.
  void recurs(int depth, int bone);
};

struct BLENDFace {
  int a, b, c;
  int texture;
};

struct BLENDSkin {
  int groups[4];
  float weights[4];
};

struct BLENDMesh {
  uint64_t meshAddress = 0;
  std::vector<CVector> positions;
  std::vector<CVector2> uvs;
  std::vector<BLENDFace> faces;
  std::vector<BLENDSkin> skin;
  BLENDArmature* armature = nullptr;  // the reader's armature, not owned
  uint64_t parentAddress = 0;
  uint64_t objectAddress = 0;
  int parent = -1;
  int faceCount = 0, vertexCount = 0, sourceVertexCount = 0;
  CVector location{0, 0, 0};
  CVector rotation{0, 0, 0};  // degrees
  CVector scale{1, 1, 1};
  CMatrix world;
  CMatrix parentInverse;

  BLENDMesh();
};

struct BLENDPackedImage {
  uint64_t address;
  const unsigned char* data;
  int length;
  int kind;  // 0 TGA, 1 PNG, 2 JPEG, 3 BMP, 4 DDS
};

struct BLENDMTex {
  uint64_t mtexAddress;
  uint64_t texAddress;
};

class BLENDER {
 public:
  int version = 0;
  int bigEndian = 0;
  int pointerSize = 8;
  int fileSize = 0;
  const unsigned char* fileData = nullptr;
  int cursor = 12;
  std::vector<BLENDStruct> structs;
  int structCount = 0;
  std::vector<BLENDType> types;
  int typeCount = 0;
  std::vector<std::string> names;  // at most 263 characters each
  int nameCount = 0;
  BLENDCHUNCK current = {};
  std::vector<BLENDCHUNCK> chunks;
  int chunkCount = 0;
  std::vector<BLENDLink> links;
  int linkCount = 0;

  std::vector<BLENDMesh> meshRecords;
  int meshCount = 0;

  std::vector<uint64_t> excludedImages;
  int excludedCount = 0;
  std::vector<BLENDMTex> mtexTable;
  int mtexCount = 0;
  std::vector<uint64_t> texAddresses;
  int texCount = 0;
  std::vector<uint64_t> materialAddresses;
  std::vector<int> materialTextures;
  int materialCount = 0;
  int imageCount = 0;
  std::vector<uint64_t> imageAddresses;
  std::vector<std::string> textureNames;  // BLEND_TEXTURE_NAMES slots during a read
  std::unique_ptr<BLENDArmature> armature;

  char stringValue[1024] = {0};

  // The pictures packed in the file are kept in the import's private folder
  // (formats/importmedia.h), never beside the file; with keepPictures false
  // none is kept. keptPictures holds the copy of each image slot ("" none); a
  // copy that no texture record took goes with Free. The report of the read
  // (the file, the pictures missing) goes to the log.
  bool keepPictures = true;
  std::vector<std::string> keptPictures;  // BLEND_TEXTURE_NAMES slots during a read

  // Reads the file; false when it cannot be read or is not a Blender file this
  // reader takes (little-endian, "_" or "-" addresses, a catalogue, every block
  // within the file and its structures within their block).
  bool Read(const char* path);
  // The same on bytes in memory that outlive the reader's use of them; path
  // names the file in the report.
  bool ReadMemory(const unsigned char* data, size_t size, const char* path);

  int ReadChunk(BLENDCHUNCK* chunk);
  uint32_t cnv(const unsigned char* p) const;
  uint16_t cnv2(const unsigned char* p) const;
  uint64_t pcnv(const unsigned char* p) const;
  static bool isPointer(const char* name);
  static long long getNB(const char* name);
  int WitchStruct(const char* typeName) const;
  int OffsetInStruct(int s, const char* name) const;
  int OffsetInStructStrictName(int s, const char* name) const;

  // Typed reads of one field of the structure s stored at data; a missing field,
  // or one that lies outside the current block, reads 0 ("" for strValue).
  int Value(int s, const unsigned char* data, const char* name);
  int uiValue(int s, const unsigned char* data, const char* name) { return Value(s, data, name); }
  int charValue(int s, const unsigned char* data, const char* name);
  int shortValue(int s, const unsigned char* data, const char* name);
  int sValue(int s, const unsigned char* data, const char* name);
  float fValue(int s, const unsigned char* data, const char* name);
  uint64_t ulValue(int s, const unsigned char* data, const char* name);
  CVector VectorValue(int s, const unsigned char* data, const char* name);
  CVector EulersValue(int s, const unsigned char* data, const char* name);
  CMatrix Matrix(int s, const unsigned char* data, const char* name);
  CMatrix Matrix3x3(int s, const unsigned char* data, const char* name);
  const char* strValue(int s, const unsigned char* data, const char* name);

  int registerLink(uint64_t address, uint64_t next, uint64_t prev);
  int getNumLink(uint64_t address) const;
  int getLinkNext(uint64_t value) const;
  int getLinkPrev(uint64_t value) const;

  int getDefMat(uint64_t address) const;
  int getImage(uint64_t address) const;
  int getMat(uint64_t address);
  int getMatTest(uint64_t address) const;
  int getMTex(uint64_t address) const;

  // Writes "<typeName>.txt" in the current folder: the layout of that structure.
  void logStruct(const char* typeName);
  // Releases everything a read holds.
  void Free();

  // Type name of a block's structure ("Link" for raw blocks), "" when unknown;
  // the structure index used to read it in *s.
  const char* BlockType(const BLENDCHUNCK& chunk, int* s) const;

 private:
  std::vector<unsigned char> ownedFile;
  std::vector<BLENDPackedImage> packedImages;
  std::vector<int> imageTextures;
  int mtexOffset = -1;
  int armatureBlocks = 0;
  int groupsSeen = 0;
  int linkStruct = 0;
  std::string report;
  bool reportFull[12] = {};

  bool Structure(const unsigned char* data, size_t size);
  bool ReadCatalogue(const BLENDCHUNCK& dna);
  bool CheckBlocks();
  void EmbeddedImageTest(const BLENDCHUNCK& chunk);
  const unsigned char* Field(int s, const unsigned char* data, const char* name, int need, bool strict);
  void TableFull(int table, const char* what);

  // Extraction steps, in the order Read runs them.
  void MaterialTextureField();
  void LinkWalk();
  void ImageWalk();
  void MaterialWalk();
  void MeshWalk();
  void TrimLeadingBones();
  void ObjectWalk();
  void MergeSkinned();
  void ResolveParents();
};

// The one reader the Blender import uses.
extern BLENDER blend;

// World matrices of the records below parentIndex, each its local matrix times
// its parent's world.
void recursBlend(int parentIndex, CMatrix* locals);

// Reads the file into the model (appending): one texture and material per
// material of the file, one mesh per mesh record (a skinned one with its bone
// tree, which the caller releases with ReleaseImportTrees). 0 when the file was
// read, 1 when it is not a Blender file this reader takes (nothing added).
int BLENDER_Load(const char* path, BASIC3D* model);
// The textures of the pictures packed in the file name their kept copies. The
// same on bytes in memory, keeping the packed pictures only with keepPictures.
int BLENDER_LoadMemory(const void* data, size_t size, BASIC3D* model, bool keepPictures);
