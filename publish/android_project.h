// The Android package build: the chosen files and settings, their checks, the
// project files written into the user's player project, and the whole build
// with its two scripts. Paths are joined to the user data folder; the process's
// working folder never changes.
#pragma once

#include <set>
#include <string>
#include <vector>

// One chosen file: its full path and its file name.
struct ItemAPK {
  std::string path;
  std::string name;
};

// Longest path of a listed file, splash or icon.
constexpr size_t kApkMaxPath = 511;

// The text after the last "." of the path with a-z upper-cased; "XXX" without one.
std::string ApkExtension(const std::string& path);
// Appends the path unless an entry has the same file name (exact case): 1 when
// skipped, 0 when added.
int APKadd(std::vector<ItemAPK>& files, const std::string& path);
// Adds the paths in order; the first scene (".qel" in any case) added while
// start is empty becomes the start.
void ApkAddFiles(std::vector<ItemAPK>& files, const std::vector<std::string>& paths, std::string& start);
// Removes the entries at the given rows; removing the start's entry empties start.
void ApkRemoveRows(std::vector<ItemAPK>& files, const std::set<int>& rows, std::string& start);

struct ApkSettings {
  std::string name;   // application (package) name, also the output file name
  std::string org;    // organisation
  std::string start;  // start scene
  std::string splash, icon;  // image paths, may be empty
  std::string vcode, vname;  // version code text and version name
  bool landscape = true;
  std::vector<ItemAPK> files;
};

// The leading decimal integer of the text (optional sign), clamped to int; 0 without one.
int ApkVersionCode(const std::string& text);
// True when the settings may be built: names of the form [A-Za-z][A-Za-z0-9_]{0,63}, a version name
// without quotes or control bytes of at most 63 bytes, a start without '/', '\\', "..", quotes or control
// bytes of at most 255 bytes, plain listed file names, a splash name without quotes or control bytes,
// paths of at most 511 bytes and readable images.
bool ApkValidate(const ApkSettings& s);

// The apktool settings file, the manifest (before renaming) and the player configuration.
std::string ApkToolYml(int versionCode, const std::string& versionName);
std::string ApkManifest(const std::string& org, bool landscape);
std::string ApkPlayerConf(const std::string& start, const std::string& name, const std::string& splashName);

// The messages of a build that does not finish.
extern const char* const kApkRefused;         // "You cannot compile with this configuration."
extern const char* const kApkNotWritten;      // "The Android project could not be written."
extern const char* const kApkGetFailed;       // "The Android build script get.sh failed (see build.log)."
extern const char* const kApkSetFailed;       // "The Android build script set.sh failed (see build.log)."
extern const char* const kApkNoRelease;       // "The Android build made no release.apk."

struct ApkBuildHooks {
  void (*progress)(const char* text, float value) = nullptr;
  void (*pump)() = nullptr;  // called while a script runs
};

// Builds the package from the player project in userFolder/GenerateAPK/QEL into
// userFolder/APK/<name>.apk. Returns null on success, else one of the messages
// above; a refusal writes nothing and runs no script.
const char* ApkBuild(const char* userFolder, const ApkSettings& s, const ApkBuildHooks& hooks);
