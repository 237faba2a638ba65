#include "modelling/pointcloud/remodelize.h"

RemodelizeCall LastRemodelizeCall = {nullptr, nullptr, 0, 0};

namespace {

CObject3D* Keep(const char* operation, const CObject3D* obj, int level, int mode) {
  LastRemodelizeCall = {operation, obj, level, mode};
  return nullptr;
}

}  // namespace

CObject3D* ReModelizeObjectTriangulate(CObject3D* obj, int level, int mode, int) {
  return Keep("ReModelizeObjectTriangulate", obj, level, mode);
}
CObject3D* ReModelizeObjectReduce(CObject3D* obj, int percent, int edges) {
  return Keep("ReModelizeObjectReduce", obj, percent, edges);
}
CObject3D* ReModelizeObject(CObject3D* obj, int level) { return Keep("ReModelizeObject", obj, level, 0); }
CObject3D* ReModelizeObjectSurface(CObject3D* obj, int level, int mode) {
  return Keep("ReModelizeObjectSurface", obj, level, mode);
}
CObject3D* ReModelizeObjectPrev(CObject3D* obj, CObject3D*) { return Keep("ReModelizeObjectPrev", obj, 0, 0); }
