// Hook slots of the model import and image loading operations.
#include "editor/state/hooks_modelio.h"

#include "foundation/hostwindows.h"  // Required for: POK_INFO

ModelPathFunction ImportSubClassFileHook = nullptr;
ModelPathFunction ImportBankSubClassFileHook = nullptr;
TextureLoadFunction LoadTextureFromDialogHook = nullptr;
ModelPathFunction LoadRawHook = nullptr;

void ModelIONotAvailable() { POK_INFO("This operation is not available in this build."); }

namespace {

void Run(ModelPathFunction f, const char* path) {
  if (f)
    f(path);
  else
    ModelIONotAvailable();
}

}  // namespace

void ImportSubClassFileThroughHook(const char* path) { Run(ImportSubClassFileHook, path); }
void ImportBankSubClassFileThroughHook(const char* path) { Run(ImportBankSubClassFileHook, path); }
void LoadRawThroughHook(const char* path) { Run(LoadRawHook, path); }

void LoadTextureFromDialogThroughHook(int slot, const char* path) {
  if (LoadTextureFromDialogHook)
    LoadTextureFromDialogHook(slot, path);
  else
    ModelIONotAvailable();
}
