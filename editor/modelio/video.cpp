// Ray-traced animation video: the key-frame animation stepped without real
// time, one ray-traced image a step.
#include "editor/modelio/video.h"

#include <string.h>  // Required for: strcmp()

#include "editor/state/hooks_modelio.h"  // Required for: ModelIONotAvailable()
#include "editor/state/modes.h"        // Required for: ANIM_DT, TAG_ANIM_CAMERA, TAG_ANIM_EXECUTESCRIPT
#include "editor/tabs/animplay.h"      // Required for: the interpolations
#include "editor/tabs/scriptanim.h"    // Required for: StartScriptAnim(), PlayScriptAnim(), StopScriptAnim()
#include "editor/text/editinput.h"     // Required for: LEVELEDIT_TIME_DT
#include "foundation/debuglog.h"       // Required for: Logg()
#include "foundation/globals.h"        // Required for: ANIM, Camera, Target, MVIEW
#include "foundation/matrix.h"
#include "image/imagedata.h"           // Required for: CFileReplace
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"    // Required for: TimeInit()
#include "render/api.h"                // Required for: Render
#include "scene/anim.h"
#include "scene/qel.h"

RayTraceFrameFunction RayTraceFrameHook = nullptr;
int toggle_supersampling = 0;
int nb_jpeg2000_total_sequences = 0;

namespace {

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

bool WriteHeader(FILE* f, int frames) {
  const unsigned int n = (unsigned int)frames;
  const unsigned char header[9] = {'P', 'A', 'C', 'K', 0, (unsigned char)n, (unsigned char)(n >> 8),
                                   (unsigned char)(n >> 16), (unsigned char)(n >> 24)};
  return fwrite(header, 1, sizeof header, f) == sizeof header;
}

// Every object shown (added objects named "TAG" hidden) and driven by its keys,
// no added object left to a script, the clones reset.
void PrepareScene() {
  for (int i = 0; i < Clamped(Scene.nbAdded); ++i) {
    CObject3D* o = Scene.Added[i];
    Scene.AddedVisible[i] = o && strcmp(o->Name, "TAG") == 0 ? 0 : 1;
    Scene.AddedAnimated[i] = 1;
  }
  for (int i = 0; i < Clamped(Scene.nbWorld); ++i) Scene.WorldVisible[i] = 1;
  Scene.resetClones();
  for (int& slot : Scene.AddedEnvironments) slot = -666;
}

// The camera and the animated objects between keys k and k2 at fraction f.
void PlaceFrame(int k, int k2, float f, int width, int height) {
  if (TAG_ANIM_CAMERA) InterpolationAnimationCamera(&Scene, &Anim, k, k2, f);
  Render.SetViewport(0, 0, width, height);
  Render.SetProjection(width, height);
  MVIEW.Id();
  MVIEW.View(Camera, CVector{Target.x - Camera.x, Target.y - Camera.y, Target.z - Camera.z}, 0);
  Render.LoadViewMatrix(MVIEW);
  for (int i = 0; i < Clamped(Scene.nbWorld); ++i) {
    const CObject3D* o = Scene.World[i];
    if (o && !o->EnvPhysic && Scene.WorldAnimated[i]) InterpolationAnimationWorldObject(&Scene, &Anim, i, k, k2, f);
  }
  for (int i = 0; i < Clamped(Scene.nbAdded); ++i)
    if (Scene.AddedAnimated[i] && Scene.AddedEnvironments[i] < 0)
      InterpolationAnimationWorldObjectAdded(&Scene, &Anim, i, k, k2, f);
}

}  // namespace

int VideoStepsPerKey(int ms) {
  float m = 0.001f * (float)ms;
  if (m < 0.1f) m = 0.1f;
  return (int)(0.5f / m);
}

void ANIM_ExportVIDEO(const char* path, int width, int height, int separate) {
  if (!RayTraceFrameHook) {
    ModelIONotAvailable();
    return;
  }
  if (!path) return;
  const int d = Anim.speed;
  const int steps = VideoStepsPerKey(d);
  const int keys = Anim.nbFrames > 0 ? Anim.nbFrames : 0;
  const int total = keys * steps;

  // The file first: one that cannot be made leaves the scene as it was.
  CFileReplace file;
  if (!separate && (!file.Begin(path) || !WriteHeader(file.File(), total))) {
    file.Abort();
    Logg("video", "could not create the file");
    return;
  }

  ANIM_DT = 0;
  PrepareScene();
  ANIM = 1;
  LEVELEDIT_TIME_DT = 1.0f;
  if (TAG_ANIM_EXECUTESCRIPT) StartScriptAnim();
  TimeInit();
  nb_jpeg2000_total_sequences = total;

  // A duration of 0 would stop the script's clock: it runs as 1 ms.
  const float scriptStep = steps > 0 ? 100.0f / (float)steps / (0.1f * (float)(d < 1 ? 1 : d)) : 0.0f;
  for (int i = 0; i < total; ++i) {
    if (TAG_ANIM_EXECUTESCRIPT) {
      LEVELEDIT_TIME_DT = scriptStep;
      PlayScriptAnim();
    }
    const int whole = (int)ANIM_DT;
    const int k = whole % keys;
    const int k2 = (k + 1) % keys;
    PlaceFrame(k, k2, ANIM_DT - (float)whole, width, height);
    if (!separate)
      RayTraceFrameHook(file.File(), nullptr, toggle_supersampling, i);
    else
      RayTraceFrameHook(nullptr, path, toggle_supersampling, i);
    // From the frame number, so that thirds and fifths of a key add up to whole keys.
    ANIM_DT = (float)(i + 1) / (float)steps;
  }

  if (!separate && !file.Commit()) Logg("video", "could not write the file");
  if (TAG_ANIM_EXECUTESCRIPT) StopScriptAnim();
}
