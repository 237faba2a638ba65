// Mapping and texture lines: per-vertex and per-face mapping, seam unwrapping
// and spherical flattening, the dispatch of a texture's face groups, mapping by depth, texture
// cropping and the overglow colour of every texture.
#include <stdlib.h>  // Required for: free()

#include "editor/textcommands/lines.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "foundation/random.h"           // Required for: initrandom()
#include "modelling/mapping/dispatch.h"  // Required for: DispatchMapCoord()
#include "modelling/mapping/sphere.h"    // Required for: MapAplatir()
#include "modelling/select/levels.h"     // Required for: DepthLinearMappingY()
#include "modelling/scene/seamatlas.h"   // Required for: MappingCoordsSeams()
#include "modelling/scene/textureutils.h"  // Required for: TruncateTexture()
#include "render/api.h"
#include "scene/qel.h"
#include "scene/selection.h"   // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "scene/textureops.h"  // Required for: OverglowTexture()

namespace {

enum { OVERGLOW_MODE = 3 };

unsigned short OverglowCode(const char* word) {
  static const struct {
    const char* word;
    unsigned short code;
  } kColours[] = {
      {"RED", 0x00F},  {"GREEN", 0x0F0},  {"BLUE", 0xF00},   {"CYAN", 0xFF0},
      {"YELLOW", 0x0FF}, {"GREY", 0x888}, {"PURPLE", 0xA08}, {"MAGENTA", 0xF0F},
  };
  for (const auto& c : kColours)
    if (strcmp(word, c.word) == 0) return c.code;
  return 0xFFF;
}

int SetAllOverglow(const LineWords& w, QEL* scene) {
  const unsigned short code = OverglowCode(w[1]);
  C3DAPIBASE* api = scene->GlowTextures ? scene->Renderer : nullptr;
  for (int i = 0; i < SCENE_SLOTS; ++i) {
    TextureSlot& t = scene->Textures[i];
    if (!t.Present) continue;
    t.GlowMode = OVERGLOW_MODE;
    t.GlowColour = code;
    if (!api) continue;  // no copies to rebuild
    IMAGE_DATAS image = {t.Pixels, t.Width, t.Height, 0, 1, 0};
    unsigned char* glow = t.Pixels ? OverglowTexture(&image, code, OVERGLOW_MODE) : nullptr;
    if (glow) {
      api->FreeTexture(RENDER_GLOW_OFFSET + i);
      api->CreateTexture(RENDER_GLOW_OFFSET + i, t.Width, t.Height, (char*)glow, t.Width, t.Height, 1);
      free(glow);
    } else {
      api->DuplicateTexture(RENDER_GLOW_OFFSET + i, i);
    }
  }
  return 1;
}

// The selected object of the single-selection lines; null with multiple selection.
CObject3D* Single(QEL* scene) { return TOGGLE_SELECTION == 1 ? nullptr : SelectedObject(scene); }

// TRUNCATE slot rows: the top rows of the editor scene's texture cropped, the
// mapping kept on the same texels.
int Truncate(const LineWords& w, QEL* scene) {
  const int nt = IntOr(w, 1, 0), rows = IntOr(w, 2, 0);
  if (scene == &Scene) TruncateTexture(nt, rows);
  return 1;
}

int SetMapping(const LineWords& w, QEL* scene) {
  CObject3D* o = Single(scene);
  if (o && o->Vertices && o->Faces) {
    if (w.Is(2, "FACES"))
      o->SetMappingFacesFromVertices();
    else
      o->SetMappingVerticesFromFaces();
    o->Modified = 1;
  }
  return 1;
}

// Seam charts of the selected object into a new slot of the editor's scene:
// LINEAR cuts nowhere (-0.01, shared vertices only); a number n cuts where
// normals meet at n / 100 or less, across coincident vertices (50 when the
// word is no number).
int MappingUnwarp(const LineWords& w, QEL* scene) {
  CObject3D* o = scene == &Scene ? Single(scene) : nullptr;
  if (!o) return 1;
  if (w.Is(2, "LINEAR")) {
    MappingCoordsSeams(o, -0.01f, false);
  } else {
    int n = 50;
    ReadInt(w[2], &n);
    MappingCoordsSeams(o, n * 0.01f, true);
  }
  return 1;
}

// Spherical (SPHERE) or relaxed (ORGANIC) mapping about X, Y or Z; another
// axis word is not this line.
int MapCoord(const LineWords& w, QEL* scene) {
  const int axis = w.Is(2, "X") ? 0 : w.Is(2, "Y") ? 1 : w.Is(2, "Z") ? 2 : -1;
  if (axis < 0) return LINE_GOES_ON;
  CObject3D* o = Single(scene);
  if (!o) return LINE_GOES_ON;
  MapAplatir(o, axis, w.Is(1, "ORGANIC") ? 1 : 0);
  return 1;
}

// DISPATCHMAP [nt]: the faces of slot nt (every face without a word) of each
// target are tagged and their groups' mapping moved by whole repeats at random
// (500 chances in 1000), from the rewound random table. The line goes on.
int DispatchMap(const LineWords& w, QEL* scene) {
  int n = 0;  // a word that is no number compares with slot 0
  ReadInt(w[1], &n);
  initrandom();
  ForEachTarget(scene, [&](CObject3D* o, int i) {
    if (!o->Faces) return;
    bool any = false;
    for (int f = 0; f < o->nFaces; ++f) {
      o->Faces[f].tag2 = !w[1][0] || o->Faces[f].nT == (short)n ? 1 : 0;
      any = any || o->Faces[f].tag2;
    }
    if (any || !w[1][0]) ReplaceActive(scene, i, DispatchMapCoord(o, 500));
  });
  return LINE_GOES_ON;
}

int RecursMapping(const LineWords&, QEL* scene) {
  if (CObject3D* o = Single(scene)) DepthLinearMappingY(o);
  return 1;
}

bool HasColour(const LineWords& w, const QEL*) { return w[1][0] != 0; }
bool SetMappingForm(const LineWords& w, const QEL*) { return w.Is(1, "MAPPING") && (w.Is(2, "FACES") || w.Is(2, "VERTICES")); }
bool UnwarpForm(const LineWords& w, const QEL*) { return w.Is(1, "UNWARP"); }
bool MapCoordForm(const LineWords& w, const QEL*) { return w.Is(1, "ORGANIC") || w.Is(1, "SPHERE"); }
bool MappingWord(const LineWords& w, const QEL*) { return w.Is(1, "MAPPING"); }

}  // namespace

const CommandRow kMapTextureRows[] = {
    {"SETALLOVERGLOW", HasColour, SetAllOverglow},
    {"TRUNCATE", nullptr, Truncate},
    {"SET", SetMappingForm, SetMapping},
    {"MAPPING", UnwarpForm, MappingUnwarp},
    {"MAPCOORD", MapCoordForm, MapCoord},
    {"DISPATCHMAP", nullptr, DispatchMap},
    {"RECURS", MappingWord, RecursMapping},
    {nullptr, nullptr, nullptr},
};
