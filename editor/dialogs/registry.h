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
void RegisterAndroidDialog();     // Android package
void RegisterScriptEditDialogs(); // edit-log text and animation inversion
void RegisterPositionDialogs();   // position and quick property
void RegisterTextEntryDialogs(); // text entry, poke vertex and scene comment
void RegisterTextureTableDialogs(); // texture table and slot operations
void RegisterAttributeDialogs(); // object attributes, general view, dynamic lights
void RegisterSettingsDialogs(); // scene lights and colours, editor settings
void RegisterReplicationDialogs(); // grid, populate, fractal, shaped and warp
void RegisterGenerationDialogs(); // impostors, generation, trees, fur
void RegisterPromptDialogs();  // displacement and scaling, value prompts, poses
void RegisterTextureParamDialogs(); // texture parameters, spray set-up, procedural meshes
