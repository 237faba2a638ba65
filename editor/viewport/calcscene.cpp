// The calculated scene's pass: the draw flags and marker hiding before the scene
// drawing, the mirrored scene with its fog layers and script hooks, the lit and
// shadowed scene (or its darker glow version), the detail wireframe, and the draw
// flags the later passes of the frame read.
#include <string.h>  // Required for: memchr(), memcmp(), memcpy(), strlen()

#include "editor/state/extra_files.h"   // Required for: SHOW_DETAILS
#include "editor/state/extra_input.h"   // Required for: TOGGLE_INFOS_USER_FRIENDLY
#include "editor/state/extra_vframe.h"  // Required for: SUPERRENDU
#include "editor/viewport/objtree.h"    // Required for: DrawUpdateFrameWorldKeyMorph()
#include "editor/viewport/passes.h"
#include "editor/viewport/vegetation.h"  // Required for: the vegetation pass, show_details(), PlaneRefl()
#include "foundation/globals.h"  // Required for: ANIM, Camera, Target, the filters, fog and glow settings, the hooks
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/fogbolts.h"  // Required for: DrawBrouillard()
#include "scene/qel.h"
#include "scene/scenehooks.h"  // Required for: Tag2SetDownDrawArtefact()
#include "script/program.h"    // Required for: Fonction::intExecute

namespace {

enum { WHITE_TEXTURE = 1023 };

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }
void State(int kind, int value) { Render.SetParams(kind, value); }

// The one draw flag lives in three fields: the scene drawing reads Drawable,
// its frame state reads Status5 (and only lowers it), the view's later passes
// and the height filter read Drawn. All three carry it.
void SetFlag(CObject3D* o, bool on) { o->Drawn = (unsigned char)(o->Drawable = o->Status5 = on ? 1 : 0); }

void RunHook(void* function) {
  if (function) static_cast<Fonction*>(function)->intExecute(nullptr, nullptr);
}

// Names come from scene files: read at most the name field.
size_t NameLength(const CObject3D* o) {
  const void* end = memchr(o->Name, 0, sizeof o->Name);
  return end ? (size_t)((const char*)end - o->Name) : sizeof o->Name;
}

// "TAG" exactly, or "CAMERA" or "BOT" ending the name or followed by a space.
bool MarkerName(const CObject3D* o) {
  const size_t len = NameLength(o);
  if (len == 3 && memcmp(o->Name, "TAG", 3) == 0) return true;
  for (const char* word : {"CAMERA", "BOT"}) {
    const size_t n = strlen(word);
    if (len >= n && memcmp(o->Name, word, n) == 0 && (len == n || o->Name[n] == ' ')) return true;
  }
  return false;
}

void FlagsBeforeDrawing() {
  const int nw = Count(Scene.nbWorld), na = Count(Scene.nbAdded);
  for (int i = 0; i < nw; ++i) {
    CObject3D* o = Scene.World[i];
    if (!o) continue;
    bool on = Scene.WorldNodesCount[i] == 0 && o->nKeys == 0;
    if (!FILTER_FULL && o->Status != 0) on = false;
    if (!FILTER_VOID && o->Status == 0) on = false;
    SetFlag(o, on);
  }
  Tag2SetDownDrawArtefact(&Scene);
  // The height filter clears Drawn; the scene drawing follows it.
  for (int i = 0; i < nw; ++i)
    if (CObject3D* o = Scene.World[i]) SetFlag(o, o->Drawn != 0);
  for (int j = 0; j < na; ++j)
    if (CObject3D* o = Scene.Added[j]) SetFlag(o, o->Drawn != 0);
}

void HideMarkerObjects() {
  if (ANIM || !TOGGLE_INFOS_USER_FRIENDLY) return;
  const int na = Count(Scene.nbAdded);
  for (int j = 0; j < na; ++j)
    if (Scene.Added[j] && MarkerName(Scene.Added[j])) Scene.AddedVisible[j] = 0;
}

void SceneDraw(bool b, bool c, bool d, int shadow, bool low) {
  Scene.Draw(Camera, Target, (float)Render.GetWidth(), (float)Render.GetHeight(), 0, false, b, c, d, shadow, low);
}

// The main draw, with the stencil shadows when STENCILSHADOW_MANIA asks for them.
void MainDraw() {
  if (STENCILSHADOW_MANIA) SceneDraw(true, true, true, STENCILSHADOW_MANIA, LOWRENDERBOOL != 0);
  else SceneDraw(true, false, true, 0, LOWRENDERBOOL != 0);
  if (!ANIM) DrawUpdateFrameWorldKeyMorph();
  DrawVegetauxShadowMapsandLightmaps();
  Scene.DrawDynamicLighting(STENCILSHADOW_MANIA != 0);
  Scene.DrawFlatAtEnd();
}

// The visibility bytes the mirrored drawing changes, put back after it.
struct SavedVisibility {
  unsigned char world[SCENE_OBJECTS], added[SCENE_OBJECTS];
};
SavedVisibility saved;

// Objects on the mirror's far side of its plane would show through it: they are
// left out of the mirrored drawing, unless the mirror is water.
void HideFromMirror() {
  memcpy(saved.world, Scene.WorldVisible, sizeof saved.world);
  memcpy(saved.added, Scene.AddedVisible, sizeof saved.added);
  if (Scene.WaterEffect[0]) return;
  const int nw = Count(Scene.nbWorld), na = Count(Scene.nbAdded);
  const int m = Scene.mirrorObject;
  CObject3D* mirror = m >= 0 && m < nw ? Scene.World[m] : nullptr;
  if (!mirror) return;
  for (int i = 0; i < nw; ++i)
    if (Scene.World[i] && PlaneRefl(Scene.World[i], mirror)) Scene.WorldVisible[i] = 0;
  for (int j = 0; j < na; ++j)
    if (Scene.Added[j] && PlaneRefl(Scene.Added[j], mirror)) Scene.AddedVisible[j] = 0;
}

void RestoreVisibility() {
  memcpy(Scene.WorldVisible, saved.world, sizeof saved.world);
  memcpy(Scene.AddedVisible, saved.added, sizeof saved.added);
}

// Fog layers farthest first; the count is read again after each layer. On water
// the layers cover the reflection's own target.
void ReflectionFog(int frameWidth, int frameHeight) {
  State(1, 1);
  State(1, 17);
  State(6, 1);
  State(4, 5);
  for (int k = BROUILLARD_NB; k >= 1 && k <= BROUILLARD_NB; --k) {
    const float depth = FOG_zfar1 + (FOG_zfar2 - FOG_zfar1) * (float)k / (float)BROUILLARD_NB;
    if (Scene.WaterEffect[0])
      DrawBrouillard((float)Render.GetWidth(), (float)Render.GetHeight(), depth, 0);
    else
      DrawBrouillard((float)frameWidth, (float)frameHeight, depth, 0);
  }
  State(6, 0);
}

void Reflection(int frameWidth, int frameHeight) {
  Scene.SetInverseCulling(1);
  const bool lod = Render.lod != 0;
  if (ActualScene && ActualScene->reflectionLod) Render.SetLOD(true);
  State(4, 4);
  RunHook(function_before_draw);
  State(4, 5);
  State(11, 0);
  if (!ANIM) HideFromMirror();
  SceneDraw(false, false, false, 0, LOWRENDERBOOL != 0);
  if (!ANIM) RestoreVisibility();
  if (FOG_set && ANIM == 1) ReflectionFog(frameWidth, frameHeight);
  State(4, 4);
  RunHook(function_after_draw);
  State(4, 5);
  if (Scene.DayLightSpot) Scene.DrawDayLight();
  Scene.SetInverseCulling(0);
  CMatrix id;
  id.Id();
  Render.LoadReflectionMatrix(id);
  Scene.CloseGrugeReflection();
  Render.SetLOD(lod);
}

void FullScene(int frameWidth, int frameHeight) {
  if (Scene.IsExteriorReflection()) {
    Reflection(frameWidth, frameHeight);
    State(4, 5);
    RunHook(function_before_draw);
    State(11, 0);
    MainDraw();
    State(9, 20);
  } else {
    Scene.SetInverseCulling(0);
    State(4, 5);
    RunHook(function_before_draw);
    MainDraw();
  }
  // The primary target's last sized projection; the window's own size when it
  // had none.
  const bool sized = Render.projSize[0] > 0 && Render.projSize[1] > 0;
  Render.SetViewport(0, 0, sized ? Render.projSize[0] : Render.width, sized ? Render.projSize[1] : Render.height);
}

// The darker scene of the glow target: half the ambient light and the glow far
// distance, both given back exactly; no reflection and no hooks.
void GlowScene() {
  const float zfar = Scene.ZFar;
  Scene.ZFar = ZFARGLOW;
  Scene.SetInverseCulling(0);
  const CRGBA ambient = Scene.Ambient;
  Scene.Ambient.r *= 0.5f;
  Scene.Ambient.g *= 0.5f;
  Scene.Ambient.b *= 0.5f;
  SceneDraw(true, SHADOWS_GLOW > 0, true, -1, true);
  DrawVegetauxShadowMapsandLightmaps();
  Scene.DrawDynamicLighting(SHADOWS_GLOW >= 2);
  Scene.DrawFlatAtEnd();
  Scene.Ambient = ambient;
  Scene.ZFar = zfar;
}

void FlagsAfterDrawing() {
  const int nw = Count(Scene.nbWorld), na = Count(Scene.nbAdded);
  for (int i = 0; i < nw; ++i) {
    CObject3D* o = Scene.World[i];
    if (!o) continue;
    SetFlag(o, !ANIM || (Scene.WorldNodesCount[i] == 0 && !Scene.WorldTrees[i] && o->nKeys == 0 &&
                         Scene.WorldVisible[i]));
  }
  for (int j = 0; j < na; ++j) {
    CObject3D* o = Scene.Added[j];
    if (!o) continue;
    SetFlag(o, true);
    if (!ANIM) continue;
    const int w = Scene.WO_w_added(o->Coo);
    o->Status4 = Scene.AddedGround[j] = w;
    // An added object standing on a hidden world object is hidden too.
    if (w >= 0 && w < nw && Scene.World[w]) SetFlag(o, Scene.World[w]->Drawn != 0);
  }
}

}  // namespace

void DrawCalculatedScene(bool mainView) {
  // The frame size the head kept (nothing has changed the target since).
  const int frameWidth = Render.width, frameHeight = Render.height;
  if (ANIM) Scene.DrawClones[2] = 1;
  TAG_VIEW_WIREFRAME = 0;
  FlagsBeforeDrawing();
  HideMarkerObjects();
  Scene.SetCamera(Camera, Target);

  if (mainView) FullScene(frameWidth, frameHeight);
  else GlowScene();

  Render.SetTexture(WHITE_TEXTURE);
  State(11, 4);
  if (SHOW_DETAILS) show_details();
  State(11, 0);
  SUPERRENDU = Scene.SuperRendu;
  FlagsAfterDrawing();
}
