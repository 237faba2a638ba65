// Image files for the texture dialogs: into a texture slot or its bump map, or
// into the raw grey map of the landscape and tessellation dialogs.
#pragma once

// With bumpload, the height field goes to the raw grey map instead of the bump map.
extern unsigned char rawload;
extern int InfosRaw_x, InfosRaw_y;

void LoadTextureFromDialog(int slot, const char* path);
void LoadRaw(const char* path);
