// FBX export object records: mesh geometry and models, limbs and their node
// attributes, materials, file textures and videos, and the record helpers.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/fbx_export.h"
#include "formats/fbx_node.h"
#include "foundation/debuglog.h"  // Required for: Logg
#include "image/imagedata.h"      // Required for: ReadWholeFile
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"

float EXPORT_FBX_SCALING = 1.0f;
std::string dir_fbx_export;
int fbx_textures_corres[FBX_EXPORT_SLOTS];
std::vector<std::string> fbx_tex_filenames;
long long fbx_material[FBX_EXPORT_SLOTS], fbx_texture[FBX_EXPORT_SLOTS], fbx_video[FBX_EXPORT_SLOTS];
std::vector<FBXExportPair> fbx_export_OO;
int n_fbx_export_OO = 0;
std::vector<long long> fbx_export_limb, fbx_export_nodeattr;
int n_fbx_export_limb = 0, n_fbx_export_nodeattr = 0;

fbxnode* fbxChild(fbxnode* parent, const char* name) {
  fbxnode* n = new fbxnode(name);
  return parent ? parent->AddChild(n) : n;
}

void fbxS(fbxnode* n, const char* text) {
  fbxStoreString(&n->Data, text);
  ++n->NumProperties;
}

void fbxI(fbxnode* n, int v) {
  fbxStoreInt(&n->Data, v);
  ++n->NumProperties;
}

void fbxL(fbxnode* n, long long v) {
  fbxStoreLong(&n->Data, v);
  ++n->NumProperties;
}

void fbxD(fbxnode* n, double v) {
  fbxStoreDouble(&n->Data, v);
  ++n->NumProperties;
}

void fbxC(fbxnode* n, char v) {
  n->Data.storeChar('C');
  n->Data.storeChar(v);
  ++n->NumProperties;
}

void fbxR(fbxnode* n, const void* bytes, int length) {
  fbxStoreRaw(&n->Data, bytes, length);
  ++n->NumProperties;
}

void fbxArrayD(fbxnode* n, const double* v, int count) {
  fbxStoreArrayD(&n->Data, v, count);
  ++n->NumProperties;
}

void fbxArrayF(fbxnode* n, const float* v, int count) {
  fbxStoreArrayF(&n->Data, v, count);
  ++n->NumProperties;
}

void fbxArrayI(fbxnode* n, const int* v, int count) {
  fbxStoreArrayI(&n->Data, v, count);
  ++n->NumProperties;
}

void fbxArrayL(fbxnode* n, const long long* v, int count) {
  fbxStoreArrayL(&n->Data, v, count);
  ++n->NumProperties;
}

fbxnode* fbxTranslationMatrix(fbxnode* parent, const char* name, double x, double y, double z) {
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  m[12] = x, m[13] = y, m[14] = z;
  fbxnode* n = fbxChild(parent, name);
  fbxArrayD(n, m, 16);
  return n;
}

namespace {

fbxnode* fbxwrite_ChildS(fbxnode* parent, const char* name, const char* text) {
  fbxnode* n = fbxChild(parent, name);
  fbxS(n, text);
  return n;
}

fbxnode* fbxwrite_ChildI(fbxnode* parent, const char* name, int v) {
  fbxnode* n = fbxChild(parent, name);
  fbxI(n, v);
  return n;
}

// The object's name up to its first zero byte, never past the field.
std::string fbxwrite_Name(const char* name, size_t size) {
  size_t n = 0;
  while (n < size && name[n]) ++n;
  return std::string(name, n);
}

int fbxwrite_Material(const CFace& f) {
  if (f.nT < 0 || f.nT >= FBX_EXPORT_SLOTS) return 0;
  const int k = fbx_textures_corres[f.nT];
  return k < 0 ? 0 : k;
}

}  // namespace

fbxnode* ExportObj(CObject3D* obj, bool reverse, bool impostor, bool boneAxes, QEL* scene) {
  CObject3D* source = obj;
  if (impostor && scene && obj->Impostor >= 0 && obj->Impostor < scene->nbAdded && scene->Added[obj->Impostor])
    source = scene->Added[obj->Impostor];
  CObject3D* mesh = source->Duplicate2();
  if (!mesh) return nullptr;
  if (source != obj) {
    mesh->Coo = obj->Coo;
    mesh->Rot = obj->Rot;
  }
  mesh->Calculate();

  const long long id = fbxid();
  fbx_export_OO.push_back({id, 0});
  n_fbx_export_OO = (int)fbx_export_OO.size();

  fbxnode* g = fbxChild(nullptr, "Geometry");
  fbxL(g, id);
  fbxS(g, "");
  fbxS(g, "Mesh");

  const int nv = mesh->nVertices > 0 && mesh->Vertices ? mesh->nVertices : 0;
  std::vector<double> positions((size_t)nv * 3), uv((size_t)nv * 2);
  const float s = EXPORT_FBX_SCALING;
  for (int i = 0; i < nv; ++i) {
    const CVertex& v = mesh->Vertices[i];
    const CVector d = v.Calc - mesh->Coo;
    double* p = &positions[(size_t)i * 3];
    // The file is y-up: the scene's y-down positions turned back up, a skinned
    // mesh's at the bones' scale.
    const float k = boneAxes ? s : 1.0f;
    p[0] = d.x * k, p[1] = -d.y * k, p[2] = -d.z * k;
    uv[(size_t)i * 2] = v.Map.x;
    uv[(size_t)i * 2 + 1] = 1.0 - v.Map.y;
  }
  std::vector<int> corners, uvIndex, materials;
  const int nf = mesh->nFaces > 0 && mesh->Faces ? mesh->nFaces : 0;
  corners.reserve((size_t)nf * 3);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = mesh->Faces[i];
    if (!FaceCornersValid(*mesh, f)) continue;
    const int a = f.v0, b = reverse ? f.v2 : f.v1, c = reverse ? f.v1 : f.v2;
    corners.insert(corners.end(), {a, b, ~c});
    uvIndex.insert(uvIndex.end(), {a, b, c});
    materials.push_back(fbxwrite_Material(f));
  }
  fbxArrayD(fbxChild(g, "Vertices"), positions.data(), (int)positions.size());
  fbxArrayI(fbxChild(g, "PolygonVertexIndex"), corners.data(), (int)corners.size());
  fbxwrite_ChildI(g, "GeometryVersion", 124);

  fbxnode* layerUV = fbxwrite_ChildI(g, "LayerElementUV", 0);
  fbxwrite_ChildI(layerUV, "Version", 101);
  fbxwrite_ChildS(layerUV, "Name", "UVChannel_1");
  fbxwrite_ChildS(layerUV, "MappingInformationType", "ByPolygonVertex");
  fbxwrite_ChildS(layerUV, "ReferenceInformationType", "IndexToDirect");
  fbxArrayD(fbxChild(layerUV, "UV"), uv.data(), (int)uv.size());
  fbxArrayI(fbxChild(layerUV, "UVIndex"), uvIndex.data(), (int)uvIndex.size());

  fbxnode* layerMat = fbxwrite_ChildI(g, "LayerElementMaterial", 0);
  fbxwrite_ChildI(layerMat, "Version", 101);
  fbxwrite_ChildS(layerMat, "Name", "");
  fbxwrite_ChildS(layerMat, "MappingInformationType", "ByPolygon");
  fbxwrite_ChildS(layerMat, "ReferenceInformationType", "IndexToDirect");
  fbxArrayI(fbxChild(layerMat, "Materials"), materials.data(), (int)materials.size());

  fbxnode* layer = fbxwrite_ChildI(g, "Layer", 0);
  fbxwrite_ChildI(layer, "Version", 100);
  fbxnode* e = fbxChild(layer, "LayerElement");
  fbxwrite_ChildS(e, "Type", "LayerElementMaterial");
  fbxwrite_ChildI(e, "TypedIndex", 0);
  e = fbxChild(layer, "LayerElement");
  fbxwrite_ChildS(e, "Type", "LayerElementUV");
  fbxwrite_ChildI(e, "TypedIndex", 0);

  DeleteObject(mesh);
  return g;
}

fbxnode* ExportModel(CObject3D* obj) {
  const long long id = fbxid();
  if (fbx_export_OO.size() <= (size_t)n_fbx_export_OO) fbx_export_OO.resize((size_t)n_fbx_export_OO + 1, {0, 0});
  fbx_export_OO[(size_t)n_fbx_export_OO++].model = id;

  fbxnode* m = fbxChild(nullptr, "Model");
  fbxL(m, id);
  fbxS(m, fbxwrite_Name(obj->Name, sizeof obj->Name).c_str());
  fbxS(m, "Mesh");
  fbxwrite_ChildI(m, "Version", 232);
  fbxnode* p = fbxChild(m, "Properties70");
  addstring4I(p, "InheritType", "enum", "", "", 1);
  addvectorAV(p, "ScalingMax", 0, 0, 0);
  addstring4I(p, "DefaultAttributeIndex", "int", "Integer", "", 0);
  addstring4XYZ(p, "Lcl Translation", "Lcl Translation", "", "A", obj->Coo.x, -obj->Coo.y, -obj->Coo.z);
  addstring4XYZ(p, "Lcl Rotation", "Lcl Rotation", "", "A", 0, 0, 0);
  addstring4XYZ(p, "Lcl Scaling", "Lcl Scaling", "", "A", 1, 1, 1);
  fbxC(fbxChild(m, "Shading"), 'Y');
  fbxwrite_ChildS(m, "Culling", "CullingOff");
  return m;
}

// The bone's offset from its parent (its whole pivot at a root), turned up.
static CVector fbxwrite_Offset(const CNode* bone) {
  CVector d = bone->Pivot;
  if (bone->Prev) d = d - bone->Prev->Pivot;
  const float s = EXPORT_FBX_SCALING;
  CVector out;
  out.Init(d.x * s, -d.y * s, -d.z * s);
  return out;
}

fbxnode* ExportLimb(CNode* bone) {
  const long long id = fbxid();
  fbx_export_limb.push_back(id);
  n_fbx_export_limb = (int)fbx_export_limb.size();

  fbxnode* m = fbxChild(nullptr, "Model");
  fbxL(m, id);
  fbxS(m, fbxwrite_Name(bone->Name, sizeof bone->Name).c_str());
  fbxS(m, "LimbNode");
  fbxwrite_ChildI(m, "Version", 232);
  fbxnode* p = fbxChild(m, "Properties70");
  addstring4I(p, "RotationActive", "bool", "", "", 1);
  addstring4I(p, "InheritType", "enum", "", "", 1);
  addvectorAV(p, "ScalingMax", 0, 0, 0);
  addstring4I(p, "DefaultAttributeIndex", "int", "Integer", "", 0);
  addstring4I(p, "MaxHandle", "int", "Integer", "UH", 32);
  const CVector t = fbxwrite_Offset(bone);
  addstring4XYZ(p, "Lcl Translation", "Lcl Translation", "", "A+", t.x, t.y, t.z);
  addstring4XYZ(p, "Lcl Rotation", "Lcl Rotation", "", "A+", 0, 0, 0);
  fbxC(fbxChild(m, "Shading"), 'Y');
  fbxwrite_ChildS(m, "Culling", "CullingOff");
  return m;
}

fbxnode* ExportNodeAttrib(const char* name, const char* type) {
  const long long id = fbxid();
  fbx_export_nodeattr.push_back(id);
  n_fbx_export_nodeattr = (int)fbx_export_nodeattr.size();

  fbxnode* a = fbxChild(nullptr, "NodeAttribute");
  fbxL(a, id);
  fbxS(a, name);
  fbxS(a, type);
  addstring4F(fbxChild(a, "Properties70"), "Size", "double", "Number", "", 6.6666);
  fbxwrite_ChildS(a, "TypeFlags", "Skeleton");
  return a;
}

fbxnode* Material(int k) {
  const long long id = fbxid();
  if (k >= 0 && k < FBX_EXPORT_SLOTS) fbx_material[k] = id;
  char name[32];
  snprintf(name, sizeof name, "mat%d", k);
  fbxnode* m = fbxChild(nullptr, "Material");
  fbxL(m, id);
  fbxS(m, name);
  fbxS(m, "Default");
  fbxS(m, "");
  fbxwrite_ChildI(m, "Version", 102);
  fbxwrite_ChildS(m, "ShadingModel", "phong");
  fbxwrite_ChildI(m, "MultiLayer", 0);
  fbxnode* p = fbxChild(m, "Properties70");
  addvectorAV(p, "Emissive", 0, 0, 0);
  addvectorAV(p, "Ambient", 0.2, 0.2, 0.2);
  addvectorAV(p, "Diffuse", 0.8, 0.8, 0.8);
  addvectorAV(p, "Specular", 0.2, 0.2, 0.2);
  addstring4F(p, "Shininess", "double", "Number", "", 20);
  addstring4F(p, "Opacity", "double", "Number", "", 1);
  addstring4F(p, "Reflectivity", "double", "Number", "", 0);
  return m;
}

static const char* fbxwrite_FileName(int k) {
  return k >= 0 && k < (int)fbx_tex_filenames.size() ? fbx_tex_filenames[(size_t)k].c_str() : "";
}

fbxnode* Texture(int k) {
  const long long id = fbxid();
  if (k >= 0 && k < FBX_EXPORT_SLOTS) fbx_texture[k] = id;
  char name[32];
  snprintf(name, sizeof name, "tex%d", k);
  fbxnode* t = fbxChild(nullptr, "Texture");
  fbxL(t, id);
  fbxS(t, name);
  fbxS(t, "");
  fbxwrite_ChildS(t, "Type", "TextureVideoClip");
  fbxwrite_ChildI(t, "Version", 202);
  fbxwrite_ChildS(t, "TextureName", name);
  fbxwrite_ChildS(t, "Media", name);
  fbxwrite_ChildS(t, "FileName", fbxwrite_FileName(k));
  fbxwrite_ChildS(t, "RelativeFilename", fbxwrite_FileName(k));
  addmap2F(fbxChild(t, "ModelUVTranslation"), 0, 0);
  addmap2F(fbxChild(t, "ModelUVScaling"), 1, 1);
  fbxnode* p = fbxChild(t, "Properties70");
  addstring5(p, "UVSet", "KString", "", "", "UVChannel_1");
  addstring4I(p, "UseMaterial", "bool", "", "", 1);
  addstring4I(p, "UseMipMap", "bool", "", "", 1);
  return t;
}

fbxnode* Video(int k) {
  const long long id = fbxid();
  if (k >= 0 && k < FBX_EXPORT_SLOTS) fbx_video[k] = id;
  char name[32];
  snprintf(name, sizeof name, "tex%d", k);
  const char* file = fbxwrite_FileName(k);
  fbxnode* v = fbxChild(nullptr, "Video");
  fbxL(v, id);
  fbxS(v, name);
  fbxS(v, "Clip");
  fbxwrite_ChildS(v, "Type", "Clip");
  addstring5(fbxChild(v, "Properties70"), "Path", "KString", "XRefUrl", "", file);
  fbxwrite_ChildS(v, "FileName", file);
  fbxwrite_ChildS(v, "RelativeFilename", file);
  // The texture file beside the document; empty when it cannot be read.
  size_t size = 0;
  const std::string full = dir_fbx_export + "/" + file;
  unsigned char* bytes = *file ? ReadWholeFile(full.c_str(), &size, 0x7FFFFFF0u) : nullptr;
  if (!bytes) {
    Logg("fbx", "a texture file to embed could not be read");
    size = 0;
  }
  fbxR(fbxChild(v, "Content"), bytes, (int)size);
  free(bytes);
  return v;
}

fbxnode* ExportNull() {
  fbxnode* m = fbxChild(nullptr, "Model");
  fbxL(m, fbxid());
  fbxS(m, "root");
  fbxS(m, "Null");
  fbxwrite_ChildI(m, "Version", 232);
  addvectorAV(fbxChild(m, "Properties70"), "ScalingMax", 0, 0, 0);
  fbxC(fbxChild(m, "Shading"), 'Y');
  fbxwrite_ChildS(m, "Culling", "CullingOff");
  return m;
}

static fbxnode* fbxwrite_Display(const char* name) {
  fbxnode* d = fbxChild(nullptr, "CollectionExclusive");
  fbxL(d, fbxid());
  fbxS(d, name);
  fbxS(d, "DisplayLayer");
  addcolor(fbxChild(d, "Properties70"), "Color", 1, 1, 1);
  return d;
}

fbxnode* ExportDisplayMesh() { return fbxwrite_Display("Mesh"); }

fbxnode* ExportDisplayLimb() { return fbxwrite_Display("Limb"); }
