// The 3D view's interaction state at program load.
#include "editor/state/view.h"

CVector Decalage = {0, 0, 0};
float velZoom = 0;

CVector MeasureA = {0, 0, 0}, MeasureB = {0, 0, 0};
int ToggleMeasure = 0;

CVector PointerDecalage = {0, 0, 0}, PointerDecalageWorld = {0, 0, 0};

int SelX = 0, SelY = 0;
int LASTQ = 0;
float CenterSelected[2] = {0, 0};

int aBouton[2] = {0, 0};
int axMouse = 0, ayMouse = 0;
int MegaBoutonGaucheReleased = 0;
int oldMegaBoutonGauche = 0;
int actMegaBoutonGauche = 0;
int POS_XDEPYDEP = 0;
int PREVIOUS_CLICK = 0;
char activated = 0;
int Oldx = 0, Oldy = 0;
int TA_last = 1;

float TIME_WATER = 0;
int drawVRICON = 0;
