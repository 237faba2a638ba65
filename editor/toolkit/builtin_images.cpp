// The catalogue of built-in interface images and the panel glyph strip.
#include "editor/toolkit/builtin_images.h"

#include <stdlib.h>
#include <string.h>

#include "editor/toolkit/fonte.h"
#include "image/png.h"

namespace {

const char* const ICON_NAMES[] = {
    "add.png",      "addm.png",  "anim.png",      "apply.png",  "arc.png",        "bump.png",      "center.png",
    "cone.png",     "cube.png",  "cube_i.png",    "cube_s.png", "cylindre.png",   "detach.png",    "dup.png",
    "flatten.png",  "four.png",  "grid.png",      "half.png",   "invert.png",     "linear.png",    "linearmesh.png",
    "merge.png",    "one.png",   "optim.png",     "prism.png",  "round.png",      "rxyz.png",      "size+.png",
    "size-.png",    "sphere.png", "split.png",    "stairs.png", "sub.png",        "subm.png",      "tesselate.png",
    "tex.png",      "three.png", "tore.png",      "tunnel.png", "turningstairs.png", "two.png",    "xyz.png",
    "zoom+.png",    "zoom-.png", nullptr};
const char* const SHARED_ICONS[] = {"bump.png", "four.png",  "half.png", "one.png",   "rxyz.png",  "size+.png", "size-.png",
                                    "tex.png",  "three.png", "two.png",  "xyz.png",   "zoom+.png", "zoom-.png", nullptr};
const char* const GRAPHICS_NAMES[] = {"iconic.png",   "tb_detach.png", "tb_down.png",  "tb_left.png",  "tb_planar.png",
                                      "tb_right.png", "tb_selected.png", "tb_up.png", "tb_zoom+.png", "tb_zoom-.png",
                                      nullptr};

bool Listed(const char* const* names, const char* name) {
  for (; *names; ++names)
    if (!strcmp(*names, name)) return true;
  return false;
}

const BuiltinImageFile* Find(const char* path) {
  for (const BuiltinImageFile* f = BUILTIN_IMAGE_FILES; f->path; ++f)
    if (!strcmp(f->path, path)) return f;
  return nullptr;
}

}  // namespace

int file_family_manager(const char* family, const char* name, const unsigned char** out) {
  if (!family || !name) return 0;
  static const char* const FAMILIES[] = {"Icons1", "Icons2", "Icons3", "Graphics"};
  int k = 0;
  while (k < 4 && strcmp(family, FAMILIES[k]) != 0) ++k;
  if (k == 4) return 0;
  if (!Listed(k == 3 ? GRAPHICS_NAMES : ICON_NAMES, name)) return 0;
  char path[128];
  strcpy(path, FAMILIES[k]);
  strcat(path, "/");
  strncat(path, name, sizeof path - strlen(path) - 1);
  const BuiltinImageFile* f = Find(path);
  if (!f) return 0;
  if (out) *out = f->bytes;
  const bool tinted = k == 0 && !Listed(SHARED_ICONS, name);
  return tinted ? -f->length : f->length;
}

static const BuiltinImageFile* FontStrip() { return Find("font_png.png"); }
const unsigned char* FILE_font_png = FontStrip() ? FontStrip()->bytes : nullptr;
int FILE_font_png_size = FontStrip() ? FontStrip()->length : 0;

int LoadPanelFont(Fonte* f, int base) {
  const BuiltinImageFile* strip = FontStrip();
  if (!strip) return 0;
  IMAGE_DATAS im;
  memset(&im, 0, sizeof im);
  READ_PNG_FROM_MEM((const char*)strip->bytes, strip->length, &im, 0);
  if (!im.data || im.grayscale) {
    free(im.data);
    return 0;
  }
  int ok = f->MemLoad(im.data, im.width, im.height, nullptr, base);
  f->SetEspace(4);
  f->SetEspacement(0);
  return ok;
}
