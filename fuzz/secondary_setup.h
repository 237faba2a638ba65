// The start of the secondary-scene harnesses: a recording render, the scripts'
// hooks, a scratch folder as every folder a load reads, and a main scene of two
// world cubes and one added cube. Returns the folder.
#pragma once

#include <stdio.h>

#include <string>

#include "cube_object.h"
#include "editor/prog/translate.h"
#include "editor/tabs/animplay.h"    // Required for: ANIM_PlayActual()
#include "editor/tabs/scriptedit.h"  // Required for: ClassPlayRender
#include "foundation/globals.h"      // Required for: parentdir, ExecutablePath
#include "recording_render.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scratch_folder.h"
#include "scriptapi/data/datahooks.h"
#include "scriptapi/script_scenes.h"  // Required for: RenderDefaultTextureContainer, ...
#include "scriptapi/world/cloneshaders.h"  // Required for: InstallSceneFunctionRunner()

inline std::string SecondaryHarnessSetUp(const char* prefix) {
  FuzzOpenRecordingRender();
  InstallSceneFunctionRunner();
  const std::string folder = scratch::MakeFolder(prefix);
  snprintf(parentdir, sizeof parentdir, "%s", folder.c_str());
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", folder.c_str());
  snprintf(str_directory_qel, sizeof str_directory_qel, "%s", folder.c_str());
  SCRIPT_DATA_HOOKS.Table = [] { return static_cast<const TranslationVars*>(Translate); };
  SCRIPT_DATA_HOOKS.Classes = [] { return static_cast<const TranslationClass*>(ClassPlayRender); };
  SCRIPT_DATA_HOOKS.PlayActual = ANIM_PlayActual;
  RenderDefaultTextureContainer = Render.textureContainer;
  RenderDefaultLightmapContainer = Render.lightmapContainer;
  RenderDefaultLightmaps = Render.lightmaps;
  Scene.World[0] = FuzzCube(0, 4);
  Scene.World[1] = FuzzCube(6, 1);
  Scene.nbWorld = 2;
  Scene.Added[0] = FuzzCube(-3, 1);
  Scene.AddedVisible[0] = 1;
  Scene.nbAdded = 1;
  return folder;
}
