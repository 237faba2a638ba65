// The text exports of the scene: face measures, a C header of its geometry, an
// ASCII STL of one object, a text dump with its light maps, and a Wavefront OBJ
// of every object. Each writes its whole file or leaves the path as it was.
#pragma once

class QEL;
class CObject3D;

// Format 9: the face sides and angles of the world objects.
bool ExportFaceMeasures(const char* path, QEL* scene);
// Format 24: the scene's objects as C arrays.
bool ExportSceneHeader(const char* path, QEL* scene);
// Format 25: one object's faces, local coordinates.
bool ExportSTL(const char* path, CObject3D* object);
// Format 26: the scene, its lights and light maps as text, and the light maps'
// pixels in path.raw.
bool ExportSceneText(const char* path, QEL* scene);
// Format 27: every object in world coordinates, one vertex numbering.
bool ExportSceneOBJ(const char* path, QEL* scene);
