// The built-in interface images: PNG files carried inside the program, found by
// family and file name; and the built-in panel glyph strip.
#pragma once

class Fonte;

// One embedded file: its path under the images folder ("Icons1/cube.png"), bytes
// and length. The table ends with a null path.
struct BuiltinImageFile {
  const char* path;
  const unsigned char* bytes;
  int length;
};
extern const BuiltinImageFile BUILTIN_IMAGE_FILES[];

// Families "Icons1", "Icons2", "Icons3" and "Graphics": when the family and the file
// name are listed (exact, case-sensitive), stores the PNG bytes through out and
// returns the length, negative for the icons the panel loader tints; otherwise
// returns 0 and leaves *out unchanged. The bytes are constant program data.
int file_family_manager(const char* family, const char* name, const unsigned char** out);

// The panel glyph strip (10240 x 14 PNG): its bytes and length.
extern const unsigned char* FILE_font_png;
extern int FILE_font_png_size;

// Builds a font from the panel glyph strip with the default list at the texture
// base (MemLoad), space 4, spacing 0; returns the load's result.
int LoadPanelFont(Fonte* f, int base);
