// Script images and texture data: the 64 image slots decoded from files and
// char arrays, single pixels and whole slots of the texture scene's textures
// and bump maps, background loads on the media pool (applied on the main
// thread), and renderer textures of the script's own.
#pragma once

class QEL;
struct IMAGE_DATAS;
struct Variable;

enum {
  SCRIPT_IMAGE_FORMAT_PNG = 0,
  SCRIPT_IMAGE_FORMAT_J2K = 1,
  SCRIPT_TEXTURE_SIDE_MAX = 8192,  // largest side resizeTexture, the init forms and decoded images take
  SCRIPT_IMAGE_TILES_MAX = 65536,  // most tiles a JPEG 2000 picture may have
};

// The scene whose slots the texture built-ins use: ActualTextureScene, else the main scene.
QEL* ScriptTextureScene();
// True when q is the main scene, a secondary scene's or the running module's.
bool MediaSceneExists(const QEL* q);
// Format code of an extension ("PNG" 0, "JP2" or "J2K" 1, any case), else -1.
int ScriptImageFormat(const char* ext);
// The size a PNG header or JPEG 2000 size marker announces: false for none, a
// side outside 1..8192 or a JPEG 2000 picture of more than 65,536 tiles.
bool ScriptImageHeaderSize(const unsigned char* bytes, long long size, int format, int* width, int* height);
// Decodes PNG or JPEG 2000 bytes into out (malloc'd pixels, grey kept as one
// byte a pixel) when their header passes ScriptImageHeaderSize and the picture
// has the announced size (so the PNG reader's placeholder never passes). False,
// out untouched, when nothing decodes.
bool ScriptDecodeImage(const unsigned char* bytes, long long size, int format, IMAGE_DATAS* out);

// The 64 image slots each scene tab keeps: saved into a tab's block and put
// back (flag 1), the start values for a fresh tab (flag 0), released with the tab.
long ImagesTabBytes();
void SaveImagesTab(void* block);
void LoadImagesTab(const void* block, int flag);
void ReleaseImagesTab(void* block);

// Image slots.
int script_loadimage(Variable* args);
int script_loadimage_mem(Variable* args);
int script_image_free(Variable* args);
int script_image_x(Variable* args);
int script_image_y(Variable* args);
int script_image_type(Variable* args);
int script_image_copy(Variable* args);
int script_image_create_texture(Variable* args);

// The texture scene and slot queries.
int script_set_texture_scene(Variable* args);
int script_is_texture_nt_used(Variable* args);
int script_is_bump_nt_used(Variable* args);
int script_free_res_texture(Variable* args);
int script_get_texture_nt_x(Variable* args);
int script_get_texture_nt_y(Variable* args);
int script_get_texture_ntact_x(Variable* args);
int script_get_texture_ntact_y(Variable* args);
int script_get_bump_nt_x(Variable* args);
int script_get_bump_nt_y(Variable* args);

// Pixels.
int script_peekR(Variable* args);
int script_peekG(Variable* args);
int script_peekB(Variable* args);
int script_peekA(Variable* args);
int script_peekBump(Variable* args);
int script_pokeR(Variable* args);
int script_pokeG(Variable* args);
int script_pokeB(Variable* args);
int script_pokeA(Variable* args);
int script_pokeRGBA(Variable* args);
int script_pokeRGB(Variable* args);
int script_pokeBump(Variable* args);

// Whole slots.
int script_resize_texture(Variable* args);
int script_texture_flood(Variable* args);
int script_bump_flood(Variable* args);
int script_texture_flood_image(Variable* args);
int script_bump_flood_image(Variable* args);
int script_update_texture(Variable* args);
int script_update_bump(Variable* args);
int script_init_texture(Variable* args);
int script_init_bump(Variable* args);
int script_getdata_texture(Variable* args);
int script_getdata_bump(Variable* args);
int script_setdata_texture(Variable* args);
int script_setdata_bump(Variable* args);
int script_free_texture(Variable* args);
int script_free_bump(Variable* args);

// Background loads.
int script_loadimage_tex(Variable* args);
int script_loadimage_bump(Variable* args);
int script_loadimage_normals(Variable* args);
int script_loadimage_tex_mem(Variable* args);
int script_loadimage_bump_mem(Variable* args);
int script_loadimage_normals_mem(Variable* args);

// Library textures.
int script_init_lib_texture(Variable* args);
int script_update_lib_texture(Variable* args);
int script_init_lib_texture_no_mipmap(Variable* args);
int script_kill_lib_texture(Variable* args);
