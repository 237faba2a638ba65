// XML mesh files: a line scanner over the file's bytes and a writer of the
// same layout.
#include "formats/xmlmesh.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/skeletons.h"     // Required for: LOAD_SKELETON_XML(), WriteSkeleton_XML()
#include "image/imagedata.h"       // Required for: ReadWholeFile(), CFileReplace
#include "mesh/builder/builder.h"  // Required for: NewGenerator(), CGenerator::AddCalc()
#include "mesh/object/object3d.h"  // Required for: CObject3D, GetBoneIndices()

char str_txt_namemeshxml[1024];

char* cnvxml(const char* name) {
  memset(str_txt_namemeshxml, 0, sizeof str_txt_namemeshxml);
  for (size_t i = 0; name && name[i] && i < sizeof str_txt_namemeshxml - 1; ++i) {
    const char c = name[i];
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    str_txt_namemeshxml[i] = keep ? c : '_';
  }
  return str_txt_namemeshxml;
}

namespace {

// Lines of at most 1023 bytes, as a 1024-byte line buffer reads them.
struct LineReader {
  const unsigned char* data;
  size_t size;
  size_t pos = 0;
  char line[1024] = {0};

  LineReader(const unsigned char* d, size_t n) : data(d), size(d ? n : 0) {}

  bool Next() {
    if (pos >= size) return false;
    size_t n = 0;
    while (pos < size && n < sizeof line - 1) {
      const char c = static_cast<char>(data[pos++]);
      line[n++] = c;
      if (c == '\n') break;
    }
    line[n] = 0;
    return true;
  }
  bool Has(const char* text) const { return strstr(line, text) != nullptr; }
  // Tabs, line breaks and spaces removed.
  void Clean() {
    char* d = line;
    for (const char* s = line; *s; ++s)
      if (*s != '\t' && *s != '\n' && *s != '\r' && *s != ' ') *d++ = *s;
    *d = 0;
  }
};

struct Assignment {
  int vertex, bone;
  float weight;
};

struct Submesh {
  CVector coo{0, 0, 0}, rot{0, 0, 0};
  std::vector<CVector> positions;
  std::vector<CVector2> maps;
  std::vector<int> faces;  // three corners a face
  std::vector<Assignment> bones;
};

// Bone indices are stored four times over in 16 bits.
const int kMaxBoneNumber = 65535 / 4;

void ReadFrame(LineReader& in, Submesh& s) {
  while (in.Next()) {
    in.Clean();
    if (in.Has("</frame>")) return;
    float x, y, z;
    if (in.Has("<position")) {
      if (sscanf(in.line, "<positionx=\"%f\"y=\"%f\"z=\"%f\"/>", &x, &y, &z) == 3) s.coo.Init(x, y, z);
    } else if (in.Has("<rotation")) {
      if (sscanf(in.line, "<rotationx=\"%f\"y=\"%f\"z=\"%f\"/>", &x, &y, &z) == 3) s.rot.Init(x, y, z);
    }
  }
}

void ReadSubmesh(LineReader& in, Submesh& s) {
  while (in.Next()) {
    in.Clean();
    if (in.Has("</submesh>")) return;
    float x, y, z;
    int a, b, c;
    if (in.Has("<frame>")) {
      ReadFrame(in, s);
    } else if (in.Has("<facev1")) {
      if (sscanf(in.line, "<facev1=\"%d\"v2=\"%d\"v3=\"%d\"/>", &a, &b, &c) == 3) {
        s.faces.push_back(a);
        s.faces.push_back(b);
        s.faces.push_back(c);
      }
    } else if (in.Has("<position")) {
      if (sscanf(in.line, "<positionx=\"%f\"y=\"%f\"z=\"%f\"/>", &x, &y, &z) == 3)
        s.positions.push_back(CVector{x, y, z});
    } else if (in.Has("<texcoord")) {
      if (sscanf(in.line, "<texcoordu=\"%f\"v=\"%f\"/>", &x, &y) == 2) s.maps.push_back(CVector2{{x}, {y}});
    } else if (in.Has("<vertexboneassignment")) {
      if (sscanf(in.line, "<vertexboneassignmentvertexindex=\"%d\"boneindex=\"%d\"weight=\"%f\"/>", &a, &b, &x) == 3)
        s.bones.push_back({a, b, x});
    }
  }
}

// The submesh as an object of exactly the vertices and faces read; faces with a
// corner outside the vertices are dropped, and so are bone assignments.
CObject3D* BuildSubmesh(const Submesh& s) {
  const int nv = static_cast<int>(s.positions.size());
  int nf = 0;
  for (size_t f = 0; f + 2 < s.faces.size(); f += 3) {
    bool inside = true;
    for (int k = 0; k < 3; ++k) inside = inside && s.faces[f + k] >= 0 && s.faces[f + k] < nv;
    nf += inside;
  }
  CObject3D* obj = new CObject3D;
  obj->Init(nv, nf);
  for (int i = 0; i < nv; ++i) {
    CVertex& v = obj->Vertices[i];
    v.Stok = s.positions[i];
    if (static_cast<size_t>(i) < s.maps.size()) v.Map = s.maps[i];
    v.tag = 0;
    v.Diffuse.Init(0, 0, 0, 0);
    const unsigned short none[4] = {0, 0, 0, 0};
    SetBoneIndices(v, none);
  }
  for (const Assignment& a : s.bones) {
    if (a.vertex < 0 || a.vertex >= nv || a.bone < 0 || a.bone > kMaxBoneNumber) continue;
    CVertex& v = obj->Vertices[a.vertex];
    if (v.tag > 3) continue;
    SetBoneIndex(v, v.tag, static_cast<unsigned short>(a.bone * 4));
    SetBoneWeight(v, v.tag, a.weight);
    v.tag++;
  }
  int f = 0;
  for (size_t i = 0; i + 2 < s.faces.size(); i += 3) {
    const int a = s.faces[i], b = s.faces[i + 1], c = s.faces[i + 2];
    if (a < 0 || a >= nv || b < 0 || b >= nv || c < 0 || c >= nv) continue;
    obj->Faces[f++].Init(a, b, c);
  }
  obj->Coo = s.coo;
  obj->Rot = s.rot;
  obj->SetFaces();
  // The normal pass may use the vertex tags, which hold the bone counts here.
  std::vector<int> counts(nv);
  for (int i = 0; i < nv; ++i) counts[i] = obj->Vertices[i].tag;
  obj->CalculateNormals(-1);
  for (int i = 0; i < nv; ++i) obj->Vertices[i].tag = counts[i];
  return obj;
}

char* CopyText(const char* text) {
  const size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

// Joins the submeshes into the model's mesh `key`, placed at their mean position;
// false, the model unchanged, without memory for the joined object.
bool StoreMesh(BASIC3D* model, int key, std::vector<Submesh>& submeshes) {
  std::vector<CObject3D*> objects;
  int nv = 0, nf = 0;
  CVector sum{0, 0, 0};
  for (const Submesh& s : submeshes) {
    CObject3D* obj = BuildSubmesh(s);
    nv += obj->nVertices;
    nf += obj->nFaces;
    sum = sum + obj->Coo;
    objects.push_back(obj);
  }
  CGenerator* gen = NewGenerator(nv, nf);
  CObject3D* result = nullptr;
  if (gen) {
    for (CObject3D* obj : objects) {
      obj->Calculate();
      gen->AddCalc(obj);
    }
    result = gen->pResObjet();
    DeleteGenerator(gen);
  }
  for (CObject3D* obj : objects) DeleteObject(obj);
  if (!result) return false;
  const float count = static_cast<float>(submeshes.size());
  const CVector mean{sum.x / count, sum.y / count, sum.z / count};
  for (int i = 0; i < result->nVertices; ++i) result->Vertices[i].Stok = result->Vertices[i].Stok - mean;
  result->Coo = mean;
  result->Rot.Init(0, 0, 0);

  BASIC3D_Mesh* mesh = model->GetMeshByKey(key);
  if (mesh->object) DeleteObject(mesh->object);
  mesh->object = result;
  char name[32];
  snprintf(name, sizeof name, "OBJECT %d", key);
  free(mesh->name);
  mesh->name = CopyText(name);
  mesh->meshNumber = static_cast<int>(submeshes.size());
  mesh->flags = 1;
  mesh->parent = -1;
  mesh->position.Init(0, 0, 0);
  mesh->rotation.Id();
  mesh->scaling.Init(1, 1, 1);
  return true;
}

void ReadSkeleton(const char* folder, const std::string& name, BASIC3D_Mesh* mesh, XMLMeshReadFile readFile,
                  void* context) {
  if (!readFile) {
    LOAD_SKELETON_XML(folder, name.c_str(), mesh);
    return;
  }
  size_t size = 0;
  unsigned char* data = readFile((std::string(folder) + name + ".xml").c_str(), &size, context);
  LOAD_SKELETON_XML_Memory(data, data ? size : 0, mesh);
  free(data);
}

// The text up to and including the last '/' or '\'.
std::string FolderOf(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') last = p;
  return last ? std::string(path, last + 1) : std::string();
}

}  // namespace

int LOAD_XMLMemory(const unsigned char* data, size_t size, const char* folder, BASIC3D* model, XMLMeshReadFile readFile,
                   void* context) {
  if (!model) return 1;
  LineReader in(data, size);
  int wrongFormat = 1;
  int meshNumber = 0;
  while (in.Next()) {
    if (in.Has("<XML3D>")) wrongFormat = 0;
    if (wrongFormat || !in.Has("<mesh>")) continue;
    std::vector<Submesh> submeshes;
    std::string skeleton;
    bool linked = false;
    while (in.Next()) {
      if (in.Has("</mesh>")) break;
      if (in.Has("<skeletonlink")) {
        in.Clean();
        char* last = strrchr(in.line, '"');
        char* first = nullptr;
        for (char* p = in.line; last && p < last; ++p)
          if (*p == '"') first = p;
        if (first) {
          skeleton.assign(first + 1, last);
          linked = true;
        }
      } else if (in.Has("<submesh ")) {
        submeshes.emplace_back();
        ReadSubmesh(in, submeshes.back());
      }
    }
    // A mesh without submeshes has no geometry and no place: skipped.
    if (submeshes.empty() || !StoreMesh(model, meshNumber, submeshes)) continue;
    if (linked) ReadSkeleton(folder ? folder : "", skeleton, model->GetMeshByKey(meshNumber), readFile, context);
    meshNumber++;
  }
  return wrongFormat;
}

int LOAD_XML(const char* path, BASIC3D* model) {
  if (!path) return 1;
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  const int result = LOAD_XMLMemory(data, data ? size : 0, FolderOf(path).c_str(), model);
  free(data);
  return result;
}

void SAVE_XML(const char* path, BASIC3D* model) {
  if (!path || !model) return;
  const std::string folder = FolderOf(path);
  CFileReplace out;
  if (!out.Begin(path)) return;
  FILE* f = out.File();
  fprintf(f, "<XML3D>\n");
  // Trees are let go only once the file stands.
  std::vector<BASIC3D_Mesh*> linked;
  int n = 0;
  for (BASIC3D_Mesh* mesh = model->meshes.GetFirst(); mesh; mesh = model->meshes.GetNext()) {
    CObject3D* obj = mesh->object;
    if (!obj) continue;
    fprintf(f, "<mesh>\n");
    fprintf(f, "<submeshes>\n");
    char name[32];
    snprintf(name, sizeof name, "object%d", n++);
    free(mesh->name);
    mesh->name = CopyText(name);
    const std::string id = cnvxml(name);
    fprintf(f, "<submesh name=\"%s\">\n", id.c_str());
    fprintf(f, "\t<frame>\n");
    fprintf(f, "\t\t<position x=\"%4.3f\" y=\"%4.3f\" z=\"%4.3f\" />\n", obj->Coo.x, obj->Coo.y, obj->Coo.z);
    fprintf(f, "\t\t<rotation x=\"%4.3f\" y=\"%4.3f\" z=\"%4.3f\" />\n", obj->Rot.x, obj->Rot.y, obj->Rot.z);
    fprintf(f, "\t</frame>\n\n");
    fprintf(f, "\t<faces count=\"%d\">\n", obj->nFaces);
    for (int i = 0; i < obj->nFaces; ++i) {
      const CFace& face = obj->Faces[i];
      fprintf(f, "\t\t<face v1=\"%d\" v2=\"%d\" v3=\"%d\" />\n", face.v0, face.v1, face.v2);
    }
    fprintf(f, "\t</faces>\n");
    fprintf(f, "\t<geometry vertexcount=\"%d\">\n", obj->nVertices);
    fprintf(f, "\t\t<vertexbuffer>\n");
    obj->Calculate();
    for (int i = 0; i < obj->nVertices; ++i) {
      const CVertex& v = obj->Vertices[i];
      fprintf(f, "\t\t\t<vertex>\n");
      fprintf(f, "\t\t\t\t<position x=\"%4.3f\" y=\"%4.3f\" z=\"%4.3f\" />\n", v.Stok.x, v.Stok.y, v.Stok.z);
      fprintf(f, "\t\t\t\t<normal x=\"%4.3f\" y=\"%4.3f\" z=\"%4.3f\" />\n", v.NormCalc.x, v.NormCalc.y, v.NormCalc.z);
      fprintf(f, "\t\t\t\t<texcoord u=\"%3.3f\" v=\"%3.3f\" />\n", v.Map.x, v.Map.y);
      fprintf(f, "\t\t\t\t<colour_diffuse value= \"1 1 1 1\" />\n");
      fprintf(f, "\t\t\t</vertex>\n");
    }
    fprintf(f, "\t\t</vertexbuffer>\n");
    fprintf(f, "\t</geometry>\n");
    if (mesh->tree) {
      fprintf(f, "\t<boneassignments>\n");
      for (int i = 0; i < obj->nVertices; ++i) {
        const CVertex& v = obj->Vertices[i];
        unsigned short bones[4];
        GetBoneIndices(v, bones);
        for (int k = 0; k < 4; ++k)
          fprintf(f, "\t\t<vertexboneassignment vertexindex=\"%d\" boneindex=\"%d\" weight=\"%1.4f\" />\n", i,
                  bones[k] >> 2, BoneWeight(v, k));
      }
      fprintf(f, "\t</boneassignments>\n");
    }
    fprintf(f, "</submesh>\n");
    fprintf(f, "</submeshes>\n");
    if (mesh->tree) {
      fprintf(f, "<skeletonlink name=\"%s.skeleton\" />\n", id.c_str());
      // A link to a skeleton that could not be written would lose it.
      if (!WriteSkeleton_XML(folder.c_str(), id.c_str(), mesh)) {
        out.Abort();
        return;
      }
      linked.push_back(mesh);
    }
    fprintf(f, "<submeshnames>\n");
    fprintf(f, "<submeshname name=\"%s\" index=\"1\" />\n", id.c_str());
    fprintf(f, "</submeshnames>\n");
    fprintf(f, "</mesh>\n\n");
  }
  fprintf(f, "</XML3D>\n");
  if (!out.Commit()) return;
  for (BASIC3D_Mesh* mesh : linked) mesh->tree = nullptr;
}
