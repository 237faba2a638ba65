// FBX export document: the preparation pass (paths, texture numbering, PNG
// files), the frame records, the definitions with their property templates, the
// object order, the connections, the take and the checked write.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/fbx_export.h"
#include "formats/fbx_node.h"
#include "foundation/debuglog.h"  // Required for: Logg
#include "foundation/globals.h"   // Required for: KEYFRAMER_KEYNUM
#include "image/imagedata.h"      // Required for: CFileReplace, IMAGE_DATAS
#include "image/png.h"            // Required for: SAVE_PNG
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/rotations.h"  // Required for: CNVEulers
#include "render/textureslot.h"         // Required for: TextureSlot
#include "scene/qel.h"

namespace {

const char* const fbxwrite_TAKE = "Velmora Take";
const unsigned char fbxwrite_FILEID[16] = {0x28, 0xb3, 0x2a, 0xeb, 0xb6, 0x24, 0xcc, 0xc2,
                                           0xbf, 0xc8, 0xb0, 0x2a, 0xa9, 0x2b, 0xfc, 0xf1};

fbxnode* ChildI(fbxnode* parent, const char* name, int v) {
  fbxnode* n = fbxChild(parent, name);
  fbxI(n, v);
  return n;
}

fbxnode* ChildS(fbxnode* parent, const char* name, const char* text) {
  fbxnode* n = fbxChild(parent, name);
  fbxS(n, text);
  return n;
}

fbxnode* ChildL(fbxnode* parent, const char* name, long long v) {
  fbxnode* n = fbxChild(parent, name);
  fbxL(n, v);
  return n;
}

// Template rows of the kinds the property tables use.
void Bool(fbxnode* p, const char* name, int v) { addstring4I(p, name, "bool", "", "", v); }
void Enum(fbxnode* p, const char* name, int v) { addstring4I(p, name, "enum", "", "", v); }
void Int(fbxnode* p, const char* name, int v) { addstring4I(p, name, "int", "Integer", "", v); }
void Num(fbxnode* p, const char* name, double v) { addstring4F(p, name, "double", "Number", "", v); }
void Vec(fbxnode* p, const char* name, double x, double y, double z) { addvectorAV(p, name, x, y, z); }
void Time(fbxnode* p, const char* name, long long v) { addstring4L(p, name, "KTime", "Time", "", v); }
void RGB(fbxnode* p, const char* name, double r, double g, double b) {
  addstring4XYZ(p, name, "ColorRGB", "Color", "", r, g, b);
}

void BoolRows(fbxnode* p, const char* const* names, int n, int v) {
  for (int i = 0; i < n; ++i) Bool(p, names[i], v);
}
void NumRows(fbxnode* p, const char* const* names, int n, double v) {
  for (int i = 0; i < n; ++i) Num(p, names[i], v);
}

void TemplateNode(fbxnode* p) {
  Enum(p, "QuaternionInterpolate", 0);
  for (const char* n : {"RotationOffset", "RotationPivot", "ScalingOffset", "ScalingPivot"}) Vec(p, n, 0, 0, 0);
  Bool(p, "TranslationActive", 0);
  Vec(p, "TranslationMin", 0, 0, 0);
  Vec(p, "TranslationMax", 0, 0, 0);
  static const char* const tlim[] = {"TranslationMinX", "TranslationMinY", "TranslationMinZ",
                                     "TranslationMaxX", "TranslationMaxY", "TranslationMaxZ"};
  BoolRows(p, tlim, 6, 0);
  Enum(p, "RotationOrder", 0);
  Bool(p, "RotationSpaceForLimitOnly", 0);
  static const char* const stiff[] = {"RotationStiffnessX", "RotationStiffnessY", "RotationStiffnessZ"};
  NumRows(p, stiff, 3, 0);
  Num(p, "AxisLen", 10);
  Vec(p, "PreRotation", 0, 0, 0);
  Vec(p, "PostRotation", 0, 0, 0);
  Bool(p, "RotationActive", 0);
  Vec(p, "RotationMin", 0, 0, 0);
  Vec(p, "RotationMax", 0, 0, 0);
  static const char* const rlim[] = {"RotationMinX", "RotationMinY", "RotationMinZ",
                                     "RotationMaxX", "RotationMaxY", "RotationMaxZ"};
  BoolRows(p, rlim, 6, 0);
  Enum(p, "InheritType", 0);
  Bool(p, "ScalingActive", 0);
  Vec(p, "ScalingMin", 0, 0, 0);
  Vec(p, "ScalingMax", 1, 1, 1);
  static const char* const slim[] = {"ScalingMinX", "ScalingMinY", "ScalingMinZ",
                                     "ScalingMaxX", "ScalingMaxY", "ScalingMaxZ"};
  BoolRows(p, slim, 6, 0);
  Vec(p, "GeometricTranslation", 0, 0, 0);
  Vec(p, "GeometricRotation", 0, 0, 0);
  Vec(p, "GeometricScaling", 1, 1, 1);
  static const char* const damp[] = {"MinDampRangeX",    "MinDampRangeY",    "MinDampRangeZ",   "MaxDampRangeX",
                                     "MaxDampRangeY",    "MaxDampRangeZ",    "MinDampStrengthX", "MinDampStrengthY",
                                     "MinDampStrengthZ", "MaxDampStrengthX", "MaxDampStrengthY", "MaxDampStrengthZ"};
  NumRows(p, damp, 12, 0);
  static const char* const pref[] = {"PreferedAngleX", "PreferedAngleY", "PreferedAngleZ"};
  NumRows(p, pref, 3, 0);
  addstring4(p, "LookAtProperty", "object", "", "");
  addstring4(p, "UpVectorProperty", "object", "", "");
  Bool(p, "Show", 1);
  Bool(p, "NegativePercentShapeSupport", 1);
  Int(p, "DefaultAttributeIndex", -1);
  Bool(p, "Freeze", 0);
  Bool(p, "LODBox", 0);
  addstring4XYZ(p, "Lcl Translation", "Lcl Translation", "", "A", 0, 0, 0);
  addstring4XYZ(p, "Lcl Rotation", "Lcl Rotation", "", "A", 0, 0, 0);
  addstring4XYZ(p, "Lcl Scaling", "Lcl Scaling", "", "A", 1, 1, 1);
  addstring4F(p, "Visibility", "Visibility", "", "A", 1);
  addstring4I(p, "Visibility Inheritance", "Visibility Inheritance", "", "", 1);
}

void TemplateStack(fbxnode* p) {
  addstring5(p, "Description", "KString", "", "", "");
  for (const char* n : {"LocalStart", "LocalStop", "ReferenceStart", "ReferenceStop"}) Time(p, n, 0);
}

void TemplateLayer(fbxnode* p) {
  addstring4F(p, "Weight", "Number", "", "A", 100);
  Bool(p, "Mute", 0);
  Bool(p, "Solo", 0);
  Bool(p, "Lock", 0);
  RGB(p, "Color", 0.8, 0.8, 0.8);
  Enum(p, "BlendNode", 0);
  Enum(p, "RotationAccumulationMode", 0);
  Enum(p, "ScaleAccumulationMode", 0);
  addstring4L(p, "BlendModeBypass", "ULongLong", "", "", 0);
}

void TemplateSkeleton(fbxnode* p) {
  RGB(p, "Color", 0.8, 0.8, 0.8);
  Num(p, "Size", 100);
  addstring4F(p, "LimbLength", "double", "Number", "H", 1);
}

void TemplateMesh(fbxnode* p) {
  RGB(p, "Color", 0.8, 0.8, 0.8);
  Vec(p, "BBoxMin", 0, 0, 0);
  Vec(p, "BBoxMax", 0, 0, 0);
  Bool(p, "Primary Visibility", 1);
  Bool(p, "Casts Shadows", 1);
  Bool(p, "Receive Shadows", 1);
}

void TemplatePhong(fbxnode* p) {
  addstring5(p, "ShadingModel", "KString", "", "", "Phong");
  Bool(p, "MultiLayer", 0);
  addcolorA(p, "Emissive", 0, 0, 0);
  Num(p, "EmissiveFactor", 1);
  addcolorA(p, "Ambient", 0.2, 0.2, 0.2);
  Num(p, "AmbientFactor", 1);
  addcolorA(p, "Diffuse", 0.8, 0.8, 0.8);
  Num(p, "DiffuseFactor", 1);
  Vec(p, "Bump", 0, 0, 0);
  Vec(p, "NormalMap", 0, 0, 0);
  Num(p, "BumpFactor", 1);
  addcolorA(p, "Transparent", 0.8, 0.8, 0.8);
  Num(p, "TransparencyFactor", 0);
  RGB(p, "DisplacementColor", 0.8, 0.8, 0.8);
  Num(p, "DisplacementFactor", 0);
  RGB(p, "VectorDisplacementColor", 0.8, 0.8, 0.8);
  Num(p, "VectorDisplacementFactor", 0);
  addcolorA(p, "Specular", 0.8, 0.8, 0.8);
  Num(p, "SpecularFactor", 0);
  addstring4F(p, "ShininessExponent", "Number", "", "A", 20);
  addcolorA(p, "Reflection", 0.8, 0.8, 0.8);
  Num(p, "ReflectionFactor", 0);
}

void TemplateFileTexture(fbxnode* p) {
  Enum(p, "TextureTypeUse", 0);
  addstring4F(p, "Texture alpha", "Number", "", "A", 1);
  Enum(p, "CurrentMappingType", 0);
  Enum(p, "WrapModeU", 0);
  Enum(p, "WrapModeV", 0);
  Bool(p, "UVSwap", 0);
  Bool(p, "PremultiplyAlpha", 1);
  addvectorA(p, "Translation", 0, 0, 0);
  addvectorA(p, "Rotation", 0, 0, 0);
  addvectorA(p, "Scaling", 1, 1, 1);
  addvectorA(p, "TextureRotationPivot", 0, 0, 0);
  addvectorA(p, "TextureScalingPivot", 0, 0, 0);
  Enum(p, "CurrentTextureBlendMode", 1);
  addstring5(p, "UVSet", "KString", "", "", "default");
  Bool(p, "UseMaterial", 0);
  Bool(p, "UseMipMap", 0);
}

void TemplateVideo(fbxnode* p) {
  Bool(p, "ImageSequence", 0);
  Int(p, "ImageSequenceOffset", 0);
  Num(p, "FrameRate", 0);
  Int(p, "LastFrame", 0);
  Int(p, "Width", 0);
  Int(p, "Height", 0);
  addstring5(p, "Path", "KString", "XRefUrl", "", "");
  Int(p, "StartFrame", 0);
  Int(p, "StopFrame", 0);
  Num(p, "PlaySpeed", 0);
  Time(p, "Offset", 0);
  Enum(p, "InterlaceMode", 0);
  Bool(p, "FreeRunning", 0);
  Bool(p, "Loop", 0);
  Enum(p, "AccessMode", 0);
}

void TemplateCurveNode(fbxnode* p) { addstring4(p, "d", "Compound", "", ""); }

void ObjectType(fbxnode* defs, const char* kind, int count, const char* cls, void (*fill)(fbxnode*)) {
  fbxnode* t = ChildS(defs, "ObjectType", kind);
  ChildI(t, "Count", count);
  if (!cls) return;
  fbxnode* pt = ChildS(t, "PropertyTemplate", cls);
  fill(fbxChild(pt, "Properties70"));
}

fbxnode* HeaderExtension() {
  fbxnode* h = fbxChild(nullptr, "FBXHeaderExtension");
  ChildI(h, "FBXHeaderVersion", 1003);
  ChildI(h, "FBXVersion", FBX_VERSION);
  ChildI(h, "EncryptionType", 0);
  fbxnode* ts = fbxChild(h, "CreationTimeStamp");
  ChildI(ts, "Version", 1000);
  ChildI(ts, "Year", 1970);
  ChildI(ts, "Month", 1);
  ChildI(ts, "Day", 1);
  ChildI(ts, "Hour", 10);
  ChildI(ts, "Minute", 0);
  ChildI(ts, "Second", 0);
  ChildI(ts, "Millisecond", 0);
  ChildS(h, "Creator", "Velmora Software FBX Exporter 1.0");
  fbxnode* si = fbxChild(h, "SceneInfo");
  fbxS(si, "GlobalInfo");
  fbxS(si, "UserData");
  ChildS(si, "Type", "UserData");
  ChildI(si, "Version", 100);
  fbxnode* md = fbxChild(si, "MetaData");
  ChildI(md, "Version", 100);
  for (const char* n : {"Title", "Subject", "Author", "Keywords", "Revision", "Comment"}) ChildS(md, n, "");
  fbxnode* p = fbxChild(si, "Properties70");
  addstring5(p, "DocumentUrl", "KString", "Url", "", "");
  addstring5(p, "SrcDocumentUrl", "KString", "Url", "", "");
  addstring4(p, "Original", "Compound", "", "");
  addstring5(p, "Original|ApplicationVendor", "KString", "", "", "");
  addstring5(p, "Original|ApplicationName", "KString", "", "", "");
  addstring5(p, "Original|ApplicationVersion", "KString", "", "", "");
  addstring5(p, "Original|DateTime_GMT", "DateTime", "", "", "");
  addstring5(p, "Original|FileName", "KString", "", "", "");
  addstring4(p, "LastSaved", "Compound", "", "");
  addstring5(p, "LastSaved|ApplicationVendor", "KString", "", "", "");
  addstring5(p, "LastSaved|ApplicationName", "KString", "", "", "");
  addstring5(p, "LastSaved|ApplicationVersion", "KString", "", "", "");
  addstring5(p, "LastSaved|DateTime_GMT", "DateTime", "", "", "");
  return h;
}

fbxnode* GlobalSettings(long long T) {
  fbxnode* g = fbxChild(nullptr, "GlobalSettings");
  ChildI(g, "Version", 1000);
  fbxnode* p = fbxChild(g, "Properties70");
  Int(p, "UpAxis", 1);
  Int(p, "UpAxisSign", 1);
  Int(p, "FrontAxis", 2);
  Int(p, "FrontAxisSign", 1);
  Int(p, "CoordAxis", 0);
  Int(p, "CoordAxisSign", 1);
  Int(p, "OriginalUpAxis", 1);
  Int(p, "OriginalUpAxisSign", 1);
  Num(p, "UnitScaleFactor", 1);
  Num(p, "OriginalUnitScaleFactor", 1);
  RGB(p, "AmbientColor", 0, 0, 0);
  addstring5(p, "DefaultCamera", "KString", "", "", "Producer Perspective");
  Enum(p, "TimeMode", 3);
  Time(p, "TimeSpanStart", 0);
  Time(p, "TimeSpanStop", T);
  Num(p, "CustomFrameRate", -1);
  return g;
}

// The "C" link records.
void OO(fbxnode* c, long long child, long long parent) {
  fbxnode* n = ChildS(c, "C", "OO");
  fbxL(n, child);
  fbxL(n, parent);
}

void OP(fbxnode* c, long long child, long long parent, const char* property) {
  fbxnode* n = ChildS(c, "C", "OP");
  fbxL(n, child);
  fbxL(n, parent);
  fbxS(n, property);
}

// The per-bone records of a skinned export.
struct Bone {
  CNode* node;
  int index;  // position among the exported bones
  long long curveNode[2];
  long long curve[2][3];
};

int Parent(const std::vector<Bone>& bones, const std::vector<int>& byId, const CNode* n) {
  if (!n->Prev) return -1;
  const int id = n->Prev->Id;
  if (id < 0 || id >= (int)byId.size()) return -1;
  const int j = byId[(size_t)id];
  return j >= 0 && bones[(size_t)j].node == n->Prev ? j : -1;
}

fbxnode* Curve(long long id, double value, const std::vector<float>& keys, long long T, int N) {
  fbxnode* c = fbxChild(nullptr, "AnimationCurve");
  fbxL(c, id);
  fbxS(c, "");
  fbxS(c, "");
  fbxD(fbxChild(c, "Default"), value);
  ChildI(c, "KeyVer", 4008);
  std::vector<long long> times;
  std::vector<float> values;
  if (N > 0) {
    for (int j = 0; j <= N; ++j) times.push_back((long long)j * T / N);
    values = keys;
  } else {
    times.push_back(0);
    values.push_back((float)value);
  }
  fbxArrayL(fbxChild(c, "KeyTime"), times.data(), (int)times.size());
  fbxArrayF(fbxChild(c, "KeyValueFloat"), values.data(), (int)values.size());
  const int flags = 8456;
  fbxArrayI(fbxChild(c, "KeyAttrFlags"), &flags, 1);
  const unsigned words[4] = {0, 0, 218434821u, 0};
  float data[4];
  memcpy(data, words, sizeof data);
  fbxArrayF(fbxChild(c, "KeyAttrDataFloat"), data, 4);
  const int refs = (int)times.size();
  fbxArrayI(fbxChild(c, "KeyAttrRefCount"), &refs, 1);
  return c;
}

fbxnode* CurveNode(long long id, const char* kind, const CVector& v) {
  fbxnode* n = fbxChild(nullptr, "AnimationCurveNode");
  fbxL(n, id);
  fbxS(n, kind);
  fbxS(n, "");
  fbxnode* p = fbxChild(n, "Properties70");
  addstring4F(p, "d|X", "Number", "", "A", v.x);
  addstring4F(p, "d|Y", "Number", "", "A", v.y);
  addstring4F(p, "d|Z", "Number", "", "A", v.z);
  return n;
}

// Bone values in the file's y-up axes, the scene's y and z negated.
CVector TranslationValue(const CVector& t) { return CVector{t.x, -t.y, -t.z}; }

CVector RotationValue(const CVector& euler, const CQuaternion& q) {
  CVector e;
  CNVEulers(euler, q, &e);
  return CVector{-e.x, e.y, e.z};
}

// The slot's pixels, decoded from its stored copy when they are not in memory.
const TextureSlot* SlotPixels(QEL& scene, int slot) {
  TextureSlot& t = scene.Textures[slot];
  const bool stream = (t.Packed && t.PackedSize > 0) || (t.PackedJ2K && t.PackedJ2KSize > 0);
  if (t.Present && !t.Pixels && stream) scene.UnpackTexture(slot);
  if (!t.Present || !t.Pixels || t.Width <= 0 || t.Height <= 0) return nullptr;
  return &t;
}

void MarkSlots(const CObject3D* o) {
  if (!o || !o->Faces) return;
  for (int i = 0; i < o->nFaces; ++i) {
    const int s = o->Faces[i].nT;
    if (s >= 0 && s < FBX_EXPORT_SLOTS) fbx_textures_corres[s] = 1;
  }
}

// Length of a node list in the file, in 64 bits (the offsets must fit 32).
long long ListLength(const fbxnode* n) {
  long long total = 0;
  for (; n; n = n->Next) {
    total += 13 + n->NameLen + (long long)n->Data.getLength() + n->Data2.getLength();
    for (const fbxnode* c : n->Children) total += ListLength(c);
    if (n->NumChildren > 0 || !strcmp(n->Name, "References")) total += 13;
  }
  return total;
}

}  // namespace

long long FBXTakeLength(int N) {
  if (N > FBX_EXPORT_MAX_KEYS) N = FBX_EXPORT_MAX_KEYS;
  return N > 0 ? (long long)N * FBX_KEY_STEP : FBX_EMPTY_TAKE;
}

bool ExportFBX(const char* path, QEL& scene, bool textureFiles) {
  if (!path || !*path) {
    Logg("fbx", "no file name to export to");
    return false;
  }
  // Directory and base name: the searches stop before the first character.
  const std::string text = path;
  size_t sep = 0;
  for (size_t i = text.size(); i-- > 1;)
    if (text[i] == '/' || text[i] == '\\') {
      sep = i;
      break;
    }
  dir_fbx_export = text.substr(0, sep);
  std::string base = sep ? text.substr(sep + 1) : text;
  for (size_t i = base.size(); i-- > 1;)
    if (base[i] == '.') {
      base.resize(i);
      break;
    }

  const int W = scene.nbWorld > 0 ? scene.nbWorld : 0, A = scene.nbAdded > 0 ? scene.nbAdded : 0;
  std::vector<CObject3D*> world, added;
  for (int i = 0; i < W && i < SCENE_OBJECTS; ++i)
    if (scene.World[i]) world.push_back(scene.World[i]);
  for (int i = 0; i < A && i < SCENE_OBJECTS; ++i)
    if (scene.Added[i]) added.push_back(scene.Added[i]);

  // Textures in use, numbered in slot order.
  for (int& c : fbx_textures_corres) c = -1;
  for (CObject3D* o : world) MarkSlots(o);
  for (CObject3D* o : added) MarkSlots(o);
  fbx_tex_filenames.clear();
  int k = 0;
  for (int s = 0; s < FBX_EXPORT_SLOTS; ++s) {
    if (fbx_textures_corres[s] < 0) continue;
    const TextureSlot* t = SlotPixels(scene, s);
    if (!t) {
      Logg("fbx", "a texture in use has no pixels and is left out");
      fbx_textures_corres[s] = -1;
      continue;
    }
    char name[64];
    snprintf(name, sizeof name, "_%d.png", k);
    const std::string file = "texture_" + base + name;
    if (textureFiles) {
      IMAGE_DATAS image = {};
      image.data = t->Pixels;
      image.width = t->Width;
      image.height = t->Height;
      image.alpha = 1;
      image.grayscale = 0;
      SAVE_PNG((dir_fbx_export + "/" + file).c_str(), &image, 2);
    }
    fbx_tex_filenames.push_back(file);
    fbx_textures_corres[s] = k++;
  }

  // Bones: a single world object with a tree.
  std::vector<Bone> bones;
  std::vector<int> byId;
  CTree* tree = world.size() == 1 && W == 1 ? scene.WorldTrees[0] : nullptr;
  if (tree && tree->Root) {
    std::vector<CNode*> table(TREE_MAX_IDS, nullptr);
    const int entries = tree->Bones(table.data());
    for (int i = 0; i < entries && i < TREE_MAX_IDS; ++i)
      if (table[(size_t)i]) bones.push_back({table[(size_t)i], (int)bones.size(), {0, 0}, {{0, 0, 0}, {0, 0, 0}}});
    if (bones.size() > FBX_EXPORT_MAX_BONES) {
      Logg("fbx", "the bone tree has more than 1024 bones: the scene is exported without bones");
      bones.clear();
    } else {
      byId.assign((size_t)(entries > 0 ? entries : 0), -1);
      for (const Bone& b : bones) byId[(size_t)b.node->Id] = b.index;
    }
  }
  const bool skinned = !bones.empty();
  const int B = (int)bones.size();
  int N = KEYFRAMER_KEYNUM < 0 ? 0 : KEYFRAMER_KEYNUM;
  if (N > FBX_EXPORT_MAX_KEYS) N = FBX_EXPORT_MAX_KEYS;
  const long long T = FBXTakeLength(N);
  const int WA = (int)(world.size() + added.size());

  fbx_export_OO.clear();
  n_fbx_export_OO = 0;
  fbx_export_limb.clear();
  fbx_export_nodeattr.clear();
  n_fbx_export_limb = n_fbx_export_nodeattr = 0;

  const long long documentId = fbxid();

  // Frame records.
  fbxnode* first = HeaderExtension();
  fbxnode* last = first;
  auto top = [&last](fbxnode* n) {
    last->Next = n;
    last = n;
    return n;
  };
  fbxR(top(fbxChild(nullptr, "FileId")), fbxwrite_FILEID, 16);
  fbxS(top(fbxChild(nullptr, "CreationTime")), "1970-01-01 10:00:00:000");
  fbxS(top(fbxChild(nullptr, "Creator")), "Velmora Software FBX Exporter 21-06-2019 (c) the Velmora developers");
  top(GlobalSettings(T));
  fbxnode* docs = top(fbxChild(nullptr, "Documents"));
  ChildI(docs, "Count", 1);
  fbxnode* doc = fbxChild(docs, "Document");
  fbxL(doc, documentId);
  fbxS(doc, "");
  fbxS(doc, "Scene");
  fbxnode* dp = fbxChild(doc, "Properties70");
  addstring4(dp, "SourceObject", "object", "", "");
  addstring5(dp, "ActiveAnimStackName", "KString", "", "", skinned ? fbxwrite_TAKE : "");
  ChildL(doc, "RootNode", 0);
  top(fbxChild(nullptr, "References"));

  // Definitions.
  fbxnode* defs = top(fbxChild(nullptr, "Definitions"));
  ChildI(defs, "Version", 100);
  const int total = skinned ? 5 + 2 * WA + 3 * k + 11 * B : 1 + 2 * WA + 3 * k;
  ChildI(defs, "Count", total);
  ObjectType(defs, "GlobalSettings", 1, nullptr, nullptr);
  if (skinned) {
    ObjectType(defs, "AnimationStack", 1, "FbxAnimStack", TemplateStack);
    ObjectType(defs, "AnimationLayer", 1, "FbxAnimLayer", TemplateLayer);
  }
  ObjectType(defs, "Model", WA + B, "FbxNode", TemplateNode);
  if (skinned) ObjectType(defs, "NodeAttribute", B, "FbxSkeleton", TemplateSkeleton);
  ObjectType(defs, "Geometry", WA, "FbxMesh", TemplateMesh);
  if (skinned) {
    ObjectType(defs, "Pose", 1, nullptr, nullptr);
    ObjectType(defs, "Deformer", B + 1, nullptr, nullptr);
  }
  ObjectType(defs, "Material", k, "FbxSurfacePhong", TemplatePhong);
  ObjectType(defs, "Texture", k, "FbxFileTexture", TemplateFileTexture);
  ObjectType(defs, "Video", k, "FbxVideo", TemplateVideo);
  if (skinned) {
    ObjectType(defs, "AnimationCurve", 6 * B, nullptr, nullptr);
    ObjectType(defs, "AnimationCurveNode", 2 * B, "FbxAnimCurveNode", TemplateCurveNode);
  }

  // Objects.
  fbxnode* objects = top(fbxChild(nullptr, "Objects"));
  for (const Bone& b : bones) objects->AddChild(ExportNodeAttrib(b.node->Name, "LimbNode"));
  fbx_export_OO.clear();
  n_fbx_export_OO = 0;
  bool built = true;
  for (CObject3D* o : world) {
    fbxnode* g = ExportObj(o, o->Status == 0, false, skinned, &scene);
    if (g) objects->AddChild(g);
    built = built && g;
  }
  for (CObject3D* o : added) {
    fbxnode* g = ExportObj(o, true, true, false, &scene);
    if (g) objects->AddChild(g);
    built = built && g;
  }
  if (fbx_export_OO.size() < (size_t)WA) fbx_export_OO.resize((size_t)WA, {0, 0});
  for (const Bone& b : bones) objects->AddChild(ExportLimb(b.node));
  n_fbx_export_OO = 0;
  for (CObject3D* o : world) {
    const CVector coo = o->Coo;
    if (skinned) o->Coo.Init(0, 0, 0);
    o->Calculate();
    objects->AddChild(ExportModel(o));
    o->Coo = coo;
  }
  for (CObject3D* o : added) {
    o->Calculate();
    objects->AddChild(ExportModel(o));
  }

  long long skinId = 0, stackId = 0, layerId = 0;
  std::vector<std::pair<long long, int>> clusters;  // id, bone
  if (skinned) {
    fbxnode* pose = objects->AddChild(fbxChild(nullptr, "Pose"));
    fbxL(pose, fbxid());
    fbxS(pose, "skin tree");
    fbxS(pose, "BindPose");
    ChildS(pose, "Type", "BindPose");
    ChildI(pose, "Version", 100);
    ChildI(pose, "NbPoseNodes", B + 1);
    fbxnode* pn = fbxChild(pose, "PoseNode");
    ChildL(pn, "Node", fbx_export_OO.empty() ? 0 : fbx_export_OO[0].model);
    fbxTranslationMatrix(pn, "Matrix", 0, 0, 0);
    const float s = EXPORT_FBX_SCALING;
    for (const Bone& b : bones) {
      CVector d = b.node->Pivot;
      if (b.node->Prev) d = d - b.node->Prev->Pivot;
      pn = fbxChild(pose, "PoseNode");
      ChildL(pn, "Node", fbx_export_limb[(size_t)b.index]);
      fbxTranslationMatrix(pn, "Matrix", d.x * s, -d.y * s, -d.z * s);
    }
  }

  for (int j = 0; j < k; ++j) objects->AddChild(Material(j));
  for (int j = 0; j < k; ++j) objects->AddChild(Texture(j));
  for (int j = 0; j < k; ++j) objects->AddChild(Video(j));

  if (skinned) {
    skinId = fbxid();
    fbxnode* skin = objects->AddChild(fbxChild(nullptr, "Deformer"));
    fbxL(skin, skinId);
    fbxS(skin, "");
    fbxS(skin, "Skin");
    ChildI(skin, "Version", 101);
    fbxD(fbxChild(skin, "Link_DeformAcuracy"), 50);

    const CObject3D* o = world[0];
    const float s = EXPORT_FBX_SCALING;
    for (const Bone& b : bones) {
      std::vector<int> indexes;
      std::vector<double> weights;
      const unsigned short id = (unsigned short)b.node->Id;
      for (int v = 0; o->Vertices && v < o->nVertices; ++v)
        for (int slot = 0; slot < 2; ++slot)
          if (BoneIndex(o->Vertices[v], slot) == id) {
            indexes.push_back(v);
            weights.push_back(BoneWeight(o->Vertices[v], slot));
          }
      if (indexes.empty()) continue;
      const long long cid = fbxid();
      clusters.push_back({cid, b.index});
      fbxnode* c = objects->AddChild(fbxChild(nullptr, "Deformer"));
      fbxL(c, cid);
      fbxS(c, "");
      fbxS(c, "Cluster");
      ChildI(c, "Version", 100);
      fbxArrayI(fbxChild(c, "Indexes"), indexes.data(), (int)indexes.size());
      fbxArrayD(fbxChild(c, "Weights"), weights.data(), (int)weights.size());
      const CVector& p = b.node->Pivot;
      fbxTranslationMatrix(c, "Transform", -p.x * s, p.y * s, p.z * s);
      fbxTranslationMatrix(c, "TransformLink", p.x * s, -p.y * s, -p.z * s);
    }

    stackId = fbxid();
    layerId = fbxid();
    fbxnode* stack = objects->AddChild(fbxChild(nullptr, "AnimationStack"));
    fbxL(stack, stackId);
    fbxS(stack, fbxwrite_TAKE);
    fbxS(stack, "");
    fbxnode* sp = fbxChild(stack, "Properties70");
    Time(sp, "LocalStart", 0);
    Time(sp, "LocalStop", T);
    Time(sp, "ReferenceStart", 0);
    Time(sp, "ReferenceStop", T);
    fbxnode* layer = objects->AddChild(fbxChild(nullptr, "AnimationLayer"));
    fbxL(layer, layerId);
    fbxS(layer, "Layer0");
    fbxS(layer, "");
    // Readers take the layer as a block: it holds the template's weight.
    addstring4F(fbxChild(layer, "Properties70"), "Weight", "Number", "", "A", 100);

    for (Bone& b : bones) {
      b.curveNode[0] = fbxid();
      objects->AddChild(CurveNode(b.curveNode[0], "T", TranslationValue(b.node->Translate)));
      b.curveNode[1] = fbxid();
      objects->AddChild(CurveNode(b.curveNode[1], "R", RotationValue(b.node->Euler, b.node->Quaternion)));
    }
    for (Bone& b : bones) {
      const CVector defaults[2] = {TranslationValue(b.node->Translate),
                                   RotationValue(b.node->Euler, b.node->Quaternion)};
      std::vector<float> keys[2][3];
      for (int j = 0; N > 0 && j <= N; ++j) {
        const CVector t = TranslationValue(b.node->KeyTranslate[j]);
        const CVector r = RotationValue(b.node->KeyEuler[j], b.node->KeyQuaternion[j]);
        for (int a = 0; a < 3; ++a) {
          keys[0][a].push_back((&t.x)[a]);
          keys[1][a].push_back((&r.x)[a]);
        }
      }
      for (int kind = 0; kind < 2; ++kind)
        for (int a = 0; a < 3; ++a) {
          b.curve[kind][a] = fbxid();
          objects->AddChild(Curve(b.curve[kind][a], (&defaults[kind].x)[a], keys[kind][a], T, N));
        }
    }
  }

  // Connections.
  fbxnode* links = top(fbxChild(nullptr, "Connections"));
  for (int n = 0; n < WA; ++n) OO(links, fbx_export_OO[(size_t)n].model, 0);
  for (const Bone& b : bones)
    if (Parent(bones, byId, b.node) < 0) OO(links, fbx_export_limb[(size_t)b.index], 0);
  for (int n = 0; n < WA; ++n) OO(links, fbx_export_OO[(size_t)n].geometry, fbx_export_OO[(size_t)n].model);
  if (skinned) {
    OO(links, layerId, stackId);
    for (const Bone& b : bones) OO(links, fbx_export_nodeattr[(size_t)b.index], fbx_export_limb[(size_t)b.index]);
    for (const Bone& parent : bones)
      for (const Bone& child : bones)
        if (Parent(bones, byId, child.node) == parent.index)
          OO(links, fbx_export_limb[(size_t)child.index], fbx_export_limb[(size_t)parent.index]);
    for (const Bone& b : bones) OO(links, b.curveNode[0], layerId);
    for (const Bone& b : bones) OO(links, b.curveNode[1], layerId);
    static const char* const axes[3] = {"d|X", "d|Y", "d|Z"};
    for (const Bone& b : bones)
      for (int kind = 0; kind < 2; ++kind)
        for (int a = 0; a < 3; ++a) OP(links, b.curve[kind][a], b.curveNode[kind], axes[a]);
    for (const Bone& b : bones) OP(links, b.curveNode[0], fbx_export_limb[(size_t)b.index], "Lcl Translation");
    for (const Bone& b : bones) OP(links, b.curveNode[1], fbx_export_limb[(size_t)b.index], "Lcl Rotation");
    OO(links, skinId, fbx_export_OO[0].geometry);
    for (const auto& c : clusters) OO(links, c.first, skinId);
    for (const auto& c : clusters) OO(links, fbx_export_limb[(size_t)c.second], c.first);
  }
  for (int n = 0; n < WA; ++n)
    for (int j = 0; j < k; ++j) OO(links, fbx_material[j], fbx_export_OO[(size_t)n].model);
  for (int j = 0; j < k; ++j) OP(links, fbx_texture[j], fbx_material[j], "DiffuseColor");
  for (int j = 0; j < k; ++j) OO(links, fbx_video[j], fbx_texture[j]);

  // Take.
  fbxnode* takes = top(fbxChild(nullptr, "Takes"));
  ChildS(takes, "Current", fbxwrite_TAKE);
  fbxnode* take = ChildS(takes, "Take", fbxwrite_TAKE);
  fbxnode* lt = fbxChild(take, "LocalTime");
  fbxL(lt, 0);
  fbxL(lt, T);
  fbxnode* rt = fbxChild(take, "ReferenceTime");
  fbxL(rt, 0);
  fbxL(rt, T);

  // Write: the offsets are 32-bit, so the document must stay below 2 GiB.
  bool ok = built;
  if (!built) Logg("fbx", "an object could not be copied: nothing was written");
  const long long length = ListLength(first);
  if (ok && 27 + length + 13 + 16 + 16 + 8 + 120 + 16 > 0x7FFFFFFFLL) {
    Logg("fbx", "the document would pass 2 GiB: nothing was written");
    ok = false;
  }
  if (ok) {
    recursFBXlen(0, first, 27);
    CFileReplace out;
    ok = out.Begin(path) && fbxWriteHeader(out.File()) && recursFBXwrite(0, out.File(), first) &&
         fbxWriteFooter(out.File(), (long)(27 + length));
    ok = ok ? out.Commit() : (out.Abort(), false);
    if (!ok) Logg("fbx", "the document could not be written");
  }
  recursFBXfree(first);
  return ok;
}

void SaveFBX(const char* path, QEL* scene) {
  if (scene) ExportFBX(path, *scene);
}
