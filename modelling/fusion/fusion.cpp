#include "modelling/fusion/fusion.h"

bool MeltIntersectFace(const CVector&, const CVector&, const CFace*) { return false; }
void CloseMeltObj(CObject3D*, CObject3D*, int, bool) {}
CObject3D* MeltTess(CObject3D*) { return nullptr; }
CObject3D* MeltTess(CObject3D*, float) { return nullptr; }
float MeltVolum(CObject3D*, int) { return 0; }
CObject3D* MeltScies(CObject3D*) { return nullptr; }
CObject3D* Optimize2(CObject3D*) { return nullptr; }
void MeltTopo(CObject3D*) {}
int MeltOther(CObject3D*, int, int, int) { return -1; }
