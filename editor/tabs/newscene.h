// A new, empty scene in the globals with the editor at its defaults, and the
// small helpers that keep the toolbar, the "Bones Edit" panel, path
// separators and the shared effects in step with the globals.
#pragma once

class QEL;

// Resets the scene and the editor to an empty scene (the tab bar's new tab,
// right after the fresh record was loaded with flag 0).
void NewScene();
// No objects, nothing selected (index 0), every texture and bump slot absent;
// returns the scene.
QEL* InitProg();
// "Bones Edit": item 32 the key of the key framer, 62 and 63 the mini-play range.
void UpdateBonesEdit();
// True when a and b are equal once every backslash is a slash; the letter case counts.
bool checkfilename(const char* a, const char* b);
// Every backslash of s turned into a slash, in place.
void ConvertSlashs(char* s);
// The toolbar's buttons pressed (3) or released (1) after the mode globals.
void UpdatingToolbar();
// Each effect of src (slots 0 to 167 but 160) that is set goes into dst.
void MOVQELSHADERSIFNOTNULL(QEL* dst, QEL* src);
