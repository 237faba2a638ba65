// Texture slot tools of the editor's scene: bump maps from the textures'
// luminance, the outdoor textures tuned to the day light with the lighting
// colours' backup, and the impostor quarters (PNG export and alpha key).
#pragma once

struct CRGBA;
class CObject3D;

// Each chosen texture's luminance becomes the height map of the bump slot of
// the same number, whose normal map is then rebuilt. Chosen: every face's slot
// of the selected objects in multiple selection, else of the current object;
// every slot when nothing is chosen. Relief: (3 R + 6 G + B) / 10, / 40 + 64
// and / 100 + 64.
void AutomaticGenerateBumpMaps();
void AutomaticGenerateBumpMapsLow();
void AutomaticGenerateBumpMapsVeryLow();

// The scene's ambient, second ambient and day-light colours copied into
// AMBIENT_save, AMBIENT_SND_save and DAYLIGHT_save, and back.
void BackupColors();
void RestoreColors();

// Texture slot `slot` tuned pixel by pixel (c x factor, floor under it) and
// reloaded; nothing for a slot outside 0 .. 447 or without pixels.
void FinetuneTex(int slot, const CRGBA& floor, const CRGBA& factor);
// Every texture used by an outdoor object (world status 2, added status 2)
// tuned once with the ambient colour as floor and the day light as factor
// (the saved copies for the backup form); then ambient (0.1, 0.1, 0.1, 1) and
// day light (1, 1, 0.9, 1). False, with nothing changed, when no object stands
// outdoors.
bool FineTuneTexturesLight();
bool FineTuneTexturesBackup();
// The command form: false from the operation shows "There is nothing to do with
// your selection.".
bool FineTuneTexturesCommand(bool fromBackup);

// Reloads a tuned slot in the renderer; the editor installs its own. Null: the
// pixels change and the renderer keeps its copy.
extern void (*FinetuneReloadHook)(int slot);

// Saves the (W/2) x (H/2) block of RGBA pixels (an image `width` wide) whose
// top-left pixel is (x, y) as img<n>.png in the current model folder, with
// alpha. False when the block leaves the image or the file is not written.
bool blocpngslv(const unsigned char* pixels, int x, int y, int width, int height, int n);
// The quarters (0, 0), (W/2, 0), (0, H/2), (W/2, H/2) of every present
// texture of slots 1 to 447, in order, numbered from 0; the number of files
// written.
int ExtractImageImpostors();
// The alpha key of the quarter-size block at (x0, y0) of texture slot `slot`
// (colours kept, nothing reloaded); nothing for a slot outside 0 .. 447 or
// without pixels.
void BlocTexturesRemapAlpha(int slot, int x0, int y0);

// The face neighbours of obj (SetF012); nothing for a null object or one whose
// face corners leave its vertex array.
void TAG_FacesObject(CObject3D* obj);
