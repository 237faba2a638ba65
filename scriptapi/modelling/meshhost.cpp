#include "scriptapi/modelling/meshhost.h"

#include <stdio.h>   // Required for: snprintf(), fread(), fclose()
#include <stdlib.h>  // Required for: rand()
#include <string.h>  // Required for: strstr(), strchr(), strlen()

#include <memory>
#include <vector>

#include "editor/text/editinput.h"   // Required for: SCRIPT_PROG_USE_BYTECODE
#include "foundation/debuglog.h"     // Required for: Logg()
#include "foundation/regularfile.h"  // Required for: OpenUnderFolder()
#include "foundation/vector.h"
#include "script/playmode.h"     // Required for: ScriptPlayCompileMode()
#include "script/program.h"
#include "script/registry.h"     // Required for: SCRIPT_RUNTIME_ERROR
#include "script/scriptlog.h"    // Required for: list_debug_strings, ActiveDebug(), CleanDebug()
#include "script/virtualtextfile.h"
#include "scriptapi/modelling/meshbuild.h"
#include "scriptapi/modelling/modellinghooks.h"

CList<ArtistPoint> shape_artistmesh;
// Never destroyed: exit may run after the executors' own tables are gone;
// FreeMeshScripts releases what it holds.
Program& GenMesh = *new Program(64);
char prev_mesh_script[VELMORA_PATH_SIZE] = "basic.mesh";
char serror_script_mesh[MESH_SCRIPT_ERROR_SIZE];
int OBJECT_X0 = 0, OBJECT_Y0 = 0, OBJECT_X1 = 0, OBJECT_Y1 = 0, OBJECT_MAXX = 0, OBJECT_MAXY = 0;
float VAR_R = 1.0f, VAR_PI = 3.1415927f;

namespace {

const char kWrap[] =
    "{%c%c%c%cvoid OPEN()%c%c{%c%c%c%c}%c%c%c%cvoid LOOP()%c%c{%c%c%s%c%c}%c%c%c%c"
    "void CLOSE()%c%c{%c%c%c%c}%c%c%c%c}%c%c";

// serror_script_mesh as "ERROR" and one message.
void ErrorText(const char* message) {
  snprintf(serror_script_mesh, sizeof serror_script_mesh, "ERROR\r\n\r\n%.255s", message);
}

void TooLong(long long length, long long size) {
  char m[160];
  snprintf(m, sizeof m, "The wrapped script is %lld bytes long, past its buffer of %lld bytes.", length, size);
  ErrorText(m);
}

// The file's text, or false with the refusal's text in serror_script_mesh.
bool ReadScript(const char* name, std::vector<char>* text) {
  char m[VELMORA_PATH_SIZE + 64];
  if (!name || !name[0] || strchr(name, '/') || strstr(name, "..")) {
    snprintf(m, sizeof m, "The script name \"%s\" is refused.", name ? name : "");
    ErrorText(m);
    return false;
  }
  char folder[VELMORA_PATH_SIZE + 32];
  snprintf(folder, sizeof folder, "%s/Scripts", resourcedir);
  long long size = 0;
  FILE* f = OpenUnderFolder(folder, name, &size);
  if (!f) {
    snprintf(m, sizeof m, "The script \"%s\" cannot be read.", name);
    ErrorText(m);
    return false;
  }
  // No wrapped text of a longer file fits the load's buffer.
  if (size >= MESH_SCRIPT_WRAP_SIZE) {
    fclose(f);
    char empty[128];
    TooLong(size + MeshScriptWrap("", empty, sizeof empty), MESH_SCRIPT_WRAP_SIZE);
    return false;
  }
  text->assign(size_t(size) + 1, 0);
  const size_t got = size ? fread(text->data(), 1, size_t(size), f) : 0;
  fclose(f);
  if (got != size_t(size)) {
    snprintf(m, sizeof m, "The script \"%s\" cannot be read.", name);
    ErrorText(m);
    return false;
  }
  return true;
}

// Reads and binds the wrapped text into p; false when it does not compile.
bool Compile(Program* p, const char* wrapped) {
  VirtualTextFile file;
  file.Mem(wrapped);
  const bool read = p->ReadProgramFromFile(&file);
  const bool ok = read && p->Prepare(TranslateMesh, ClassMeshes);
  file.Free();
  return ok;
}

// One load of the named script into GenMesh: true when it is current.
bool LoadOnce(const char* name) {
  std::vector<char> text;
  if (!ReadScript(name, &text)) return false;
  if (VerifyErrorsScript2(text.data())) return false;
  std::unique_ptr<char[]> wrapped(new char[MESH_SCRIPT_WRAP_SIZE]);
  long long length = 0;
  if (MeshScriptWrap(text.data(), wrapped.get(), MESH_SCRIPT_WRAP_SIZE, &length) < 0) {
    TooLong(length, MESH_SCRIPT_WRAP_SIZE);
    return false;
  }
  GenMesh.Release();
  GenMesh.SetNBArrays(64, 512);
  GenMesh.compile_mode = ScriptPlayCompileMode(SCRIPT_PROG_USE_BYTECODE);
  if (!Compile(&GenMesh, wrapped.get())) {
    GenMesh.Release();
    ErrorText("The script does not compile.");
    return false;
  }
  return true;
}

// The path's point n modulo its count; null for an empty path.
CVector* PathPoint(int n) {
  CList<CVector>* path = ModellingShapingPath();
  const int count = path ? path->Count() : 0;
  return count > 0 ? (*path)[n % count] : nullptr;
}

float PathCoordinate(int n, int axis) {
  const CVector* p = PathPoint(n);
  return p ? (&p->x)[axis] : 0.0f;
}

ArtistPoint* StrokePoint(int n) { return shape_artistmesh.Count() ? shape_artistmesh[n] : nullptr; }

}  // namespace

long long MeshScriptWrap(const char* text, char* out, size_t size, long long* length) {
  const int n = snprintf(out, size, kWrap, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10,
                         text ? text : "", 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10);
  if (length) *length = n;
  if (n < 0 || size_t(n) >= size) {
    if (size) out[0] = 0;
    return -1;
  }
  return n;
}

int VerifyErrorsScript2(const char* text) {
  if (!text || !text[0]) return 0;
  std::unique_ptr<char[]> wrapped(new char[MESH_SCRIPT_CHECK_SIZE]);
  long long length = 0;
  if (MeshScriptWrap(text, wrapped.get(), MESH_SCRIPT_CHECK_SIZE, &length) < 0) {
    TooLong(length, MESH_SCRIPT_CHECK_SIZE);
    return 1;
  }
  Program scratch;
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  CleanDebug();
  const bool ok = Compile(&scratch, wrapped.get());
  scratch.Release();
  ActiveDebug(DEBUG_OFF);
  if (ok && !list_debug_strings.First) return 0;
  size_t at = (size_t)snprintf(serror_script_mesh, sizeof serror_script_mesh, "ERROR\r\n");
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) {
    if (at >= sizeof serror_script_mesh) break;
    const int n = snprintf(serror_script_mesh + at, sizeof serror_script_mesh - at, "\r\n%.255s",
                           e->data ? e->data : "");
    if (n > 0) at += size_t(n);
  }
  if (!list_debug_strings.First) ErrorText("The script does not compile.");
  CleanDebug();
  return 1;
}

int LoadMeshScripts(const char* name) {
  if (LoadOnce(name)) {
    snprintf(prev_mesh_script, sizeof prev_mesh_script, "%s", name);
    return 1;
  }
  char error[MESH_SCRIPT_ERROR_SIZE];
  snprintf(error, sizeof error, "%s", serror_script_mesh);
  char line[VELMORA_PATH_SIZE + 64];
  snprintf(line, sizeof line, "mesh script \"%s\" refused", name ? name : "");
  Logg("script", line);
  // The previous script, tried once; without it no script is current.
  char previous[VELMORA_PATH_SIZE];
  snprintf(previous, sizeof previous, "%s", prev_mesh_script);
  if ((name && strcmp(previous, name) == 0) || !LoadOnce(previous)) {
    GenMesh.Release();
    MeshScriptDropCurrent();
  }
  snprintf(serror_script_mesh, sizeof serror_script_mesh, "%s", error);
  ModellingErrorInScript(serror_script_mesh);
  return 0;
}

int ArtistMesh(float R, int) { return DoMeshScript(R); }

int DoMeshScript(float R) {
  if (!GenMesh.loop) return 0;
  VAR_R = R;
  int x0 = 100000, y0 = 100000, x1 = 0, y1 = 0;
  for (CElement<ArtistPoint>* e = shape_artistmesh.First; e; e = e->next) {
    if (e->data.x < x0) x0 = e->data.x;
    if (e->data.y < y0) y0 = e->data.y;
    if (e->data.x > x1) x1 = e->data.x;
    if (e->data.y > y1) y1 = e->data.y;
  }
  OBJECT_X0 = x0, OBJECT_Y0 = y0, OBJECT_X1 = x1, OBJECT_Y1 = y1;
  OBJECT_MAXX = x1 - x0, OBJECT_MAXY = y1 - y0;
  const int result = GenMesh.loop->Execute(nullptr, nullptr);
  MeshScriptEndRun();
  // A refusal stopped the run; it does not reach the next script.
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  return result;
}

void FreeMeshScripts() {
  GenMesh.Release();
  MeshScriptDropCurrent();
}

int script_mesh_rand(Variable* a) {
  const int n = a[0].ival;
  return n ? rand() % n : 0;
}
int script_mesh_pair(Variable* a) { return a[0].ival % 2 == 0; }
int script_mesh_impair(Variable* a) { return a[0].ival % 2 != 0; }

int script_mesh_smooth_shape(Variable*) {
  const int n = shape_artistmesh.Count();
  if (n < 2) return 0;
  std::vector<ArtistPoint> p;
  for (CElement<ArtistPoint>* e = shape_artistmesh.First; e; e = e->next) p.push_back(e->data);
  shape_artistmesh.Free();
  for (int i = 0; i + 1 < n; i++) {
    const ArtistPoint& a = p[size_t(i)];
    const ArtistPoint& b = p[size_t(i) + 1];
    shape_artistmesh.Add(ArtistPoint{(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3});
    shape_artistmesh.Add(ArtistPoint{(a.x + 2 * b.x) / 3, (a.y + 2 * b.y) / 3});
  }
  shape_artistmesh.Add(p.back());
  return 0;
}

int script_mesh_get_shape_length(Variable*) { return shape_artistmesh.Count(); }
int script_mesh_get_value_shape_x(Variable* a) {
  const ArtistPoint* p = StrokePoint(a[0].ival);
  return p ? p->x : 0;
}
int script_mesh_get_value_shape_y(Variable* a) {
  const ArtistPoint* p = StrokePoint(a[0].ival);
  return p ? p->y : 0;
}
int script_mesh_get_value_shape_max_x(Variable*) { return OBJECT_MAXX; }
int script_mesh_get_value_shape_max_y(Variable*) { return OBJECT_MAXY; }

float script_mesh_get_path_x(Variable* a) { return PathCoordinate(a[0].ival, 0); }
float script_mesh_get_path_y(Variable* a) { return PathCoordinate(a[0].ival, 1); }
float script_mesh_get_path_z(Variable* a) { return PathCoordinate(a[0].ival, 2); }
int script_mesh_get_path_nb(Variable*) {
  CList<CVector>* path = ModellingShapingPath();
  return path ? path->Count() : 0;
}

int script_mesh_get_value_x0(Variable*) { return OBJECT_X0; }
int script_mesh_get_value_y0(Variable*) { return OBJECT_Y0; }
int script_mesh_get_value_x1(Variable*) { return OBJECT_X1; }
int script_mesh_get_value_y1(Variable*) { return OBJECT_Y1; }

#define MESH_I(signature, function) {TR_FUNCTION, signature, nullptr, nullptr, function, nullptr, nullptr},
#define MESH_F(signature, function) {TR_FUNCTION, signature, nullptr, nullptr, nullptr, function, nullptr},
#define MESH_END {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},

const TranslationVars TranslateMesh[MESH_TABLE_SIZE] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FLOAT_CONSTANT, "R", nullptr, &VAR_R, nullptr, nullptr, nullptr},
    {TR_FLOAT_CONSTANT, "PI", nullptr, &VAR_PI, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "X0", &OBJECT_X0, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "Y0", &OBJECT_Y0, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "X1", &OBJECT_X1, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "Y1", &OBJECT_Y1, nullptr, nullptr, nullptr, nullptr},
    MESH_END
    MESH_I("int rand(int n)", script_mesh_rand)
    MESH_I("int pair(int n)", script_mesh_pair)
    MESH_I("int impair(int n)", script_mesh_impair)
    MESH_I("int SmoothShape()", script_mesh_smooth_shape)
    MESH_I("int GetShapeLength()", script_mesh_get_shape_length)
    MESH_I("int GetValueShapeX(int n)", script_mesh_get_value_shape_x)
    MESH_I("int GetValueShapeY(int n)", script_mesh_get_value_shape_y)
    MESH_I("int GetValueShapeMaxX()", script_mesh_get_value_shape_max_x)
    MESH_I("int GetValueShapeMaxY()", script_mesh_get_value_shape_max_y)
    MESH_F("float xGetPathCoo(int n)", script_mesh_get_path_x)
    MESH_F("float yGetPathCoo(int n)", script_mesh_get_path_y)
    MESH_F("float zGetPathCoo(int n)", script_mesh_get_path_z)
    MESH_I("int nbGetPathCoo()", script_mesh_get_path_nb)
    MESH_I("int GetValueX0()", script_mesh_get_value_x0)
    MESH_I("int GetValueY0()", script_mesh_get_value_y0)
    MESH_I("int GetValueX1()", script_mesh_get_value_x1)
    MESH_I("int GetValueY1()", script_mesh_get_value_y1)
    MESH_I("int Init(int nv,int nf)", script_mesh_init)
    MESH_I("int SetName(char *s)", script_mesh_set_name)
    MESH_I("int Position(float x,float y,float z)", script_mesh_coo)
    MESH_I("int Rotation(float x,float y,float z)", script_mesh_rot)
    MESH_F("float xCoo()", script_mesh_coo_x)
    MESH_F("float yCoo()", script_mesh_coo_y)
    MESH_F("float zCoo()", script_mesh_coo_z)
    MESH_I("int SetVertices(int n,float x,float y,float z)", script_mesh_set_vertices)
    MESH_I("int SetVerticesMap(int n,float x,float y)", script_mesh_set_vertices_map)
    MESH_I("int SetVerticesColor(int n,float r,float g,float b)", script_mesh_set_vertices_color)
    MESH_I("int SetFaces(int n,int a,int b,int c)", script_mesh_set_faces)
    MESH_I("int SetFacesTag(int n,int tag)", script_mesh_set_faces_tag)
    MESH_I("int SetFacesColor(int n,float r,float g,float b)", script_mesh_set_faces_color)
    MESH_I("int InitVerticesKeys(int key,int nv)", script_mesh_vertices_keys)
    MESH_I("int SetKeys(int nkeys)", script_mesh_set_nkeys)
    MESH_I("int SetKeyVertices(int key,int n,float x,float y,float z)", script_mesh_set_vertices_keys)
    MESH_I("int Apply(float rx,float ry,float rz)", script_mesh_apply)
    MESH_I("int Scaling(float sx,float sy,float sz)", script_mesh_scaling)
    MESH_I("int SetFacePointers()", script_mesh_set_face_pointers)
    MESH_I("int CalculateNormals()", script_mesh_calculate_normals)
    MESH_I("int SetRefTexture()", script_mesh_set_ref_texture)
    MESH_I("int InverseOrientation()", script_mesh_inverse_orientation)
    MESH_I("int TesselateRoundSelected(int scale)", script_mesh_tesselateround_sel)
    MESH_I("int TesselateSelected()", script_mesh_tesselate_sel)
    MESH_I("int TesselateRound(int scale)", script_mesh_tesselateround)
    MESH_I("int Tesselate()", script_mesh_tesselate)
    MESH_I("int Bevel()", script_mesh_bevel)
    MESH_I("int Optimize()", script_mesh_optimize)
    MESH_I("int Cube(float Dx,float Dy,float Dz)", script_mesh_cube)
    MESH_I("int Tore(float R1,float R2,int def)", script_mesh_tore)
    MESH_I("int Sphere(float R,int def)", script_mesh_sphere)
    MESH_I("int Prism(float l,float m)", script_mesh_prism)
    MESH_I("int Cylinder(float R,float h,int def)", script_mesh_cylinder)
    MESH_I("int Cone(float R,float h,int def)", script_mesh_cone)
    MESH_I("int SphereTriangle(float R,int def)", script_mesh_spheretri)
    MESH_END
};

const TranslationClass ClassMeshes[1] = {{-1, 0, nullptr}};
