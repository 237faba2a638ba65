// The sprite list, its lookups and its quads.
#include "scriptapi/world/sprites.h"

#include <string.h>

#include "render/api.h"  // Required for: Render
#include "scriptapi/builtin.h"
#include "scriptapi/world/shaderparams.h"  // Required for: ScriptTextureNumber()

Sprite SpriteList[SPRITES];
int nSpriteList = 0;

namespace {

unsigned int Key(const char* name) {
  unsigned char b[4] = {};
  for (int k = 0; k < 4 && name[k]; ++k) b[k] = (unsigned char)name[k];
  // The bytes after the terminator are those of the zero-filled name.
  return (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | b[3];
}

// Sprite id, or null refused under name.
const Sprite* ById(int id, const char* name) {
  if (id < 0 || id >= nSpriteList) {
    ScriptRefuseOverbounds(name, id, nSpriteList - 1);
    return nullptr;
  }
  return &SpriteList[id];
}

const Sprite* ByName(const char* text) {
  const int n = getSpriteNum(text);
  return n < 0 ? nullptr : &SpriteList[n];
}

// Arguments from first on: x, y, w, h, then the angle when turned, then r, g, b, a.
int Draw(const Sprite* s, Variable* args, int first, bool turned) {
  if (!s) return 0;
  const float x = float(ArgInt(args, first)), y = float(ArgInt(args, first + 1));
  const float w = float(ArgInt(args, first + 2)), h = float(ArgInt(args, first + 3));
  const int c = first + (turned ? 5 : 4);
  const float r = ArgFloat(args, c), g = ArgFloat(args, c + 1), b = ArgFloat(args, c + 2), a = ArgFloat(args, c + 3);
  Render.SetTexture(ScriptTextureNumber(s->nt));
  if (turned)
    Render.QuadRot(x, y, w, h, ArgFloat(args, first + 4), s->xm1, s->ym1, s->xm2, s->ym2, r, g, b, a);
  else
    Render.Quad(x, y, w, h, s->xm1, s->ym1, s->xm2, s->ym2, r, g, b, a);
  return 0;
}

float Width(const Sprite* s) { return s ? s->xm2 - s->xm1 : 0; }
float Height(const Sprite* s) { return s ? s->ym2 - s->ym1 : 0; }

}  // namespace

int getSpriteNum(const char* name) {
  if (!name) return -1;
  const unsigned int key = Key(name);
  for (int n = 0; n < nSpriteList; ++n)
    if (SpriteList[n].key == key && strncmp(SpriteList[n].name, name, SPRITE_NAME) == 0) return n;
  return -1;
}

void SaveSpritesTab(SpritesTab* t) {
  t->count = nSpriteList;
  memcpy(t->list, SpriteList, sizeof SpriteList);
}

void LoadSpritesTab(const SpritesTab& t) {
  nSpriteList = t.count;
  memcpy(SpriteList, t.list, sizeof SpriteList);
}

int script_sprite_reset(Variable*) {
  nSpriteList = 0;
  return 0;
}

int script_sprite_add(Variable* args) {
  const char* name = ArgText(args, 0);
  if (nSpriteList >= SPRITES) {
    ScriptRefuseOverbounds("spriteAdd", nSpriteList, SPRITES - 1);
    return -1;
  }
  if (strnlen(name, SPRITE_NAME) >= SPRITE_NAME) {
    ScriptRefuse("spriteAdd", "Error sprite name too long.");
    return -1;
  }
  Sprite& s = SpriteList[nSpriteList];
  memset(s.name, 0, sizeof s.name);
  memcpy(s.name, name, strlen(name));
  s.key = Key(s.name);
  s.nt = ArgInt(args, 1);
  s.xm1 = ArgFloat(args, 2), s.ym1 = ArgFloat(args, 3), s.xm2 = ArgFloat(args, 4), s.ym2 = ArgFloat(args, 5);
  return nSpriteList++;
}

int script_sprite_get_id(Variable* args) { return getSpriteNum(ArgText(args, 0)); }
float script_sprite_get_w(Variable* args) { return Width(ByName(ArgText(args, 0))); }
float script_sprite_get_h(Variable* args) { return Height(ByName(ArgText(args, 0))); }
float script_sprite_get_w_id(Variable* args) { return Width(ById(ArgInt(args, 0), "spriteGetWidthById")); }
float script_sprite_get_h_id(Variable* args) { return Height(ById(ArgInt(args, 0), "spriteGetHeightById")); }
int script_sprite_draw(Variable* args) { return Draw(ByName(ArgText(args, 0)), args, 1, false); }
int script_sprite_draw_rot(Variable* args) { return Draw(ByName(ArgText(args, 0)), args, 1, true); }
int script_sprite_draw_id(Variable* args) { return Draw(ById(ArgInt(args, 0), "spriteDrawId"), args, 1, false); }
int script_sprite_draw_rot_id(Variable* args) {
  return Draw(ById(ArgInt(args, 0), "spriteDrawRotId"), args, 1, true);
}
