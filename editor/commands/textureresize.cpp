// The texture resize commands of the texture strip: the picked texture
// resampled to a fixed size, halved or doubled, after its undo copy.
#include "editor/commands/commands.h"
#include "editor/commands/textureundo.h"
#include "modelling/scene/slotedits.h"  // Required for: ChangeResolutionSingleTexture(), ChangeResolutionSingleBump()
#include "editor/selection/alphacut.h"  // Required for: ReloadTexture11()
#include "modelling/scene/upscale.h"    // Required for: UpscaleResolutionSingleTexture()
#include "render/textureslot.h"
#include "scene/qel.h"

namespace {

enum { UPSCALE = 16053, UPSCALE_LIMIT = 4096 };

struct SizeRow {
  int id, side;  // side -1: half size
  const char* tooltip;
};

const SizeRow kRows[] = {
    {15780, 256, "CONVERT TO 256"},   {15781, 512, "CONVERT TO 512"},   {16464, 768, "CONVERT TO 768"},
    {15782, 1024, "CONVERT TO 1024"}, {16468, 1536, "CONVERT TO 1536"}, {15783, 2048, "CONVERT TO 2048"},
    {16434, 3072, "CONVERT TO 3072"}, {15789, 4096, "CONVERT TO 4096"}, {16047, 8192, "CONVERT TO 8192"},
    {16264, -1, "CONVERT TO HALF"},   {UPSCALE, 0, "UPSCALE TEXTURE 2X"},
};

// The tooltip and the upload follow even when the size already fits.
int Resize(int id) {
  const int nt = StripSlot();
  if (nt < 0 || Scene.Textures[nt].Present != 1) return COMMON_END;
  const SizeRow* row = kRows;
  while (row->id != id) ++row;
  KeepTextureUndo(nt);
  if (id == UPSCALE)
    UpscaleResolutionSingleTexture(nt, UPSCALE_LIMIT);
  else
    ChangeResolutionSingleTexture(nt, row->side, row->side);
  ReloadTexture11(nt);
  return CommandTooltip(row->tooltip);
}

}  // namespace

void RegisterTextureResizeCommands() {
  for (const SizeRow& r : kRows) AddCommand(r.id, Resize);
}
