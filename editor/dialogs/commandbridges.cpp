// The dialog bridges of the numbered commands. With its controller in the
// interface file each opens the window (bridges.h); without, the scene,
// recent and export files become deferred actions of the frame from a queued
// path, the choice dialogs answer a value, and the rest record their call and
// close.
#include "editor/dialogs/commandbridges.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: strlen(), memcpy()

#include "editor/dialogs/bridges.h"
#include "editor/state/extra_scripts.h"  // Required for: Text_script
#include "editor/state/folders.h"    // Required for: current_path_textures, QEL_FILENAME
#include "editor/state/interface.h"  // Required for: PGEdit, PGActif
#include "editor/state/queues.h"     // Required for: UpdateStuffs
#include "foundation/globals.h"      // Required for: command_act, command_str, current_path, recent_file_1...
#include "foundation/hostwindows.h"  // Required for: tmp_current_path
#include "platform/duzod/startup.h"  // Required for: MainFrame
#include "platform/kit/controls.h"
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"
#include "scene/qel.h"                 // Required for: Scene (its comment)

int exit_settings = 1;
int LandDialog = 0;

namespace {

enum { ACT_LOAD = 41, ACT_NEW = 42, ACT_SAVE = 46, ACT_EXPORT = 47 };

const char* const kScenes[] = {"qel", "qelvr", "bank"};
const char* const kModels[] = {"3ds", "xml", "md2",  "md3",  "3d",   "pcb", "x",   "mesh",  "erl",
                               "obj", "fbx", "dae", "blend", "gltf", "asc", "qel", "xyzuv", "ply"};
const char* const kShaders[] = {"shd"};
const char* const kInside[] = {"video", "movie", "shd", "ogg", "wav", "mod", "xm", "s3m", "zik", "dat",
                               "txt",   "erl",   "gif", "qel", "png", "jp2", "j2k", "qelvr", "h"};

template <size_t N>
bool Browser(const char* bridge, const char* outlet, const char* const (&extensions)[N], bool save,
             const char* message = nullptr, const char* fileName = nullptr) {
  return OpenFileBrowser(bridge, outlet, extensions, (int)N, current_path, current_path, save, message, true,
                         fileName);
}

// The deferred action `act` on `path`; a path that does not fit command_str
// queues nothing.
bool Defer(int act, const char* path) {
  const size_t n = strlen(path);
  if (n >= sizeof command_str) return false;
  memcpy(command_str, path, n + 1);
  command_act = act;
  return true;
}

void Browse(const char* bridge, bool save, int act) {
  if (DialogBrowser(bridge, save, current_path, "") == DIALOG_ANSWER_PATH)
    Defer(act, save ? filename_save : filename_load);
}

char* RecentFile(int k) {
  char* const files[10] = {recent_file_1, recent_file_2, recent_file_3, recent_file_4, recent_file_5,
                           recent_file_6, recent_file_7, recent_file_8, recent_file_9, recent_file_10};
  return k >= 1 && k <= 10 ? files[k - 1] : nullptr;
}

// A window with an optional message (number or text argument) before or
// after showing; false when its controller is missing.
bool Open(const char* bridge, const char* outlet, const char* message = nullptr, int number = 0,
          const char* text = nullptr, bool after = false, int nargs = 0, int a0 = 0, int a1 = 0) {
  BridgeOpening o;
  o.bridge = bridge;
  o.outlet = outlet;
  (after ? o.after : o.message) = message;
  o.argument.number = number;
  o.argument.text = text ? text : "";
  o.nargs = nargs;
  o.args[0] = a0;
  o.args[1] = a1;
  return OpenBridgeWindow(o);
}

// Shown, else recorded and closed.
void Shown(const char* bridge, const char* outlet, const char* message = nullptr) {
  if (!Open(bridge, outlet, message)) DialogClosed(bridge, 0, 0, 0);
}

// The text-entry dialog in one of its modes.
void TextEntry(const char* bridge, int mode) {
  if (!Open(bridge, "str", "setParam:", mode, nullptr, false, 1, mode)) DialogClosed(bridge, 0, 0, 0);
}

void ReloadTable(const char* outlet, const char* table) {
  kit::Control* c = kit::InterfaceControl(kit::MainInterfaceFile(), outlet, table);
  if (c && c->kind == kit::KIND_TABLE) static_cast<kit::TableView*>(c)->reloads++;
}

// The texture modifier: the folder put back is the image folder.
bool TexModifier(const char* bridge, int mode, bool setMode) {
  if (!BridgeWindow("texmod")) return false;
  MainFrame = 0;
  snprintf(tmp_current_path, sizeof tmp_current_path, "%s", current_path_textures);
  if (setMode) settexturefrommodifier = mode;
  return Open(bridge, "texmod", "reloadInfos", 0, nullptr, true, setMode ? 1 : 0, mode);
}

}  // namespace

void LoadC() {
  if (!Browser("LoadC", "loadqel", kScenes, false, "reset")) Browse("LoadC", false, ACT_LOAD);
}
void SaveC() {
  if (!Browser("SaveC", "saveqel", kScenes, true, "setthumb", QEL_FILENAME)) Browse("SaveC", true, ACT_SAVE);
}
void NewC() {
  if (!Open("NewC", "newqel")) Browse("NewC", true, ACT_NEW);
}

bool RecentFileC(int k) {
  const char* path = RecentFile(k);
  if (!path || strnlen(path, 2) < 2) return false;
  return Defer(ACT_LOAD, path);
}

void Export0C() {
  if (!OpenExportBrowser("Export0C", "export0")) Browse("Export0C", true, ACT_EXPORT);
}
void Export1C() {
  if (!OpenExportBrowser("Export1C", "export1")) Browse("Export1C", true, ACT_EXPORT);
}
void Export2C() {
  if (!OpenExportBrowser("Export2C", "export2")) Browse("Export2C", true, ACT_EXPORT);
}

void ImporterC() {
  if (!Browser("ImporterC", "import", kModels, false)) DialogClosed("ImporterC", 0, 0, 0);
}
void ImporterBankC() {
  if (!Browser("ImporterBankC", "importbank", kModels, false)) DialogClosed("ImporterBankC", 0, 0, 0);
}
void InsideQELC() {
  if (!Browser("InsideQELC", "inside", kInside, false)) DialogClosed("InsideQELC", 0, 0, 0);
}

void LoadSHADERSC() {
  if (OpenGenericBrowser("LoadSHADERSC", false, kShaders, 1, current_path, "")) return;
  finish_loadsave = 0;
  DialogClosed("LoadSHADERSC", 0, 0, 0);
  finish_loadsave = -1;
}

void GeneratedC() {
  if (BridgeWindow("generated")) {
    PGEdit = PGActif;
    Open("GeneratedC", "generated");
    return;
  }
  DialogValue("GeneratedC", 0, 0, 0);
}
void CloudsC() {
  if (!Open("CloudsC", "clouds")) DialogValue("CloudsC", 0, 0, 0);
}
void ScaleC() {
  if (!Open("ScaleC", "scale")) DialogValue("ScaleC", 0, 0, 0);
}
void LenghtC() {
  if (!Open("LenghtC", "llen")) DialogValue("LenghtC", 0, 0, 0);
}
void GenHighlightC() {
  if (!Open("GenHighlightC", "high")) DialogValue("GenHighlightC", 0, 0, 0);
}

void SettingsC() {
  if (Open("SettingsC", "settings", "set")) return;
  exit_settings = 0;
  DialogClosed("SettingsC", 0, 0, 0);
  exit_settings = 1;
}

void ChangeIndexC() { TextEntry("ChangeIndexC", 18); }
void SelectNamesC() { TextEntry("SelectNamesC", 1); }
void SelectTextureC() { TextEntry("SelectTextureC", 2); }
void SetNamesC() { TextEntry("SetNamesC", 3); }
void addSelectNamesC() { TextEntry("addSelectNamesC", 4); }
void addSelectTextureC() { TextEntry("addSelectTextureC", 5); }
void addSetNamesC() { TextEntry("addSetNamesC", 6); }
void addSelectByScriptC() { TextEntry("addSelectByScriptC", 7); }
void addSelectByScriptLessC() { TextEntry("addSelectByScriptLessC", 8); }
void TextureSortC() { TextEntry("TextureSortC", 9); }
void TextureREFC() { TextEntry("TextureREFC", 10); }
void TextureTagC() { TextEntry("TextureTagC", 11); }
void BrokenC() { TextEntry("BrokenC", 12); }
void NavMeshTextureC() { TextEntry("NavMeshTextureC", 13); }
void addAddScriptC() { TextEntry("addAddScriptC", 14); }
void SetBaseNameC() { TextEntry("SetBaseNameC", 15); }
void addSelectNamesStrictC() { TextEntry("addSelectNamesStrictC", 16); }
void SetPivotNameC() { TextEntry("SetPivotNameC", 19); }

void MetaC() { Shown("MetaC", "meta"); }
void SprayC() { Shown("SprayC", "spray"); }
void GreenC() { Shown("GreenC", "green"); }
void AboutC() { Shown("AboutC", "about"); }
void QuickSetOfScriptC() { Shown("QuickSetOfScriptC", "quickset"); }
void ScalingXYZC() { Shown("ScalingXYZC", "scalingxyz"); }
void ShapedC() { Shown("ShapedC", "shaped"); }
void GenerateHazardMorphC() { Shown("GenerateHazardMorphC", "gen"); }
void PokeVerticeC() { Shown("PokeVerticeC", "poke"); }
void DumpBump3DC() { Shown("DumpBump3DC", "dumpbump3d"); }
void FractalC() { Shown("FractalC", "fractal"); }
void PopulatedC() { Shown("PopulatedC", "populated"); }
void ScalingMappingC() { Shown("ScalingMappingC", "scalingmapping"); }
void EquationC() { Shown("EquationC", "equation"); }
void ProceduralC() { Shown("ProceduralC", "procs"); }
void PMeshesC() { Shown("PMeshesC", "pmeshes"); }
void DisplaceC() { Shown("DisplaceC", "displace"); }
void GridC() { Shown("GridC", "grid"); }
void WarpC() { Shown("WarpC", "warp"); }

void ListMeshesC() { Shown("ListMeshesC", "llist", "set"); }
void WalkPosesC() { Shown("WalkPosesC", "walk", "set"); }
void Cutting3X3C() { Shown("Cutting3X3C", "cut", "set"); }
void PlumeC() { Shown("PlumeC", "fur", "set"); }
void ObjCooRotC() { Shown("ObjCooRotC", "coorot", "run"); }
void DimensionsC() { Shown("DimensionsC", "dim", "run"); }

void CommentC() { CommentC(Scene.Comment); }
void ScriptEditC() { ScriptEditC(Text_script); }
void CommentC(const char* text) {
  if (!Open("CommentC", "comment", "set:", 0, text)) DialogClosed("CommentC", 0, 0, 0);
}
void ScriptEditC(const char* text) {
  if (!Open("ScriptEditC", "scriptedit", "set:", 0, text)) DialogClosed("ScriptEditC", 0, 0, 0);
}
void DebugTextC(const char* text) {
  if (!Open("DebugTextC", "debug", "setText:", 0, text)) DialogClosed("DebugTextC", 0, 0, 0);
}

void GeneralViewC() {
  if (!Open("GeneralViewC", "props")) {
    DialogClosed("GeneralViewC", 0, 0, 0);
    return;
  }
  ReloadTable("props", "tableWO");
  ReloadTable("props", "tableADD");
}

void UpdateDataC() { DialogClosed("UpdateDataC", 0, 0, 0); }

void SculptValidateC() {
  if (Open("SculptValidateC", "sc")) return;
  RETURNOFTHEREVENANT = 0;
  DialogClosed("SculptValidateC", 0, 0, 0);
  choice_value = 0;
  RETURNOFTHEREVENANT = 2;
}

void LandC() {
  if (BridgeWindow("land")) {
    free(InfosRaw_raw);
    InfosRaw_raw = nullptr;
    Open("LandC", "land");
    return;
  }
  DialogClosed("LandC", 0, 0, 0);
  LandDialog = 0;
}

void TessRoundC() {
  if (BridgeWindow("tessround")) {
    free(InfosRaw_raw);
    InfosRaw_raw = nullptr;
    Open("TessRoundC", "tessround");
    return;
  }
  DialogClosed("TessRoundC", 0, 0, 0);
  TessRoundDialog = 0;
}

void TessBumpC() {
  if (Open("TessBumpC", "tessbump")) return;
  DialogClosed("TessBumpC", 0, 0, 0);
  TessBumpDialog = 0;
}

void ParamsValueDLC() {
  if (Open("ParamsValueDLC", "falloff", "run")) return;
  DialogClosed("ParamsValueDLC", 0, 0, 0);
  ParamsValueDialog = 0;
}

void ReflectC() {
  if (Open("ReflectC", "reflect", "set")) return;
  DialogClosed("ReflectC", 0, 0, 0);
  endappreflect = 1;
}

void FlattenC() {
  if (BridgeWindow("flatten")) {
    FlattenDialog = 1;
    Open("FlattenC", "flatten");
    return;
  }
  DialogClosed("FlattenC", 0, 0, 0);
}

void MeshImpC() {
  const char* outlet = CG_BANK < 0 ? "imp" : "impbank";
  if (!Open("MeshImpC", outlet)) DialogClosed("MeshImpC", 0, 0, 0);
}
void MeshImpSC() {
  const char* outlet = CG_BANK < 0 ? "imp" : "impbankS";
  if (!Open("MeshImpSC", outlet)) DialogClosed("MeshImpSC", 0, 0, 0);
}

void OverwriteC() {
  if (BridgeWindow("overwrite")) {
    overwrite_param = 46;
    Open("OverwriteC", "overwrite");
    return;
  }
  DialogClosed("OverwriteC", 0, 0, 0);
}
void OverwriteExportC() {
  if (BridgeWindow("overwrite")) {
    overwrite_param = 47;
    Open("OverwriteExportC", "overwrite");
    return;
  }
  DialogClosed("OverwriteExportC", 0, 0, 0);
}
void OverwriteSaveC() {
  if (Open("OverwriteSaveC", "overwritesave")) return;
  DialogClosed("OverwriteSaveC", 0, 0, 0);
  overwrite_result = -1;
}

void DynLightParam1C(int n) {
  if (!Open("DynLightParam1C", "dyn", "set:", n, nullptr, false, 1, n)) DialogClosed("DynLightParam1C", 1, n, 0);
}
void DynLightParam2C(int n) {
  if (!Open("DynLightParam2C", "dyn", "set2:", n, nullptr, false, 1, n)) DialogClosed("DynLightParam2C", 1, n, 0);
}
void SetColorC(int mode) {
  if (!Open("SetColorC", "color", "setParam:", mode, nullptr, false, 1, mode)) DialogClosed("SetColorC", 1, mode, 0);
}

void LightParamC(int light) {
  if (!Open("LightParamC", "light", "set:", light, nullptr, false, 1, light)) DialogValue("LightParamC", 1, light, 0);
}
void FactorParamC() {
  if (!Open("FactorParamC", "factor", "set")) DialogValue("FactorParamC", 0, 0, 0);
}
void AttributesC(int added, int index) {
  const char* outlet = added == 0 ? "attrwo" : "attradd";
  if (BridgeWindow(outlet)) {
    if (added) UpdateStuffs = 1;
    Open("AttributesC", outlet, "set:", index, nullptr, true, 2, added, index);
    return;
  }
  DialogValue("AttributesC", 2, added, index);
}
void AnimInvertC() {
  if (!Open("AnimInvertC", "invert")) DialogValue("AnimInvertC", 0, 0, 0);
}
void TEXModifierC(int mode) {
  if (!TexModifier("TEXModifierC", mode, true)) DialogValue("TEXModifierC", 1, mode, 0);
}
void TEXModifierReloadC() {
  if (!TexModifier("TEXModifierReloadC", 0, false)) DialogClosed("TEXModifierReloadC", 0, 0, 0);
}
void TEXModifierReloadInfosC() {
  if (!BridgeWindow("texmod")) {
    DialogClosed("TEXModifierReloadInfosC", 0, 0, 0);
    return;
  }
  MainFrame = 0;
  kit::SendControllerMessage(kit::MainInterfaceFile(), "texmod", "selectnull");
}
