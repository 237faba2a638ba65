// Editor state of object creation that the dialogs fill: the object the
// clouds dialog made, and the fur parameters.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// The clouds dialog's result (owned; null when it made none). The creation
// command takes a copy and releases it.
extern CObject3D* obj_generated;

// Fur parameters, kept between fur commands and shared by the fur dialog and
// the fur lines: growth direction, the two densities and the density
// percentage, strand length (thousandths of the object's radius) and width
// (1/1400 of it).
extern CVector furdir;
extern int furdens, furdens2, furdensity, furhazard, furseed;
