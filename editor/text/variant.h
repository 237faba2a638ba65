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
};
extern EditHooks EDIT_HOOKS;
// Installs a table; null entries take the defaults. Null restores every default.
void InstallEditHooks(const EditHooks* hooks);
