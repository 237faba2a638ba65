// Paths, time and desktop services over POSIX: the user's Application Support
// folder, the resources beside the executable, the absolute clock, opening files
// and pages and launching programs (posix_spawnp, never a shell), and the user
// defaults the shell reads.
#pragma once

namespace kit {

// $XDG_DATA_HOME, else $HOME/.local/share (not created here); false when
// neither is set, the result is not absolute, or it does not fit in size bytes.
bool ApplicationSupportPath(char* out, int size);

// The running program's path (/proc/self/exe) and its folder; false when
// unknown or too long. Tests may set the program path (null: the real one).
bool ExecutablePath(char* out, int size);
bool ExecutableFolder(char* out, int size);
void SetExecutablePathForTests(const char* path);
// The programs' resources: "share/velmora" in the folder above the executable's
// (PREFIX/bin/velmora-editor finds PREFIX/share/velmora; the build tree lays its
// programs and resources out alike), the path without "." or ".." parts; false
// when it is no folder.
bool ResourceFolder(char* out, int size);

// Ticks of the monotonic clock (screen.h's clock seam), in nanoseconds; the
// timebase is 1/1.
unsigned long long MachAbsoluteTime();
struct MachTimebaseInfo {
  unsigned numer = 1, denom = 1;
};
void MachTimebase(MachTimebaseInfo* info);

enum SpawnResult {
  SPAWN_OK = 0,
  SPAWN_NOT_FOUND,  // no such program on PATH
  SPAWN_FAILED      // it could not be started
};
// Starts argv[0] found on PATH with the argument vector (null-terminated),
// without waiting and without a shell; finished children are reaped on later
// calls.
SpawnResult SpawnProgram(const char* const* argv);
// Opens a file, folder or web page with the desktop's handler (xdg-open).
SpawnResult OpenWithDesktop(const char* pathOrUrl);
// Launches a program by name or path.
SpawnResult LaunchProgram(const char* name);
// Waits for every child started here (tests); returns the last exit status.
int WaitForChildren();

// The user defaults' text for a key, null when none. "AppleInterfaceStyle"
// answers "Dark" when GTK_THEME ends in ":dark"; no other key holds a value.
const char* UserDefaultsString(const char* key);

}  // namespace kit
