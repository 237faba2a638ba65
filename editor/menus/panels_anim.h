// The animation, script-option and attribute panels' live texts, their key
// and camera exports, and the prototype and short-path texts of the in-view
// lists.
#pragma once

class Fonction;

enum { PANEL_ANIM_TEXT = 128, STRCOMP_SIZE = 1024, TRUNC56_SIZE = 1024, DECLARATIONS_SIZE = 16384 };

// "Key: %d   Prev: %d", "Anim Speed: %d", "Number of Frames: %d", rewritten
// every frame by ManagePanelAnim.
extern char PANEL_KeyNumber[PANEL_ANIM_TEXT];
extern char PANEL_VitesseAnim[PANEL_ANIM_TEXT];
extern char PANEL_Frames[PANEL_ANIM_TEXT];

// The shared answers of Comp / FullComp and of TRUNK56.
extern char strcomp_str[STRCOMP_SIZE];
extern char temp_trunc_str56[TRUNC56_SIZE];

// Shows script slot 0 to 3 in the script editor and checks its button (other
// numbers are ignored).
void ChangePanelScriptOptions(int slot);

// Key tracks as text: the selected object's angles and translation, an added
// object's angles, quaternion and translation, or the camera, target and zoom.
enum { EXPORT_OBJECT = 0, EXPORT_QUATERNIONS = 1, EXPORT_CAMERA = 2 };
// The export of frames 0 to n (malloc, sized to what is written; the caller
// frees it), or null when the tracks are missing or no object fits.
char* AnimKeyExport(int kind);

// The declarations of count script globals, one "int name;" ... line each
// (other types left out, names cut to 255 characters), ending after the last
// whole line that fits size bytes with its NUL. Returns the length written.
struct Variable;
int GlobalDeclarations(const Variable* globals, int count, char* text, int size);

// "float f(int,vector)" and "float f(int a,vector v)" into strcomp_str (cut to
// its size); null gives "".
const char* Comp(const Fonction* f);
const char* FullComp(const Fonction* f);

// The last folder and file of path when together at most 20 characters, else
// the file alone, else the whole path; into temp_trunc_str56 (cut to its size).
const char* TRUNK56(const char* path);
