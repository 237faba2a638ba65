#include "publish/android_project.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "image/imagedata.h"        // Required for: IMAGE_DATAS, CFileReplace
#include "image/png.h"              // Required for: COMPRESS_PNG, PngBlockCapacity, ReadPngFile
#include "publish/android_rename.h"  // Required for: RenameApkProjectAt, WriteFileAt, ReadFileAt, OpenFolderAt
#include "publish/android_scripts.h"  // Required for: RunApkScript
#include "render/imagefiles.h"      // Required for: READ_IMAGESTRICT, RESAMPLEIMGWH

const char* const kApkRefused = "You cannot compile with this configuration.";
const char* const kApkNotWritten = "The Android project could not be written.";
const char* const kApkGetFailed = "The Android build script get.sh failed (see build.log).";
const char* const kApkSetFailed = "The Android build script set.sh failed (see build.log).";
const char* const kApkNoRelease = "The Android build made no release.apk.";

static std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ApkExtension(const std::string& path) {
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos) return "XXX";
  std::string ext = path.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

int APKadd(std::vector<ItemAPK>& files, const std::string& path) {
  const std::string name = FileNameOf(path);
  for (const ItemAPK& item : files)
    if (item.name == name) return 1;
  files.push_back({path, name});
  return 0;
}

void ApkAddFiles(std::vector<ItemAPK>& files, const std::vector<std::string>& paths, std::string& start) {
  for (const std::string& path : paths) {
    APKadd(files, path);
    const std::string name = FileNameOf(path);
    if (ApkExtension(name) == "QEL" && start.empty()) start = name;
  }
}

void ApkRemoveRows(std::vector<ItemAPK>& files, const std::set<int>& rows, std::string& start) {
  std::vector<ItemAPK> kept;
  for (size_t row = 0; row < files.size(); row++) {
    if (!rows.count(static_cast<int>(row))) {
      kept.push_back(files[row]);
      continue;
    }
    if (files[row].name == start) start.clear();
  }
  files.swap(kept);
}

int ApkVersionCode(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
    v = v * 10 + (text[i] - '0');
    if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
  }
  v = negative ? -v : v;
  return static_cast<int>(v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : v));
}

static bool PlainIdentifier(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  if (!((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

static bool PlainFileName(const std::string& s) {
  return !s.empty() && s != "." && s != ".." && s.size() <= 255 && s.find('/') == std::string::npos &&
         s.find('\0') == std::string::npos;
}

static bool ReadableImage(const std::string& path, IMAGE_DATAS* out) {
  IMAGE_DATAS image = {};
  // PNG's reader gives a placeholder for a damaged file: its strict form tells the failure.
  const bool png = ApkExtension(path) == "PNG";
  if (path.size() > kApkMaxPath ||
      !(png ? ReadPngFile(path.c_str(), &image, 0) : READ_IMAGESTRICT(path.c_str(), &image, 0) != 0) ||
      !image.data || image.width < 1 || image.height < 1) {
    if (image.data) free(image.data);
    return false;
  }
  if (out) *out = image;
  else free(image.data);
  return true;
}

// Text that a project file holds within a line or quotes: no control byte and no quote.
static bool ConfText(const std::string& s) {
  for (unsigned char c : s)
    if (c < 32 || c == 127 || c == '"' || c == '\'') return false;
  return true;
}

bool ApkValidate(const ApkSettings& s) {
  if (!PlainIdentifier(s.name) || !PlainIdentifier(s.org)) return false;
  if (s.vname.size() > 63 || !ConfText(s.vname)) return false;
  if (s.start.empty() || s.start.size() > 255 || s.start.find_first_of("/\\\r\n") != std::string::npos ||
      s.start.find("..") != std::string::npos || !ConfText(s.start))
    return false;
  if (!s.splash.empty() && (!PlainFileName(FileNameOf(s.splash)) || !ConfText(FileNameOf(s.splash)) ||
                            !ReadableImage(s.splash, nullptr)))
    return false;
  if (!s.icon.empty() && !ReadableImage(s.icon, nullptr)) return false;
  for (const ItemAPK& item : s.files)
    if (item.path.size() > kApkMaxPath || item.path.find('\0') != std::string::npos || !PlainFileName(item.name) ||
        item.name != FileNameOf(item.path))
      return false;
  return true;
}

std::string ApkToolYml(int versionCode, const std::string& versionName) {
  return "!!brut.androlib.meta.MetaInfo\n"
         "apkFileName: QELPlayerBuild-fat-release.apk\n"
         "compressionType: false\n"
         "doNotCompress:\n"
         "- arsc\n"
         "isFrameworkApk: false\n"
         "packageInfo:\n"
         "  forcedPackageId: '127'\n"
         "  renameManifestPackage: null\n"
         "sdkInfo:\n"
         "  minSdkVersion: '15'\n"
         "  targetSdkVersion: '29'\n"
         "sharedLibrary: false\n"
         "unknownFiles: {}\n"
         "usesFramework:\n"
         "  ids:\n"
         "  - 1\n"
         "  tag: null\n"
         "version: 2.3.1\n"
         "versionInfo:\n"
         "  versionCode: '" +
         std::to_string(versionCode) + "'\n  versionName: '" + versionName + "'\n";
}

std::string ApkManifest(const std::string& org, bool landscape) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
         "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\" package=\"com." +
         org +
         ".QELPlayerBuild\" platformBuildVersionCode=\"15\" platformBuildVersionName=\"4.0.4-1406430\">\n"
         "\t<uses-permission android:name=\"android.permission.WRITE_EXTERNAL_STORAGE\"/>\n"
         "\t<uses-permission android:name=\"android.permission.READ_EXTERNAL_STORAGE\"/>\n"
         "\t<uses-permission android:name=\"android.permission.INTERNET\"/>\n"
         "\t<uses-feature android:glEsVersion=\"0x20000\" android:required=\"true\"/>\n"
         "\t<uses-sdk android:minSdkVersion=\"15\" android:targetSdkVersion=\"29\"/>\n"
         "\t<application android:icon=\"@drawable/icon\" android:label=\"QELPlayerBuild\">\n"
         "\t\t<activity android:configChanges=\"keyboard|keyboardHidden|orientation\" android:icon=\"@drawable/icon\""
         " android:label=\"QELPlayerBuild\" android:launchMode=\"singleTask\" android:name=\"com." +
         org + ".QELPlayerBuild.QELPlayerBuildActivity\" android:screenOrientation=\"" +
         (landscape ? "landscape" : "portrait") +
         "\" android:theme=\"@android:style/Theme.NoTitleBar.Fullscreen\">\n"
         "\t\t\t<intent-filter>\n"
         "\t\t\t\t<action android:name=\"android.intent.action.MAIN\"/>\n"
         "\t\t\t\t<category android:name=\"android.intent.category.LAUNCHER\"/>\n"
         "\t\t\t</intent-filter>\n"
         "\t\t</activity>\n"
         "\t</application>\n"
         "</manifest>\n";
}

std::string ApkPlayerConf(const std::string& start, const std::string& name, const std::string& splashName) {
  std::string conf = "assets/qel/" + start + (start.find('.') == std::string::npos ? ".qel" : "") + "\r\n";
  conf += name + "\r\n";
  if (!splashName.empty()) conf += "assets/qel/" + splashName + "\r\n";
  return conf;
}

namespace {

// Descriptors closed on every path out of the build.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

void Progress(const ApkBuildHooks& hooks, const char* text, float value) {
  if (hooks.progress) hooks.progress(text, value);
}

bool WriteIcon(int qel, const char* folder, IMAGE_DATAS* image) {
  Fd dir(OpenFolderAt(qel, folder, true));
  if (dir.fd < 0) return false;
  IMAGE_DATAS rgba = *image;
  std::vector<unsigned char> expanded;
  if (image->grayscale) {
    expanded.resize(static_cast<size_t>(image->width) * image->height * 4);
    for (size_t i = 0; i < expanded.size() / 4; i++) {
      expanded[4 * i] = expanded[4 * i + 1] = expanded[4 * i + 2] = image->data[i];
      expanded[4 * i + 3] = 255;
    }
    rgba.data = expanded.data();
    rgba.grayscale = 0;
  }
  int capacity = PngBlockCapacity(rgba.width, rgba.height, 3);
  if (capacity <= 0) return false;
  std::string block(static_cast<size_t>(capacity), '\0');
  int length = 0;
  COMPRESS_PNG(&rgba, 2, &block[0], capacity, &length);
  if (length <= 0) return false;
  block.resize(static_cast<size_t>(length));
  return WriteFileAt(dir.fd, "icon.png", block);
}

bool WriteIcons(int qel, const std::string& iconPath) {
  IMAGE_DATAS image = {};
  if (!ReadableImage(iconPath, &image)) return false;
  bool ok = RESAMPLEIMGWH(&image, 96, 96) && WriteIcon(qel, "res/drawable", &image) &&
            WriteIcon(qel, "res/drawable-xhdpi", &image) && RESAMPLEIMGWH(&image, 72, 72) &&
            WriteIcon(qel, "res/drawable-hdpi", &image) && RESAMPLEIMGWH(&image, 48, 48) &&
            WriteIcon(qel, "res/drawable-mdpi", &image) && RESAMPLEIMGWH(&image, 36, 36) &&
            WriteIcon(qel, "res/drawable-ldpi", &image);
  if (image.data) free(image.data);
  return ok;
}

bool CopyInto(int dir, const std::string& source, const std::string& name) {
  std::string bytes;
  return ReadFileAt(AT_FDCWD, source.c_str(), &bytes) && WriteFileAt(dir, name.c_str(), bytes);
}

}  // namespace

const char* ApkBuild(const char* userFolder, const ApkSettings& s, const ApkBuildHooks& hooks) {
  if (!userFolder || !*userFolder || std::strlen(userFolder) > kApkMaxPath - 64 || !ApkValidate(s)) return kApkRefused;
  const std::string genPath = std::string(userFolder) + "/GenerateAPK";

  Progress(hooks, "Decoding...", 0.1f);
  if (RunApkScript(genPath.c_str(), "get.sh", hooks.pump) != 0) return kApkGetFailed;

  Progress(hooks, "Renaming...", 0.3f);
  Fd gen(open(genPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (gen.fd < 0) return kApkNotWritten;
  Fd qel(OpenFolderAt(gen.fd, "QEL", false));
  if (qel.fd < 0) return kApkNotWritten;
  if (!WriteFileAt(qel.fd, "apktool.yml", ApkToolYml(ApkVersionCode(s.vcode), s.vname)) ||
      !WriteFileAt(qel.fd, "AndroidManifest.xml", ApkManifest(s.org, s.landscape)))
    return kApkNotWritten;
  if (RenameApkProjectAt(qel.fd, s.name, s.org) != 0) return kApkNotWritten;

  Progress(hooks, "", 0.4f);
  Fd assets(OpenFolderAt(qel.fd, "assets", true));
  if (assets.fd < 0) return kApkNotWritten;
  Fd scenes(OpenFolderAt(assets.fd, "qel", true));
  if (scenes.fd < 0) return kApkNotWritten;

  Progress(hooks, "Copying...", 0.6f);
  const std::string splashName = s.splash.empty() ? "" : FileNameOf(s.splash);
  if (!WriteFileAt(assets.fd, "player.conf", ApkPlayerConf(s.start, s.name, splashName))) return kApkNotWritten;
  if (!s.splash.empty() && !CopyInto(scenes.fd, s.splash, splashName)) return kApkNotWritten;
  for (const ItemAPK& item : s.files)
    if (!CopyInto(scenes.fd, item.path, item.name)) return kApkNotWritten;

  if (!s.icon.empty()) {
    Progress(hooks, "Generating icons...", 0.75f);
    if (!WriteIcons(qel.fd, s.icon)) return kApkNotWritten;
  }

  Progress(hooks, "Compiling...", 0.85f);
  if (RunApkScript(genPath.c_str(), "set.sh", hooks.pump) != 0) return kApkSetFailed;

  std::string package;
  if (!ReadFileAt(gen.fd, "release.apk", &package)) return kApkNoRelease;
  const std::string apkFolder = std::string(userFolder) + "/APK";
  mkdir(apkFolder.c_str(), 0700);
  const std::string target = apkFolder + "/" + s.name + ".apk";
  CFileReplace out;
  if (!out.Begin(target.c_str()) ||
      fwrite(package.data(), 1, package.size(), out.File()) != package.size() || !out.Commit())
    return kApkNotWritten;
  unlinkat(gen.fd, "release.apk", 0);
  Progress(hooks, "Success...", 1.0f);
  return nullptr;
}
