// 3DS import.
#include "formats/ds3.h"

READ3DS_Material Materials[READ3DS_MATERIALS] = {};
int nMaterials = 0;
CObject3D* READ3DS_Objects = nullptr;
int READ3DS_nObjects = 0;

bool Read3DS(const char*) { return false; }
bool Read3DSMemory(const unsigned char*, size_t) { return false; }
void Release3DSObjects() { READ3DS_nObjects = 0; }
int GetMaterialNumber(const char*) { return -1; }
void GetFrame3DS(int) {}
