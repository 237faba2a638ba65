// Editor state around scene saving and new scenes, and the no-op defaults of
// its entry points.
#include "scene/savestate.h"

#include <stdio.h>  // Required for: snprintf()

int saveqel_sethighcompression = 0, saveqel_dontsavelightmaps = 0, saveqel_packindex16 = 0, saveqel_packindex32 = 0;
int saveqel_rawtexture = 0, saveqel_objectsonly = 0, saveqel_texturebank = 0, saveqel_savelightingandshadows = 0;
int saveqel_compresswithjpeg2000 = 0;

int thumbnailoption = 0;
char thumbnails_filename[1024];
unsigned char* image_thumbnail = nullptr;
int size_thumbnail = 0;

int tag_preserve1 = 0, tag_preserve2 = 0, tag_preserve3 = 0, tag_preserve4 = 0, tag_preserve5 = 0, tag_preserve6 = 0,
    tag_preserve7 = 0;

char str_directory_qel[1024];

int METABALLS_PERCENT = 25, METABALLS_POTENTIEL = 7;
int PARAMETER_1 = 0, PARAMETER_2 = 0, PARAMETER_3 = 0, PARAMETER_4 = 0;
int TOGGLE_ADDED = 0;

EditorStepFunction SaveLEVELEDITConfigHook = nullptr;
EditorNameFunction SetNameFileHook = nullptr;
EditorNameFunction AddRecentFilesHook = nullptr;
EditorStepFunction ResetEditorForNewSceneHook = nullptr;

void SaveLEVELEDITConfig() {
  if (SaveLEVELEDITConfigHook) SaveLEVELEDITConfigHook();
}
void SetNameFile(const char* name) {
  if (SetNameFileHook) SetNameFileHook(name);
}
void AddRecentFiles(const char* name) {
  if (AddRecentFilesHook) AddRecentFilesHook(name);
}
void ResetEditorForNewScene() {
  if (ResetEditorForNewSceneHook) ResetEditorForNewSceneHook();
}
