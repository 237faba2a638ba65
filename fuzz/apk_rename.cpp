// Fuzzes the renaming of the Android player project: the input gives an
// application and an organisation name and files (names and bytes, at the top
// and in one folder) written into a fresh folder beside a link to a file
// outside it. After the walk every file must hold a plain reference
// substitution of its bytes under the substituted name (or be left as it was
// when that name cannot be made), the folder named like the application
// placeholder must be renamed, and the outside file and the link must be
// unchanged.
#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "apk_inputs.h"
#include "harness_limits.h"
#include "publish/android_rename.h"
#include "scratch_folder.h"

namespace {

using apk_inputs::Check;
using apk_inputs::FileName;
using apk_inputs::Read;
using apk_inputs::Write;

bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IdentifierChar(char c) { return Letter(c) || (c >= '0' && c <= '9') || c == '_'; }

// A name the build's checks let through: bytes kept where allowed, others mapped.
std::string Identifier(const std::string& raw, const char* fallback) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  std::string s;
  for (size_t i = 0; i < raw.size() && s.size() < 64; ++i) {
    char c = raw[i];
    if (!IdentifierChar(c)) c = kChars[(unsigned char)c % 63];
    if (s.empty() && !Letter(c)) c = kChars[(unsigned char)c % 52];
    s += c;
  }
  return s.empty() ? fallback : s;
}

// The reference: the earliest of either placeholder, the application's first
// on a tie, replaced; the text after it is searched again.
std::string Reference(const std::string& in, const std::string& app, const std::string& org) {
  const std::string a = kApkAppPlaceholder, o = kApkOrgPlaceholder;
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t pa = in.find(a, at), po = in.find(o, at);
    const size_t p = pa < po ? pa : po;
    if (p == std::string::npos) break;
    out.append(in, at, p - at);
    out += p == pa ? app : org;
    at = p + (p == pa ? a.size() : o.size());
  }
  out.append(in, at, std::string::npos);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > FuzzInputRoom(1 << 16)) return 0;
  static const std::string root = scratch::MakeFolder("apk_rename");
  static const std::string outside = root + "/outside.txt";
  static const std::string outsideBytes = "Company QELPlayerBuild outside";
  static bool made = Write(outside, outsideBytes);
  Check(made);
  const std::vector<std::string> f = apk_inputs::Fields(data, size);
  const std::string app = Identifier(f[0], "App");
  const std::string org = Identifier(f.size() > 1 ? f[1] : "", "Org");
  std::string sub = f.size() > 2 ? FileName(f[2]) : "QELPlayerBuild";
  if (sub == "link") sub = "linked";  // the link's own name
  // Files: name and bytes, the odd ones inside the folder.
  struct File {
    std::string name, bytes;
    bool inner;
  };
  std::vector<File> files;
  std::set<std::string> names[2];
  for (size_t i = 3; i + 1 < f.size() && files.size() < 8; i += 2) {
    File x{FileName(f[i]), f[i + 1], files.size() % 2 == 1};
    if (x.name == "link" || x.name == sub || !names[x.inner].insert(x.name).second) continue;
    files.push_back(x);
  }

  const std::string project = root + "/project";
  RemoveTree(project);
  Check(mkdir(project.c_str(), 0700) == 0);
  Check(mkdir((project + "/" + sub).c_str(), 0700) == 0);
  Check(symlink(outside.c_str(), (project + "/link").c_str()) == 0);
  for (const File& x : files) Check(Write(project + "/" + (x.inner ? sub + "/" : "") + x.name, x.bytes));

  const int failures = RenameApkProject(project.c_str(), app, org);

  const std::string newSub = sub == kApkAppPlaceholder ? app : sub;
  struct stat st;
  std::string bytes;
  Check(Read(outside, &bytes) && bytes == outsideBytes);
  // Names that land on one another leave no single expected outcome.
  std::map<std::string, int> landing[2];
  for (const File& x : files) {
    landing[x.inner][Reference(x.name, app, org)]++;
    if (Reference(x.name, app, org) != x.name) landing[x.inner][x.name]++;
  }
  if (!landing[0].count("link") && !landing[0].count(newSub)) {
    Check(lstat((project + "/" + newSub).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    char target[4096];
    const ssize_t n = readlink((project + "/link").c_str(), target, sizeof target);
    Check(n == (ssize_t)outside.size() && outside.compare(0, std::string::npos, target, (size_t)n) == 0);
    for (const File& x : files) {
      const std::string folder = project + "/" + (x.inner ? newSub + "/" : "");
      const std::string renamed = Reference(x.name, app, org);
      if (landing[x.inner][renamed] > 1 || (renamed != x.name && landing[x.inner][x.name] > 1)) continue;
      if (renamed.size() > 200) {
        Check(failures > 0 && Read(folder + x.name, &bytes) && bytes == x.bytes);
        continue;
      }
      Check(Read(folder + renamed, &bytes) && bytes == Reference(x.bytes, app, org));
      if (renamed != x.name) Check(lstat((folder + x.name).c_str(), &st) != 0);
    }
  }
  RemoveTree(project);
  return 0;
}
