// Fuzzes the brush image library with arbitrary files in a temporary "Brushes"
// folder. The input is a flag byte (bit 0: the first file is also written under
// 300 more names) and then files: a name length byte (its low 6 bits; "/" and
// NUL become "_"), the name, a two-byte little-endian length and the bytes. The
// library must hold at most 256 entries, the sorted PNG names less those that
// do not decode; every loaded picture is read whole (a buffer smaller than its
// size shows under ASan), its grey and RGBA pixels agree, and the weights lie
// in 0..1.
#include <dirent.h>    // Required for: opendir(), readdir()
#include <stdint.h>
#include <stdio.h>     // Required for: snprintf()
#include <stdlib.h>    // Required for: mkdtemp()
#include <string.h>    // Required for: strcmp(), memcmp()
#include <sys/stat.h>  // Required for: mkdir()
#include <unistd.h>    // Required for: unlink()

#include <algorithm>
#include <string>
#include <vector>

#include "editor/tools/brushimages.h"
#include "foundation/globals.h"  // Required for: ExecutablePath
#include "fuzz/harness_limits.h"
#include "image/png.h"  // Required for: B00()

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct File {
  std::string name;
  std::vector<uint8_t> bytes;
};

void Empty(const std::string& folder) {
  if (DIR* d = opendir(folder.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
    for (const std::string& n : names) unlink((folder + "/" + n).c_str());
  }
}

char root[] = "/tmp/velmora_fuzz_brushes_XXXXXX";

void RemoveRoot() {
  Empty(std::string(root) + "/Brushes");
  rmdir((std::string(root) + "/Brushes").c_str());
  rmdir(root);
}

// The temporary folder of the run, removed at exit.
std::string Root() {
  static const bool made = [] {
    if (!mkdtemp(root)) __builtin_trap();
    mkdir((std::string(root) + "/Brushes").c_str(), 0700);
    atexit(RemoveRoot);
    return true;
  }();
  (void)made;
  return root;
}

// Pictures past the harness limit are skipped, as the readers' own harnesses do.
bool Skipped(const std::vector<uint8_t>& b) {
  if (b.size() < 24 || memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
  const unsigned long long w = B00(b.data() + 16), h = B00(b.data() + 20);
  return w * h > (1ull << 40) || FuzzSkipsPicture((size_t)(w * h * 5));
}

std::vector<File> Parse(const uint8_t* data, size_t size, bool* many) {
  std::vector<File> files;
  *many = size > 0 && (data[0] & 1);
  size_t p = size > 0 ? 1 : 0;
  while (p < size && files.size() < 32) {
    const size_t n = data[p++] & 63;
    File f;
    for (size_t k = 0; k < n && p < size; k++, p++) f.name += data[p] == '/' || data[p] == 0 ? '_' : (char)data[p];
    if (f.name.empty() || f.name == "." || f.name == "..") f.name += "_";
    size_t length = 0;
    if (p + 2 <= size) length = data[p] | (size_t)data[p + 1] << 8, p += 2;
    length = std::min(length, size - std::min(p, size));
    f.bytes.assign(data + p, data + p + length);
    p += length;
    files.push_back(f);
  }
  return files;
}

bool PngName(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
  for (char& c : ext) c = c >= 'a' && c <= 'z' ? (char)(c - 32) : c;
  return ext == "PNG";
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (int i = 0; i < nBrushes; i++) {
    const char* slash = strrchr(Brushes[i].path, '/');
    names.push_back(slash ? slash + 1 : Brushes[i].path);
  }
  return names;
}

// The names in order, each of them one of `all`, in the same order.
bool Subsequence(const std::vector<std::string>& names, const std::vector<std::string>& all) {
  size_t k = 0;
  for (const std::string& n : names) {
    while (k < all.size() && all[k] != n) k++;
    if (k == all.size()) return false;
    k++;
  }
  return true;
}

void CheckEntry(const brush& b) {
  if (!b.rgba) return;
  Check(b.grey != nullptr && b.width >= 1 && b.height >= 1);
  const size_t count = (size_t)b.width * (size_t)b.height;
  for (size_t i = 0; i < count; i++) {
    const unsigned char* p = b.rgba + i * 4;
    const bool copied = p[0] == b.grey[i] && p[1] == b.grey[i] && p[2] == b.grey[i] && p[3] == b.grey[i];
    Check(copied || b.grey[i] == (unsigned char)(int)(0.3f * p[0] + 0.6f * p[1] + 0.1f * p[2]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool many = false;
  std::vector<File> files = Parse(data, size, &many);
  for (const File& f : files)
    if (Skipped(f.bytes)) return 0;
  if (many && !files.empty())
    for (int k = 0; k < 300; k++) {
      char name[32];
      snprintf(name, sizeof name, "copy%03d.png", k);
      files.push_back(File{name, files[0].bytes});
    }
  const std::string folder = Root() + "/Brushes";
  Empty(folder);
  std::vector<std::string> expected;
  for (const File& f : files) {
    FILE* out = fopen((folder + "/" + f.name).c_str(), "wb");
    if (!out) continue;
    if (!f.bytes.empty()) fwrite(f.bytes.data(), 1, f.bytes.size(), out);
    fclose(out);
    if (PngName(f.name)) expected.push_back(f.name);
  }
  std::sort(expected.begin(), expected.end(),
            [](const std::string& a, const std::string& b) { return strcmp(a.c_str(), b.c_str()) < 0; });
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  if (expected.size() > BRUSH_IMAGES) expected.resize(BRUSH_IMAGES);

  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", Root().c_str());
  FreeBrushes();
  LoadBrushes();
  Check(nBrushes >= 0 && nBrushes <= BRUSH_IMAGES);
  // Only leading entries that do not decode are left out by the first choice.
  std::vector<std::string> names = Names();
  Check(names.size() <= expected.size() &&
        std::equal(names.begin(), names.end(), expected.end() - (std::ptrdiff_t)names.size()));
  for (int i = 0; i < nBrushes; i++) {
    SelectBrush(i);
    Check(nBrushes == 0 || (selectedBrushes >= 0 && selectedBrushes < nBrushes));
  }
  Check(Subsequence(Names(), expected));
  for (int i = 0; i < nBrushes; i++) CheckEntry(Brushes[i]);
  for (float a : {-1.5f, 0.0f, 0.3f, 1.0f, 7.25f}) {
    const float w = BrushWeight(a, -a);
    Check(w >= 0.0f && w <= 1.0f);
  }
  FreeBrushes();
  ExecutablePath[0] = 0;
  return 0;
}
