// Each dialog file's controller classes, registered with the interface-file
// loader by RegisterDialogControllers (dialogs.h).
#pragma once

void RegisterProgressDialogs();   // calculation, about, debug, list, overwrite
void RegisterSceneDialogs();      // scene load, save and new
void RegisterImageDialogs();      // texture, raw, picture browsers
void RegisterGenericBrowsers();   // shader, animation and bone-tree load and save
void RegisterImportDialogs();     // model import
void RegisterExportDialogs();     // model export
void RegisterMovieDialogs();      // movie assembly and video export
void RegisterScriptEditDialogs(); // edit-log text and animation inversion
void RegisterPositionDialogs();   // position and quick property
