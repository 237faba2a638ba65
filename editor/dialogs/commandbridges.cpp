// The dialog bridges of the numbered commands: the scene, recent and export
// files become deferred actions of the frame, the choice dialogs answer a
// value, and the rest record their call and close.
#include "editor/dialogs/commandbridges.h"

#include <string.h>  // Required for: strlen(), memcpy()

#include "editor/dialogs/bridges.h"
#include "foundation/globals.h"  // Required for: command_act, command_str, current_path, recent_file_1...

int exit_settings = 1;
int LandDialog = 0;

namespace {

enum { ACT_LOAD = 41, ACT_NEW = 42, ACT_SAVE = 46, ACT_EXPORT = 47 };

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

}  // namespace

void LoadC() { Browse("LoadC", false, ACT_LOAD); }
void SaveC() { Browse("SaveC", true, ACT_SAVE); }
void NewC() { Browse("NewC", true, ACT_NEW); }

bool RecentFileC(int k) {
  const char* path = RecentFile(k);
  if (!path || strnlen(path, 2) < 2) return false;
  return Defer(ACT_LOAD, path);
}

void Export0C() { Browse("Export0C", true, ACT_EXPORT); }
void Export1C() { Browse("Export1C", true, ACT_EXPORT); }
void Export2C() { Browse("Export2C", true, ACT_EXPORT); }

void GeneratedC() { DialogValue("GeneratedC", 0, 0, 0); }
void CloudsC() { DialogValue("CloudsC", 0, 0, 0); }
void ScaleC() { DialogValue("ScaleC", 0, 0, 0); }
void LenghtC() { DialogValue("LenghtC", 0, 0, 0); }

void SettingsC() {
  exit_settings = 0;
  DialogClosed("SettingsC", 0, 0, 0);
  exit_settings = 1;
}

void ChangeIndexC() { DialogClosed("ChangeIndexC", 0, 0, 0); }
void MetaC() { DialogClosed("MetaC", 0, 0, 0); }
void ImporterC() { DialogClosed("ImporterC", 0, 0, 0); }
void ImporterBankC() { DialogClosed("ImporterBankC", 0, 0, 0); }
void CommentC() { DialogClosed("CommentC", 0, 0, 0); }
void ScriptEditC() { DialogClosed("ScriptEditC", 0, 0, 0); }
void ListMeshesC() { DialogClosed("ListMeshesC", 0, 0, 0); }
void GeneralViewC() { DialogClosed("GeneralViewC", 0, 0, 0); }
void SprayC() { DialogClosed("SprayC", 0, 0, 0); }
void GreenC() { DialogClosed("GreenC", 0, 0, 0); }
void AboutC() { DialogClosed("AboutC", 0, 0, 0); }
void InsideQELC() { DialogClosed("InsideQELC", 0, 0, 0); }
void UpdateDataC() { DialogClosed("UpdateDataC", 0, 0, 0); }
void SelectNamesC() { DialogClosed("SelectNamesC", 0, 0, 0); }
void addSelectNamesC() { DialogClosed("addSelectNamesC", 0, 0, 0); }
void addSelectNamesStrictC() { DialogClosed("addSelectNamesStrictC", 0, 0, 0); }
void addSelectByScriptC() { DialogClosed("addSelectByScriptC", 0, 0, 0); }
void addSelectByScriptLessC() { DialogClosed("addSelectByScriptLessC", 0, 0, 0); }
void SelectTextureC() { DialogClosed("SelectTextureC", 0, 0, 0); }
void addSelectTextureC() { DialogClosed("addSelectTextureC", 0, 0, 0); }
void SetBaseNameC() { DialogClosed("SetBaseNameC", 0, 0, 0); }
void QuickSetOfScriptC() { DialogClosed("QuickSetOfScriptC", 0, 0, 0); }
void addSetNamesC() { DialogClosed("addSetNamesC", 0, 0, 0); }
void addAddScriptC() { DialogClosed("addAddScriptC", 0, 0, 0); }
void ScalingXYZC() { DialogClosed("ScalingXYZC", 0, 0, 0); }
void ObjCooRotC() { DialogClosed("ObjCooRotC", 0, 0, 0); }
void DimensionsC() { DialogClosed("DimensionsC", 0, 0, 0); }

void LoadSHADERSC() {
  finish_loadsave = 0;
  DialogClosed("LoadSHADERSC", 0, 0, 0);
  finish_loadsave = -1;
}

void SculptValidateC() {
  RETURNOFTHEREVENANT = 0;
  DialogClosed("SculptValidateC", 0, 0, 0);
  choice_value = 0;
  RETURNOFTHEREVENANT = 2;
}

void LandC() {
  DialogClosed("LandC", 0, 0, 0);
  LandDialog = 0;
}

void CalculateC() { DialogClosed("CalculateC", 0, 0, 0); }
