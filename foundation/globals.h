// Folder names, the in-memory scene image and the play flag: plain data that
// the application shell, the scene reader and the animation fill in.
#pragma once

struct CVector;
struct CMatrix;

enum { VELMORA_PATH_SIZE = 1024 };

// Folder in which the editor keeps its data (paths are "%s/name").
extern char ExecutablePath[VELMORA_PATH_SIZE];
// The user data folder (glimpse: $XDG_DATA_HOME/RQT/Velmora); empty until the
// program's shell sets it.
enum { VELMORA_PARENTDIR_SIZE = 4096 };
extern char parentdir[VELMORA_PARENTDIR_SIZE];
// Folder of the open scene, where script includes are looked for ("%s/name");
// set by the editor's start-up and scene loading, empty at start.
extern char current_path[VELMORA_PATH_SIZE];
// Path of the deferred action (command_act 41 loads the scene it names).
extern char command_str[VELMORA_PATH_SIZE];
// The recent file paths of the main menu.
extern char recent_file_1[VELMORA_PATH_SIZE], recent_file_2[VELMORA_PATH_SIZE], recent_file_3[VELMORA_PATH_SIZE],
    recent_file_4[VELMORA_PATH_SIZE], recent_file_5[VELMORA_PATH_SIZE], recent_file_6[VELMORA_PATH_SIZE],
    recent_file_7[VELMORA_PATH_SIZE], recent_file_8[VELMORA_PATH_SIZE], recent_file_9[VELMORA_PATH_SIZE],
    recent_file_10[VELMORA_PATH_SIZE];
// The scene modules of the editor's Modules folder, and their number.
enum { MODULES_APP = 128 };
struct ModuleAppRecord {
  char name[1024];   // taken from the module's text
  char path[1024];   // absolute path of its file
  char title[2056];  // the name as the module menu shows it
  int superRendu;      // 1: it may run while the scene shows its calculated lighting
  int sharedTextures;  // 1: it uses the edited scene's textures
};
extern ModuleAppRecord ModulesApp[MODULES_APP];
extern int nModulesApp;
// Names of the element files of the resources' Elements folder (heap texts).
extern char** array_elements;
extern int n_array_elements;
// The context menu the 3D view's menu builder is filling; null for none.
extern void* theMenu;
// Folder of the swap files of sleeping objects, ending in "/"; empty at start.
extern char TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[VELMORA_PATH_SIZE];

// Start-up: when no swap folder is set, makes a new one that only the user can
// enter (mode 0700, a unique name under TMPDIR, or /tmp when TMPDIR is unset or
// unusable) and sets TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK to it; the folder
// and the swap files left in it are removed at exit. A folder already set is
// kept. Returns 1 when a folder is set afterwards, 0 when none could be made.
int InitTemporaryDirectory();
// Removes the folder InitTemporaryDirectory made, with the swap files left in
// it, and clears TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK when it names it.
void FreeTemporaryDirectory();

// In-memory image of a scene file: read position (null while scenes are read
// from files), first byte and length.
extern char* MyFILEBuffer;
extern char* MyFILEBufferStart;
extern int MyFILEBufferSize;

// Makes scene and chunk reads take their bytes from memory until the image is closed.
void SetQELTemporaryFile(char* data, int size);

// Non-zero while the animation and the scene script run.
extern int ANIM;
// The play's animation clock, in keys.
extern float ANIM_DT;
// The bone editor's current key, 0 to 1023 (the skeleton writers read it).
extern int KEYFRAMER_KEYNUM;
// 666666 when a scene module prepared context-menu items; negative while a
// script-defined context menu is pending.
extern int contextmenuvalue;

// Editor state that the in-view toolkit and the panels read or set.
// The programs' resource folder (PREFIX/share/velmora): the interface file,
// the pictures, the script panels in its "Panels" and the data folders.
extern char resourcedir[VELMORA_PATH_SIZE];
// Deferred action of the next frame; above 999999 it runs editor command
// (value - 1000000).
extern int command_act;
// Set while a scroll-bar drag of the script editor runs: panels take no clicks.
extern unsigned char MAIN_DISABLE_MOUSE_PANEL;
// The editor camera and its target point.
extern CVector Camera, Target;
// The fixed orbit that replaces the scene's while CameraPosition is set: two
// angles in 4096ths of a turn and the distance.
extern char CameraPosition;
extern float XCameraPosition, YCameraPosition;
extern float ZoomCameraPosition;
// Scene drawing: the world scale that multiplies far distances and radii of the
// view tests (1 at start).
extern float SC_VR_SCALINGFACTOR;
// Scene drawing state that the editor sets and the scene's frame reads: the 3D
// view's matrix and roll, a probe being rendered, a script reflection plane in
// force, the script functions run before and after the scene (null none), the
// shadow setting, the low-render flag, the glow far distance and shadows, the sky
// and light flares while playing, fog (0 off, 1 on, 2 without depth writes) and its
// layers, the circles' first build, the particle systems drawn, the object filters,
// the wire-frame view, the reflection far divisor, the shadow-volume length, the
// smoothing contexts' texture offset and world object, merged edge buffers.
extern CMatrix MVIEW;
extern float ROLL;
extern unsigned char tagprobe;
extern unsigned char force_reflection;
extern void* function_glow_draw;
extern void* function_before_draw;
extern void* function_after_draw;
extern int STENCILSHADOW_MANIA;
extern unsigned char LOWRENDERBOOL;
// The size the editor set secondary surface 7 up with.
extern int SECONDARY7_W, SECONDARY7_H;
extern float ZFARGLOW;
extern int SHADOWS_GLOW;
// The render parameters of scene play: the environment sphere and the lights
// drawn (1, 1), the camera driven by its keys (0), the play indicator shown (1),
// the grid also while playing (1), the scene script run (0), the animation
// played once (1), the selected object's axes shown (0).
extern int TAG_ANIM_DRAWENV;
extern int TAG_ANIM_LIGHTS;
extern int TAG_ANIM_CAMERA;
extern int TAG_ANIM_SHOWINFOS;
extern int TAG_ANIM_SHOWGRID;
extern int TAG_ANIM_EXECUTESCRIPT;
extern int TAG_ANIM_SINGLE;
extern int TAG_ANIM_OBJINFOS;
// Fog: on (1, or 2 with depth writes off for the far layer) or 0; the layers'
// texture and colour in percent (100 each), near and far depths (0 and 50) and
// number of layers (20).
extern int FOG_set;
extern int FOG_nt;
extern int R_FOG, G_FOG, B_FOG;
extern float FOG_zfar1, FOG_zfar2;
extern int BROUILLARD_NB;
extern int INITCERCLE;
extern int toggle_draw_particle[128];
extern int FILTER_FULL, FILTER_VOID;
extern int TAG_VIEW_WIREFRAME;
extern float MUL_ZFAR_REFL;
// The running clock of water and other animated effects.
extern float TIME_WATER;
// The in-view shader and script editor was opened during play: scripts read no input.
extern int TOGGLE_EDIT_SHADERS;
extern float SHADOW_LENGTH_VALUE;
extern int TAG_SMOOTH_DECALNT;
extern int TAG_SMOOTH_WORLDOBJECT;
extern int TAG_VERTEXBUFFER_SHADOWS_MERGED;
// Text scale of the panels and the toolbar (1 at start).
extern float FONT_SCALING_TEMP;
// The scene module running inside the editor, null when none.
extern void* SCENEMODULE;

