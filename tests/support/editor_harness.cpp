// The in-process editor harness: folders, resources, environment, seams, the
// shell's window and view on the recording GPU, and frames with drive input.
#include "editor_harness.h"

#include <SDL2/SDL.h>  // Required for: SDL_InitSubSystem(), SDL_QuitSubSystem()
#include <dirent.h>    // Required for: opendir(), readdir()
#include <limits.h>    // Required for: PATH_MAX
#include <stdio.h>     // Required for: fopen(), snprintf()
#include <stdlib.h>    // Required for: setenv(), getenv(), mkdtemp()
#include <sys/stat.h>  // Required for: mkdir(), lstat()
#include <unistd.h>    // Required for: chdir(), getcwd()

#include "editor/core/core.h"  // Required for: CopyDirectoryIfChanged()
#include "mesh/object/object3d.h"
#include "platform/duzod/renderer.h"  // Required for: DuzodDestroyRenderer()
#include "platform/duzod/delegate.h"  // Required for: AppDUZODView
#include "platform/duzod/startup.h"
#include "platform/kit/app.h"
#include "platform/kit/drive.h"
#include "platform/kit/screen.h"
#include "platform/kit/services.h"
#include "platform/kit/window.h"
#include "render/backend.h"  // Required for: MTLInstall()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: thumbnailoption
#include "script/stop.h"      // Required for: ScriptSetStopPoll()
#include "shader/vertexprogram.h"  // Required for: ShaderInstallCompiler()
#include "temp_dir.h"                // Required for: RemoveTree()

#ifndef VELMORA_RESOURCES
#error "the harness copies the build's fonts: define VELMORA_RESOURCES"
#endif

// TimeGet multiplies clock seconds by this to make frame steps.
const double EditorHarness::kFrameSeconds = 1.0 / 59.999988000002396;
const char* const EditorHarness::kModuleFiles[2] = {"water.qel", "terrain.qel"};
const char* const EditorHarness::kModuleNames[2] = {"Water", "Terrain"};

namespace {

double clockNow = 0;
int sleepCalls = 0, sleptMs = 0;
double HarnessClock() { return clockNow; }
void HarnessSleep(int ms) {
  sleepCalls++;
  sleptMs += ms;
}

bool MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    if (!MakeFolder(path.substr(0, at))) return false;
  return MakeFolder(path);
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

bool CopyFile(const std::string& from, const std::string& to) {
  FILE* f = fopen(from.c_str(), "rb");
  if (!f) return false;
  std::string bytes;
  char block[65536];
  for (size_t n; (n = fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, n);
  fclose(f);
  return WriteFile(to, bytes);
}

// Copies the regular files of one folder (not its subfolders); false when the
// folder cannot be listed or a file cannot be copied.
bool CopyFolderFiles(const std::string& from, const std::string& to) {
  DIR* d = opendir(from.c_str());
  if (!d) return false;
  bool ok = MakeFolders(to);
  while (dirent* e = readdir(d)) {
    const std::string source = from + "/" + e->d_name;
    struct stat st;
    if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    ok = ok && CopyFile(source, to + "/" + e->d_name);
  }
  closedir(d);
  return ok;
}

// A scene of its own (the editor's Scene stays as it is) saved as a module:
// its comment names it, an optional cube gives it an object.
bool SaveModule(const std::string& path, const char* comment, bool cube) {
  QEL* q = new QEL;
  snprintf(q->Comment, sizeof q->Comment, "%s", comment);
  if (cube) {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    snprintf(o->Name, sizeof o->Name, "%s", "cube");
    q->World[q->nbWorld++] = o;
  }
  const int thumbnail = thumbnailoption;
  thumbnailoption = 0;  // saves do not depend on a last view capture
  const bool ok = q->Save(path.c_str(), false, 0, false, 0);
  thumbnailoption = thumbnail;
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  return ok;
}

const char* const kEnvironment[] = {"HOME", "XDG_DATA_HOME", "SDL_VIDEODRIVER", "VELMORA_GPU", "GTK_THEME"};

}  // namespace

EditorHarness::~EditorHarness() { Close(); }

bool EditorHarness::Fail(const std::string& reason) {
  why = reason;
  Close();
  return false;
}

bool EditorHarness::BuildTree() {
  const std::string data = resources() + "/data";
  if (!MakeFolders(dataHome()) || !MakeFolders(data + "/Modules") || !MakeFolders(resources() + "/Elements"))
    return false;
  // The program's own file: the resources are found from its folder.
  if (!MakeFolders(root + "/bin") || !WriteFile(root + "/bin/editor", "")) return false;
  return CopyFolderFiles(std::string(VELMORA_RESOURCES) + "/Fonts", data + "/Fonts") &&
         CopyFolderFiles(std::string(VELMORA_RESOURCES) + "/Edit", data + "/Edit") && WriteModules();
}

bool EditorHarness::WriteModules() {
  const std::string modules = resources() + "/data/Modules/";
  return SaveModule(modules + kModuleFiles[0], "\"Water\" SUPERRENDU", true) &&
         SaveModule(modules + kModuleFiles[1], "\"Terrain\"", false);
}

bool EditorHarness::Open() {
  if (opened) return true;
  why.clear();
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return Fail("the working folder cannot be read");
  startFolder = cwd;
  cwdSaved = true;
  char name[] = "/tmp/velmora_editor_XXXXXX";
  if (!mkdtemp(name)) return Fail("no temporary folder");
  root = name;
  opened = true;  // from here Close undoes
  if (!BuildTree()) return Fail("the folders and the resources cannot be made in " + root);

  environment.clear();
  for (const char* variable : kEnvironment) {
    const char* v = getenv(variable);
    environment.push_back(Saved{variable, v != nullptr, v ? v : ""});
  }
  setenv("HOME", home().c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("VELMORA_GPU", "record", 1);
  unsetenv("GTK_THEME");
  kit::SetExecutablePathForTests((root + "/bin/editor").c_str());

  clockNow = 1000.0;
  sleepCalls = sleptMs = 0;
  passes = 0;
  // The effects compile as in the program, whose entry installs the compiler.
  ShaderInstallCompiler();
  kit::SetClockFunction(HarnessClock);
  kit::SetSleepFunction(HarnessSleep);

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(std::string("no SDL video: ") + SDL_GetError());
  sdl = true;
  kit::ClearDrive();
  kit::ResetEvents();

  // The shell's folders, with the resources' data mirrored in as the launch does.
  void (*copy)(const char*, const char*, const char*) = shellHooks.copyDirectory;
  shellHooks.copyDirectory = [](const char* from, const char* to, const char* folder) {
    CopyDirectoryIfChanged(from, to, folder);
  };
  const bool folders = InitWindowC();
  shellHooks.copyDirectory = copy;
  if (!folders) return Fail("the shell cannot make the user data folders");

  WX = WIDTH;
  WY = HEIGHT;
  if (!OpenWindowC(0, 0, &WX, &WY, false)) return Fail("the shell cannot open its window");
  window = true;
  // The shell's start of the loop, without the editor's start-up.
  void (*init)() = shellHooks.init;
  shellHooks.init = nullptr;
  AppInit();
  shellHooks.init = init;
  TimeInit();
  old_dt = 1.0f;
  return true;
}

void EditorHarness::Close() {
  if (window) {
    MTLInstall(nullptr);
    DuzodDestroyRenderer();
    delete AppView;
    AppView = nullptr;
    kit::SetFirstResponder(nullptr);
    kit::ForgetWindows();
    kit::CloseMainWindow();
    AppWnd = nullptr;
    window = false;
  }
  ScriptSetStopPoll(nullptr);
  kit::ClearDrive();
  kit::ReleaseDriverKeys(nullptr);
  if (sdl) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    kit::ResetEvents();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl = false;
  }
  kit::SetClockFunction(nullptr);
  kit::SetSleepFunction(nullptr);
  for (const Saved& s : environment) {
    if (s.set)
      setenv(s.name, s.value.c_str(), 1);
    else
      unsetenv(s.name);
  }
  environment.clear();
  kit::SetExecutablePathForTests(nullptr);
  // The shell's start-up entered the user data folder.
  if (cwdSaved && chdir(startFolder.c_str()) != 0) why = "the working folder cannot be put back";
  cwdSaved = false;
  if (!root.empty()) RemoveTree(root);
  root.clear();
  opened = false;
}

void EditorHarness::Drive(const char* lines) { kit::LoadDriveText(lines, "harness"); }

int EditorHarness::Frame(int (*frame)()) {
  clockNow += kFrameSeconds;
  ++passes;
  if (kit::DriveStepCount()) kit::DriveBeforePump(passes, AppWnd);
  return frame ? frame() : 0;
}

int EditorHarness::sleeps() const { return sleepCalls; }
int EditorHarness::sleptMilliseconds() const { return sleptMs; }
