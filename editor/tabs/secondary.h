// Secondary scenes in the editor: a scene file that a running script asks for,
// when it is open in a tab, is lent from that tab instead of being read again, and
// given back after play; and the effect slots shared by every scene.
#pragma once

class Program;

// The tab whose scene was just lent and whose program the script layer attaches
// next; -1 none.
extern int ONGLET_TEMP_SCRIPT;

// Lends the open tab whose file is str_directory_qel/name (backslashes read as
// slashes) as the secondary scene of SCENES[slot], linked to the current tab.
// 1 lent; 666 that tab's scene is not set to be rendered; 0 when no tab has the
// file, the slot is out of range or taken, or the current tab holds its 64 links
// (nothing recorded then).
int SecondarySceneLoadInEditor(int slot, const char* name);

// The program compiled for the tab just lent becomes that tab's scene script.
void UpdateScriptPtrSecondarySceneLoadInEditor(Program* program);

// Scene's effect slots into every secondary scene, every open tab's scene and
// the secondary scenes every tab keeps.
void UpdateSecondarySceneShaders();

// Undoes one link {tab, slot} of the current tab after play: the lent record of
// the slot is deleted (the slot becomes null; a slot holding anything else is
// left alone), and the tab's scene is back at the poses saved when it was lent,
// its clones reset, every object shown and its placement cleared.
void GiveBackLentTab(int tab, int slot);
