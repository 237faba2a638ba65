// The object the clouds dialog made and the fur parameters.
#include "editor/state/extra_creation.h"

CObject3D* obj_generated = nullptr;

CVector furdir = {0, 0, 0};
int furdens = 100, furdens2 = 100, furdensity = 100, furhazard = 100, furseed = 100;
