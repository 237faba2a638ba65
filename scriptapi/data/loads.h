// Loading secondary scenes into slots: scene files of the scene's folder (or
// stored inside the main scene) with their own or the default containers, a
// slot over the acting scene's objects, the compile of a slot's script (at
// once or on a compile thread of its own), the switches of later loads and
// the deferred textures.
#pragma once

class QEL;
class SecondaryScene;
struct Variable;

// Replaces the record's program by one compiled from text (none for null): on a
// compile thread when threaded compiles are on and now is false, else at once.
// A program a duplicate still holds is left to it.
void CompileScriptScene(SecondaryScene* s, const char* text, bool now);

// The loads the class scenes share: the file of secondarySceneLoadAsClass
// (no deferred textures, compiled at once; *lent set when an open tab was lent,
// which is taken as it is; an occupied slot gives -1), and the slot over the
// acting scene's objects with its text number text or the given text. 0 or -1,
// with the refusals of the loads under name.
int SecondarySceneLoadClassFile(int slot, const char* name, bool* lent);
int SecondarySceneFromActing(const char* name, int slot, int text, bool now);
int SecondarySceneFromText(const char* name, int slot, const char* text, bool now);

// The 128 x 128 radial spot (RGBA, row y column x at 4 (128 y + x)): red,
// green and blue 255 (1 - min(d / 64, 1)), alpha 255 of its square.
const unsigned char* SecondarySpotPixels();
// Puts the general textures into the current container: 1023 white and 1024
// black (16 x 16), and with the basic textures on 999 (the noise) and 1022 (the spot).
void SecondaryScenePrecalcSomeTextures();
// Radii, face coefficients and occlusion boxes of the scene's objects.
void PrecalcRadiusAndMisc(QEL* scene);

// The general textures go with every load of own containers (1 at start).
extern int DupBasicGeneralTexture;

// The load built-ins: 0, or -1 with the slot left as it was (empty unless it
// was filled before). "Invalid parameter." for a slot outside 0 to 8191;
// "Error file %s not found." for a name that is missing or not allowed (only
// relative names under the scene's folder, the user data folder without a
// scene file); "Parameters not initialized." for a filled slot in use.
int script_snd_scene_load(Variable* args);                     // (scn, name)
int script_snd_scene_load_from_script(Variable* args);         // (scn, fname, script)
int script_snd_scene_load_from_script2(Variable* args);        // (scn, fname, text)
int script_snd_scene_load_shared(Variable* args);              // (scn, name)
int script_snd_scene_load_shared_script(Variable* args);       // (scn, fname, script)
int script_snd_scene_load_shared_script2(Variable* args);      // (scn, fname, text)
int script_snd_scene_load_shared_and_obj(Variable* args);      // (scn, name)
int script_snd_scene_duplicate_from_script(Variable* args);    // (scn, script)
int script_snd_scene_duplicate_from_script2(Variable* args);   // (scn, text)
// The switches: the basic textures, the texture size of later loads, deferred
// texture loading and threaded compiles (0 or 1; other values change nothing); 0.
int script_snd_scene_load_basic_dup_textures(Variable* args);
int script_setup_load_qel(Variable* args);
int script_scene_deferred_active(Variable* args);
int script_multi_thread_script(Variable* args);
// One step of the slot's (the acting scene's, every scene's) deferred
// textures: 1 while some remain, else 0; -1 with "Parameters not initialized."
// for an empty slot or one outside the table.
int script_snd_scene_deferred_status(Variable* args);
int script_scene_deferred_status(Variable* args);
int script_scene_deferred_wait(Variable* args);
