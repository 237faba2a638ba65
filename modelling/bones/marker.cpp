// The marker probe.
#include "modelling/bones/marker.h"

#include "mesh/object/object3d.h"

void MarkerMarks::Prepare(CObject3D*) {}
void MarkerBox(CFace*, CVector&, CVector&) {}
void MarkerBoxObj(CFace*, CVector&, CVector&) {}
CVector IntersectMarkerFaces(CVector point, CVector, float, CObject3D*, CObject3D*, MarkerMarks&) { return point; }
CVector IntersectMarkerFacesRelax(CVector point, CVector, float, CObject3D*, CObject3D*, MarkerMarks&) {
  return point;
}
int GetSelectedGroupNodes(CObject3D*, CObject3D*, CVector*, float*, MarkerMarks&) { return 0; }
void TagCloseToCloseFaces2(CObject3D*, int, int, const unsigned short*) {}
