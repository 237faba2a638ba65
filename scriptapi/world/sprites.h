// Sprites of scene scripts: named rectangles of a texture, registered once and
// drawn as 2D quads by name or by number, straight or turned.
#pragma once

struct Variable;

enum { SPRITES = 1024, SPRITE_NAME = 64 };

struct Sprite {
  float xm1, ym1, xm2, ym2;
  int nt;
  char name[SPRITE_NAME];
  unsigned int key;  // the name's first four bytes, big-endian
};

extern Sprite SpriteList[SPRITES];
extern int nSpriteList;

// The number of the sprite of that name, or -1.
int getSpriteNum(const char* name);

// The list a scene tab keeps.
struct SpritesTab {
  int count = 0;
  Sprite list[SPRITES];
};
void SaveSpritesTab(SpritesTab* t);
void LoadSpritesTab(const SpritesTab& t);

int script_sprite_reset(Variable* args);
int script_sprite_add(Variable* args);
int script_sprite_get_id(Variable* args);
float script_sprite_get_w(Variable* args);
float script_sprite_get_h(Variable* args);
float script_sprite_get_w_id(Variable* args);
float script_sprite_get_h_id(Variable* args);
int script_sprite_draw(Variable* args);
int script_sprite_draw_rot(Variable* args);
int script_sprite_draw_id(Variable* args);
int script_sprite_draw_rot_id(Variable* args);
