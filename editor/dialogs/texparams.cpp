// The texture and material parameter dialogs, the bump height field and the
// clouds map and object.
#include "editor/dialogs/texparams.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: calloc(), malloc(), free()
#include <string.h>  // Required for: memcpy(), memset()

#include <new>  // Required for: std::nothrow

#include "editor/core/interface/dialogedits.h"  // Required for: doPropertyTexture()
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/core/undo/undo.h"              // Required for: DeleteUndo()
#include "editor/dialogs/bridges.h"             // Required for: TessBumpDialog, endappreflect, field readers
#include "editor/dialogs/controller.h"
#include "editor/dialogs/registry.h"
#include "editor/dialogs/texturetable.h"  // Required for: TEXTURE_NT
#include "editor/dialogs/pmeshes.h"
#include "editor/dialogs/spray.h"
#include "editor/state/extra_creation.h"  // Required for: obj_generated
#include "editor/state/messages.h"        // Required for: POK_NOTHING(), EditorInfos()
#include "foundation/hostwindows.h"       // Required for: InitProgressBarC(), SetProgressBarC(), POK_INFO()
#include "foundation/random.h"            // Required for: initrandom(), staticrandom()
#include "mesh/volumes/scene/surfaces.h"  // Required for: CSurfaces
#include "script/scriptlog.h"             // Required for: ActiveDebug()
#include "mesh/object/object3d.h"
#include "modelling/scene/proceduraltexture.h"  // Required for: ProcessTextureProcedural()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

int BumpIter = 2, BumpScale = 100, BumpBorders = 0;
int size_rendering_object = 32;
int gen3dsize = 2048;
char string_procedural[PROCEDURAL_SCRIPT_SIZE] = "";
int setprops_texture_nt = 0;
unsigned char WATER = 0;
int GC_W = 64, GC_H = 64, GC_Min = 70, GC_Max = 130, GC_Seed = 666, GC_repeat = 0, GC_frame = 1;
unsigned char* GC_Raw = nullptr;
unsigned char* GC_Img = nullptr;


// ---- Clouds ----

unsigned char CloudBand(int value, int lo, int hi) {
  const long long v = value, a = lo, b = hi;
  if (v <= a || v >= b) return 0;
  const long long mid = (a + b) / 2;
  // v lies strictly inside, so each divisor is at least 1.
  const long long r = v < mid ? (v - a) * 255 / (mid - a) : 255 - (v - mid) * 255 / (b - mid);
  return (unsigned char)r;
}

bool MakeCloudsMap(unsigned char* map, int W, int H, int seed, int repeat) {
  if (!map || W < CLOUDS_SIDE_MIN || W > CLOUDS_SIDE_MAX || H < CLOUDS_SIDE_MIN || H > CLOUDS_SIDE_MAX) return false;
  memset(map, 0, (size_t)W * (size_t)H);
  // The table cycles every FILE_RAND_SIZE draws.
  initrandom();
  for (int k = seed > 0 ? seed % FILE_RAND_SIZE : 0; k > 0; --k) staticrandom();
  genereclouds(map, W, 0, 0, W - 1, H - 1);
  if (repeat)
    for (int x = 0; x < W / 2; ++x)
      for (int y = 0; y < H / 2; ++y) {
        const unsigned char v = map[x + W * y];
        map[(W - 1 - x) + W * (H - 1 - y)] = v;
        map[(W - 1 - x) + W * y] = v;
        map[x + W * (H - 1 - y)] = v;
      }
  return true;
}

bool BuildCloudsObject(CObject3D* o, const unsigned char* map, int W, int H) {
  if (!o || !map) return false;
  auto at = [map, W](int x, int y) { return (int)map[x + W * y]; };
  auto used = [&at](int x, int y) { return at(x + 1, y + 1) || at(x, y + 1) || at(x, y); };
  int cells = 0;
  for (int x = 0; x < W - 1; ++x)
    for (int y = 0; y < H - 1; ++y)
      if (used(x, y)) ++cells;
  o->Init(0, 0);
  if (cells > 0) {
    // A large map asks for a great deal of memory: a refusal, not an abort.
    CVertex* vertices = new (std::nothrow) CVertex[(size_t)4 * (size_t)cells]();
    CFace* faces = vertices ? new (std::nothrow) CFace[(size_t)2 * (size_t)cells]() : nullptr;
    if (!faces) {
      delete[] vertices;
      return false;
    }
    ReplaceArrays(o, vertices, 4 * cells, faces, 2 * cells);
  }
  auto height = [&at](int x, int y) { return (float)at(x, y) * -0.03125f; };
  int n = 0, f = 0;
  for (int i = 1; i < W; ++i)
    for (int j = 1; j < H; ++j) {
      if (!used(i - 1, j - 1)) continue;
      o->Vertices[n].Stok.Init((float)(i - 1), height(i - 1, j - 1), (float)(j - 1));
      o->Vertices[n + 1].Stok.Init((float)i, height(i, j - 1), (float)(j - 1));
      o->Vertices[n + 2].Stok.Init((float)i, height(i, j), (float)j);
      o->Vertices[n + 3].Stok.Init((float)(i - 1), height(i - 1, j), (float)j);
      o->Faces[f].Init(n, n + 2, n + 1);
      o->Faces[f + 1].Init(n, n + 3, n + 2);
      n += 4;
      f += 2;
    }
  o->BoundingCentered();
  o->SetFaces();
  o->CalculateNormals(-1);
  return true;
}

// ---- Bump to object ----

CObject3D* BumpHeightField(const unsigned char* heights, int w, int h, int n, int cut, int slot) {
  if (!heights || w <= 0 || h <= 0 || n < 2 || n > 128) return nullptr;
  CObject3D* o = new (std::nothrow) CObject3D;
  if (!o) return nullptr;
  o->Init(n * n, 2 * (n - 1) * (n - 1));
  if (!o->Vertices || !o->Faces) {
    DeleteObject(o);
    return nullptr;
  }
  for (int a = 0; a < n; a++)
    for (int b = 0; b < n; b++) {
      const long long x0 = (long long)w * a / n, x1 = (long long)w * (a + 1) / n;
      const long long y0 = (long long)h * b / n, y1 = (long long)h * (b + 1) / n;
      long long sum = 0;
      for (long long y = y0; y < y1; y++)
        for (long long x = x0; x < x1; x++) sum += 255 - heights[x + (long long)w * y];
      const long long count = (x1 - x0) * (y1 - y0);
      // A block of no pixel (a map smaller than the grid) lies flat.
      const float m = count > 0 ? (float)sum / (float)count : 0.0f;
      const float y = count == 0 || m < (float)cut ? 0.0f : -m / 64.0f;
      CVertex& v = o->Vertices[a + b * n];
      v.Stok.Init((float)a, y, (float)b);
      v.Map.x = (float)a / (float)(n - 1);
      v.Map.y = (float)b / (float)(n - 1);
    }
  for (int a = 0; a < n - 1; a++)
    for (int b = 0; b < n - 1; b++) {
      const int f = 2 * ((n - 1) * b + a);
      o->Faces[f].Init(n * b + a, n * b + a + 1, n * (b + 1) + a + 1);
      o->Faces[f + 1].Init(n * b + a, n * (b + 1) + a + 1, n * (b + 1) + a);
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Centered();
  o->SetRefTexture();
  o->InverseOrientation();
  for (int f = 0; f < o->nFaces; f++) o->Faces[f].nT = (short)slot;
  return o;
}

bool FinishCreatedWorldObject(QEL* scene, CObject3D* o) {
  if (!o) return false;
  const int k = scene->nbWorld;
  if (k < 0 || k >= SCENE_OBJECTS) {
    DeleteObject(o);
    return false;
  }
  o->Rot.Init(0, 0, 0);
  o->Status = 0;
  o->Layer = scene->CurrentGroup;
  o->Modified = 1;
  scene->World[k] = o;
  TOGGLE_ADDED = 0;
  scene->FocusOld = scene->Focus;
  scene->Focus = k;
  scene->CamZoom = 10.0f;
  scene->nbWorld = k + 1;
  return true;
}

bool DumpBump3D(QEL* scene, int slot, int n, int cut) {
  const bool size = n == 8 || n == 16 || n == 32 || n == 64 || n == 128;
  const TextureSlot* bump = scene && slot >= 0 && slot < SCENE_SLOTS ? &scene->BumpMaps[slot] : nullptr;
  if (!size || !bump || !bump->Present || !bump->Pixels || bump->Width <= 0 || bump->Height <= 0 ||
      scene->nbWorld < 0 || scene->nbWorld >= SCENE_OBJECTS) {
    POK_NOTHING();
    return false;
  }
  CObject3D* o = BumpHeightField(bump->Pixels, bump->Width, bump->Height, n, cut, slot);
  if (!o) {
    POK_NOTHING();
    return false;
  }
  o->Coo.Init(0, 0, 0);
  FinishCreatedWorldObject(scene, o);
  EditorInfos("An object has been created with the values of the bump map.");
  return true;
}

// ---- Mapping scaling ----

void MapperFullSceneScaling(float f) {
  if (!(f >= 0)) return;
  ADDSCRIPT("MAPPERFULLSCENESCALING", f);
  const int count = TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld;
  for (int i = 0; i < count && i < SCENE_OBJECTS; i++) {
    if (TOGGLE_SELECTION == 1 && !WorldObjectSelected[i]) continue;
    CObject3D* o = TOGGLE_ADDED ? Scene.Added[i] : Scene.World[i];
    if (!o || !o->Vertices) continue;
    o->Modified = 1;
    for (int v = 0; v < o->nVertices; v++) o->Vertices[v].Map *= f;
  }
}

// ---- Controllers ----

namespace {

int Truncated(const kit::Slider* s) { return s ? (int)s->value : 0; }

const char kProceduralTemplate[] =
    "#######################################\n"
    "// inputs: float x,y,z (coordinates)\n"
    "//         float u,v (mapping)\n"
    "#######################################\n"
    "\n"
    "// colour: r*65536 + g*256 + b (0 to 255 each)\n"
    "int Color()\n"
    "{\n"
    "\tfloat tx=square(0.5*x);\n"
    "\tfloat ty=square(0.5*y);\n"
    "\tfloat tz=square(0.5*z);\n"
    "\tint a=128+127*mod(tx+ty+tz,2);\n"
    "\treturn rgb(a,a,a);\n"
    "}\n"
    "\n"
    "// height: 0 to 255\n"
    "int Bump()\n"
    "{\n"
    "\treturn 255;\n"
    "}\n";

const char kEquationFunction[] = "float func(float x,float y,float z)\n{\n\treturn 1.0;\n}\n";

CObject3D* CurrentObject() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < Scene.nbAdded && i < SCENE_OBJECTS ? Scene.Added[i] : nullptr;
  return i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS ? Scene.World[i] : nullptr;
}

void FreeClouds() {
  free(GC_Raw);
  free(GC_Img);
  GC_Raw = GC_Img = nullptr;
}

}  // namespace

void AppTessBump::awakeFromNib() {
  SetFieldInt(iter, BumpIter);
  SetFieldInt(scale, BumpScale);
  SetButtonState(borders, BumpBorders);
}

void AppTessBump::checkBorders() {
  BumpBorders = BumpBorders ? 0 : 1;
  SetButtonState(borders, BumpBorders);
}

void AppTessBump::doOk() {
  getIntFromTextField(iter, &BumpIter);
  getIntFromTextField(scale, &BumpScale);
  dialogs::CloseDialog(window);
  TessBumpDialog = 0;
}

void AppTessBump::doForget() {
  SetFieldInt(iter, BumpIter);
  SetFieldInt(scale, BumpScale);
  dialogs::CloseDialog(window);
  TessBumpDialog = 0;
  BumpIter = -1;
}

void AppDumpBump3D::awakeFromNib() {
  choose(32);
  SetSliderRange(slider, 0, 255, 0);
  change();
}

void AppDumpBump3D::choose(int n) {
  size_rendering_object = n;
  SetButtonState(sz8, n == 8);
  SetButtonState(sz16, n == 16);
  SetButtonState(sz32, n == 32);
  SetButtonState(sz64, n == 64);
  SetButtonState(sz128, n == 128);
}

void AppDumpBump3D::change() { SetFieldInt(cut, Truncated(slider), "Cut: %d"); }

void AppDumpBump3D::doOk() {
  DumpBump3D(&Scene, TEXTURE_NT, size_rendering_object, Truncated(slider));
  dialogs::CloseDialog(window);
}

void AppDumpBump3D::doForget() { dialogs::CloseDialog(window); }

void AppProcedural::awakeFromNib() {
  if (eq) eq->SetString(kProceduralTemplate);
  choose(2048);
}

void AppProcedural::choose(int size) {
  gen3dsize = size;
  SetButtonState(size512, size == 512);
  SetButtonState(size1024, size == 1024);
  SetButtonState(size2048, size == 2048);
  SetButtonState(size4096, size == 4096);
}

void AppProcedural::doOk() {
  if (eq) snprintf(string_procedural, sizeof string_procedural, "%s", eq->String());
  if (CObject3D* obj = CurrentObject()) ProcessTextureProcedural(obj, string_procedural, gen3dsize);
  dialogs::CloseDialog(window);
}

void AppProcedural::doForget() {
  DeleteUndo();
  dialogs::CloseDialog(window);
}

void AppReflect::awakeFromNib() {
  SetSliderRange(slider, 0, 100, 100);
  change();
}

void AppReflect::set() {
  const int i = Scene.Focus;
  const CObject3D* o = i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS ? Scene.World[i] : nullptr;
  if (o && o->Faces && o->nFaces > 0) {
    int slot = -1;
    if (WATER) {
      slot = o->Faces[o->nFaces - 1].nT;
    } else {
      for (int f = 0; f < o->nFaces && slot < 0; f++)
        if (o->Faces[f].tag2 == 1) slot = o->Faces[f].nT;
    }
    if (slot >= 0 && slot < SCENE_SLOTS) setprops_texture_nt = slot;
  }
  endappreflect = 0;
  const int amount = setprops_texture_nt >= 0 && setprops_texture_nt < SCENE_SLOTS
                         ? Scene.Textures[setprops_texture_nt].Opacity
                         : 100;
  if (slider) slider->value = amount > 100 ? 100 : amount;
  change();
}

void AppReflect::change() { SetFieldNumber(value, "Value: %3.3f", Truncated(slider) * 0.01); }

void AppReflect::doOk() {
  doPropertyTexture(false, setprops_texture_nt, Truncated(slider));
  endappreflect = 1;
  dialogs::CloseDialog(window);
}

void AppReflect::doForget() {
  endappreflect = 1;
  dialogs::CloseDialog(window);
}

void AppClouds::awakeFromNib() {
  SetFieldInt(vW, 64);
  SetFieldInt(vH, 64);
  SetFieldInt(vMin, 70);
  SetFieldInt(vMax, 130);
  SetFieldInt(seed, 666);
  SetButtonState(repeat, GC_repeat);
  SetButtonState(frame, GC_frame);
  if (image) {
    unsigned char grey[16 * 16 * 4];
    for (int k = 0; k < 16 * 16; k++) {
      grey[4 * k] = grey[4 * k + 1] = grey[4 * k + 2] = 128;
      grey[4 * k + 3] = 255;
    }
    image->SetImage(grey, 16, 16);
    image->imageScaling = 1;
  }
}

// The picture from the map: its band, or the map itself with the band off.
void AppClouds::show() {
  if (!GC_Raw || !GC_Img) return;
  const size_t n = (size_t)GC_W * (size_t)GC_H;
  for (size_t k = 0; k < n; k++) GC_Img[k] = GC_frame ? CloudBand(GC_Raw[k], GC_Min, GC_Max) : GC_Raw[k];
  if (!image) return;
  unsigned char* rgba = (unsigned char*)malloc(n * 4);
  if (!rgba) return;
  for (size_t k = 0; k < n; k++) {
    rgba[4 * k] = rgba[4 * k + 1] = rgba[4 * k + 2] = GC_Img[k];
    rgba[4 * k + 3] = 255;
  }
  image->SetImage(rgba, GC_W, GC_H);
  image->imageScaling = 1;
  free(rgba);
}

void AppClouds::doGen() {
  int w = GC_W, h = GC_H, lo = GC_Min, hi = GC_Max, s = GC_Seed;
  getIntFromTextField(vW, &w);
  getIntFromTextField(vH, &h);
  getIntFromTextField(vMin, &lo);
  getIntFromTextField(vMax, &hi);
  getIntFromTextField(seed, &s);
  if (w < CLOUDS_SIDE_MIN || w > CLOUDS_SIDE_MAX || h < CLOUDS_SIDE_MIN || h > CLOUDS_SIDE_MAX) {
    POK_NOTHING();
    return;
  }
  unsigned char* raw = (unsigned char*)calloc((size_t)w * (size_t)h, 1);
  unsigned char* img = raw ? (unsigned char*)calloc((size_t)w * (size_t)h, 1) : nullptr;
  if (!img) {
    free(raw);
    POK_NOTHING();
    return;
  }
  FreeClouds();
  GC_Raw = raw;
  GC_Img = img;
  GC_W = w, GC_H = h, GC_Min = lo, GC_Max = hi, GC_Seed = s;
  MakeCloudsMap(GC_Raw, GC_W, GC_H, GC_Seed, GC_repeat);
  mapSeed = GC_Seed;
  mapRepeat = GC_repeat;
  show();
}

void AppClouds::doApply() {
  if (!GC_Raw) return;
  // The map keeps the size it was generated with.
  getIntFromTextField(vMin, &GC_Min);
  getIntFromTextField(vMax, &GC_Max);
  show();
}

void AppClouds::check1() {
  GC_repeat = GC_repeat ? 0 : 1;
  SetButtonState(repeat, GC_repeat);
}

void AppClouds::check2() {
  GC_frame = GC_frame ? 0 : 1;
  SetButtonState(frame, GC_frame);
}

void AppClouds::seedy() {
  GC_Seed = staticrandom();
  SetFieldInt(seed, GC_Seed);
}

void AppClouds::doOk() {
  if (GC_Raw) {
    if (obj_generated) DeleteObject(obj_generated);
    CObject3D* o = obj_generated = new (std::nothrow) CObject3D;
    if (o && GC_frame)
      for (size_t k = 0, n = (size_t)GC_W * (size_t)GC_H; k < n; k++) GC_Raw[k] = CloudBand(GC_Raw[k], GC_Min, GC_Max);
    if (o && BuildCloudsObject(o, GC_Raw, GC_W, GC_H)) {
      o->Layer = Scene.CurrentGroup;
      char line[160];
      snprintf(line, sizeof line, "CLOUDS DIM %d %d %d %d PARAMS %d %d %d", GC_W, GC_H, GC_Min, GC_Max, mapSeed,
               mapRepeat, GC_frame);
      ADDSCRIPT(line);
    } else {
      DeleteObject(o);
      obj_generated = nullptr;
    }
  }
  FreeClouds();
  dialogs::CloseDialog(window);
  RETURNOFTHEREVENANT = 1;
}

void AppClouds::doForget() {
  FreeClouds();
  dialogs::CloseDialog(window);
  RETURNOFTHEREVENANT = 2;
}

void AppEquation::awakeFromNib() {
  if (eq) eq->SetString("x*x + y*y + z*z");
  if (func) func->SetString(kEquationFunction);
  SetSliderRange(slider1, 0.5, 7.5, 1);
  SetSliderRange(slider2, 0, 1, 0.5);
  change();
}

void AppEquation::change() {
  if (slider1) SetFieldNumber(val1, "%3.3f", slider1->value);
  if (slider2) SetFieldNumber(val2, "%3.3f", slider2->value);
}

namespace {

void EquationProgress(float fraction, int) { SetProgressBarC("Processing...", fraction); }

// The welded surface turned inside out, finished as a created world object;
// false when the table is full or the surface is empty.
bool AddSurfaceObject(QEL* scene, CObject3D* surface) {
  if (!surface) return false;
  if (surface->nFaces <= 0) {
    DeleteObject(surface);
    return false;
  }
  surface->InverseOrientation();
  surface->SetRefTexture();
  return FinishCreatedWorldObject(scene, surface);
}

}  // namespace

bool BuildEquationSurface(QEL* scene, const char* formula, const char* declarations, float cell, float level) {
  CSurfaces* surface = new CSurfaces;
  surface->CellSize = cell;
  surface->SetEquipotentielle(level, 0.0001f);
  bool made = false;
  if (!surface->Init(formula ? formula : "", declarations ? declarations : "")) {
    POK_INFO("Surfaces equation must be on the form f(x,y,z) where f(x,y,z)=0.");
  } else {
    surface->VertexBuffer = 0;
    surface->Normals = 0;
    InitProgressBarC();
    SurfaceProgressFunction before = surface_fonction_progress_calculate;
    surface_fonction_progress_calculate = EquationProgress;
    SetProgressBarC("Processing...", 0);
    surface->Calculate();
    surface_fonction_progress_calculate = before;
    CloseProgressBarC();
    ActiveDebug(DEBUG_OFF);
    made = AddSurfaceObject(scene, surface->Result.nVertices > 0 ? surface->Result.Regroupe2() : nullptr);
    if (!made) POK_NOTHING();
  }
  surface->Free();
  delete surface;
  return made;
}

void AppEquation::doOk() {
  BuildEquationSurface(&Scene, eq ? eq->value : "", func ? func->String() : "", slider1 ? (float)slider1->value : 1.0f,
                       slider2 ? (float)slider2->value : 0.5f);
  dialogs::CloseDialog(window);
}

void AppEquation::doForget() {
  DeleteUndo();
  dialogs::CloseDialog(window);
}

void AppScalingMapping::awakeFromNib() {
  SetSliderRange(slider, 0, 4, 1);
  change();
}

void AppScalingMapping::change() {
  if (slider) SetFieldNumber(value, "%3.3f", slider->value);
}

void AppScalingMapping::doOk() {
  if (slider) MapperFullSceneScaling((float)slider->value);
  dialogs::CloseDialog(window);
}

void AppScalingMapping::doForget() { dialogs::CloseDialog(window); }

// ---- Registration ----

namespace {

using dialogs::Connect;
using dialogs::NamedAction;


bool TessBumpOutlet(void* p, const char* o, void* x) {
  AppTessBump* c = (AppTessBump*)p;
  return Connect(o, "window", &c->window, x) || Connect(o, "iter", &c->iter, x) ||
         Connect(o, "scale", &c->scale, x) || Connect(o, "borders", &c->borders, x);
}
const NamedAction kTessBumpActions[] = {
    DIALOG_CALL(AppTessBump, "checkBorders:", checkBorders()),
    DIALOG_CALL(AppTessBump, "doOk:", doOk()),
    DIALOG_CALL(AppTessBump, "doForget:", doForget()),
};

bool DumpBumpOutlet(void* p, const char* o, void* x) {
  AppDumpBump3D* c = (AppDumpBump3D*)p;
  return Connect(o, "window", &c->window, x) || Connect(o, "sz8", &c->sz8, x) || Connect(o, "sz16", &c->sz16, x) ||
         Connect(o, "sz32", &c->sz32, x) || Connect(o, "sz64", &c->sz64, x) || Connect(o, "sz128", &c->sz128, x) ||
         Connect(o, "slider", &c->slider, x) || Connect(o, "cut", &c->cut, x);
}
const NamedAction kDumpBumpActions[] = {
    DIALOG_CALL(AppDumpBump3D, "but8:", choose(8)),     DIALOG_CALL(AppDumpBump3D, "but16:", choose(16)),
    DIALOG_CALL(AppDumpBump3D, "but32:", choose(32)),   DIALOG_CALL(AppDumpBump3D, "but64:", choose(64)),
    DIALOG_CALL(AppDumpBump3D, "but128:", choose(128)), DIALOG_CALL(AppDumpBump3D, "change", change()),
    DIALOG_CALL(AppDumpBump3D, "doOk:", doOk()),        DIALOG_CALL(AppDumpBump3D, "doForget:", doForget()),
};

bool ProceduralOutlet(void* p, const char* o, void* x) {
  AppProcedural* c = (AppProcedural*)p;
  return Connect(o, "window", &c->window, x) || Connect(o, "eq", &c->eq, x) ||
         Connect(o, "size512", &c->size512, x) || Connect(o, "size1024", &c->size1024, x) ||
         Connect(o, "size2048", &c->size2048, x) || Connect(o, "size4096", &c->size4096, x);
}
const NamedAction kProceduralActions[] = {
    DIALOG_CALL(AppProcedural, "do512:", choose(512)),   DIALOG_CALL(AppProcedural, "do1024:", choose(1024)),
    DIALOG_CALL(AppProcedural, "do2048:", choose(2048)), DIALOG_CALL(AppProcedural, "do4096:", choose(4096)),
    DIALOG_CALL(AppProcedural, "doOk:", doOk()),         DIALOG_CALL(AppProcedural, "doForget:", doForget()),
};

bool ReflectOutlet(void* p, const char* o, void* x) {
  AppReflect* c = (AppReflect*)p;
  return Connect(o, "window", &c->window, x) || Connect(o, "value", &c->value, x) ||
         Connect(o, "slider", &c->slider, x);
}
const NamedAction kReflectActions[] = {
    DIALOG_CALL(AppReflect, "set", set()),
    DIALOG_CALL(AppReflect, "change", change()),
    DIALOG_CALL(AppReflect, "doOk:", doOk()),
    DIALOG_CALL(AppReflect, "doForget:", doForget()),
};

bool CloudsOutlet(void* p, const char* o, void* x) {
  AppClouds* c = (AppClouds*)p;
  return Connect(o, "window", &c->window, x) || Connect(o, "vW", &c->vW, x) || Connect(o, "vH", &c->vH, x) ||
         Connect(o, "vMin", &c->vMin, x) || Connect(o, "vMax", &c->vMax, x) || Connect(o, "seed", &c->seed, x) ||
         Connect(o, "repeat", &c->repeat, x) || Connect(o, "frame", &c->frame, x) ||
         Connect(o, "image", &c->image, x);
}
const NamedAction kCloudsActions[] = {
    DIALOG_CALL(AppClouds, "doGen:", doGen()),   DIALOG_CALL(AppClouds, "doApply:", doApply()),
    DIALOG_CALL(AppClouds, "check1:", check1()), DIALOG_CALL(AppClouds, "check2:", check2()),
    DIALOG_CALL(AppClouds, "seedy:", seedy()),   DIALOG_CALL(AppClouds, "doOk:", doOk()),
    DIALOG_CALL(AppClouds, "doForget:", doForget()),
};

bool EquationOutlet(void* p, const char* o, void* x) {
  AppEquation* c = (AppEquation*)p;
  return Connect(o, "window", &c->window, x) || Connect(o, "eq", &c->eq, x) || Connect(o, "func", &c->func, x) ||
         Connect(o, "slider1", &c->slider1, x) || Connect(o, "slider2", &c->slider2, x) ||
         Connect(o, "val1", &c->val1, x) || Connect(o, "val2", &c->val2, x);
}
const NamedAction kEquationActions[] = {
    DIALOG_CALL(AppEquation, "change", change()),
    DIALOG_CALL(AppEquation, "doOk:", doOk()),
    DIALOG_CALL(AppEquation, "doForget:", doForget()),
};

bool ScalingMappingOutlet(void* p, const char* o, void* x) {
  AppScalingMapping* c = (AppScalingMapping*)p;
  return Connect(o, "window", &c->window, x) || Connect(o, "slider", &c->slider, x) ||
         Connect(o, "value", &c->value, x);
}
const NamedAction kScalingMappingActions[] = {
    DIALOG_CALL(AppScalingMapping, "change", change()),
    DIALOG_CALL(AppScalingMapping, "doOk:", doOk()),
    DIALOG_CALL(AppScalingMapping, "doForget:", doForget()),
};


template <class T>
void Awake(void* t) {
  ((T*)t)->awakeFromNib();
}

}  // namespace

void RegisterTextureParamDialogs() {
  using dialogs::FindAction;
  using dialogs::Register;
  Register<AppTessBump>(
      "AppTessBump", TessBumpOutlet, [](const char* n) { return FindAction(kTessBumpActions, n); },
      Awake<AppTessBump>);
  Register<AppDumpBump3D>(
      "AppDumpBump3D", DumpBumpOutlet, [](const char* n) { return FindAction(kDumpBumpActions, n); },
      Awake<AppDumpBump3D>);
  Register<AppProcedural>(
      "AppProcedural", ProceduralOutlet, [](const char* n) { return FindAction(kProceduralActions, n); },
      Awake<AppProcedural>);
  Register<AppReflect>(
      "AppReflect", ReflectOutlet, [](const char* n) { return FindAction(kReflectActions, n); }, Awake<AppReflect>);
  Register<AppClouds>(
      "AppClouds", CloudsOutlet, [](const char* n) { return FindAction(kCloudsActions, n); }, Awake<AppClouds>);
  Register<AppEquation>(
      "AppEquation", EquationOutlet, [](const char* n) { return FindAction(kEquationActions, n); },
      Awake<AppEquation>);
  Register<AppScalingMapping>(
      "AppScalingMapping", ScalingMappingOutlet, [](const char* n) { return FindAction(kScalingMappingActions, n); },
      Awake<AppScalingMapping>);
  RegisterSprayDialog();
  RegisterProceduralMeshDialog();
}
