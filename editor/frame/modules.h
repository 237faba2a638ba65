// Scene modules of the user data folder's "Modules" folder, the lists of the
// resources' mesh scripts and elements, and small helpers of the importer and the
// light calculation.
#pragma once

#include "foundation/globals.h"  // Required for: ModuleAppRecord, ModulesApp

class CObject3D;

enum { FOLDER_NAMES = 1024, FOLDER_NAME_SIZE = 1024 };

// File names of the ".mesh" scripts of the resources' Scripts folder (1024-byte
// blocks, at most FOLDER_NAMES of them): array_mesh_scripts and
// n_array_mesh_scripts.
#include "editor/state/extra_scripts.h"

// Fills ModulesApp from the ".qel" files of "<ExecutablePath>/Modules": the name
// is the first text between double quotes of the module's text (the file name
// up to ".qel" when it holds none; "null" when its header announces no text),
// the flags tell whether "SUPERRENDU" and "SHAREDTEXTURES" occur in it. Files
// past MODULES_APP are left out with a line in the engine log.
void InitModules();
// The first module of that exact name; null when none.
const ModuleAppRecord* GetModuleApp(const char* name);
// Loads the module unless the scene shows its calculated lighting and the
// module does not declare "SUPERRENDU" (a message then says so).
void ExecuteModule(const ModuleAppRecord* module, const char* unused);
// The same for ModulesApp[index]; nothing for an index out of the table.
void ModuleExec(int index);
// The "Bump Mapping" and "Leaves" modules for the texture modifier window (which
// opens again when they stop); DoBumpMapContext runs "Bump Mapping" alone.
void DoBumpMap();
void DoLeaves();
void DoBumpMapContext();

// The two lists of the resource folders "Scripts" (".mesh" files) and
// "Elements" (".3d" files, named without their extension; the menus are rebuilt
// afterwards). Names past FOLDER_NAMES are left out with a line in the engine log.
void LoadMeshScriptsFolder();
void LoadElementsFolder();

// CleanTags() and BumpMapZero() live with the editor's state.
#include "editor/state/objectmarks.h"

// True when path names a regular file.
bool isfile(const char* path);
// The file's modification time in seconds; 0 when it has none.
long long filetime(const char* path);
// Ends the text at its first carriage return or line feed; the length left.
int str_cleanstuff(char* text);
// Asks the rendering interface for a screenshot in the captures folder.
void makeCapture();
