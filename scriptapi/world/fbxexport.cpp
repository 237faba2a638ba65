#include "scriptapi/world/fbxexport.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "foundation/debuglog.h"     // Required for: Logg()
#include "foundation/globals.h"      // Required for: Camera, parentdir
#include "foundation/regularfile.h"  // Required for: WritableUnderFolder()
#include "formats/fbx_export.h"      // Required for: ExportFBX()
#include "mesh/object/object3d.h"
#include "render/api.h"  // Required for: Render
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"         // Required for: PositionFBX
#include "scriptapi/world/meshparticles.h"  // Required for: processs_vertices_function

float RadiusFBX = -1.0f;
int GEN_FBX = 0;

namespace {

const char kName[] = "generateFBX";
// The Part's two path buffers: folder and file together stay below this.
const size_t kPathBytes = 1024;

void Log(const char* what, const char* detail) {
  char line[1200];
  snprintf(line, sizeof line, "generateFBX: %s%s%s", what, detail ? " " : "", detail ? detail : "");
  Logg("script", line);
}

int Count(int n) { return n < 0 ? 0 : n < SCENE_OBJECTS ? n : SCENE_OBJECTS; }

CObject3D* TableObject(CObject3D* const* table, int count, int n) {
  return n >= 0 && n < Count(count) ? table[n] : nullptr;
}

bool Navigation(const CObject3D* o) { return strncmp(o->Name, "NAV", 3) == 0; }

bool Outside(const CVector& p) { return RadiusFBX > 0 && (p - PositionFBX).Norme() > RadiusFBX; }

// A copy of o with its morph key k applied (when it has it and vertices) and
// its keys freed.
CObject3D* Copy(const CObject3D* o, int k) {
  CObject3D* c = const_cast<CObject3D*>(o)->Duplicate2();
  if (!c) return nullptr;
  if (c->nKeys > 0 && k >= 0 && k < c->nKeys && k < MAX_KEYS && c->Keys[k] && c->nVertices > 0 && c->Vertices)
    for (int i = 0; i < c->nVertices; ++i) c->Vertices[i].Stok = c->Keys[k][i].Stok;
  DropKeys(c);
  return c;
}

void Place(CObject3D* c, const CVector& p, const CVector& r) {
  c->Coo = p;
  c->Rot = r;
}

bool Append(QEL* t, CObject3D* c) {
  if (!c) return false;
  if (t->nbWorld >= SCENE_OBJECTS) {
    DeleteObject(c);
    return false;
  }
  t->World[t->nbWorld] = c;
  t->WorldVisible[t->nbWorld] = 1;
  ++t->nbWorld;
  return true;
}

// A function of the running program taking these shapes, or null with one log
// line (once a call) for another shape.
Fonction* Shaped(Fonction* f, const ScriptBound* values, int count, const char* what, bool* logged) {
  if (!f) return nullptr;
  if (ScriptFunctionTakes(f, values, count)) return f;
  if (!*logged) Log(what, "does not take its parameters: counted as none");
  *logged = true;
  return nullptr;
}

// A type-2 clone's copy through the vertex function: the faces around the
// vertices it keeps.
CObject3D* KeptFaces(CObject3D* copy, Fonction* f) {
  copy->Calculate();
  for (int k = 0; k < copy->nVertices; ++k) {
    CVertex& v = copy->Vertices[k];
    CVector base = v.Stok, computed = v.Calc;
    const ScriptBound values[3] = {{SCRIPT_SHAPE_INT, k, 0.0f, nullptr},
                                   {SCRIPT_SHAPE_VECTOR, 0, 0.0f, &base.x},
                                   {SCRIPT_SHAPE_VECTOR, 0, 0.0f, &computed.x}};
    int tag = 0;
    ScriptCallBound(f, values, 3, &tag);
    v.tag = tag;
  }
  for (int i = 0; i < copy->nFaces; ++i) {
    CFace& face = copy->Faces[i];
    const int n = copy->nVertices;
    const bool ok = face.v0 >= 0 && face.v1 >= 0 && face.v2 >= 0 && face.v0 < n && face.v1 < n && face.v2 < n;
    face.tag = ok && (copy->Vertices[face.v0].tag || copy->Vertices[face.v1].tag || copy->Vertices[face.v2].tag);
  }
  CObject3D* kept = copy->DuplicateSelected2(1);
  DeleteObject(copy);
  return kept;
}

void Gather(QEL* q, QEL* t) {
  for (int n = 0; n < Count(q->nbWorld); ++n) {
    const CObject3D* o = q->World[n];
    if (!o || !q->WorldVisible[n] || Navigation(o) || Outside(o->Coo)) continue;
    Append(t, Copy(o, -1));
  }
  for (int n = 0; n < Count(q->nbAdded); ++n) {
    const CObject3D* o = q->Added[n];
    if (!o || !q->AddedVisible[n] || Navigation(o) || Outside(o->Coo)) continue;
    const int k = o->CurrentKey;
    if (o->Impostor == -1) {
      Append(t, Copy(o, k));
    } else if (const CObject3D* shown = TableObject(q->Added, q->nbAdded, o->Impostor)) {
      CObject3D* c = Copy(shown, k);
      if (c) Place(c, o->Coo, o->Rot);
      Append(t, c);
    }
  }
  bool generationLogged = false, verticesLogged = false;
  float probe[3] = {};
  const ScriptBound generation[1] = {{SCRIPT_SHAPE_INT, 0, 0.0f, nullptr}};
  const ScriptBound vertex[3] = {{SCRIPT_SHAPE_INT, 0, 0.0f, nullptr},
                                 {SCRIPT_SHAPE_VECTOR, 0, 0.0f, probe},
                                 {SCRIPT_SHAPE_VECTOR, 0, 0.0f, probe}};
  Fonction* vertices = Shaped(processs_vertices_function, vertex, 3, "the vertex function", &verticesLogged);
  for (int n = 0; n < SCENE_CLONES; ++n) {
    const Clone& c = q->Clones[n];
    if (c.Source < 0 || Outside(c.Position)) continue;
    const bool world = c.CloneKind == 0 || c.CloneKind == 1;
    const CObject3D* o =
        world ? TableObject(q->World, q->nbWorld, c.Source) : TableObject(q->Added, q->nbAdded, c.Source);
    if (!o || c.CloneKind > 3) continue;
    const int key = c.CloneKind == 1 || c.CloneKind == 3 ? c.Key1 : -1;
    Fonction* g = c.CloneKind == 2 ? Shaped(c.GenerateFunction, generation, 1, "a generation function",
                                            &generationLogged)
                                   : nullptr;
    if (g) {
      const ScriptBound index[1] = {{SCRIPT_SHAPE_INT, n, 0.0f, nullptr}};
      int keep = 0;
      ScriptCallBound(g, index, 1, &keep);
      if (keep == 0) continue;
    }
    CObject3D* copy = Copy(o, key);
    if (!copy) continue;
    Place(copy, c.Position, c.Rotation);
    if (g && vertices) copy = KeptFaces(copy, vertices);
    if (copy) Append(t, copy);
  }
}

// True for a plain name part: not empty, no separator, no leading dot.
bool PlainPart(const std::string& p) { return !p.empty() && p[0] != '.' && p.find('/') == std::string::npos; }

// Every part of the folder a plain name.
bool PlainFolder(const std::string& folder) {
  size_t at = 0;
  for (;;) {
    const size_t slash = folder.find('/', at);
    if (!PlainPart(folder.substr(at, slash == std::string::npos ? std::string::npos : slash - at))) return false;
    if (slash == std::string::npos) return true;
    at = slash + 1;
  }
}

// The folder's parts made under the user data folder (mode 0700), none of them
// a symbolic link; false when a part cannot be made or opened.
bool MakeFolder(const std::string& folder) {
  int dir = open(parentdir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  size_t at = 0;
  bool ok = true;
  while (ok && at <= folder.size()) {
    const size_t slash = folder.find('/', at);
    const std::string part = folder.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    at = slash == std::string::npos ? folder.size() + 1 : slash + 1;
    if (mkdirat(dir, part.c_str(), 0700) != 0 && errno != EEXIST) {
      ok = false;
      break;
    }
    const int next = openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(dir);
    dir = next;
    ok = dir >= 0;
  }
  if (dir >= 0) close(dir);
  return ok;
}

// The document's path under the user data folder, and every texture file it
// may write beside it, as the write form allows them.
bool Target(const std::string& folder, const std::string& file, std::string* path) {
  char full[4096];
  if (!WritableUnderFolder(parentdir, (folder + "/" + file + ".fbx").c_str(), full, sizeof full)) return false;
  for (int k = 0; k < SCENE_SLOTS; ++k) {
    char texture[4096];
    const std::string name = folder + "/texture_" + file + "_" + std::to_string(k) + ".png";
    if (!WritableUnderFolder(parentdir, name.c_str(), texture, sizeof texture)) return false;
  }
  *path = full;
  return true;
}

int Export(QEL* q, const std::string& folder, const std::string& file, bool textures) {
  if (!parentdir[0] || !PlainFolder(folder) || !PlainPart(file) || folder.size() + file.size() + 6 >= kPathBytes) {
    Log("refused file name", (folder + "/" + file).c_str());
    return -1;
  }
  if (!MakeFolder(folder)) {
    Log("refused or unmade folder", folder.c_str());
    return -1;
  }
  std::string path;
  if (!Target(folder, file, &path)) {
    Log("refused file name", (folder + "/" + file).c_str());
    return -1;
  }
  QEL* t = new QEL;
  t->Renderer = &Render;
  t->ResetWorldObjectsAndTextures();
  for (int s = 0; s < SCENE_SLOTS; ++s)
    if (q->Textures[s].Present) t->Textures[s] = q->Textures[s];
  Gather(q, t);
  const bool written = ExportFBX(path.c_str(), *t, textures);
  // The copied records share the scene's pixels: cleared before the clean.
  for (TextureSlot& s : t->Textures) s = TextureSlot{};
  t->CleanWorld = t->QELFields::CleanAdded = t->CleanLights = t->CleanVegetals = 1;
  t->CleanTextures = t->CleanInsideFiles = t->CleanLightmapData = 1;
  t->Clean();
  delete t;
  if (!written) {
    Log("the writer failed for", path.c_str());
    return -1;
  }
  return 0;
}

}  // namespace

int script_radius_fbx(Variable* args) {
  PositionFBX = Camera;
  RadiusFBX = ArgFloat(args, 0);
  return 0;
}

int script_position_fbx(Variable* args) {
  PositionFBX = CVector{ArgFloat(args, 0), ArgFloat(args, 1), ArgFloat(args, 2)};
  return 0;
}

int script_gen_fbx(Variable*) { return GEN_FBX; }

int script_setfuncvertices_fbx(Variable* args) {
  const char* name = ArgText(args, 0);
  processs_vertices_function = strcmp(name, "NULL") == 0 ? nullptr : ScriptFunctionByName(name);
  return 0;
}

int script_setfuncgen_fbx(Variable* args) {
  const char* pre = ArgText(args, 0);
  const char* gen = ArgText(args, 1);
  Fonction* p = strcmp(pre, "NULL") == 0 ? nullptr : ScriptFunctionByName(pre);
  QEL* q = ActualScene;
  if (!p || !q) return 0;
  Fonction* g = strcmp(gen, "NULL") == 0 ? nullptr : ScriptFunctionByName(gen);
  for (Clone& c : q->Clones)
    if (c.CloneKind == 2 && c.PreShader == p) c.GenerateFunction = g;
  return 0;
}

int script_generate_fbx(Variable* args) {
  QEL* q = ActualScene;
  if (!q) return -1;
  // With an error pending the clones' functions would stop at once and take the
  // report over: nothing is written.
  if (SCRIPT_RUNTIME_ERROR) return 0;
  if (GEN_FBX) {
    Log("an export is running already: nothing written", nullptr);
    return -1;
  }
  GEN_FBX = 1;
  const int r = Export(q, ArgText(args, 0), ArgText(args, 1), ArgInt(args, 2) != 0);
  GEN_FBX = 0;
  return r;
}
