// glTF 2.0 import: the JSON text form with its external buffer file. The
// unskinned geometry of the scene becomes one mesh object, "FIXED" (key 666),
// turned a quarter turn about X and centred on its first primitive; the images
// that materials name become the model's textures and materials, numbered by
// image. Each skin gives one mesh object, "SKIN(title_s)" (key s), with its bone
// tree (a skin without "skeleton" is rooted at its joints' root), skin weights
// and the animations baked into per-frame bone keys; a file that animates nodes
// without any skin gives "SCENE(title_0)", whose bones are the nodes. A file
// with a skin of more than 128 joints is reported, and its trees of 256
// entries or more are reduced below 256 bones.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <string>
#include <vector>

#include "foundation/matrix.h"

class BASIC3D;
class CObject3D;
class CTree;

// Reads a whole outside file (the buffer file) into out; false when it cannot.
typedef bool (*GltfReadFileFunction)(const char* path, std::vector<unsigned char>* out);
// Unset, files are read from disk with the 1 GiB cap of ReadWholeFile.
extern GltfReadFileFunction GltfReadFileHook;
// When true (the default), a document that needs the white texture gets its
// 16 x 16 "diffuse.png" made, kept in the import's private folder
// (formats/importmedia.h), never beside the document.
extern bool GltfWriteWhiteTexture;

// Status 0 when the file was read (also without any usable geometry), 1 when
// it cannot be read or is not whole (its text cut short, its buffer file
// missing or shorter than it says, a primitive's data outside the buffer):
// the reason goes to the log.
int GLTF_Load(const char* path, BASIC3D* model);
// The same for a document in memory; folder is where its buffer file, images
// and the generated white texture live ("" for the current folder).
int GLTF_LoadMemory(const char* text, size_t size, const char* folder, BASIC3D* model);

// The document tables that the import builds from (the scanning layer).
namespace gltf {

struct Accessor {
  int bufferView = -1;
  long long byteOffset = 0;
  int componentType = -1;
  int count = -1;
  char type[16] = {0};
};

struct BufferView {
  int buffer = -1;
  long long byteLength = -1;
  long long byteOffset = 0;
  long long byteStride = 4;
  long long target = -1;
  char name[128] = {0};
};

struct Primitive {
  int normal = -1, position = -1, tangent = -1, texcoord0 = -1, texcoord1 = -1, joints0 = -1, weights0 = -1,
      indices = -1;
  int material = -1;
  int skin = -1;
  int mesh = -1;  // the mesh that holds it
};

struct Image {
  std::string path;
  int id = -1;
};

struct Node {
  std::vector<int> children;
  float translation[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  float rotation[4] = {1, 0, 0, 0};  // s, x, y, z
  int skin = -1;
  int mesh = -1;
  char name[32] = {0};
};

struct Skin {
  std::vector<int> joints;  // node of each joint
  int skeleton = -1;
  int inverseBind = -1;  // accessor of the inverse bind matrices
};

// One animation channel: the sampler of a node's translation (slot 0), rotation
// (1) or scale (2).
struct Channel {
  int node, slot, sampler;
};

struct Animation {
  std::string name;
  std::vector<Channel> channels;
  std::vector<std::pair<int, int>> samplers;  // input (times), output (values) accessors
};

// Capacities: larger documents keep their first records.
enum {
  kMaxAccessors = 32768,
  kMaxBufferViews = 32768,
  kMaxPrimitives = 32768,
  kMaxImages = 2048,
  kMaxMaterials = 2048,
  kMaxNodes = 2048,
  kMaxChildren = 127,
  kMaxSkins = 32,
  kMaxJoints = 1024,        // joints kept a skin
  kReportedJoints = 128,    // a skin with more is reported
  kMaxAnimations = 256,     // later animations are ignored
  kMaxSamplers = 2048,      // samplers an animation
  kMaxFrames = 8192,        // frames of all animations laid end to end
  kReducedTree = 256,       // trees of this many entries or more are reduced below it
};

struct Document {
  const char* text = nullptr;  // zero-terminated
  int length = 0;
  std::string folder;
  std::vector<Accessor> accessors;
  std::vector<BufferView> bufferViews;
  std::vector<Primitive> primitives;
  std::vector<Image> images;
  std::vector<int> materialImage;  // image per material, -1 none
  std::vector<Node> nodes;
  int nMeshes = 0;
  int textureCounter = 0;
  int whiteImage = -1;
  bool nodeOverflow = false;
  std::vector<Skin> skins;
  bool oversizedSkin = false;  // some skin has more than kReportedJoints joints
  std::vector<Animation> animations;
  // No skin with a skeleton but animations: one skin of all nodes, skeleton 0.
  bool sceneMode = false;
  std::string binUri;
  long long binLength = -1;
  std::string title;
};

// Scanning devices on text[0, length) (text zero-terminated at length).
// Position just after the quoted key at brace depth 1, or -1.
int TopKey(const char* text, int length, const char* quotedKey);
// Position just after the first occurrence of the quoted key (followed by a colon) in [start, end), or -1.
int FindKey(const char* text, int start, int end, const char* quotedKey);
// The number after the key in [start, end): JSON grammar (sign, digits,
// fraction, exponent with e or E and a sign); false when absent.
bool GetNumber(const char* text, int start, int end, const char* quotedKey, double* out);
int GetInt(const char* text, int start, int end, const char* quotedKey);  // -1 when absent
// The quoted text after the key, up to its closing quote (\", \\ and \/ decoded, other escapes kept);
// "" when absent.
std::string GetStr(const char* text, int start, int end, const char* quotedKey);
// Objects of the array that starts at or after pos (its '[' first): each [start, end) with
// end just after the matching '}'. Stops at the array's ']' or at limit.
std::vector<std::pair<int, int>> ArrayObjects(const char* text, int pos, int limit);

// Fills every table from the document text; text must stay alive while doc is used.
void Parse(Document* doc, const char* text, int length, const char* folder);

// Local matrix of a node: scale, then rotation, then translation.
CMatrix LocalMatrix(const Node& n);
// World matrices of every node under parent, from node 0, then from the other
// roots; a node reached twice keeps its first placement.
std::vector<CMatrix> WorldMatrices(const Document& doc, const CMatrix& parent);
// Float data of an accessor with n components (normalised integers scaled);
// empty when the buffer does not hold all of it.
std::vector<float> AccessorFloats(const Document& doc, const std::vector<unsigned char>& bin, int accessor, int n,
                                  int* count);

// Builds the bone tree of skin s for obj, whose vertex bone slots name nodes,
// and rewrites the slots to joint numbers. The animations become the bones'
// keys, one a frame. Null when the skin has no skeleton node. The pivots of the
// nodes (pivots, one per node) carry over from one skin to the next.
CTree* CreateTree(const Document& doc, const std::vector<unsigned char>& bin, int s, CObject3D* obj,
                  std::vector<CVector>* pivots);

}  // namespace gltf
