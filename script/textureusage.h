// Texture use of a scene script: the slot numbers that the script passes as
// literal arguments to the built-ins that take a texture, found without
// compiling the script.
#pragma once

struct VirtualTextFile;

enum { SEARCH_MAX = 512, SCRIPT_TEXTURE_SLOTS = 448, SEARCH_LAST_ARGUMENT = 666 };

struct FnInSearch {
  char name[256];
  int argument;  // 0 the first argument, 666 the last
};

extern FnInSearch fn_in_search[SEARCH_MAX];
extern int n_fn_in_search;
// 1 for every slot that the script names.
extern int tab_textures_used_in_script[SCRIPT_TEXTURE_SLOTS];

// Installs the search list and walks the script (wrapped in brace lines).
void ParseScriptForTextureUsage(const char* script);
void CheckScriptTextures(VirtualTextFile* file);
int CheckStructureFromFile(VirtualTextFile* file);
void CheckFonctionFromFile(VirtualTextFile* file);
void CheckParametres(int argument, const char* arguments);
