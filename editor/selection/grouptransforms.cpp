// Group turns, scalings about the local origin and the temporary nodes.
#include "editor/selection/grouptransforms.h"

void RotSelectedWOs(float, float, float) {}
void ScaleSelectedWOa(float, float, float) {}
void ScaleSelectedWOraw(float, float, float) {}
void RadialScaleSelectedWO(float, float, float) {}
void RotateFree() {}
void MoveSelectedADDPhi(float, float, float) {}
void MoveNoding(float, float, float) {}
void RotateNoding(float, float, float) {}
void ScaleNoding(float, float, float) {}
bool NodingSelected() { return false; }
