#include "scriptapi/data/datahooks.h"

#include "scene/qel.h"

ScriptDataHooks SCRIPT_DATA_HOOKS = {};

namespace {

bool ReadFile(QEL* scene, const char* path, unsigned flags) { return scene->Load(path, flags); }

}  // namespace

bool (*SecondarySceneReadFile)(QEL* scene, const char* path, unsigned flags) = ReadFile;
