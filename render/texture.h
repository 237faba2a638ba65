// Texture objects (one back-end texture each, with its size, flags and material)
// and the containers that name them by slot numbers 0 to 4095.
#pragma once

#include "foundation/list.h"

// Number of slots of a texture container.
constexpr int TEXTURE_SLOTS = 4096;

// Creation flags of a container's create and add.
enum : int {
  TEXTURE_KEEP_ALPHA = 0x1,  // keep the pixels' alpha, otherwise every alpha byte is 255
  TEXTURE_CLAMP = 0x4,       // coordinates clamp at the edges instead of repeating
  TEXTURE_MIPMAP = 0x10,     // build a mip-map chain
};

// Lighting colours of a texture. The static forms of the setters take the
// material as their first argument and do nothing for a null one, so callers can
// pass whatever the interface's material look-up returned.
class CMaterial {
 public:
  float ambient[4] = {1, 1, 1, 1};  // r, g, b, a
  float diffuse[4] = {1, 1, 1, 1};
  float specular[4] = {1, 1, 1, 1};
  int power = 20;

  void setAmbient(float r, float g, float b, float a);
  void setDiffuse(float r, float g, float b, float a);
  void setSpecular(float r, float g, float b, float a);
  void setPower(int p);

  static void setAmbient(CMaterial* m, float r, float g, float b, float a);
  static void setDiffuse(CMaterial* m, float r, float g, float b, float a);
  static void setSpecular(CMaterial* m, float r, float g, float b, float a);
  static void setPower(CMaterial* m, int p);
};

// One back-end texture. The object's address is its identity: it lives inside
// its container's list and is never copied (a clone copies the fields by hand
// and is marked shared, so that only the original frees the texture).
class CTextureAPI {
 public:
  int index = 0;     // slot number the object was made for
  int clamp = 0;     // 1: coordinates clamp at the edges
  int reserved = 0;
  int size = 0;      // the larger of width and height
  int width = 0;
  int height = 0;
  int mipmap = 0;    // 1: the back-end texture carries a mip-map chain
  const char* groupName = nullptr;  // borrowed from the container
  CMaterial* material = nullptr;    // owned unless shared
  bool shared = false;              // copies another object's texture and material
  unsigned int apiID = 0xFFFFFFFFu; // back-end id, all ones when none

  CTextureAPI() = default;
  CTextureAPI(const CTextureAPI&) = delete;
  CTextureAPI& operator=(const CTextureAPI&) = delete;
  ~CTextureAPI();

  // Creates the back-end texture, width x height, from srcWidth x srcHeight RGBA
  // texels (resampled to the nearest texel when the sizes differ). Without
  // alpha == 1 every alpha byte becomes 255. Whatever the object held before is
  // released first. Sizes below 1, a null source or a size past the image cap
  // make no texture: apiID stays -1 and the size fields 0.
  void create32(int width, int height, char* pixels, int srcWidth, int srcHeight, int alpha, int clamp,
                int mipmap);
  void create(int width, int height, char* pixels, int srcWidth, int srcHeight, int alpha, int clamp,
              int mipmap);
  // A normal-map texture from a width x height field of one byte a texel; nothing
  // for a null field or a side below 1.
  void createBump(char* heights, int width, int height, float strength);
  // Overwrite the w x h rectangle at (x, y) of the back-end texture from RGB
  // (alpha 255) or RGBA texels, rows of w texels. Only the part inside the
  // texture reaches the back end; nothing without a back-end texture.
  void modifyRGB(int x, int y, int w, int h, char* rgb);
  void modifyRGBA(int x, int y, int w, int h, char* rgba);

  // The back-end id, -1 when none.
  int getApiID() const;
  CTextureAPI* getTextureInfo();
  // A new zero-filled width x height x 4 buffer (free with free); the back end
  // offers no read-back. Null for an object without a size.
  char* get() const;
  // Frees the back-end texture and the material, or only forgets them when shared.
  void release();
};

// The fields of a texture container.
class CTextureAPIContainerBase {
 public:
  CList<CTextureAPI> textures;         // owns every object of the container
  CTextureAPI** slots = nullptr;       // TEXTURE_SLOTS entries once the first object is added
  const char* groupName = nullptr;     // current group, borrowed; null when none
  void* api = nullptr;                 // the rendering interface object the container belongs to

  CTextureAPIContainerBase() = default;
  CTextureAPIContainerBase(const CTextureAPIContainerBase&) = delete;
  CTextureAPIContainerBase& operator=(const CTextureAPIContainerBase&) = delete;
  // Frees the slot table; the list destroys the objects (and their textures).
  ~CTextureAPIContainerBase();
};

// Slot operations. Slot numbers outside 0..TEXTURE_SLOTS-1 are refused by every
// operation: they read as empty, and create or delete nothing.
class CTextureAPIContainer : public CTextureAPIContainerBase {
 public:
  void init(void* api);

  bool is(int n) const;
  CTextureAPI* get(int n) const;

  // A new object in slot n (the previous one, if any, is deleted first) or in the
  // first empty slot; null for a bad slot, a full table or no memory.
  CTextureAPI* addRef(int n);
  CTextureAPI* newRef();

  void del(int n);
  // Deletes every slot, or with a group set only the slots of that group.
  void delAll();
  void setGroup(const char* name);
  const char* getGroup() const;
  // delAll, then frees the table and destroys every object left, whatever its group.
  void clean();

  // Textures from RGBA pixels with the creation flags above. A create that makes
  // no back-end texture leaves the slot empty: null, or -1 from add.
  CTextureAPI* create(int n, int width, int height, char* pixels, int srcWidth, int srcHeight, int flags);
  int add(int width, int height, char* pixels, int srcWidth, int srcHeight, int flags);
  CTextureAPI* createBump(int n, char* heights, int width, int height, float strength);
  int addBump(char* heights, int width, int height, float strength);

  // Slot n (or the first empty slot) draws with slot m's texture and material.
  // The clone keeps its own slot number as index; addclone returns that slot.
  // Null / -1 when slot m is empty.
  CTextureAPI* clone(int n, int m);
  int addclone(int m);

  void modifyRGB(int n, int x, int y, int w, int h, char* data);
  void modifyRGBA(int n, int x, int y, int w, int h, char* data);

 private:
  bool MakeTable();
  CTextureAPI* Append(int n);
  void Remove(int n);
  int FirstEmpty() const;
  CTextureAPI* CopyInto(CTextureAPI* to, int m);
};

// A half-size image (width / 2 x height / 2, texels bytesPerTexel bytes apart) of
// a width x height RGBA image, each texel a weighted sum of the source texel at
// twice its coordinates and its neighbours. New buffer (free with free); null for
// a side below 2 or bytesPerTexel outside 1..4.
char* CreateMipMap(char* pixels, int width, int height, int bytesPerTexel);
