// Removing objects from the scene's tables and turning faces over.
#include "editor/selection/objecttables.h"

void DeleteWorld() {}
void DeleteAdded() {}
void DeleteWorldbyNum(int) {}
void DeleteAddedbyNum(int) {}
void ClearTextureSelection() {}
void InvSelectedWO() {}
