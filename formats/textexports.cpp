// The text exports of the scene.
#include "formats/textexports.h"

bool ExportFaceMeasures(const char*, QEL*) { return false; }
bool ExportSceneHeader(const char*, QEL*) { return false; }
bool ExportSTL(const char*, CObject3D*) { return false; }
bool ExportSceneText(const char*, QEL*) { return false; }
bool ExportSceneOBJ(const char*, QEL*) { return false; }
