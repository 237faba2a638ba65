// Binary FBX 7400 export of a scene: every world and added object as a mesh
// model with its geometry, every texture slot a face uses as a material, a file
// texture and a video holding its PNG, and, for a single world object with a
// bone tree, its limbs, bind pose, skin clusters and one take.
#pragma once

#include <string>
#include <vector>

class CObject3D;
class CNode;
class QEL;
struct fbxnode;

enum {
  FBX_EXPORT_SLOTS = 448,
  FBX_EXPORT_MAX_BONES = 1024,  // a larger tree exports without bones
  FBX_EXPORT_MAX_KEYS = 1023,   // the take's last key number is cut to this
};

// Writes the scene to path through a temporary file renamed over it when whole:
// false, with a log line, when the document could not be written (nothing is left
// at path then). With textureFiles every exported texture is also saved beside
// the document as texture_<base name>_<k>.png; the videos embed those files.
bool ExportFBX(const char* path, QEL& scene, bool textureFiles = true);
// ExportFBX for the export hook.
void SaveFBX(const char* path, QEL* scene);

// FBX time units of one key step (a quarter of a second) and of the take of a
// scene without keys.
const long long FBX_KEY_STEP = 11546539500LL;
const long long FBX_EMPTY_TAKE = 46186158000LL;
// The take length for the last key number N (cut to 0..FBX_EXPORT_MAX_KEYS).
long long FBXTakeLength(int N);

// Writer state shared by the document and the object records; overwritten by
// every export.
extern float EXPORT_FBX_SCALING;  // applied to positions in bone axes
extern std::string dir_fbx_export;
extern int fbx_textures_corres[FBX_EXPORT_SLOTS];  // slot -> texture number, -1 not exported
extern std::vector<std::string> fbx_tex_filenames;  // texture number -> bare file name
extern long long fbx_material[FBX_EXPORT_SLOTS], fbx_texture[FBX_EXPORT_SLOTS], fbx_video[FBX_EXPORT_SLOTS];
struct FBXExportPair {
  long long geometry;
  long long model;
};
extern std::vector<FBXExportPair> fbx_export_OO;  // geometry n and model n of the scene's objects
extern int n_fbx_export_OO;
extern std::vector<long long> fbx_export_limb, fbx_export_nodeattr;  // per exported bone
extern int n_fbx_export_limb, n_fbx_export_nodeattr;

// Object records, each a new node for "Objects" with its id drawn and kept in the
// tables above. Mesh axes map (x, y, z) to (x, z, -y); bone axes to (-x, -y, z)
// times EXPORT_FBX_SCALING. An impostor takes the geometry of the added object of
// scene it stands for (scene may be null: its own). Faces with a corner outside
// the vertices are left out.
fbxnode* ExportObj(CObject3D* obj, bool reverse, bool impostor, bool boneAxes, QEL* scene);
fbxnode* ExportModel(CObject3D* obj);
fbxnode* ExportLimb(CNode* bone);
fbxnode* ExportNodeAttrib(const char* name, const char* type);
fbxnode* Material(int k);
fbxnode* Texture(int k);
fbxnode* Video(int k);
// Records built but not exported.
fbxnode* ExportNull();
fbxnode* ExportDisplayMesh();
fbxnode* ExportDisplayLimb();

// Record helpers: a new child of parent (or a free node for a null parent), and
// properties appended to a node, each counted in NumProperties.
fbxnode* fbxChild(fbxnode* parent, const char* name);
void fbxS(fbxnode* n, const char* text);
void fbxI(fbxnode* n, int v);
void fbxL(fbxnode* n, long long v);
void fbxD(fbxnode* n, double v);
void fbxC(fbxnode* n, char v);
void fbxR(fbxnode* n, const void* bytes, int length);
void fbxArrayD(fbxnode* n, const double* v, int count);
void fbxArrayF(fbxnode* n, const float* v, int count);
void fbxArrayI(fbxnode* n, const int* v, int count);
void fbxArrayL(fbxnode* n, const long long* v, int count);
// A "Matrix"-like child: the 16 values of the identity with translation (x, y, z).
fbxnode* fbxTranslationMatrix(fbxnode* parent, const char* name, double x, double y, double z);
