// The program the in-view text library serves (the editor or the glimpse viewer),
// chosen once at start-up, with what differs between them: key-table modifier
// slots and font page size; and the hooks into the subsystems above this library.
#pragma once

enum { EDIT_VARIANT_EDITOR = 0, EDIT_VARIANT_GLIMPSE = 1 };

// The program; EDIT_VARIANT_EDITOR until SetEditVariant.
extern int EDIT_VARIANT;
void SetEditVariant(int variant);

// Modifier slots of the key table for the current program (left-hand keys).
int KeyLeftShift();
int KeyLeftControl();
int KeyLeftOption();
int KeyRightOption();
int KeyLeftCommand();

// Side of the font page textures: 2048 in the editor, 1024 in glimpse.
int FontePageSize();

// Calls into subsystems above this library. Each entry is never null: unset, it
// does what a stopped scene with one slot gives.
struct LightingPreset;

struct EditHooks {
  // Shows a message to the user (default: the engine log).
  void (*POK_INFO)(const char* message);
  // Writes "%s/Fonts" of the user data folder into out (default: parentdir, that
  // is ExecutablePath).
  void (*GetDirectoryFonts)(char* out, int size);
  // 0 when the word is no script API name, 1 a constant, 2 a function (default 0).
  int (*ScriptApiName)(const char* word, int length);
  // Shows script slot 0 to 3 (the slot keys).
  void (*ChangePanelScriptOptions)(int slot);
  // Function signatures of secondary scene index (0 to 8,191; -1 the compiled scene
  // script), zero-separated into buffer; returns their count (default 0).
  int (*FunctionsSecondaryScene)(int index, char* buffer, int size);
  void (*ClearDebugBeforeCompile)();
  void (*ClearSecondaryScenes)();
  // Shows the shader file browser on current_path and waits for its answer: 1
  // with the chosen path in out, 0 or -1 when it closed without a choice
  // (default -1).
  int (*LoadSHADERSC)(char* out, int size);
  // The built-in shader text that a new shader file starts from (default: the
  // scene library's bump effect of added objects, script_bump_wo_added).
  const char* (*DefaultShaderText)();
  // The scene script text that names the shader files (default "").
  const char* (*SceneScriptText)();
  // The bytes of a file stored in the scene under the base name, or null
  // (default null); and the mark of such a file as written out to path at date.
  const char* (*LoadingInsideFile)(const char* name, int* length);
  void (*MarkInsideFileExtracted)(const char* name, const char* path, const char* date);
  // The scene's lighting state that colour presets are taken from and applied to
  // (default: a stand-in record of this library).
  LightingPreset* (*SceneLighting)();
  // The scene's effect slots as the public-values panel needs them: the effect's
  // name (default null: an empty slot) and the setting of one named parameter.
  const char* (*PublicEffectName)(int slot);
  void (*PublicEffectSetVector)(int slot, const char* name, const float* xyzw);
  // The number of objects the selection flags cover (added objects while those
  // are being edited, else world objects; default 0), and the choice of the
  // editor's current object (default: nothing).
  int (*SelectionObjectCount)();
  void (*SetCurrentObject)(int index);
  // Selects the current scene tab's texture and light-map containers again after
  // the editors drew with the interface's own (default: nothing, no tab).
  void (*SelectSceneContainers)();
  // Puts the mouse pointer back at the centre of the view (default: the input
  // globals only, at half RENDERX and RENDERY).
  void (*RecentreMouse)();
};
extern EditHooks EDIT_HOOKS;
// Installs a table; null entries take the defaults. Null restores every default.
void InstallEditHooks(const EditHooks* hooks);
