// The UV unwrapping and texture packing commands.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/state/extra_cat.h"        // Required for: str_comment_velmora
#include "editor/state/extra_startup.h"    // Required for: TOGGLE_SHOWTEXTURES_DRAW
#include "editor/state/interface.h"        // Required for: CORRESPONDACE_TEXTURE
#include "editor/state/messages.h"         // Required for: POK_WAIT()
#include "editor/tabs/scriptanim.h"        // Required for: DEFERRED_PROCESSING
#include "editor/tabs/scriptedit.h"        // Required for: Text_script_anim
#include "editor/text/editinput.h"         // Required for: TabKeys, TOGGLE_SHOWTEXTURES
#include "mesh/object/object3d.h"
#include "modelling/scene/automapping.h"   // Required for: MappingButcher(), MappingButcher6F()
#include "modelling/scene/mappings.h"      // Required for: isThereAnObjectWithNT()
#include "modelling/scene/packsingle.h"    // Required for: PackTexturesToSingle()
#include "modelling/scene/seamatlas.h"     // Required for: MappingCoordsSeams(), MappingCoordsSeamsBase()
#include "modelling/scene/slotedits.h"     // Required for: HalfResolutionTexture(), OP_TEXTURES
#include "modelling/scene/texturepacking.h"
#include "platform/duzod/startup.h"        // Required for: TimeInit(), TimeGet()
#include "render/api.h"                    // Required for: Render
#include "render/texturestrip.h"           // Required for: NBRE_TEXTURES_TRENDER, InitTRenderTextures()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "script/textureusage.h"  // Required for: ParseScriptForTextureUsage(), tab_textures_used_in_script

namespace {

const int kLeftShift = 329;

// ---- Unwrapping and butchering one object ----

struct Unwrap {
  int id;
  float threshold;
  int kind;  // 0 linear, 1 continuous, 2 plain (Shift: near)
};
const Unwrap kUnwraps[] = {
    {16348, 0.5f, 0},  {16349, 0.7f, 0},  {16350, 0.9f, 0},  {16351, 0.95f, 0}, {16356, -0.01f, 0},
    {16352, 0.5f, 1},  {16353, 0.7f, 1},  {16354, 0.9f, 1},  {16355, 0.95f, 1}, {16384, 0.5f, 2},
    {16385, 0.7f, 2},  {16386, 0.9f, 2},  {16387, 0.95f, 2},
};

int UnwrapMapping(int id) {
  CObject3D* o = TOGGLE_SELECTION ? nullptr : CurrentObject();
  if (!o) return NothingToDo();
  for (const Unwrap& u : kUnwraps) {
    if (u.id != id) continue;
    if (u.kind == 2) {
      MappingCoordsSeamsBase(o, u.threshold, TabKeys[kLeftShift] == 1);
      return CommandTooltip("UNWARP MAPPING BASE");
    }
    MappingCoordsSeams(o, u.threshold, u.kind == 1);
    return CommandTooltip("UNWARP MAPPING");
  }
  return COMMON_END;
}

int Butcher(int id) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  if (id == 15822)
    MappingButcher(o);
  else
    MappingButcher6F(o);
  return COMMON_END;
}

// ---- Resolutions of the texture table ----

// True, after the message, while the scene's data are still being loaded.
bool StillLoading() {
  if (!DEFERRED_PROCESSING) return false;
  InformationMessage("Wait before all data is loaded.");
  return true;
}

struct Resolution {
  int id, size;
  void (*run)(int w, int h);
};
const Resolution kResolutions[] = {
    {15791, 4096, ChangeResolutionTexture},         {15792, 2048, ChangeResolutionTexture},
    {57123, 1024, ChangeResolutionTexture},         {57120, 512, ChangeResolutionTexture},
    {57121, 256, ChangeResolutionTexture},          {57122, 128, ChangeResolutionTexture},
    {15793, 4096, HalfResolutionTexture},           {15794, 2048, HalfResolutionTexture},
    {15795, 1024, HalfResolutionTexture},           {15796, 512, HalfResolutionTexture},
    {15824, 4096, ChangeResolutionTextureSelected}, {15825, 2048, ChangeResolutionTextureSelected},
    {15826, 1024, ChangeResolutionTextureSelected}, {15827, 512, ChangeResolutionTextureSelected},
};

int TextureResolution(int id) {
  if (StillLoading()) return COMMON_END;
  POK_WAIT();
  for (const Resolution& r : kResolutions)
    if (r.id == id) r.run(r.size, r.size);
  return COMMON_END;
}

int ReorderTextures(int) {
  OP_TEXTURES = TEXTURES_REORDER_PENDING;
  return COMMON_END;
}

// ---- Re-encoding the stored copies ----

struct Packing {
  int id;
  void (*run)();
};
const Packing kPackings[] = {
    {57027, PackTexturesToMaxJPEG2000_20}, {57002, PackTexturesToMaxJPEG2000_10},
    {57023, PackTexturesToMaxJPEG2000_7},  {57022, PackTexturesToMaxJPEG2000_5},
    {57277, PackTexturesToPNG},
};

int PackTextures(int id) {
  if (StillLoading()) return COMMON_END;
  POK_WAIT();
  TimeInit();
  for (const Packing& p : kPackings)
    if (p.id == id) p.run();
  const double seconds = TimeGet() / 60.0;  // the timer counts sixtieths
  snprintf(str_comment_velmora, sizeof str_comment_velmora,
           id == 57277 ? "Packing textures to PNG in %3.4fs" : "Packing textures in %3.4fs", seconds);
  return COMMON_END;
}

int PackToSingle(int) {
  bool any = ActiveSize() > 0;
  if (any && TOGGLE_SELECTION) {
    any = false;
    for (int i = 0; i < ActiveSize(); ++i) any = any || WorldObjectSelected[i] != 0;
  }
  if (!any) return NothingToDo();
  POK_WAIT();
  CommandTooltip("PACK TEXTURES TO SINGLE");
  PackTexturesToSingle();
  return COMMON_END;
}

// ---- Unused textures and bump maps ----

void FreeRendered(int texture) {
  if (Render.IsActiveTexture(texture)) Render.FreeTexture(texture);
}

bool Unused(int i) { return !isThereAnObjectWithNT(i) && !tab_textures_used_in_script[i]; }

int SuppressUnusedTextures(int) {
  POK_WAIT();
  ParseScriptForTextureUsage(Text_script_anim);
  int textures = 0, bumps = 0;
  for (int i = 0; i < SCENE_SLOTS; ++i) {
    TextureSlot& t = Scene.Textures[i];
    if (t.Present != 1 || !Unused(i)) continue;
    t.Present = 0;
    free(t.Pixels);
    free(t.Packed);
    free(t.PackedJ2K);
    t.Pixels = t.Packed = t.PackedJ2K = nullptr;
    t.PackedSize = t.PackedJ2KSize = 0;
    FreeRendered(i);
    FreeRendered(512 + i);
    ++textures;
  }
  for (int i = 0; i < SCENE_SLOTS; ++i) {
    TextureSlot& b = Scene.BumpMaps[i];
    if (b.Present != 1 || !Unused(i)) continue;
    b.Present = 0;
    free(b.Pixels);
    b.Pixels = nullptr;
    for (int texture : {448 + i, 2944 + i, 2496 + i, 1120 + i}) FreeRendered(texture);
    ++bumps;
  }
  if (textures == 0) return COMMON_END;
  char text[128];
  snprintf(text, sizeof text, "%d textures and %d bumpmaps deleted.", textures, bumps);
  InformationMessage(text);
  if (TOGGLE_SHOWTEXTURES) {
    TOGGLE_SHOWTEXTURES_DRAW = 1;
    int n = 0;
    for (int i = 0; i < SCENE_SLOTS && n < STRIP_ENTRIES; ++i)
      if (Scene.Textures[i].Present) CORRESPONDACE_TEXTURE[n++] = i;
    NBRE_TEXTURES_TRENDER = n;
    InitTRenderTextures();  // the editor's strip: the same list, and its scroll kept within it
  }
  return COMMON_END;
}

}  // namespace

void RegisterUnwrappingCommands() {
  for (const Unwrap& u : kUnwraps) AddCommand(u.id, UnwrapMapping);
  AddCommand(15822, Butcher);
  AddCommand(15823, Butcher);
  for (const Resolution& r : kResolutions) AddCommand(r.id, TextureResolution);
  AddCommand(15010, ReorderTextures);
  AddCommand(57285, SuppressUnusedTextures);
  for (const Packing& p : kPackings) AddCommand(p.id, PackTextures);
  AddCommand(57012, PackToSingle);
}
