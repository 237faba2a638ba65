// Triangle drawing exports: the frame loops over the animation, the walk and
// the writers of publish/.
#include "editor/modelio/drawings.h"

#include <math.h>
#include <string.h>

#include <vector>

#include "editor/state/capture.h"      // Required for: TRI_screen_x, TRI_screen_y
#include "editor/state/modes.h"        // Required for: ANIM_DT, TAG_ANIM_CAMERA, TAG_ANIM_EXECUTESCRIPT
#include "editor/tabs/animplay.h"      // Required for: the interpolations
#include "editor/tabs/scriptanim.h"    // Required for: StartScriptAnim(), PlayScriptAnim(), StopScriptAnim()
#include "editor/text/editinput.h"     // Required for: LEVELEDIT_TIME_DT
#include "foundation/globals.h"        // Required for: Camera, Target, MVIEW
#include "foundation/hostwindows.h"    // Required for: POK_INFO()
#include "image/imagedata.h"           // Required for: CFileReplace
#include "mesh/object/object3d.h"
#include "publish/drawing/swf.h"
#include "publish/drawing/triangles.h"
#include "render/api.h"                // Required for: Render
#include "scene/anim.h"
#include "scene/qel.h"

namespace {

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

void CannotWrite() { POK_INFO("The drawing file could not be written."); }

// The stage viewport, projection and view; the transforms the walk uses.
DrawingView StageView(int width, int height) {
  Render.SetViewport(0, 0, width, height);
  Render.SetProjection(width, height);
  MVIEW.Id();
  MVIEW.View(Camera, CVector{Target.x - Camera.x, Target.y - Camera.y, Target.z - Camera.z}, 0);
  Render.LoadViewMatrix(MVIEW);
  return CurrentDrawingView();
}

void RestoreView() {
  Render.SetViewport(0, 0, Render.GetWidth(), Render.GetHeight());
  Render.SetProjection();
}

// Camera and objects between their keys at ANIM_DT; ownMatrix marks the added
// objects placed by their stored matrix. The SWF export moves only the world
// objects whose animation flag is set and whose faces use no emitting texture,
// and the added objects tied to no physics environment, as play does.
void PlaceKeys(int keys, bool flagged, std::vector<unsigned char>* ownMatrix) {
  const int whole = (int)ANIM_DT;
  const int k = whole % keys, k2 = (k + 1) % keys;
  const float f = ANIM_DT - truncf(ANIM_DT);
  if (TAG_ANIM_CAMERA) InterpolationAnimationCamera(&Scene, &Anim, k, k2, f);
  for (int i = 0; i < Clamped(Scene.nbWorld); ++i)
    if (Scene.World[i] && (!flagged || (Scene.WorldAnimated[i] && !Scene.World[i]->EmissiveFaces)))
      InterpolationAnimationWorldObject(&Scene, &Anim, i, k, k2, f);
  for (int i = 0; i < Clamped(Scene.nbAdded); ++i)
    if (Scene.Added[i] && Scene.AddedAnimated[i] && (!flagged || Scene.AddedEnvironments[i] < 0)) {
      InterpolationAnimationWorldObjectAdded(&Scene, &Anim, i, k, k2, f);
      (*ownMatrix)[i] = 1;
    }
}

// The triangles of the current frame, sorted.
void Frame(int width, int height, const CVector& light, const AverageColours& colours,
           const std::vector<unsigned char>& ownMatrix, bool farthestFirst, std::vector<DrawTriangle>* list) {
  list->clear();
  WalkSceneTriangles(Scene, StageView(width, height), light, colours, ownMatrix.data(), list);
  SortTriangles(list, farthestFirst);
}

int Speed() { return Anim.speed < 1 ? 1 : Anim.speed; }

}  // namespace

void ANIM_ExportPretADrawing(const char* path, int width, int height) {
  if (!path) return;
  CFileReplace file;
  if (!file.Begin(path)) {
    file.Abort();
    CannotWrite();
    return;
  }
  static AverageColours colours;
  ComputeAverageColours(Scene.Textures, SCENE_SLOTS, &colours);
  std::vector<unsigned char> ownMatrix(SCENE_OBJECTS, 0);
  std::vector<DrawTriangle> list;
  const CVector light{0, 0, 1};
  bool ok = true;
  const int keys = Anim.nbFrames > 0 ? Anim.nbFrames : 0;
  if (keys > 0) {
    const float e = TriStep(Anim.speed);
    const int frames = keys * TriStepsPerKey(Anim.speed);
    ANIM_DT = 0;
    if (TAG_ANIM_EXECUTESCRIPT) StartScriptAnim();
    ok = WriteTriHeader(file.File(), frames, width, height);
    for (int i = 0; ok && i < frames; ++i) {
      if (TAG_ANIM_EXECUTESCRIPT) PlayScriptAnim();
      PlaceKeys(keys, false, &ownMatrix);
      Frame(width, height, light, colours, ownMatrix, false, &list);
      ok = WriteTriFrame(file.File(), list);
      ANIM_DT += 3.0f * e;
      LEVELEDIT_TIME_DT = (300.0f * e) / ((float)Speed() * 0.1f);
      RestoreView();
    }
    if (TAG_ANIM_EXECUTESCRIPT) StopScriptAnim();
  } else {
    ok = WriteTriHeader(file.File(), 1, width, height);
    Frame(width, height, light, colours, ownMatrix, false, &list);
    ok = ok && WriteTriFrame(file.File(), list);
    RestoreView();
  }
  if (!ok) {
    file.Abort();
    CannotWrite();
  } else if (!file.Commit()) {
    CannotWrite();
  }
}

void ANIM_ExportPretADrawingSWF(const char* path, int width, int height) {
  if (!path) return;
  CVector light{Camera.x - Target.x, Camera.y - Target.y, Camera.z - Target.z};
  const float n = sqrtf(light.x * light.x + light.y * light.y + light.z * light.z);
  if (n > 0) light = light * (1.0f / n);
  static AverageColours colours;
  ComputeAverageColours(Scene.Textures, SCENE_SLOTS, &colours);
  std::vector<unsigned char> ownMatrix(SCENE_OBJECTS, 0);
  std::vector<DrawTriangle> list;
  SwfWriter swf;
  ANIM_DT = 0;
  const int keys = Anim.nbFrames > 0 ? Anim.nbFrames : 0;
  if (keys > 0) {
    float m = (float)Anim.speed * 0.001f;
    if (m < 0.1f) m = 0.1f;
    int steps = (int)(0.5f / m);
    if (steps < 1) steps = 1;
    const int frames = keys * steps;
    LEVELEDIT_TIME_DT = 100.0f * (1.0f / (float)steps) / ((float)Speed() * 0.1f);
    if (TAG_ANIM_EXECUTESCRIPT) StartScriptAnim();
    swf.Header(frames, 0, 0, width, height);
    for (int i = 0; i < frames; ++i) {
      if (TAG_ANIM_EXECUTESCRIPT) PlayScriptAnim();
      PlaceKeys(keys, true, &ownMatrix);
      Frame(width, height, light, colours, ownMatrix, true, &list);
      WriteSwfFrame(&swf, list);
      ANIM_DT += 1.0f / (float)steps;
      RestoreView();
    }
    if (TAG_ANIM_EXECUTESCRIPT) StopScriptAnim();
  } else {
    swf.Header(1, 0, 0, width, height);
    Frame(width, height, light, colours, ownMatrix, true, &list);
    WriteSwfFrame(&swf, list);
    RestoreView();
  }
  swf.End();
  CFileReplace file;
  if (!file.Begin(path) || fwrite(swf.data.data(), 1, swf.data.size(), file.File()) != swf.data.size()) {
    file.Abort();
    CannotWrite();
  } else if (!file.Commit()) {
    CannotWrite();
  }
}

void WriteDrawingTRI(const char* path, BASIC3D*) { ANIM_ExportPretADrawing(path, TRI_screen_x, TRI_screen_y); }
void WriteDrawingSWF(const char* path, BASIC3D*) { ANIM_ExportPretADrawingSWF(path, TRI_screen_x, TRI_screen_y); }
