#include "scriptapi/world/text3d.h"

#include <stdio.h>   // Required for: snprintf(), fclose()
#include <string.h>  // Required for: strcmp(), strchr()

#include "editor/toolkit/font3d.h"  // Required for: gen3d
#include "foundation/debuglog.h"    // Required for: Logg()
#include "foundation/globals.h"     // Required for: parentdir
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/sceneobjects.h"
#include "scriptapi/script_lights.h"
#include "scriptapi/scriptfiles.h"

unsigned char gen3dloaded = 0;
char namefontactual[1024] = "";
CVertexBuffer* VB_3DTEXT = nullptr;
CVertexBuffer* VB_3DTEXTEDGES = nullptr;

namespace {

const char kWrongValue[] = "Wrong value.";
char missing_font[1200];

// A plain file name: not empty, no separator, not "." or "..".
bool PlainName(const char* name) {
  return name[0] && !strchr(name, '/') && !strchr(name, '\\') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// Every release of the manager's string buffers goes through here.
void CleanManager() {
  VB_3DTEXTEDGES = nullptr;
  gen3d.clean();
}

// The text's mesh, centred, scaled, with its textures; null without a font
// (refused under name) or when the manager refuses the text.
CObject3D* TextMesh(Variable* args, bool added, const char* name) {
  if (!gen3dloaded) {
    ScriptRefuse(name, kWrongValue);
    return nullptr;
  }
  const int nt = ArgInt(args, 1), env = ArgInt(args, 2);
  gen3d.setParams(0, 0, static_cast<unsigned>(nt));
  gen3d.setParams(9, ArgInt(args, 3) == 1 ? 1 : 0);
  gen3d.setParams(7, ArgInt(args, 4));
  gen3d.setParams(6, ArgInt(args, 5));
  gen3d.setParams(10, ArgInt(args, 6));
  gen3d.setParams(11, ArgInt(args, 7));
  if (added) CleanManager();
  VB_3DTEXTEDGES = nullptr;  // genString releases it
  if (!gen3d.genString(ArgText(args, 0)) || !gen3d.stringMesh) return nullptr;
  CObject3D* mesh = gen3d.stringMesh->Duplicate2();
  if (!mesh) return nullptr;
  mesh->SetRefTexture();
  mesh->BoundingCentered();
  const float scale = ArgFloat(args, 8);
  for (int k = 0; k < mesh->nVertices; ++k) mesh->Vertices[k].Stok = mesh->Vertices[k].Stok * scale;
  for (int f = 0; f < mesh->nFaces; ++f) {
    mesh->Faces[f].nT = static_cast<short>(nt & 0xffff);
    mesh->Faces[f].nT2 = static_cast<short>(env & 0xffff);
  }
  return mesh;
}

}  // namespace

int script_draw_3dtext_setfont(Variable* args) {
  static const char kName[] = "setFont3DText";
  const char* name = ArgText(args, 0);
  char path[1024];
  const int n = snprintf(path, sizeof path, "%s/Fonts/%s", parentdir, name);
  if (n >= 0 && size_t(n) < sizeof path && strcmp(path, namefontactual) == 0) return 0;
  snprintf(namefontactual, sizeof namefontactual, "%s", path);
  FILE* f = nullptr;
  if (n < 0 || size_t(n) >= sizeof path || !PlainName(name)) {
    char line[300];
    snprintf(line, sizeof line, "%s: not a plain font name \"%.200s\"", kName, name);
    Logg("script", line);
  } else {
    char relative[1100];
    snprintf(relative, sizeof relative, "Fonts/%s", name);
    f = ScriptOpenFile(kName, SCRIPT_ROOT_USER, relative, nullptr);
  }
  if (!f) {
    gen3dloaded = 0;
    if (!SCRIPT_RUNTIME_ERROR) {
      snprintf(missing_font, sizeof missing_font, "Error file %s not found.", path);
      ScriptRefuse(kName, missing_font);
    }
    return -1;
  }
  fclose(f);
  gen3dloaded = 0;
  CleanManager();
  gen3d.init(0);
  gen3d.set(&Render);
  if (!gen3d.load(path)) return 0;
  gen3dloaded = 1;
  return 1;
}

int script_draw_3dtext(Variable* args) {
  if (VB_3DTEXT) DELETEVERTEXBUFFER(VB_3DTEXT);
  VB_3DTEXT = nullptr;
  CObject3D* mesh = TextMesh(args, false, "gen3DText");
  if (!mesh) return gen3dloaded ? 0 : -1;
  VB_3DTEXT = Render.CreateMultiGroupFrom(mesh, 0x81008D);
  VB_3DTEXTEDGES = gen3d.stringEdges;
  DeleteObject(mesh);
  return 0;
}

int script_draw_3dtext_added(Variable* args) {
  static const char kName[] = "gen3DTextToAdded";
  QEL* q = ActualScene;
  if (!q) return -1;
  CObject3D* mesh = TextMesh(args, true, kName);
  if (!mesh) return -1;
  mesh->Status2 = 10;
  const int n = ScriptAppendObject(q, SCRIPT_ADDED_TABLE, mesh, kName);
  if (n < 0) {
    DeleteObject(mesh);
    return -1;
  }
  q->AddedVisible[n] = 1;
  q->AddedAnimated[n] = 0;
  q->AddedTags[n] = ArgInt(args, 1) & 255;
  const bool other = q != &Scene;
  if (other) PUSH_LIGHTS(q);
  q->Boxes();
  if (other) POP_LIGHTS();
  return n;
}
