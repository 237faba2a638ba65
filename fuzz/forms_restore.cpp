// Fuzzes the form workspace's backup file: the input becomes forms.dat in the
// user data folder, then formsRestore, formsDraw of every list (and of the
// indices just outside, which the positional access clamps) with the drawing
// options on, and formsUploadObjectExtrudeAll on the recording back end.
// A damaged file restores nothing; a restored workspace holds at most 4096
// lists of at most 4096 forms of 0 ... 4096 points; an uploaded object is the
// editor scene's last world object, its faces naming its own vertices.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "foundation/globals.h"  // Required for: parentdir, ExecutablePath
#include "harness_limits.h"
#include "mesh/object/object3d.h"
#include "recording_render.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene_fuzz.h"
#include "script/expression.h"
#include "script/program.h"
#include "scratch_folder.h"
#include "scriptapi/modelling/forms.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void EmptyScene() {
  FuzzCleanScene(&Scene);
  Scene.Renderer = &Render;
  ActualScene = &Scene;
}

int Call(int (*f)(Variable*), int n) {
  Variable a[1];
  a[0].ival = n;
  a[0].owns = 0;
  SCRIPT_RUNTIME_ERROR = nullptr;
  const int r = f(a);
  SCRIPT_RUNTIME_ERROR = nullptr;
  return r;
}

void CheckWorkspace() {
  Check(Formes.Count() >= 0 && Formes.Count() <= FORM_MAX_POINTS);
  for (CElement<CLForm>* l = Formes.First; l; l = l->next) {
    Check(l->data.Count() <= FORM_MAX_POINTS);
    for (CElement<CForm>* e = l->data.First; e; e = e->next)
      Check(e->data.count >= 0 && e->data.count <= FORM_MAX_POINTS);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = scratch::MakeFolder("velmora_forms_restore_");
  if (size > FuzzInputRoom(1 << 16)) return 0;
  FuzzOpenRecordingRender();
  snprintf(parentdir, sizeof parentdir, "%s", folder.c_str());
  ExecutablePath[0] = 0;  // no log file to grow
  EmptyScene();
  FormsReset();
  const std::string path = folder + "/forms.dat";
  if (!WriteFile(path.c_str(), data, size)) __builtin_trap();

  Call(script_form_restore, 0);
  CheckWorkspace();
  Call(script_form_drawoption1, 1);
  Call(script_form_drawoption2, 1);
  Call(script_form_drawoption3, 1);
  const int lists = Formes.Count();
  for (int n = -1; n <= lists; n++) Call(script_forms_draw, n);
  Render.UpdateLines();

  const int before = Scene.nbWorld;
  const int r = Call(script_forms_uploadobjectextrudeall, 0);
  if (r < 0) {
    Check(Scene.nbWorld == before);
  } else {
    Check(r == before && Scene.nbWorld == before + 1 && Scene.World[r]);
    const CObject3D* o = Scene.World[r];
    for (int f = 0; f < o->nFaces; f++) {
      const CFace& face = o->Faces[f];
      for (int v : {face.v0, face.v1, face.v2}) Check(v >= 0 && v < o->nVertices);
    }
  }

  Call(script_form_drawoption1, 0);
  Call(script_form_drawoption2, 0);
  Call(script_form_drawoption3, 0);
  FormsReset();
  EmptyScene();
  remove(path.c_str());
  return 0;
}
