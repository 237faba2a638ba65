// The texture rebuilding, upscaling and bump-map commands of the main menu:
// textures separated and packed from an object's mapping, completed or
// combined, the small textures and bump maps doubled, normal maps made from
// the heights, the bump maps generated or deleted, the textures tuned to the
// light, probes loaded, and the texture loaders and modifier opened.

#include "editor/commands/commands.h"
#include "editor/commands/textureundo.h"
#include "editor/dialogs/bridges.h"         // Required for: LoadTEXC(), LoadIMGC2(), TEXModifierC(), LOADIMGLINK
#include "editor/dialogs/commandbridges.h"  // Required for: ProceduralC()
#include "editor/dialogs/imagedialogs.h"    // Required for: bumpload, AppLoadImg
#include "editor/menus/menus.h"             // Required for: GetPanelByName(), GetPanelItem()
#include "editor/selection/alphacut.h"      // Required for: ReloadTexture11(), ReloadTexture22()
#include "editor/state/interface.h"         // Required for: SELECTED_TEXTURE
#include "editor/tabs/scriptanim.h"         // Required for: DEFERRED_PROCESSING
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "editor/textcommands/lines.h"      // Required for: SelectedObject(), ActiveCount()
#include "editor/toolkit/panel.h"           // Required for: WItem
#include "foundation/globals.h"             // Required for: command_str
#include "foundation/hostwindows.h"         // Required for: InitProgressBarC(), SetProgressBarC()
#include "mesh/object/object3d.h"
#include "modelling/scene/combinetex.h"   // Required for: RemodelizeCombineTex()
#include "modelling/scene/normalmaps.h"   // Required for: convertTextureHeightMaps2NormalMaps()
#include "modelling/scene/populate.h"     // Required for: GenerateFromProbe()
#include "modelling/scene/remodelize.h"   // Required for: ReTexturageMappingDelaunay(), ReModelizeObjectReduce()
#include "modelling/scene/separation.h"   // Required for: SeparateTexturesObject()
#include "modelling/scene/slotedits.h"    // Required for: CompleteShadingTexture()
#include "modelling/scene/texturetune.h"  // Required for: AutomaticGenerateBumpMaps(), FineTuneTexturesLight()
#include "modelling/scene/upscale.h"      // Required for: UpscaleResolutionSlots()
#include "platform/duzod/bridge.h"        // Required for: SetWaitMouseCursorC()
#include "platform/duzod/delegate.h"
#include "platform/duzod/startup.h"  // Required for: AppDelegate
#include "render/api.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

namespace {

enum { KEY_LEFT_SHIFT = 329, NORMAL_MAPS_ITEM = 15 };

// ---- Texture separation ----

// Multiple selection refuses; no current object ends silently (null).
bool SingleObject(CObject3D** o) {
  if (TOGGLE_SELECTION) {
    NothingToDo();
    return false;
  }
  *o = SelectedObject(&Scene);
  return *o != nullptr;
}

int Separate(int id) {
  CObject3D* o = nullptr;
  if (!SingleObject(&o)) return COMMON_END;
  SetWaitMouseCursorC();
  const int result = id == 15839   ? SeparateTexturesObject(o)
                     : id == 16046 ? SeparateTexturesObjectMulti(o)
                                   : SeparateTexturesObjectMultiBlocs(o);
  if (result < 0) return InformationMessage(id == 15839 ? "Only single textured mesh." : "Too many textures (<64).");
  if (result > 0) return InformationMessage("An error has occured.");
  return COMMON_END;
}

// The dark texels of the current object's texture filled in before a reduction.
int CompleteForReduce(int) {
  const CObject3D* o = SelectedObject(&Scene);
  if (!o) return NothingToDo();
  if (o->nFaces <= 0 || !o->Faces) return COMMON_END;
  InitProgressBarC();
  SetProgressBarC("Optimize texture for reduce...", 0.0f);
  CompleteShadingTexture(o->Faces[0].nT);
  CloseProgressBarC();
  return COMMON_END;
}

// The active table empty, or multiple selection: the nothing-to-do message.
bool TableGuard() {
  if (ActiveCount(&Scene) > 0 && !TOGGLE_SELECTION) return true;
  NothingToDo();
  return false;
}

// The current object's texture and mapping rebuilt through its Delaunay re-mesh.
int Recompose(int) {
  if (!TableGuard()) return COMMON_END;
  CObject3D* o = SelectedObject(&Scene);
  if (!o) return COMMON_END;
  SetWaitMouseCursorC();
  ReTexturageMappingDelaunay(o);
  return CommandTooltip("RE-COMPOSE TEXTURE");
}

// The current object's texture baked again on its own faces, without a bump map.
int Reapply(int) {
  if (!TableGuard()) return COMMON_END;
  SetBumpOption(0, TabKeys[KEY_LEFT_SHIFT] != 0);
  CObject3D* o = SelectedObject(&Scene);
  if (!o) return COMMON_END;
  SetWaitMouseCursorC();
  CObject3D* made = ReModelizeObjectReduce(o, -666, 0);
  if (!made) return NothingToDo();
  ReplaceActive(&Scene, Scene.Focus, made);
  return CommandTooltip("RE-MODELIZE");
}

int Combine(int) {
  CObject3D* o = nullptr;
  if (!SingleObject(&o)) return COMMON_END;
  if (SELECTED_TEXTURE < 0) return InformationMessage("You must select a texture to combine.");
  if (SELECTED_TEXTURE >= STRIP_ENTRIES) return COMMON_END;
  RemodelizeCombineTex(o, CORRESPONDACE_TEXTURE[SELECTED_TEXTURE], TabKeys[KEY_LEFT_SHIFT] ? 1 : 0);
  return COMMON_END;
}

// ---- Upscaling ----

struct UpscaleRow {
  int id;
  UpscaleBatch batch;
  int bound;
};

const UpscaleRow kUpscaleRows[] = {
    {16056, UPSCALE_TEXTURES, 256},           {16057, UPSCALE_BUMPS, 256}, {16058, UPSCALE_TEXTURES_AND_BUMPS, 256},
    {16059, UPSCALE_TEXTURES, 512},           {16060, UPSCALE_BUMPS, 512}, {16061, UPSCALE_TEXTURES_AND_BUMPS, 512},
};

void Reload(int slot, bool withBump) {
  if (withBump)
    ReloadTexture22(slot);
  else
    ReloadTexture11(slot);
}

int UpscaleAll(int id) {
  if (DEFERRED_PROCESSING) return InformationMessage("Wait before all data is loaded.");
  const UpscaleRow* row = kUpscaleRows;
  while (row->id != id) ++row;
  UpscaleResolutionSlots(row->batch, row->bound, Reload);
  return CommandTooltip("UPSCALE 2X");
}

// ---- Normal maps and bump maps ----

int NormalMaps(int) {
  if (TOGGLE_SELECTION || Scene.SuperRendu) return InformationMessage("Can not proceed in this Render mode.");
  // A failed conversion changed nothing and said so: the option stays off.
  if (!convertTextureHeightMaps2NormalMaps()) return COMMON_END;
  Scene.NotBumpFromHeight = 1;
  if (WItem* item = GetPanelItem(GetPanelByName("Options Viewer"), NORMAL_MAPS_ITEM)) item->value = 1;
  Scene.TextureNTplusONEorBump(1);
  return COMMON_END;
}

int GenerateBumpMaps(int id) {
  SetWaitMouseCursorC();
  if (id == 57200)
    AutomaticGenerateBumpMaps();
  else if (id == 15321)
    AutomaticGenerateBumpMapsLow();
  else
    AutomaticGenerateBumpMapsVeryLow();
  return COMMON_END;
}

// Every bump map removed with its renderer images; the texture slots and
// their undo copies stay.
int SuppressBumpMaps(int) {
  if (Scene.SuperRendu) return InformationMessage("Can not be done in this render mode");
  for (int i = 0; i < SCENE_SLOTS; ++i) {
    if (Scene.BumpMaps[i].Present != 1) continue;
    DropBumpMap(i);
    if (C3DAPIBASE* r = Scene.Renderer)
      for (int offset : {(int)RENDER_NORMAL_OFFSET, (int)RENDER_LIT_OFFSET, (int)RENDER_DISPLACE_OFFSET,
                         (int)RENDER_HORIZON_OFFSET})
        if (r->IsActiveTexture(offset + i)) r->FreeTexture(offset + i);
  }
  return COMMON_END;
}

// ---- Probes, tuning and the loaders ----

// The image browser, waited for: true with the chosen path in command_str. A
// browser that is not shown, or an application asked to quit, counts as
// dismissed.
bool ChooseImage() {
  LOADIMGLINK = 1;
  LoadIMGC2();
  AppLoadImg* picker = AppDelegate ? AppDelegate->loadimg() : nullptr;
  while (LOADIMGLINK == 1)
    if (!picker || !picker->window || !picker->window->visible || !DialogWaitPass()) LOADIMGLINK = 0;
  return LOADIMGLINK < 0;
}

int Probe(int id) {
  if (!ChooseImage()) return COMMON_END;
  const int done = id == 15727 ? GenerateFromProbe(command_str) : GenerateFromProbeCyl(command_str);
  if (!done) return InformationMessage("Sizes not matching for Probe Image Load");
  return COMMON_END;
}

int FineTune(int id) {
  const bool tuned = id == 15817 ? FineTuneTexturesLight() : FineTuneTexturesBackup();
  return tuned ? COMMON_END : NothingToDo();
}

int Procedural(int) {
  ProceduralC();
  return COMMON_END;
}

int LoadTexture(int id) {
  bumpload = id == 40118 ? 1 : 0;
  if (id == 40082) Scene.WaitThreads();
  LoadTEXC();
  return COMMON_END;
}

int TextureModifier(int) {
  Scene.WaitThreads();
  SELECTED_TEXTURE = -1;
  TEXModifierC(0);
  return COMMON_END;
}

}  // namespace

void RegisterTextureRebuildCommands() {
  AddCommand(15839, Separate);
  AddCommand(16046, Separate);
  AddCommand(16291, Separate);
  AddCommand(16037, CompleteForReduce);
  AddCommand(16324, Recompose);
  AddCommand(16480, Reapply);
  AddCommand(16497, Combine);
  for (const UpscaleRow& r : kUpscaleRows) AddCommand(r.id, UpscaleAll);
  AddCommand(16234, NormalMaps);
  AddCommand(16410, Procedural);
  AddCommand(57200, GenerateBumpMaps);
  AddCommand(15321, GenerateBumpMaps);
  AddCommand(15322, GenerateBumpMaps);
  AddCommand(57016, SuppressBumpMaps);
  AddCommand(15727, Probe);
  AddCommand(16076, Probe);
  AddCommand(15817, FineTune);
  AddCommand(15818, FineTune);
  AddCommand(40082, LoadTexture);
  AddCommand(40118, LoadTexture);
  AddCommand(40083, TextureModifier);
}
