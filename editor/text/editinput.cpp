// Input and view globals read by the in-view editors.
#include "editor/text/editinput.h"

#include <string.h>

int TabKeys[EDIT_KEYS];
int timelapse[EDIT_KEYS];
unsigned char KeyDown = 0, KeyDownPass = 0;
int LastKeyDown = 0;
int Bouton[2] = {0, 0};
int BoutonQuick = 0;
int xMouse = 0, yMouse = 0;
float WHEEL = 0;
int WHEEL_VALUE = 0;
float EDIT_INTERFACE_SCALE = 1.0f;
int params_icons_family = 0;
int RENDERX = 0, RENDERY = 0;
float saveSIZE_RIGHT_WINDOW = 0;
int FORCE_DRAW_RIGHT_WINDOW = 0, SIZE_TRENDER_Y = 0, TOGGLE_SHOWTEXTURES = 0;
int SIZE_FILEBAR_H_TMP = 0, SIZE_FILEBAR_H_BASE = 0;
float LEVELEDIT_TIME_DT = 1.0f;
unsigned char MAINSEL = 0;
int SCRIPT_PROG_USE_BYTECODE = 0;
int SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG = 0;

void ClearEditInput() {
  memset(TabKeys, 0, sizeof TabKeys);
  memset(timelapse, 0, sizeof timelapse);
  KeyDown = KeyDownPass = 0;
  LastKeyDown = 0;
  Bouton[0] = Bouton[1] = 0;
  BoutonQuick = 0;
  WHEEL = 0;
  WHEEL_VALUE = 0;
}
