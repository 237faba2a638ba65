// Editor state around scene saving and new scenes: the save dialog's options, the
// thumbnail choice, the new-scene keep options, the editor values a save copies
// into the scene, and the editor entry points the save front end calls. The
// editor installs the hooks; until then they do nothing.
#pragma once

#include "foundation/hostwindows.h"  // Required for: the progress and information windows

// Save dialog options, each 0 or 1.
extern int saveqel_sethighcompression, saveqel_dontsavelightmaps, saveqel_packindex16, saveqel_packindex32;
extern int saveqel_rawtexture, saveqel_objectsonly, saveqel_texturebank, saveqel_savelightingandshadows;
extern int saveqel_compresswithjpeg2000;

// Thumbnail: stored when thumbnailoption is 1, from the image file named in
// thumbnails_filename (empty: none) or else the last view capture (PNG bytes,
// malloc, owned here).
extern int thumbnailoption;
extern char thumbnails_filename[1024];
extern unsigned char* image_thumbnail;
extern int size_thumbnail;

// New-scene keep options, cleared by the new-scene dialog.
extern int tag_preserve1, tag_preserve2, tag_preserve3, tag_preserve4, tag_preserve5, tag_preserve6, tag_preserve7;

// Folder of the last scene saved (the name cut before its last separator).
extern char str_directory_qel[1024];

// Editor values a save copies into the scene.
extern int METABALLS_PERCENT, METABALLS_POTENTIEL;
extern int PARAMETER_1, PARAMETER_2, PARAMETER_3, PARAMETER_4;
extern int TOGGLE_ADDED;

// Settings file, window file name (null: none) and recent files.
typedef void (*EditorStepFunction)();
typedef void (*EditorNameFunction)(const char* name);
extern EditorStepFunction SaveLEVELEDITConfigHook;
extern EditorNameFunction SetNameFileHook;
extern EditorNameFunction AddRecentFilesHook;
void SaveLEVELEDITConfig();
void SetNameFile(const char* name);
void AddRecentFiles(const char* name);

// The editor's part of a new scene: script and shader editors, animation and
// play state, undo ring, edit log, panels, tool bar and secondary scenes.
extern EditorStepFunction ResetEditorForNewSceneHook;
void ResetEditorForNewScene();
