// The toolbar built-ins and the toolbar each scene tab keeps.
#include "scriptapi/media/toolbar.h"

#include <stdio.h>   // Required for: fclose()
#include <stdlib.h>  // Required for: free(), malloc()
#include <string.h>  // Required for: memcpy()

#include "foundation/regularfile.h"  // Required for: OpenUnderFolder()
#include "image/png.h"
#include "render/api.h"
#include "scene/qel.h"  // Required for: ActualScene, QELFile
#include "scriptapi/builtin.h"
#include "scriptapi/media/slots.h"
#include "scriptapi/scriptfiles.h"

namespace {

enum { TOOLBAR_TEXTURE = 2035, TOOLBAR_GRAY = 2036 };
const long long kMostPictureBytes = 64LL << 20;

unsigned BigEndian(const unsigned char* p) {
  return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

// Decodes a PNG file image into four bytes a pixel; false when the bytes are no
// PNG picture (the reader's placeholder is not taken for one).
bool Decode(const unsigned char* bytes, long long size, IMAGE_DATAS* out) {
  static const unsigned char kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  if (!bytes || size < 33 || size > kMostPictureBytes || memcmp(bytes, kSignature, 8) != 0 ||
      memcmp(bytes + 12, "IHDR", 4) != 0)
    return false;
  const unsigned w = BigEndian(bytes + 16), h = BigEndian(bytes + 20);
  IMAGE_DATAS img = {};
  _READ_PNG_FROM_MEM((const char*)bytes, (int)size, &img, 0, 255);
  if (!img.data || img.width <= 0 || img.height <= 0 || (unsigned)img.width != w || (unsigned)img.height != h) {
    free(img.data);
    return false;
  }
  if (img.grayscale) {
    const size_t n = (size_t)img.width * (size_t)img.height;
    unsigned char* rgba = (unsigned char*)malloc(n * 4);
    if (!rgba) {
      free(img.data);
      return false;
    }
    for (size_t i = 0; i < n; ++i) rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = img.data[i], rgba[4 * i + 3] = 255;
    free(img.data);
    img.data = rgba;
    img.grayscale = 0;
  }
  *out = img;
  return true;
}

// The picture of a name: a file stored in the scene first, then the scene's
// folder, then the user data folder (one log line when refused).
bool ReadPicture(const char* builtin, const char* name, IMAGE_DATAS* out) {
  if (QELFile* stored = ActualScene ? ActualScene->LoadingInsideFile(name) : nullptr)
    return Decode(stored->data, stored->size, out);
  long long size = 0;
  unsigned char* bytes = nullptr;
  const char* scene = ScriptFileRoot(SCRIPT_ROOT_SCENE);
  if (FILE* f = scene[0] ? OpenUnderFolder(scene, name, &size) : nullptr) {
    fclose(f);
    bytes = ScriptReadFile(builtin, SCRIPT_ROOT_SCENE, name, kMostPictureBytes, &size);
  } else {
    bytes = ScriptReadFile(builtin, SCRIPT_ROOT_USER, name, kMostPictureBytes, &size);
  }
  const bool ok = Decode(bytes, size, out);
  free(bytes);
  return ok;
}

bwBitmapButton* FirstTool(int id) {
  for (int i = 0; i < toolbar.count && i < TOOLBAR_MAX_BUTTONS; ++i)
    if (toolbar.toolButtons[i].id == id) return &toolbar.toolButtons[i];
  return nullptr;
}

// What a tab keeps of the toolbar: its strip, and each tool but its picture.
struct Tool {
  int32_t id, x, y, w, h, toggle, enabled, toggled;
  float u_min, v_min, u_max, v_max, press;
};
struct MediaTab {
  int32_t count = 0, texture_base = -1, tile_w = 0, tile_h = 0, strip_w = 0, strip_h = 0, cell_w = 0, cell_h = 0;
  Tool tools[TOOLBAR_MAX_BUTTONS] = {};
};

void Store(MediaTab* t) {
  const bwToolbar& b = toolbar;
  t->count = b.count, t->texture_base = b.texture_base, t->tile_w = b.tile_w, t->tile_h = b.tile_h;
  t->strip_w = b.strip_w, t->strip_h = b.strip_h, t->cell_w = b.cell_w, t->cell_h = b.cell_h;
  for (int i = 0; i < TOOLBAR_MAX_BUTTONS; ++i) {
    const bwBitmapButton& s = b.toolButtons[i];
    t->tools[i] = Tool{s.id,      s.pos.x, s.pos.y, s.size.w, s.size.h, s.toggle, s.enabled,
                       s.toggled, s.u_min, s.v_min, s.u_max,  s.v_max,  s.press};
  }
}

void Restore(const MediaTab& t) {
  bwToolbar& b = toolbar;
  b.count = t.count, b.texture_base = t.texture_base, b.tile_w = t.tile_w, b.tile_h = t.tile_h;
  b.strip_w = t.strip_w, b.strip_h = t.strip_h, b.cell_w = t.cell_w, b.cell_h = t.cell_h;
  for (int i = 0; i < TOOLBAR_MAX_BUTTONS; ++i) {
    const Tool& s = t.tools[i];
    bwBitmapButton& d = b.toolButtons[i];
    d.id = s.id, d.pos = {s.x, s.y}, d.size = {s.w, s.h}, d.toggle = s.toggle, d.enabled = s.enabled;
    d.toggled = s.toggled, d.u_min = s.u_min, d.v_min = s.v_min, d.u_max = s.u_max, d.v_max = s.v_max;
    d.press = s.press;
  }
}

}  // namespace

int script_newtoolbar(Variable* args) {
  static const char name[] = "newToolbar";
  if (ScriptRefuseOnScriptThread(name)) return -1;
  IMAGE_DATAS img = {};
  if (!ReadPicture(name, ArgText(args, 0), &img)) return -1;
  unsigned char* gray = GrayToAlpha(img.data, img.width, img.height);
  if (!gray) {
    free(img.data);
    return -1;
  }
  C3DAPIBASE* api = ToolkitApi();
  api->CreateTexture(TOOLBAR_TEXTURE, img.width, img.height, (char*)img.data, img.width, img.height, 1);
  api->CreateTexture(TOOLBAR_GRAY, img.width, img.height, (char*)gray, img.width, img.height, 1);
  free(gray);
  free(img.data);
  toolbar.texture_base = TOOLBAR_TEXTURE;
  toolbar.tile_w = ArgInt(args, 1);
  toolbar.tile_h = ArgInt(args, 2);
  toolbar.strip_w = img.width;
  toolbar.strip_h = img.height;
  toolbar.cell_w = ArgInt(args, 3);
  toolbar.cell_h = ArgInt(args, 4);
  return 0;
}

int script_freetoolbar(Variable*) {
  if (ScriptRefuseOnScriptThread("freeToolbar")) return -1;
  C3DAPIBASE* api = ToolkitApi();
  api->FreeTexture(TOOLBAR_TEXTURE);
  api->FreeTexture(TOOLBAR_GRAY);
  toolbar.texture_base = -1;
  neventstoolbar = 0;
  return 0;
}

int script_settool(Variable* args) {
  static const char name[] = "setTool";
  if (toolbar.count >= TOOLBAR_MAX_BUTTONS) {
    ScriptRefuseOverbounds(name, toolbar.count, TOOLBAR_MAX_BUTTONS);
    return -1;
  }
  if (neventstoolbar >= EVENT_TABLE_SIZE) {
    ScriptRefuseOverbounds(name, neventstoolbar, EVENT_TABLE_SIZE);
    return -1;
  }
  return toolbar.SetTool(ArgInt(args, 0), ArgInt(args, 1)) >= 0 ? 0 : -1;
}

int script_enabletool(Variable* args) {
  if (bwBitmapButton* t = FirstTool(ArgInt(args, 0))) t->enabled = ArgInt(args, 1) != 0;
  return 0;
}

int script_toggletool(Variable* args) {
  if (bwBitmapButton* t = FirstTool(ArgInt(args, 0))) t->toggled = ArgInt(args, 1) != 0;
  return 0;
}

int script_enabledtool(Variable* args) {
  const bwBitmapButton* t = FirstTool(ArgInt(args, 0));
  return t && t->enabled == 1 ? 1 : 0;
}

int script_checkedtool(Variable* args) {
  const bwBitmapButton* t = FirstTool(ArgInt(args, 0));
  return t && t->toggled == 1 ? 1 : 0;
}

int script_fntoolbar(Variable* args) {
  if (Fonction* fn = MediaCallback(ArgText(args, 0))) toolbarfn = fn;
  return 0;
}

long MediaTabBytes() { return (long)sizeof(MediaTab); }

void SaveMediaTab(void* block) {
  MediaTab* t = new MediaTab;
  Store(t);
  memcpy(block, t, sizeof *t);
  delete t;
}

void LoadMediaTab(const void* block, int flag) {
  MediaTab* t = new MediaTab;
  if (flag) memcpy(t, block, sizeof *t);
  Restore(*t);
  delete t;
}
