// Model export options, set by the export settings.
#pragma once

// 0 or 1: the .3d and PCB exports list every used texture slot as textures and
// materials; texture coordinates are kept as they are (not flipped) while the
// export model is built.
extern int EXPORT_TEXTURES_NAMES;
extern int EXPORT_DO_NOT_MACHIN;
