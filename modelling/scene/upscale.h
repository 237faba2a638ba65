// Doubling of the images in the scene's texture and bump slots: one slot with
// a size limit, or every slot in a batch. The edge-adaptive upscaler by
// default; the plain pattern upscalers while the plain hook says so (the
// editor installs one that reads the left Shift key at the moment of the call).
#pragma once

// True while the plain upscalers are to be used; null: never.
typedef bool (*UpscalePlainFunction)();
extern UpscalePlainFunction UpscalePlainHook;

// Doubles the texture of slot: false, with nothing changed, for a slot outside
// 0..447 or without an image, a width or height above limit, or a failed
// upscale. The renderer copy is not touched.
bool UpscaleResolutionSingleTexture(int slot, int limit);
bool UpscaleResolutionSingleTexture(int slot);  // limit 512
// The same on the bump map; a doubled bump map also drops its pending normal
// map, so the next bump-map creation derives it from the new heights.
bool UpscaleResolutionSingleBump(int slot, int limit);
bool UpscaleResolutionSingleBump(int slot);  // limit 512

// What a batch doubles: the textures, the bump maps, or each texture and, when
// the texture was doubled, its bump map.
enum UpscaleBatch { UPSCALE_TEXTURES = 0, UPSCALE_BUMPS = 1, UPSCALE_TEXTURES_AND_BUMPS = 2 };
// The re-upload of a changed slot: its texture, or its texture and bump map.
typedef void (*UpscaleReloadFunction)(int slot, bool withBump);

// Visits slots 0 to 447 in order under the wait cursor and a progress window
// titled "Upscale...", doubling what batch names within limit and handing each
// changed slot to reload (null: none). The number of slots changed.
int UpscaleResolutionSlots(UpscaleBatch batch, int limit, UpscaleReloadFunction reload);

// The single-slot commands on slot: what names (the texture, the bump map, or
// both: whichever is present) must be present, else nothing is done and the
// result is false. Otherwise an undo copy of the slot is kept, what is present
// is doubled within 4096, and reload (null: none) gets the slot, with the bump
// map unless only the texture was asked for; true.
bool UpscaleSlotCommand(int slot, UpscaleBatch what, UpscaleReloadFunction reload);
