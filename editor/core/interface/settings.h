// The settings file "3d_velmora.cfg" of the user data folder: 35 lines
// "key = [value]" taken by position, the defaults of a first run, the ten most
// recent scene files, and the helpers that place bare file names in the
// browsers' start folders.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <string>  // Required for: std::string

#include "net/web.h"  // Required for: dayofthemonth, kept in the file

// A line is read up to 4,095 bytes, so that the longest value a buffer holds
// (1,023 bytes for a path, 2,047 for the wallpaper) reads back whole with its
// key; values are then cut to their buffers.
enum { SETTINGS_LINES = 35, SETTINGS_LINE_SIZE = 4096, RECENT_FILES = 10 };

// Settings that only this file keeps.
extern int CONGRUENCE_VERTICES_MODIF_COUNTER;  // backups frequency (32 at start, at least 1)
extern int MODE_ECONOMIC;                      // 1: economic mode
extern int LEVELEDIT_MORE_ADVISES;             // advice counter; -1: advice off
extern int VALUE_CENTERPIXEL_TEXTURE;          // texel-centre shift, always 0 once loaded
extern int MAXIMIZED_VELMORA;                  // 1: the main window opens maximised
extern int FIRST_INIT;                         // 1 when this run made the settings file

// Reads the file, or writes one with the defaults when there is none; either
// way the file browsers then start in the models and textures folders. Every
// value is held to its range; a missing or bracketless line takes its default.
// The web host is then read from web.cfg beside it.
void LoadLEVELEDITConfig();
// Writes all 35 lines from the current state through a temporary file (0600)
// renamed over the old one. False, after a line in the engine log, when the file
// cannot be written; the settings in memory stay. Installed as
// SaveLEVELEDITConfigHook.
bool EditorSaveLEVELEDITConfig();
// Puts a scene file at the head of the recent files (once), saves the settings
// and refreshes the main menu and the browsers' folder. Installed as
// AddRecentFilesHook.
void EditorAddRecentFiles(const char* path);

// The 35 lines the current state would write.
std::string SettingsText();
// The settings file's path in the user data folder; empty when that folder is
// not an absolute path.
std::string SettingsPath();
// Folder written into the first two lines of a new file: the user data folder
// without its last four components ($HOME, or the data folder itself when that
// is unset, for a shorter one).
std::string DefaultSettingsFolder();

// The text as the whole file at path, written under a temporary name beside it
// (0600) and renamed over it, so the file is never half written. False, with
// errno's value, when any step fails (the old file then stays).
bool ReplaceFileWithText(const std::string& path, const std::string& text, int* error);

// Turns every backslash into a slash in place; the text's length (0 for null).
int cnvpathfile(char* text);
// A bare name (no separator after its first character) becomes current_path,
// "/" and the name in place; other names and the empty one stay. False, the
// name unchanged, when the result does not fit in size bytes.
bool format_file_directory(char* name, size_t size);
// The same with current_path_textures.
bool format_file_directory_image(char* name, size_t size);
