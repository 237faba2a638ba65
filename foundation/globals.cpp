// Folder names, the private swap folder, the in-memory scene image and the play flag.
#include "foundation/globals.h"
#include "foundation/matrix.h"  // Required for: CMatrix
#include "foundation/vector.h"  // Required for: CVector

#include <dirent.h>  // Required for: opendir(), readdir(), closedir()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: getenv(), mkdtemp(), atexit()
#include <string.h>  // Required for: strcmp(), strncmp(), strlen(), memcpy()
#include <unistd.h>  // Required for: unlink(), rmdir()

#include <mutex>  // Required for: std::mutex

char ExecutablePath[VELMORA_PATH_SIZE] = "";
char parentdir[VELMORA_PARENTDIR_SIZE] = "";
char current_path[VELMORA_PATH_SIZE] = "";
char TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[VELMORA_PATH_SIZE] = "";
char command_str[VELMORA_PATH_SIZE] = "";
char recent_file_1[VELMORA_PATH_SIZE], recent_file_2[VELMORA_PATH_SIZE], recent_file_3[VELMORA_PATH_SIZE],
    recent_file_4[VELMORA_PATH_SIZE], recent_file_5[VELMORA_PATH_SIZE], recent_file_6[VELMORA_PATH_SIZE],
    recent_file_7[VELMORA_PATH_SIZE], recent_file_8[VELMORA_PATH_SIZE], recent_file_9[VELMORA_PATH_SIZE],
    recent_file_10[VELMORA_PATH_SIZE];
ModuleAppRecord ModulesApp[MODULES_APP];
int nModulesApp = 0;
char** array_elements = nullptr;
int n_array_elements = 0;
void* theMenu = nullptr;

namespace {

std::mutex temporaryDirectoryLock;
// Longest TMPDIR taken; the folder's name fits the path size with room to spare.
const size_t kMaxBaseLength = VELMORA_PATH_SIZE / 2;
// The folder InitTemporaryDirectory made, without its final "/"; empty when none.
char madeDirectory[kMaxBaseLength + 32] = "";

}  // namespace

void FreeTemporaryDirectory() {
  std::lock_guard<std::mutex> hold(temporaryDirectoryLock);
  if (!madeDirectory[0]) return;
  if (DIR* d = opendir(madeDirectory)) {
    while (dirent* e = readdir(d)) {
      const size_t n = strlen(e->d_name);
      if (n < 11 || strncmp(e->d_name, "file_", 5) != 0 || strcmp(e->d_name + n - 5, ".temp") != 0) continue;
      char path[VELMORA_PATH_SIZE + 256];
      snprintf(path, sizeof path, "%s/%s", madeDirectory, e->d_name);
      unlink(path);
    }
    closedir(d);
  }
  rmdir(madeDirectory);
  // The protocol cannot reach the removed folder any more.
  const size_t n = strlen(madeDirectory);
  const char* set = TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK;
  if (strncmp(set, madeDirectory, n) == 0 && strcmp(set + n, "/") == 0) TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[0] = 0;
  madeDirectory[0] = 0;
}

int InitTemporaryDirectory() {
  std::lock_guard<std::mutex> hold(temporaryDirectoryLock);
  if (TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK[0]) return 1;
  if (madeDirectory[0]) {
    // Made earlier and cleared since: the same folder again.
    snprintf(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, VELMORA_PATH_SIZE, "%s/", madeDirectory);
    return 1;
  }
  // An absolute TMPDIR that leaves room for the name; /tmp otherwise.
  const char* base = getenv("TMPDIR");
  if (!base || base[0] != '/' || strlen(base) > kMaxBaseLength) base = "/tmp";
  char made[sizeof madeDirectory];
  snprintf(made, sizeof made, "%s%svelmora-XXXXXX", base, base[strlen(base) - 1] == '/' ? "" : "/");
  // mkdtemp creates the folder with mode 0700 under a name nobody could foresee.
  if (!mkdtemp(made)) return 0;
  static bool removalRegistered = false;
  if (!removalRegistered) removalRegistered = atexit(FreeTemporaryDirectory) == 0;
  memcpy(madeDirectory, made, sizeof made);
  snprintf(TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, VELMORA_PATH_SIZE, "%s/", made);
  return 1;
}

char* MyFILEBuffer = nullptr;
char* MyFILEBufferStart = nullptr;
int MyFILEBufferSize = 0;

void SetQELTemporaryFile(char* data, int size) {
  MyFILEBuffer = data;
  MyFILEBufferStart = data;
  MyFILEBufferSize = data && size > 0 ? size : 0;
}

int ANIM = 0;
float ANIM_DT = 0;
int KEYFRAMER_KEYNUM = 0;
int contextmenuvalue = 0;

char resourcedir[VELMORA_PATH_SIZE] = "";
int command_act = -1;
unsigned char MAIN_DISABLE_MOUSE_PANEL = 0;
CVector Camera, Target;
char CameraPosition = 0;
float XCameraPosition = 0, YCameraPosition = 0;
float ZoomCameraPosition = 0;
// Scene drawing.
float SC_VR_SCALINGFACTOR = 1.0f;
CMatrix MVIEW;
float ROLL = 0;
unsigned char tagprobe = 0;
unsigned char force_reflection = 0;
void* function_glow_draw = nullptr;
void* function_before_draw = nullptr;
void* function_after_draw = nullptr;
int STENCILSHADOW_MANIA = 0;
int SECONDARY7_W = 1024, SECONDARY7_H = 1024;
unsigned char LOWRENDERBOOL = 0;
float ZFARGLOW = 10000.0f;
int SHADOWS_GLOW = 0;
int TAG_ANIM_DRAWENV = 1;
int TAG_ANIM_LIGHTS = 1;
int TAG_ANIM_CAMERA = 0;
int TAG_ANIM_SHOWINFOS = 1;
int TAG_ANIM_SHOWGRID = 1;
int TAG_ANIM_EXECUTESCRIPT = 0;
int TAG_ANIM_SINGLE = 1;
int TAG_ANIM_OBJINFOS = 0;
int FOG_set = 0;
int FOG_nt = 0;
int R_FOG = 100, G_FOG = 100, B_FOG = 100;
float FOG_zfar1 = 0, FOG_zfar2 = 50;
int BROUILLARD_NB = 20;
int INITCERCLE = 0;
int toggle_draw_particle[128] = {};
int FILTER_FULL = 0, FILTER_VOID = 0;
int TAG_VIEW_WIREFRAME = 0;
float MUL_ZFAR_REFL = 1.5f;
float TIME_WATER = 0;
int TOGGLE_EDIT_SHADERS = 0;
float SHADOW_LENGTH_VALUE = 15.0f;
int TAG_SMOOTH_DECALNT = 0;
int TAG_SMOOTH_WORLDOBJECT = -1;
int TAG_VERTEXBUFFER_SHADOWS_MERGED = 1;
float FONT_SCALING_TEMP = 1.0f;
void* SCENEMODULE = nullptr;


