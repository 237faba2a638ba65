// The slots of the dialogs pointed at the model import and image operations,
// and the export slots of the triangle drawings.
#include "editor/modelio/modelio.h"

#include "editor/modelio/bankimport.h"
#include "editor/modelio/drawings.h"
#include "editor/modelio/export.h"
#include "editor/modelio/images.h"
#include "editor/modelio/raytrace.h"
#include "editor/modelio/sceneimport.h"
#include "editor/modelio/video.h"
#include "editor/state/hooks_modelio.h"
#include "editor/text/editinput.h"  // Required for: TabKeys
#include "formats/pointsets.h"      // Required for: PointCloudResolutionHook

int EditorPointCloudResolution() { return TabKeys[330] ? 280 : TabKeys[329] ? 70 : 140; }

void InstallModelIOHooks() {
  PointCloudResolutionHook = EditorPointCloudResolution;
  ImportSubClassFileHook = ImportSubClassFile;
  ImportBankSubClassFileHook = ImportBankSubClassFile;
  LoadTextureFromDialogHook = LoadTextureFromDialog;
  LoadRawHook = LoadRaw;
  ExportModelWriters[5] = WriteDrawingTRI;
  ExportModelWriters[6] = WriteDrawingSWF;
  RayTraceImageHook = RayTraceImage;
  RayTraceFrameHook = RayTraceFrame;
}
