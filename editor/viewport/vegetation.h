// The vegetation pass of the editor scene, the detail wireframe of the
// calculated meshes and the test that leaves objects out of a mirror's drawing.
#pragma once

class CObject3D;
class CVegetal;
class QEL;
struct CVector;
struct VegetalPair;

// The vegetation pass of `Scene`, culling (4, 5) before each vegetal.
void DrawVegetauxShadowMapsandLightmaps();
// The same for scene s, culling left as it is: the scene's hook of that name.
void DrawVegetauxShadowMapsandLightmapsOf(QEL* s);
// The model of a vegetal drawn for a camera: the near one closer than 40 units
// to the near model's position, else the far one (null when the pair has no near model).
CVegetal* VegetalModelFor(const VegetalPair& pair, const CVector& camera);
// The detail wireframe of `Scene`: the face edges of every calculated render copy.
void show_details();
// Whether obj is left out of the drawing mirrored in mirror.
bool PlaneRefl(CObject3D* obj, CObject3D* mirror);
