// The pick results, tool switches and tool-window stack at program load.
#include "editor/state/extra_viewport.h"

CVector Pointer = {0, 0, 0};
int FACE = -1;
int FACE_NT = -1, FACE_NT2 = -1;
int TEXTURE_FACE_POINTER = -1;
int TEXTURE_FACE_POINTER2 = -1;
unsigned char PointerDecalageWorldActive = 0;
CVector Intersection = {0, 0, 0};
int QUICK_PICK_ADDED = 0;

int TAG_DONTDRAWIMP = 0;
int ADD_PET_ON_FACE = 0;
int ADD_REP_SEGMENT = 0;
int TAG_ADDSEGMENT = 0;
CVector AddSegmentA = {0, 0, 0}, AddSegmentB = {0, 0, 0};
int TAG_BUMP_TEXTURE = 0;

int ENTERMOVING = 0;
int DROP_TEXTURE = 0;

int CircleOrientation = -1;
int CircleOrientationSign = 1;

int Window_tag[TOOL_WINDOWS] = {-1, -1, -1};
int TAG_FRONT_WINDOW = -1;
int FRONT_WINDOW = 0;

