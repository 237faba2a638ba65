// Fuzzes the Android package build with the dialog's texts: name,
// organisation, start scene, splash, icon, version code and name, the
// orientation and a list of files, all from the input, built against stand-in
// scripts in a user folder of the run's own. Either the build refuses them and
// nothing is written (no project, no log, no package), or everything written
// lies in the project and the package folder, and apktool.yml, the manifest
// and player.conf hold no CR, LF or quote beyond their format's own. A file
// outside the user folder is never touched.
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "apk_inputs.h"
#include "harness_limits.h"
#include "publish/android_project.h"
#include "scratch_folder.h"

namespace {

using apk_inputs::Check;
using apk_inputs::FileName;
using apk_inputs::Read;
using apk_inputs::Write;

// Entry names of a folder, "." and ".." left out.
std::set<std::string> List(const std::string& folder) {
  std::set<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
    closedir(d);
  }
  return out;
}

// No symbolic link anywhere below the folder.
bool NoLinks(const std::string& folder, int depth = 0) {
  if (depth > 70) return false;
  for (const std::string& n : List(folder)) {
    struct stat st;
    const std::string p = folder + "/" + n;
    if (lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return false;
    if (S_ISDIR(st.st_mode) && !NoLinks(p, depth + 1)) return false;
  }
  return true;
}

size_t Count(const std::string& s, char c) { return (size_t)std::count(s.begin(), s.end(), c); }

const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x38, 0xc1, 0x25, 0xf7, 0x1f, 0x84, 0x19, 0x60, 0x0c, 0x00, 0x44, 0x3c, 0x07,
    0xbd, 0x74, 0x35, 0x3e, 0x6a, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// An image path from a field: 'P' a readable PNG named by the rest, 'D' a
// damaged one, empty or 'E' none, anything else the text itself.
std::string Image(const std::string& field, const std::string& src) {
  if (field.empty() || field[0] == 'E') return "";
  if (field[0] == 'P' || field[0] == 'D') {
    const std::string path = src + "/" + FileName(field.substr(1)) + ".png";
    std::string bytes((const char*)kPng, sizeof kPng);
    if (field[0] == 'D') bytes.resize(30);
    Check(Write(path, bytes));
    return path;
  }
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > FuzzInputRoom(1 << 14)) return 0;
  static const std::string root = scratch::MakeFolder("apk_fields");
  static const std::string user = root + "/user", gen = user + "/GenerateAPK", src = root + "/src";
  static const std::string outside = root + "/outside.txt";
  static bool made = mkdir(user.c_str(), 0700) == 0 && mkdir(gen.c_str(), 0700) == 0 &&
                     Write(gen + "/get.sh", "mkdir -p QEL\n") && Write(gen + "/set.sh", "printf PK > release.apk\n") &&
                     Write(outside, "Company QELPlayerBuild");
  Check(made);
  RemoveTree(gen + "/QEL");
  RemoveTree(gen + "/build.log");
  RemoveTree(gen + "/release.apk");
  RemoveTree(user + "/APK");
  RemoveTree(src);
  Check(mkdir(src.c_str(), 0700) == 0);

  const std::vector<std::string> f = apk_inputs::Fields(data, size);
  auto field = [&f](size_t i) { return i < f.size() ? f[i] : std::string(); };
  ApkSettings s;
  s.name = field(0);
  s.org = field(1);
  s.start = field(2);
  s.splash = Image(field(3), src);
  s.icon = Image(field(4), src);
  s.vcode = field(5);
  s.vname = field(6);
  s.landscape = field(7).empty() || (field(7)[0] & 1);
  std::vector<std::string> paths;
  for (size_t i = 8; i < f.size() && paths.size() < 8; ++i) {
    if (!f[i].empty() && f[i][0] == 1) {
      const std::string path = src + "/" + FileName(f[i].substr(1));
      Check(Write(path, f[i]));
      paths.push_back(path);
    } else {
      paths.push_back(f[i]);
    }
  }
  ApkAddFiles(s.files, paths, s.start);

  const char* result = ApkBuild(user.c_str(), s, ApkBuildHooks{});

  std::string bytes;
  Check(Read(outside, &bytes) && bytes == "Company QELPlayerBuild");
  const std::set<std::string> top = List(root);
  Check(top == std::set<std::string>({"outside.txt", "src", "user"}));
  const std::set<std::string> inUser = List(user);
  const std::set<std::string> inGen = List(gen);
  if (result == kApkRefused) {
    Check(inUser == std::set<std::string>({"GenerateAPK"}));
    Check(inGen == std::set<std::string>({"get.sh", "set.sh"}));
    return 0;
  }
  for (const std::string& n : inUser) Check(n == "GenerateAPK" || n == "APK");
  for (const std::string& n : inGen) Check(n == "get.sh" || n == "set.sh" || n == "build.log" || n == "QEL" ||
                                           n == "release.apk");
  Check(NoLinks(user));
  if (result == nullptr) {
    Check(List(user + "/APK") == std::set<std::string>({s.name + ".apk"}));
    Check(Read(user + "/APK/" + s.name + ".apk", &bytes) && bytes == "PK");
  }
  const std::string qel = gen + "/QEL";
  if (Read(qel + "/apktool.yml", &bytes)) {
    Check(Count(bytes, '\n') == 22 && Count(bytes, '\r') == 0 && Count(bytes, '\'') == 10 && Count(bytes, '"') == 0);
  }
  if (Read(qel + "/AndroidManifest.xml", &bytes)) {
    const std::string plain = ApkManifest("Org", true);
    Check(Count(bytes, '\n') == Count(plain, '\n') && Count(bytes, '\r') == 0 && Count(bytes, '\'') == 0 &&
          Count(bytes, '"') == Count(plain, '"'));
  }
  if (Read(qel + "/assets/player.conf", &bytes)) {
    const size_t lines = s.splash.empty() ? 2 : 3;
    Check(Count(bytes, '\r') == lines && Count(bytes, '\n') == lines && Count(bytes, '"') == 0 &&
          Count(bytes, '\'') == 0);
    for (size_t i = bytes.find('\r'); i != std::string::npos; i = bytes.find('\r', i + 1))
      Check(i + 1 < bytes.size() && bytes[i + 1] == '\n');
  }
  return 0;
}
