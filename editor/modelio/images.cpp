// Image files for the texture dialogs.
#include "editor/modelio/images.h"

unsigned char rawload = 0;
int InfosRaw_x = 0, InfosRaw_y = 0;

void LoadTextureFromDialog(int, const char*) {}
void LoadRaw(const char*) {}
