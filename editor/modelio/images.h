// Image files for the texture dialogs: into a texture slot or its bump map, or
// into the raw grey map of the landscape and tessellation dialogs.
#pragma once

// With bumpload, the height field goes to the raw grey map instead of the bump map.
extern unsigned char rawload;
// The raw grey map's size (its bytes are InfosRaw_raw, editor/dialogs/bridges.h).
extern int InfosRaw_x, InfosRaw_y;

// A file name without a folder (no "/" or "\" after its first character) is
// looked for in current_path_textures; a path that does not fit is refused.
//
// The file into the slot's texture (by its extension; the bump map then takes
// the texture's size, nearest byte), or with bumpload into its bump map (with
// rawload as well: into the raw grey map). A height field is the picture
// resampled to sides of multiples of 128, each pixel 0.3 R + 0.6 G + 0.1 B
// truncated; grey pictures and raw height-field files (any extension other
// than PCX, LBM, TIF, TIFF, JP2, J2K, JPG, JPEG, TGA and PNG) give their own
// bytes. A slot outside the scene's table, or a file that gives no picture,
// changes nothing.
void LoadTextureFromDialog(int slot, const char* path);
// The file as a height field into the raw grey map (the previous one is
// released); a picture with alpha gives its alpha bytes.
void LoadRaw(const char* path);
