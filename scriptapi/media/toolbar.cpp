// The toolbar built-ins and the toolbar each scene tab keeps.
#include "scriptapi/media/toolbar.h"

#include <stdlib.h>  // Required for: free(), malloc()
#include <string.h>  // Required for: memcpy()

#include "image/imagedata.h"
#include "render/api.h"
#include "scriptapi/builtin.h"
#include "scriptapi/media/pictures.h"
#include "scriptapi/media/progress.h"
#include "scriptapi/media/slots.h"

namespace {

enum { TOOLBAR_TEXTURE = 2035, TOOLBAR_GRAY = 2036 };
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
  Fonction* customfn = nullptr;
  float progress_value = 0;
  int32_t count = 0, texture_base = -1, tile_w = 0, tile_h = 0, strip_w = 0, strip_h = 0, cell_w = 0, cell_h = 0;
  Tool tools[TOOLBAR_MAX_BUTTONS] = {};
};

void Store(MediaTab* t) {
  t->customfn = customfn;
  t->progress_value = progress_value;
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
  customfn = t.customfn;
  progress_value = t.progress_value;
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
  if (!MediaReadPicture(name, ArgText(args, 0), &img)) return -1;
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
