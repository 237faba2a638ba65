// The editor program: installs the editor's entry points into the shell and
// runs the shell's entry, inside which the whole editor runs.
#include "editor/core/core.h"
#include "editor/core/interface/settings.h"
#include "editor/dialogs/dialogs.h"
#include "editor/state/messages.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/toolkit.h"
#include "platform/duzod/bridge.h"
#include "platform/duzod/startup.h"
#include "scene/editorhooks.h"
#include "scene/envimages.h"
#include "scene/probes.h"
#include "scene/savestate.h"

int main(int argc, char** argv) {
  shellHooks.init = GAMES_PROGRAMME_PRINCIPAL_INIT;
  shellHooks.play = GAMES_PROGRAMME_PRINCIPAL_PLAY;
  shellHooks.kill = GAMES_PROGRAMME_PRINCIPAL_KILL;
  shellHooks.loadConfig = LoadLEVELEDITConfig;
  shellHooks.saveConfig = SaveLEVELEDITConfig;
  shellHooks.newVersion = isThereANewVersionOfVelmora;
  shellHooks.copyDirectory = [](const char* from, const char* to, const char* name) {
    CopyDirectoryIfChanged(from, to, name);
  };
  shellHooks.envLoadTexture = [](int size, int glowSize) {
    ENVLoadTexture2(size, glowSize, &ptr_enviro, &ptr_enviro_glow);
  };
  ViewFocusCHook = ShellViewFocus;
  InitProgressBarCHook = BridgeInitProgressBarC;
  SetProgressBarCHook = BridgeSetProgressBarC;
  CloseProgressBarCHook = BridgeCloseProgressBarC;
  CreateDialogCHook = CreateDialogC;
  POK_INFOHook = EditorInfos;
  SetNameFileHook = EditorSetNameFile;
  SaveLEVELEDITConfigHook = [] { EditorSaveLEVELEDITConfig(); };
  AddRecentFilesHook = EditorAddRecentFiles;
  ProbeKeyHeldHook = [](int key) { return key >= 0 && key < EDIT_KEYS ? TabKeys[key] : 0; };
  ProbeViewHeightHook = [] { return RENDERY; };
  RegisterDialogControllers();
  return VelmoraMain(argc, argv);
}
