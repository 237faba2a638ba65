// The editor's built-in textures (white, black, noise, radial lights, discs, the
// checkerboard, plain colours, a flat normal map, the bulb and the marker and
// camera icons) and its interface font, made at start-up and for every new tab.
#pragma once

enum {
  TEXTURE_NORMAL_FLAT = 998,
  TEXTURE_NOISE = 999,
  TEXTURE_RFONT = 1014,
  TEXTURE_ICON_MARKER = 1016,
  TEXTURE_ICON_CAMERA = 1017,
  TEXTURE_ICON_LIGHT = 1018,
  TEXTURE_GREY_128 = 1020,
  TEXTURE_VIOLET = 1021,
  TEXTURE_RADIAL = 1022,
  TEXTURE_WHITE = 1023,
  TEXTURE_BLACK = 1024,
  TEXTURE_CHECKERBOARD = 1025,
  TEXTURE_DISC = 1026,
  TEXTURE_DISC_SOFT = 1027,
  TEXTURE_BANK_CHECKER = 1089,  // the bank browser's swatch ground, made on its first use
  TEXTURE_PLAIN_FIRST = 1090,   // 1090 to 1095
};

void MAIN_INIT_SCENE_TEXTURES();

// The pixels of a built-in texture (RGBA, malloc, the caller frees them) and
// its size; null for a slot that is not one of the generated ones. 1089 is
// not uploaded here: the bank browser creates it from these pixels.
unsigned char* BuiltinTexturePixels(int slot, int* width, int* height);
