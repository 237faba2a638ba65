// The file, export and settings commands: scene load, save and new scene, the
// recent files, model exports, the settings and About windows, the files kept
// inside the scene, the colour presets and the context menus' undo.
#include <stdio.h>   // Required for: snprintf()
#include <unistd.h>  // Required for: usleep()

#include "editor/commands/commands.h"
#include "editor/dialogs/bridges.h"         // Required for: DialogWaitPass()
#include "editor/dialogs/commandbridges.h"  // Required for: the browsers, SettingsC(), exit_settings
#include "editor/core/undo/undo.h"      // Required for: execute_undo(), marvelous_undo(), Undo, nb_Undo
#include "editor/state/extra_files.h"   // Required for: export_file_format, the load options, BACKsx, BACKsy
#include "editor/tabs/scriptanim.h"     // Required for: backup_current_path
#include "editor/tabs/scriptedit.h"     // Required for: Text_script_anim
#include "editor/text/publicvalues.h"   // Required for: SavePreset()
#include "foundation/globals.h"         // Required for: current_path
#include "modelling/scene/texturetools.h" // Required for: UpdateAddedSuperRendu()
#include "platform/duzod/input.h"       // Required for: ReadEvents()
#include "scene/qel.h"                  // Required for: ClearInsideFiles(), LoadInsideFilesAllFromScript()
#include "scene/savestate.h"            // Required for: SaveLEVELEDITConfig()

namespace {

enum { UNDO_QUICK_TRANSFORM = 616616 };

// The export commands: format number and browser.
struct Export {
  int id;
  int format;
  void (*browser)();
};
const Export kExports[] = {
    {40161, 0, Export0C}, {236, 1, Export0C},    {238, 2, Export1C},    {494, 3, Export0C},
    {502, 4, Export2C},   {508, 5, Export2C},    {510, 6, Export2C},    {532, 9, Export2C},
    {588, 16, Export2C},  {649, 22, Export1C},   {673, 23, Export1C},   {689, 24, Export0C},
    {57008, 25, Export2C}, {15565, 26, Export2C}, {524, 27, Export2C},  {15770, 28, Export2C},
    {15858, 29, Export2C}, {16408, 32, Export2C}, {16409, 33, Export2C}};

// The browser opens with the format chosen; the export runs from its answer.
int ExportFile(int id) {
  if (Scene.nbWorld <= 0 && Scene.nbAdded <= 0) return NothingToDo();
  for (const Export& e : kExports)
    if (e.id == id) {
      export_file_format = e.format;
      e.browser();
    }
  return COMMON_END;
}

int LoadScene(int) {
  TextureWait();
  LoadC();
  return COMMON_END;
}

int SaveScene(int) {
  TextureWait();
  SaveC();
  return COMMON_END;
}

int NewScene(int) {
  snprintf(backup_current_path, sizeof backup_current_path, "%s", current_path);
  NewC();
  return COMMON_END;
}

// Entry k (id 1463 + k) loads the k-th recent file on the next frame, as a
// whole scene with its textures.
int RecentFile(int id) {
  if (!RecentFileC(id - 1463)) return COMMON_END;
  add_objects_to_the_scene = 0;
  dont_load_textures = 0;
  return COMMON_END;
}

// The dialog is waited for; the settings file is written whatever it changed,
// and the background is rebuilt at its new size.
int Settings(int) {
  exit_settings = 0;
  SettingsC();
  while (!exit_settings)
    if (!DialogWaitPass()) exit_settings = -1;  // asked to quit: cancelled
  UpdateDataC();
  SaveLEVELEDITConfig();
  BACKsx = BACKsy = 0;
  return COMMON_END;
}

int About(int) {
  AboutC();
  return COMMON_END;
}

int DataFilesDialog(int) {
  InsideQELC();
  return COMMON_END;
}

int ClearDataFiles(int) {
  ClearInsideFiles();
  return COMMON_END;
}

int DataFilesFromScript(int) {
  LoadInsideFilesAllFromScript(Text_script_anim);
  return COMMON_END;
}

int SaveColorPreset(int id) {
  SavePreset(id - 16104);
  return CommandTooltip("SAVE COLOR PRESET");
}

// The newest record's kind is read before the undo consumes it: undoing a
// quick transform of the lit view rebuilds the added objects' buffers.
int UndoCommand(int) {
  const int kind = nb_Undo > 0 ? Undo[0].kind : -1;
  execute_undo();
  if (kind == UNDO_QUICK_TRANSFORM) UpdateAddedSuperRendu();
  marvelous_undo();
  return COMMON_END;
}

}  // namespace

void RegisterFileCommands() {
  for (const Export& e : kExports) AddCommand(e.id, ExportFile);
  AddCommand(40003, LoadScene);
  AddCommand(40004, SaveScene);
  AddCommand(40084, NewScene);
  AddCommand(296, Settings);
  AddCommand(686, About);
  AddCommand(57202, DataFilesDialog);
  AddCommands(1464, 1473, RecentFile);
  AddCommand(16014, ClearDataFiles);
  AddCommand(16015, DataFilesFromScript);
  AddCommands(16104, 16107, SaveColorPreset);
  AddCommand(40086, UndoCommand);
}
