// Readers of named files across the libraries, given a device that never ends,
// a pipe without a writer and a folder: each refuses at once, without waiting
// for a writer and without reading forever.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "../support/limited_child.h"
#include "../support/special_files.h"
#include "editor/toolkit/fontgen.h"
#include "foundation/globals.h"
#include "image/bitmaps.h"
#include "image/dds.h"
#include "image/imagedata.h"
#include "image/jpeg.h"
#include "image/png.h"
#include "image/tga.h"
#include "platform/kit/drive.h"
#include "platform/kit/uifile.h"
#include "scene/qel.h"
#include "scene/savefront.h"
#include "scene/sceneio.h"
#include "script/program.h"
#include "script/virtualtextfile.h"

namespace {

// The folder and the base name of a path (both parts of "/dev/zero" too).
struct Split {
  std::string folder, base;
  explicit Split(const std::string& path) {
    const size_t cut = path.rfind('/');
    folder = path.substr(0, cut);
    base = path.substr(cut + 1);
  }
};

// True when the reader refused the file.
using Reader = std::function<bool(const std::string& path)>;

bool NoPicture(IMAGE_DATAS* image) {
  const bool none = image->data == nullptr;
  free(image->data);
  return none;
}

int StoredFiles() {
  int n = 0;
  for (CElement<QELFile>* e = Scene.InsideFiles.First; e; e = e->next) ++n;
  return n;
}

const struct {
  const char* name;
  Reader refuses;
} kReaders[] = {
    {"scene file", [](const std::string& p) { return !Scene.Load(p.c_str(), 0) && Scene.LoadFailed; }},
    {"scene preview",
     [](const std::string& p) {
       char* text = ReadPreviewQEL(p.c_str());
       const bool refused = text && strstr(text, "The file cannot be read.");
       free(text);
       return refused;
     }},
    {"scene reader's open", [](const std::string& p) { return Myfopen(p.c_str(), "rb") == nullptr; }},
    {"stored file test", [](const std::string& p) { return QELfexist(p.c_str()) == 0; }},
    {"stored file added", [](const std::string& p) { return AddFILE(p.c_str()) == 0 && StoredFiles() == 0; }},
    {"stored files a script names",
     [](const std::string& p) {
       const Split s(p);
       snprintf(current_path, sizeof current_path, "%s", s.folder.c_str());
       LoadInsideFilesAllFromScript(("\"" + s.base + "\"").c_str());
       current_path[0] = 0;
       return StoredFiles() == 0;
     }},
    {"PNG picture",
     [](const std::string& p) {
       IMAGE_DATAS image = {};
       READ_PNG(p.c_str(), &image, 0);
       return NoPicture(&image);
     }},
    {"JPEG picture",
     [](const std::string& p) {
       IMAGE_DATAS image = {};
       READ_JPEG(p.c_str(), &image, 0);
       return NoPicture(&image);
     }},
    {"DDS picture",  // refused as a missing file is: the 32 x 32 stand-in of one colour
     [](const std::string& p) {
       IMAGE_DATAS image = {};
       READ_DDS(p.c_str(), &image, 0);
       bool plain = image.data && image.width == 32 && image.height == 32;
       for (int i = 1; plain && i < 32 * 32; ++i) plain = memcmp(image.data, image.data + 4 * i, 4) == 0;
       free(image.data);
       return plain;
     }},
    {"LBM picture",
     [](const std::string& p) {
       IMAGE_DATAS image = {};
       READ_LBM(const_cast<char*>(p.c_str()), &image, 0);
       return NoPicture(&image);
     }},
    {"TGA picture",
     [](const std::string& p) {
       IMAGE_DATAS image = {};
       READ_TGA(const_cast<char*>(p.c_str()), &image, 0);
       return NoPicture(&image);
     }},
    {"whole file",
     [](const std::string& p) {
       size_t size = 0;
       unsigned char* bytes = ReadWholeFile(p.c_str(), &size);
       free(bytes);
       return bytes == nullptr;
     }},
    {"script text",
     [](const std::string& p) {
       VirtualTextFile file;
       return file.Open(p.c_str(), "rb") == 0;
     }},
    {"script include",
     [](const std::string& p) {
       const Split s(p);
       snprintf(current_path, sizeof current_path, "%s", s.folder.c_str());
       int length = -1;
       char* text = DefaultIncludeLoader(s.base.c_str(), &length);
       current_path[0] = 0;
       free(text);
       return text == nullptr;
     }},
    {"drive file", [](const std::string& p) { return !kit::LoadDriveFile(p.c_str(), "test"); }},
    {"interface file",
     [](const std::string& p) {
       char error[256];
       kit::InterfaceFile* file = kit::LoadInterfaceFile(p.c_str(), error, sizeof error);
       kit::FreeInterfaceFile(file);
       return file == nullptr;
     }},
    {"font script",
     [](const std::string& p) {
       CFont2DGenerator font;
       return !font.readScript(p.c_str());
     }},
};

}  // namespace

// The table runs in a child with a time limit: a reader that waits on the pipe
// or reads the device forever fails there, and the child's trace names it.
TEST(NamedFiles, SpecialFilesAreRefusedAtOnce) {
  ChildLimits limits;
  limits.seconds = 30;
  const ChildOutcome out = RunLimited(
      [] {
        SpecialFiles special;
        bool ok = true;
        for (const auto& r : kReaders)
          for (const SpecialFiles::Named& n : special.All()) {
            fprintf(stderr, "%s given %s\n", r.name, n.what);
            if (!r.refuses(n.path)) {
              fprintf(stderr, "  row failed: %s read %s\n", r.name, n.what);
              ok = false;
            }
          }
        return ok;
      },
      limits);
  EXPECT_TRUE(out.Good()) << out.Describe();
}
