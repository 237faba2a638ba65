// The slots of the dialogs pointed at the model import and image operations.
#include "editor/modelio/modelio.h"

#include "editor/modelio/bankimport.h"
#include "editor/modelio/export.h"
#include "editor/modelio/images.h"
#include "editor/modelio/raytrace.h"
#include "editor/modelio/sceneimport.h"
#include "editor/modelio/video.h"
#include "editor/state/hooks_modelio.h"

void InstallModelIOHooks() {
  ImportSubClassFileHook = ImportSubClassFile;
  ImportBankSubClassFileHook = ImportBankSubClassFile;
  LoadTextureFromDialogHook = LoadTextureFromDialog;
  LoadRawHook = LoadRaw;
  RayTraceImageHook = RayTraceImage;
  RayTraceFrameHook = RayTraceFrame;
}
