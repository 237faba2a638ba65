// The text exports of the scene: face measures, a C header of its geometry, an
// ASCII STL of one object, a text dump with its light maps, and a Wavefront OBJ
// of every object. Each returns true when its whole file was written; otherwise
// (the file cannot be created or written, or a face names a vertex its object
// lacks) it returns false and the path is left as it was.
#pragma once

class QEL;
class CObject3D;

// Format 9: the face sides and angles of the world objects.
bool ExportFaceMeasures(const char* path, QEL* scene);
// Format 24: the scene's objects as C arrays.
bool ExportSceneHeader(const char* path, QEL* scene);
// Format 25: one object's faces, local coordinates turned back up as the file
// it came from holds them (y and z negated); an object of a kind other than 0
// turned over, as it is seen.
bool ExportSTL(const char* path, CObject3D* object);
// Format 26: the scene, its lights and light maps as text, and the light maps'
// pixels in path.raw; the lights and light maps are those of the scene's
// renderer, or of the main interface when the scene has none. Both files are
// written out before either replaces its previous file.
bool ExportSceneText(const char* path, QEL* scene);
// Format 27: every object in world coordinates turned back up (y and z
// negated), one vertex numbering; computes the objects' world positions.
bool ExportSceneOBJ(const char* path, QEL* scene);
