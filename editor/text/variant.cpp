// The program setting of the in-view text library and its hook table.
#include "editor/text/variant.h"

#include <stdio.h>
#include <string.h>

#include "editor/text/editinput.h"
#include "editor/text/publicvalues.h"
#include "foundation/debuglog.h"
#include "foundation/globals.h"
#include "scene/effecttexts.h"

int EDIT_VARIANT = EDIT_VARIANT_EDITOR;

void SetEditVariant(int variant) { EDIT_VARIANT = variant == EDIT_VARIANT_GLIMPSE ? EDIT_VARIANT_GLIMPSE : EDIT_VARIANT_EDITOR; }

// The editor's key table holds the modifiers from 328, glimpse's from 128.
static int ModifierBase() { return EDIT_VARIANT == EDIT_VARIANT_GLIMPSE ? 128 : 328; }
int KeyLeftShift() { return ModifierBase() + 1; }
int KeyLeftControl() { return ModifierBase() + 4; }
int KeyLeftOption() { return ModifierBase() + 7; }
int KeyRightOption() { return ModifierBase() + 8; }
int KeyLeftCommand() { return ModifierBase() + 10; }

int FontePageSize() { return EDIT_VARIANT == EDIT_VARIANT_GLIMPSE ? 1024 : 2048; }

static void DefaultInfo(const char* message) { Logg("info", message); }
static void DefaultFontsFolder(char* out, int size) {
  if (size > 0) snprintf(out, (size_t)size, "%s/Fonts", ExecutablePath);
}
static int DefaultApiName(const char*, int) { return 0; }
static void Nothing() {}
static void NoSlot(int) {}
static int NoFunctions(int, char*, int) { return 0; }

static int BrowserClosed(char* out, int size) {
  if (size > 0) out[0] = 0;
  return -1;
}
static const char* NoText() { return ""; }
// The scene library (below this one, through the script library) keeps the text.
static const char* BuiltInShaderText() { return script_bump_wo_added; }
static const char* NoStoredFile(const char*, int* length) {
  if (length) *length = 0;
  return nullptr;
}
static void NoMark(const char*, const char*, const char*) {}
static LightingPreset StandInLighting;
static LightingPreset* StandIn() { return &StandInLighting; }
static const char* NoEffect(int) { return nullptr; }
static void NoSetting(int, const char*, const float*) {}
static int NoObjects() { return 0; }
static void NoObject(int) {}
static void CentreInput() {
  xMouse = RENDERX / 2;
  yMouse = RENDERY / 2;
}

static const EditHooks DEFAULT_HOOKS = {
    DefaultInfo,       DefaultFontsFolder, DefaultApiName, NoSlot,  NoFunctions, Nothing,   Nothing,  BrowserClosed,
    BuiltInShaderText, NoText,             NoStoredFile,   NoMark,  StandIn,     NoEffect,  NoSetting, NoObjects,
    NoObject,          Nothing,            CentreInput};
EditHooks EDIT_HOOKS = DEFAULT_HOOKS;

void InstallEditHooks(const EditHooks* hooks) {
  EDIT_HOOKS = DEFAULT_HOOKS;
  if (!hooks) return;
  if (hooks->POK_INFO) EDIT_HOOKS.POK_INFO = hooks->POK_INFO;
  if (hooks->GetDirectoryFonts) EDIT_HOOKS.GetDirectoryFonts = hooks->GetDirectoryFonts;
  if (hooks->ScriptApiName) EDIT_HOOKS.ScriptApiName = hooks->ScriptApiName;
  if (hooks->ChangePanelScriptOptions) EDIT_HOOKS.ChangePanelScriptOptions = hooks->ChangePanelScriptOptions;
  if (hooks->FunctionsSecondaryScene) EDIT_HOOKS.FunctionsSecondaryScene = hooks->FunctionsSecondaryScene;
  if (hooks->ClearDebugBeforeCompile) EDIT_HOOKS.ClearDebugBeforeCompile = hooks->ClearDebugBeforeCompile;
  if (hooks->ClearSecondaryScenes) EDIT_HOOKS.ClearSecondaryScenes = hooks->ClearSecondaryScenes;
  if (hooks->LoadSHADERSC) EDIT_HOOKS.LoadSHADERSC = hooks->LoadSHADERSC;
  if (hooks->DefaultShaderText) EDIT_HOOKS.DefaultShaderText = hooks->DefaultShaderText;
  if (hooks->SceneScriptText) EDIT_HOOKS.SceneScriptText = hooks->SceneScriptText;
  if (hooks->LoadingInsideFile) EDIT_HOOKS.LoadingInsideFile = hooks->LoadingInsideFile;
  if (hooks->MarkInsideFileExtracted) EDIT_HOOKS.MarkInsideFileExtracted = hooks->MarkInsideFileExtracted;
  if (hooks->SceneLighting) EDIT_HOOKS.SceneLighting = hooks->SceneLighting;
  if (hooks->PublicEffectName) EDIT_HOOKS.PublicEffectName = hooks->PublicEffectName;
  if (hooks->PublicEffectSetVector) EDIT_HOOKS.PublicEffectSetVector = hooks->PublicEffectSetVector;
  if (hooks->SelectionObjectCount) EDIT_HOOKS.SelectionObjectCount = hooks->SelectionObjectCount;
  if (hooks->SetCurrentObject) EDIT_HOOKS.SetCurrentObject = hooks->SetCurrentObject;
  if (hooks->SelectSceneContainers) EDIT_HOOKS.SelectSceneContainers = hooks->SelectSceneContainers;
  if (hooks->RecentreMouse) EDIT_HOOKS.RecentreMouse = hooks->RecentreMouse;
}
