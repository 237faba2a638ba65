// Local frames of mapping rectangles, object names and the resets of the tags
// the tagged collision built-ins read.
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"

namespace {

enum Frame { kLocal, kWorld };

// The centre and the normalised normal sum of the vertices whose mapping lies
// strictly inside (x1, x2) x (y1, y2); 0 with G and N untouched when none does.
int LocalFrame(Variable* args, bool world, Frame frame, const char* name) {
  const int n = ArgInt(args, 0);
  if (world ? !WorldIndexOk(ActualScene, n, name) : !AddedIndexOk(ActualScene, n, name)) return 0;
  float* g = ArgVector(args, 5, name);
  float* nv = g ? ArgVector(args, 6, name) : nullptr;
  if (!nv) return 0;
  const float x1 = ArgFloat(args, 1), y1 = ArgFloat(args, 2), x2 = ArgFloat(args, 3), y2 = ArgFloat(args, 4);
  const CObject3D* o = world ? ActualScene->World[n] : ActualScene->Added[n];
  CVector sum = {0, 0, 0}, normal = {0, 0, 0};
  int count = 0;
  for (int i = 0; o && o->Vertices && i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    if (!(x1 < v.Map.x && v.Map.x < x2 && y1 < v.Map.y && v.Map.y < y2)) continue;
    sum += frame == kLocal ? v.Stok : v.Calc;
    normal += frame == kLocal ? v.Norm : v.NormCalc;
    ++count;
  }
  if (!count) return 0;
  sum *= 1.0f / float(count);
  normal.Normalise();
  g[0] = sum.x, g[1] = sum.y, g[2] = sum.z;
  nv[0] = normal.x, nv[1] = normal.y, nv[2] = normal.z;
  return 1;
}

int Name(Variable* args, bool world, const char* name) {
  const int n = ArgInt(args, 0);
  if (world ? !WorldIndexOk(ActualScene, n, name) : !AddedIndexOk(ActualScene, n, name)) return 0;
  const CObject3D* o = world ? ActualScene->World[n] : ActualScene->Added[n];
  char text[OBJECT_NAME_SIZE] = "";
  if (o) {
    for (int i = 0; i + 1 < OBJECT_NAME_SIZE && o->Name[i]; ++i) text[i] = o->Name[i];
  }
  ArgWriteText(args, 1, text, name);
  return 0;
}

}  // namespace

int script_vector_getlocal(Variable* args) { return LocalFrame(args, true, kLocal, "getLocalWorld"); }
int script_vector_getlocal_calc(Variable* args) { return LocalFrame(args, true, kWorld, "getLocalWorldCalc"); }
int script_vector_getlocaladded(Variable* args) { return LocalFrame(args, false, kLocal, "getLocalAdded"); }
int script_vector_getlocaladded_calc(Variable* args) { return LocalFrame(args, false, kWorld, "getLocalAddedCalc"); }

int script_name_world(Variable* args) { return Name(args, true, "nameWorld"); }
int script_name_added(Variable* args) { return Name(args, false, "nameAdded"); }

int script_tag_world(Variable*) {
  if (ActualScene)
    for (int& t : ActualScene->WorldTags) t = 0;
  return 0;
}

int script_tag_added(Variable*) {
  if (ActualScene)
    for (int& t : ActualScene->AddedTags) t = 0;
  return 0;
}
