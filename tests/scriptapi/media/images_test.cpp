// Script images and texture data: the image slots from PIL's PNG and JPEG 2000
// fixtures, pixels and whole slots of the texture scene with their refusals,
// background loads applied only by the frame step and only to the slot they
// were meant for, the library textures, and the play script in each executor.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "foundation/runtime.h"  // Required for: ActualTextureScene
#include "image/imagedata.h"
#include "platform/duzod/recording.h"
#include "play_harness.h"
#include "render/api.h"
#include "render/texture.h"
#include "scene/bumpmap.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scene/secondaryscene.h"
#include "script/execute.h"  // Required for: function_in_execution
#include "script/expression.h"
#include "script/refuse.h"  // Required for: ScriptMarkScriptThread()
#include "scriptapi/media/images.h"
#include "scriptapi/media/pool.h"
#include "scriptapi/script_images.h"
#include "scriptapi/script_scenes.h"  // Required for: freeSecondaryScene()
#include "scriptapi/script_textures.h"
#include "script_args.h"

namespace image_cases {

using Args = ::ScriptArgs;

// The fixtures' byte (x, y, c): (7x + 13y + 29c + 3) mod 256.
int Pattern(int x, int y, int c) { return (7 * x + 13 * y + 29 * c + 3) % 256; }

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
std::string ErrorFn() { return SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : ""; }
void ClearError() { SCRIPT_RUNTIME_ERROR = nullptr, SCRIPT_RUNTIME_ERROR_FN = nullptr; }

class MediaImages : public ::testing::Test {
 protected:
  void SetUp() override {
    play::Open();
    Clear();
    snprintf(kept_folder, sizeof kept_folder, "%s", str_directory_qel);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s/scriptapi/media/images", VELMORA_FIXTURES);
    kept_function = function_in_execution;
    buf.assign(4096, 0);
    small.assign(8, 0);
    Global(0, "buf", VAR_STRING, &buf);
    Global(1, "small", VAR_STRING, &small);
    Global(2, "count", VAR_INT, nullptr);
    f.globals = globals;
    f.nglobals = 3;
    function_in_execution = &f;
  }
  void TearDown() override {
    Clear();
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", kept_folder);
    function_in_execution = kept_function;
    f.globals = nullptr;
    f.nglobals = 0;
    for (Variable& g : globals) g.name = g.text = nullptr;
  }
  void Clear() {
    MediaPoolShutdown();
    MediaFinishedJobsHook = nullptr;
    PendingTextureOperationHook = nullptr;
    ScriptMarkScriptThread(false);
    ScriptFreeImages();
    for (SecondaryScene*& s : SCENES) s = nullptr;
    for (SecondaryScene* s : made) {
      s->scene->FreeTextureSlots();
      delete s->scene;
      delete s;
    }
    made.clear();
    Scene.Renderer = &Render;
    Scene.BumpMapsOn = 1;
    Scene.FreeTextureSlots();
    for (TextureUpdate& u : Scene.TextureUpdates) u = TextureUpdate{};
    // Renderer images an earlier case left in the slots' numbers and the library ones.
    for (int k = 0; k < 2 * SCENE_SLOTS; ++k)
      if (Render.IsActiveTexture(k)) Render.FreeTexture(k);
    for (int k = 3000; k < 3003; ++k)
      if (Render.IsActiveTexture(k)) Render.FreeTexture(k);
    ActualScene = ActualTextureScene = &Scene;
    ClearError();
  }
  void Global(int k, const char* name, int type, std::vector<unsigned char>* bytes) {
    globals[k] = Variable{};
    globals[k].name = const_cast<char*>(name);
    globals[k].type = type;
    globals[k].owns = 0;
    if (bytes) {
      globals[k].text = reinterpret_cast<char*>(bytes->data());
      globals[k].size = static_cast<int>(bytes->size());
    }
  }
  // A present w x h texture (bump) slot of q without pixels.
  static TextureSlot& Empty(QEL* q, int s, int w, int h, bool bump = false) {
    TextureSlot& t = bump ? q->BumpMaps[s] : q->Textures[s];
    t.Present = 1;
    t.Width = w;
    t.Height = h;
    return t;
  }
  // A present slot of q filled with value.
  static TextureSlot& Filled(QEL* q, int s, int w, int h, unsigned char value, bool bump = false) {
    TextureSlot& t = Empty(q, s, w, h, bump);
    const size_t n = static_cast<size_t>(w) * h * (bump ? 1 : 4);
    t.Pixels = static_cast<unsigned char*>(malloc(n));
    memset(t.Pixels, value, n);
    return t;
  }
  SecondaryScene* Secondary(int slot) {
    SecondaryScene* s = new SecondaryScene;
    s->scene = new QEL;
    s->scene->Renderer = &Render;
    SCENES[slot] = s;
    made.push_back(s);
    return s;
  }
  // Puts fixture bytes in buf; their count.
  int ToBuf(const char* name) {
    std::vector<unsigned char> bytes = ReadFixture(std::string("scriptapi/media/images/") + name);
    EXPECT_FALSE(bytes.empty()) << name;
    std::fill(buf.begin(), buf.end(), 0);
    std::copy(bytes.begin(), bytes.end(), buf.begin());
    return static_cast<int>(bytes.size());
  }
  static void Frame() {
    MediaPoolWaitBelow(nullptr, 0);
    UPDATEMEGAZOB();
  }
  // The first byte the renderer holds for slot, -1 for none.
  static int Uploaded(int slot, int at = 0) {
    const CTextureAPI* t = Render.textureContainer->get(slot);
    int w = 0, h = 0;
    bool m = false;
    const unsigned char* p = t ? DuzodTexturePixels(t->getApiID(), &w, &h, &m) : nullptr;
    return p ? p[at] : -1;
  }

  std::vector<unsigned char> buf, small;
  Variable globals[3];
  Fonction f;
  Fonction* kept_function = nullptr;
  char kept_folder[1024] = {};
  std::vector<SecondaryScene*> made;
};

TEST_F(MediaImages, FilesAndArraysDecodeIntoTheSlotsAsPilWroteThem) {
  const struct {
    const char* name;
    int w, h, type;
  } rows[] = {{"grey4.png", 4, 4, 0}, {"rgba4.png", 4, 4, 1}, {"rgba10.png", 10, 10, 1},
              {"grey4.j2k", 4, 4, 0}, {"rgba4.j2k", 4, 4, 1}, {"grey3x2.png", 3, 2, 0}};
  for (const auto& r : rows) {
    ASSERT_EQ(script_loadimage(Args().I(5).S(r.name)), 0) << r.name;
    EXPECT_EQ(script_image_x(Args().I(5)), r.w) << r.name;
    EXPECT_EQ(script_image_y(Args().I(5)), r.h) << r.name;
    EXPECT_EQ(script_image_type(Args().I(5)), r.type) << r.name;
    const int bpp = r.type ? 4 : 1;
    ASSERT_EQ(script_image_copy(Args().I(5).S("buf")), 0);
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x)
        for (int c = 0; c < bpp; ++c)
          ASSERT_EQ(buf[(static_cast<size_t>(y) * r.w + x) * bpp + c], Pattern(x, y, c)) << r.name << " " << x;
  }
  // The same bytes from a char array: PNG the whole array, JPEG 2000 its first len bytes.
  int len = ToBuf("rgba10.png");
  EXPECT_EQ(script_loadimage_mem(Args().I(6).S("png").S("buf").I(0)), 0);
  EXPECT_EQ(script_image_x(Args().I(6)), 10);
  len = ToBuf("grey4.j2k");
  EXPECT_EQ(script_loadimage_mem(Args().I(7).S("J2K").S("buf").I(len)), 0);
  EXPECT_EQ(script_image_type(Args().I(7)), 0);
  EXPECT_EQ(script_image_x(Args().I(7)), 4);
  // A 10 x 10 RGBA image copies 400 bytes: an array of 8 is refused, untouched.
  EXPECT_EQ(script_image_copy(Args().I(6).S("small")), -1);
  EXPECT_EQ(small, std::vector<unsigned char>(8, 0));
  EXPECT_NE(Error().find("Overbounds"), std::string::npos);
  ClearError();
  std::fill(buf.begin(), buf.end(), 0xEE);
  EXPECT_EQ(script_image_copy(Args().I(6).S("buf")), 0);
  EXPECT_EQ(buf[399], Pattern(9, 9, 3));
  EXPECT_EQ(buf[400], 0xEE);
  EXPECT_EQ(script_image_free(Args().I(6)), 0);
  EXPECT_EQ(script_image_x(Args().I(6)), 0);
}

TEST_F(MediaImages, MissingUnknownAndDamagedImagesLeaveTheSlotEmpty) {
  ASSERT_EQ(script_loadimage(Args().I(1).S("rgba4.png")), 0);
  EXPECT_EQ(script_loadimage(Args().I(1).S("nope.png")), -1);
  EXPECT_EQ(Error(), "Error file nope.png not found.");
  EXPECT_EQ(ErrorFn(), "loadImage");
  EXPECT_EQ(script_image_x(Args().I(1)), 0);  // freed first
  ClearError();
  EXPECT_EQ(script_loadimage(Args().I(1).S("make_images.py")), 0);  // no decoder for it
  EXPECT_EQ(script_image_x(Args().I(1)), 0);
  // Bytes that are no picture: no placeholder in the slot.
  memcpy(buf.data(), "\x89PNG\r\n\x1a\n but not a picture at all, really", 40);
  EXPECT_EQ(script_loadimage_mem(Args().I(2).S("PNG").S("buf").I(40)), 0);
  EXPECT_EQ(script_image_x(Args().I(2)), 0);
  EXPECT_EQ(script_loadimage_mem(Args().I(2).S("JP2").S("buf").I(40)), 0);
  EXPECT_EQ(script_image_x(Args().I(2)), 0);
  // No such variable: -1; an int variable: 0; len past the array: Overbounds.
  EXPECT_EQ(script_loadimage_mem(Args().I(2).S("PNG").S("nosuch").I(4)), -1);
  EXPECT_EQ(script_loadimage_mem(Args().I(2).S("PNG").S("count").I(4)), 0);
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(script_loadimage_mem(Args().I(2).S("JP2").S("small").I(9)), -1);
  EXPECT_NE(Error().find("Overbounds"), std::string::npos);
}

TEST_F(MediaImages, SlotNumbersOutsideTheirTablesAreRefused) {
  int (*image_fns[])(Variable*) = {script_image_free, script_image_x, script_image_y, script_image_type};
  int (*slot_fns[])(Variable*) = {script_is_texture_nt_used, script_is_bump_nt_used, script_get_texture_nt_x,
                                  script_get_texture_nt_y,   script_get_texture_ntact_x, script_get_bump_nt_x,
                                  script_update_texture,     script_update_bump,         script_free_texture};
  for (int n : {INT_MIN, -1, 64, INT_MAX}) {
    for (auto fn : image_fns) {
      EXPECT_EQ(fn(Args().I(n)), -1) << n;
      EXPECT_NE(Error().find("Overbounds"), std::string::npos) << n;
      ClearError();
    }
    EXPECT_EQ(script_loadimage(Args().I(n).S("rgba4.png")), -1);
    EXPECT_EQ(script_image_copy(Args().I(n).S("buf")), -1);
    ClearError();
  }
  for (int nt : {INT_MIN, -1, 448, INT_MAX}) {
    for (auto fn : slot_fns) {
      EXPECT_EQ(fn(Args().I(nt)), -1) << nt;
      EXPECT_NE(Error().find("Overbounds"), std::string::npos) << nt;
      ClearError();
    }
    EXPECT_EQ(script_peekR(Args().I(nt).I(0).I(0)), -1);
    EXPECT_EQ(script_pokeRGBA(Args().I(nt).I(0).I(0).I(1).I(2).I(3).I(4)), -1);
    EXPECT_EQ(script_loadimage_tex(Args().I(nt).S("rgba4.png")), -1);
    ClearError();
  }
  // 447 is the last slot.
  Empty(&Scene, 447, 2, 2);
  EXPECT_EQ(script_is_texture_nt_used(Args().I(447)), 1);
}

TEST_F(MediaImages, PeeksAndPokesStayInsideTheSlot) {
  Empty(&Scene, 3, 4, 4);
  Empty(&Scene, 4, 4, 4, true);
  // No buffer yet: peeks read 0; the first texture poke makes a zeroed one.
  EXPECT_EQ(script_peekR(Args().I(3).I(0).I(0)), 0);
  EXPECT_EQ(script_peekBump(Args().I(4).I(0).I(0)), 0);
  EXPECT_EQ(script_pokeR(Args().I(3).I(0).I(0).I(300)), 0);
  ASSERT_NE(Scene.Textures[3].Pixels, nullptr);
  EXPECT_EQ(Scene.Textures[3].Pixels[0], 300 & 0xFF);
  for (int i = 1; i < 64; ++i) ASSERT_EQ(Scene.Textures[3].Pixels[i], 0) << i;
  EXPECT_EQ(Scene.TextureUpdates[3].TextureChanged, 1);
  // The bump poke makes a zeroed height field too.
  EXPECT_EQ(script_pokeBump(Args().I(4).I(3).I(2).I(-1)), 0);
  ASSERT_NE(Scene.BumpMaps[4].Pixels, nullptr);
  EXPECT_EQ(Scene.BumpMaps[4].Pixels[11], 255);
  EXPECT_EQ(Scene.BumpMaps[4].Pixels[0], 0);
  EXPECT_EQ(Scene.TextureUpdates[4].BumpChanged, 1);
  EXPECT_EQ(script_peekBump(Args().I(4).I(3).I(2)), 255);
  // Every channel at (1, 2), RGB keeping the alpha.
  EXPECT_EQ(script_pokeRGBA(Args().I(3).I(1).I(2).I(10).I(20).I(30).I(40)), 0);
  EXPECT_EQ(script_pokeRGB(Args().I(3).I(1).I(2).I(11).I(21).I(31)), 0);
  EXPECT_EQ(script_pokeA(Args().I(3).I(2).I(2).I(99)), 0);
  int (*peeks[])(Variable*) = {script_peekR, script_peekG, script_peekB, script_peekA};
  const int want[4] = {11, 21, 31, 40};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(peeks[c](Args().I(3).I(1).I(2)), want[c]) << c;
  EXPECT_EQ(Scene.Textures[3].Pixels[(2 + 2 * 4) * 4 + 3], 99);
  // Outside the slot: 0 and nothing written.
  const std::vector<unsigned char> before(Scene.Textures[3].Pixels, Scene.Textures[3].Pixels + 64);
  for (auto xy : {std::pair<int, int>{4, 0}, {0, 4}, {-1, 0}, {0, -1}, {INT_MAX, 0}, {0, INT_MIN}}) {
    EXPECT_EQ(script_peekR(Args().I(3).I(xy.first).I(xy.second)), 0);
    EXPECT_EQ(script_pokeRGBA(Args().I(3).I(xy.first).I(xy.second).I(1).I(1).I(1).I(1)), 0);
    EXPECT_EQ(script_pokeBump(Args().I(4).I(xy.first).I(xy.second).I(1)), 0);
  }
  EXPECT_EQ(std::vector<unsigned char>(Scene.Textures[3].Pixels, Scene.Textures[3].Pixels + 64), before);
  // An absent slot: 0, nothing made.
  EXPECT_EQ(script_pokeR(Args().I(9).I(0).I(0).I(1)), 0);
  EXPECT_EQ(Scene.Textures[9].Pixels, nullptr);
  EXPECT_EQ(Error(), "");
}

TEST_F(MediaImages, FloodsCopyTheSlotsSizeAndScaleImagesByNearestPixel) {
  ASSERT_EQ(script_loadimage(Args().I(0).S("rgba2.png")), 0);
  ASSERT_EQ(script_loadimage(Args().I(1).S("grey3x2.png")), 0);
  Filled(&Scene, 2, 4, 4, 0);
  Filled(&Scene, 2, 6, 4, 0, true);
  EXPECT_EQ(script_texture_flood_image(Args().I(2).I(0)), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Scene.Textures[2].Pixels[(y * 4 + x) * 4 + c], Pattern(x / 2, y / 2, c)) << x << "," << y;
  EXPECT_EQ(script_bump_flood_image(Args().I(2).I(1)), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Scene.BumpMaps[2].Pixels[y * 6 + x], Pattern(x / 2, y / 2, 0));
  EXPECT_EQ(Scene.TextureUpdates[2].TextureChanged, 1);
  EXPECT_EQ(Scene.TextureUpdates[2].BumpChanged, 1);
  // A grey image does not flood a texture, nor an RGBA one a bump map.
  Scene.TextureUpdates[2].TextureChanged = Scene.TextureUpdates[2].BumpChanged = 0;
  EXPECT_EQ(script_texture_flood_image(Args().I(2).I(1)), 0);
  EXPECT_EQ(script_bump_flood_image(Args().I(2).I(0)), 0);
  EXPECT_EQ(Scene.TextureUpdates[2].TextureChanged + Scene.TextureUpdates[2].BumpChanged, 0);
  // floodTexture: the slot's own size only, from an array that holds it.
  std::fill(buf.begin(), buf.end(), 77);
  EXPECT_EQ(script_texture_flood(Args().I(2).S("buf").I(4).I(2)), 0);
  EXPECT_NE(Scene.Textures[2].Pixels[0], 77);
  EXPECT_EQ(script_texture_flood(Args().I(2).S("small").I(4).I(4)), -1);
  EXPECT_NE(Scene.Textures[2].Pixels[0], 77);
  ClearError();
  EXPECT_EQ(script_texture_flood(Args().I(2).S("buf").I(4).I(4)), 0);
  EXPECT_EQ(Scene.Textures[2].Pixels[63], 77);
  EXPECT_EQ(script_bump_flood(Args().I(2).S("buf").I(6).I(4)), 0);
  EXPECT_EQ(Scene.BumpMaps[2].Pixels[23], 77);
}

TEST_F(MediaImages, DataCopiesStayWithinTheArrayAndTheSlot) {
  Filled(&Scene, 5, 2, 2, 9);
  Filled(&Scene, 5, 4, 2, 3, true);
  // 2 x 2 x 4 = 16 bytes: the 8-byte array is short, a larger size passes the slot.
  const struct {
    int (*fn)(Variable*);
    const char* var;
    int w, h, result;
  } rows[] = {
      {script_getdata_texture, "small", 2, 2, -1}, {script_getdata_texture, "buf", 3, 2, -1},
      {script_getdata_texture, "buf", -1, 2, -1},  {script_getdata_texture, "buf", INT_MAX, INT_MAX, -1},
      {script_getdata_texture, "nosuch", 1, 1, -1}, {script_setdata_texture, "small", 2, 2, -1},
      {script_setdata_bump, "buf", 4, 3, -1},      {script_getdata_bump, "small", 4, 2, 0},
      {script_getdata_texture, "buf", 0, 5, 0},    {script_getdata_texture, "buf", 2, 2, 0},
  };
  for (const auto& r : rows) {
    std::fill(buf.begin(), buf.end(), 1);
    EXPECT_EQ(r.fn(Args().I(5).S(r.var).I(r.w).I(r.h)), r.result) << r.var << " " << r.w << "x" << r.h;
    ClearError();
  }
  EXPECT_EQ(buf[15], 9);  // the last row copied
  EXPECT_EQ(buf[16], 1);
  EXPECT_EQ(small, std::vector<unsigned char>(8, 3));
  std::fill(buf.begin(), buf.end(), 200);
  EXPECT_EQ(script_setdata_texture(Args().I(5).S("buf").I(2).I(2)), 0);
  EXPECT_EQ(Scene.Textures[5].Pixels[15], 200);
  EXPECT_EQ(Scene.TextureUpdates[5].TextureChanged, 0);  // no flag: updateTextureWith raises it
  EXPECT_EQ(script_update_texture(Args().I(5)), 0);
  EXPECT_EQ(Scene.TextureUpdates[5].TextureChanged, 1);
  EXPECT_EQ(script_update_bump(Args().I(5)), 0);
  EXPECT_EQ(Scene.TextureUpdates[5].BumpChanged, 1);
}

TEST_F(MediaImages, ResizeAndInitTakeOneTo8192ASideAndUploadAtOnce) {
  TextureSlot& t = Filled(&Scene, 6, 2, 2, 5);
  t.Packed = static_cast<unsigned char*>(malloc(4));
  t.PackedSize = 4;
  for (auto wh : {std::pair<int, int>{0, 4}, {4, 0}, {8193, 1}, {1, INT_MAX}, {INT_MIN, 2}}) {
    EXPECT_EQ(script_resize_texture(Args().I(6).I(wh.first).I(wh.second)), -1) << wh.first << "x" << wh.second;
    EXPECT_NE(Error().find("Overbounds"), std::string::npos);
    ClearError();
  }
  EXPECT_EQ(t.Width, 2);
  EXPECT_EQ(script_resize_texture(Args().I(6).I(8).I(3)), 0);
  EXPECT_EQ(t.Width, 8);
  EXPECT_EQ(t.Height, 3);
  EXPECT_EQ(t.Packed, nullptr);
  EXPECT_EQ(Render.GetWidthTexture(6), 8);
  EXPECT_EQ(script_resize_texture(Args().I(7).I(8).I(3)), 0);  // absent: nothing
  EXPECT_EQ(Scene.Textures[7].Present, 0);
  // The init forms: a copy of the array's pixels, uploaded now.
  std::fill(buf.begin(), buf.end(), 42);
  EXPECT_EQ(script_init_texture(Args().I(8).S("small").I(2).I(2)), -1);  // 16 bytes asked of 8
  ClearError();
  EXPECT_EQ(script_init_texture(Args().I(8).S("buf").I(0).I(2)), -1);
  ClearError();
  EXPECT_EQ(Scene.Textures[8].Present, 0);
  EXPECT_EQ(script_init_texture(Args().I(8).S("buf").I(2).I(2)), 0);
  EXPECT_EQ(Scene.Textures[8].Present, 1);
  EXPECT_EQ(Uploaded(8), 42);
  EXPECT_EQ(script_init_bump(Args().I(8).S("buf").I(4).I(4)), 0);
  EXPECT_EQ(Scene.BumpMaps[8].Present, 1);
  EXPECT_EQ(Scene.TextureUpdates[8].BumpChanged, 0);
  EXPECT_NE(Uploaded(8 + RENDER_NORMAL_OFFSET), -1);
  EXPECT_EQ(script_free_texture(Args().I(8)), 0);
  EXPECT_EQ(script_free_bump(Args().I(8)), 0);
  EXPECT_EQ(Scene.Textures[8].Present, 0);
  EXPECT_EQ(Scene.BumpMaps[8].Present, 0);
  EXPECT_EQ(Uploaded(8), -1);
}

TEST_F(MediaImages, UploadingBuiltInsAreRefusedOnAScriptThread) {
  Filled(&Scene, 6, 2, 2, 5);
  ASSERT_EQ(script_loadimage(Args().I(0).S("rgba2.png")), 0);
  const struct {
    const char* name;
    int (*fn)(Variable*);
    bool ints4;
  } rows[] = {{"resizeTexture", script_resize_texture, false},
              {"textureImage", script_image_create_texture, false},
              {"initTexture", script_init_texture, true},
              {"initBump", script_init_bump, true},
              {"initLIBTexture", script_init_lib_texture, true},
              {"updateLIBTexture", script_update_lib_texture, true},
              {"initLIBTextureNoMipmap", script_init_lib_texture_no_mipmap, true},
              {"killLIBTexture", script_kill_lib_texture, false},
              {"freeTexture", script_free_texture, false},
              {"freeBump", script_free_bump, false}};
  for (const auto& r : rows) {
    int result = 0;
    std::string error, fn;
    std::thread t([&] {
      ScriptMarkScriptThread(true);
      result = r.ints4 ? r.fn(Args().I(6).S("buf").I(2).I(2)) : r.fn(Args().I(0).I(6).I(2));
      error = Error(), fn = ErrorFn();
      ScriptMarkScriptThread(false);
    });
    t.join();
    EXPECT_EQ(result, -1) << r.name;
    EXPECT_EQ(error, "Not allowed on a script thread.") << r.name;
    EXPECT_EQ(fn, r.name);
    ClearError();
  }
  EXPECT_EQ(Scene.Textures[6].Width, 2);
  EXPECT_EQ(Scene.Textures[6].Present, 1);
}

TEST_F(MediaImages, LibraryTexturesAreMadeAndFreedInTheRenderersNumbers) {
  for (size_t i = 0; i < 64; ++i) buf[i] = static_cast<unsigned char>(i);
  EXPECT_EQ(script_init_lib_texture(Args().I(3000).S("buf").I(4).I(4)), 0);
  ASSERT_TRUE(Render.IsActiveTexture(3000));
  EXPECT_EQ(Uploaded(3000, 5), 5);
  EXPECT_EQ(script_update_lib_texture(Args().I(3000).S("buf").I(2).I(2)), 0);
  EXPECT_EQ(Render.GetWidthTexture(3000), 2);
  EXPECT_EQ(script_init_lib_texture_no_mipmap(Args().I(3001).S("buf").I(2).I(2)), 0);
  const CTextureAPI* t = Render.textureContainer->get(3001);
  ASSERT_NE(t, nullptr);
  int w = 0, h = 0;
  bool mipmapped = true;
  DuzodTexturePixels(t->getApiID(), &w, &h, &mipmapped);
  EXPECT_FALSE(mipmapped);
  // w or h of 0 frees only; a short array or a bad number is refused.
  EXPECT_EQ(script_init_lib_texture(Args().I(3001).S("buf").I(0).I(2)), 0);
  EXPECT_FALSE(Render.IsActiveTexture(3001));
  EXPECT_EQ(script_init_lib_texture(Args().I(3001).S("small").I(2).I(2)), -1);
  ClearError();
  EXPECT_EQ(script_init_lib_texture(Args().I(4096).S("buf").I(2).I(2)), -1);
  ClearError();
  EXPECT_EQ(script_kill_lib_texture(Args().I(3000)), 0);
  EXPECT_FALSE(Render.IsActiveTexture(3000));
  // An image as a renderer texture.
  ASSERT_EQ(script_loadimage(Args().I(4).S("grey4.png")), 0);
  EXPECT_EQ(script_image_create_texture(Args().I(4).I(3002)), 0);
  EXPECT_EQ(Uploaded(3002, 4), Pattern(1, 0, 0));  // grey spread over RGB
  EXPECT_EQ(script_kill_lib_texture(Args().I(3002)), 0);
}

TEST_F(MediaImages, TheTextureSceneIsTheMainOneTheActingOneOrASecondarysScene) {
  QEL* other = Secondary(12)->scene;
  Empty(other, 1, 8, 4);
  ActualScene = other;
  EXPECT_EQ(script_is_texture_nt_used(Args().I(1)), 0);  // still the main scene's
  EXPECT_EQ(script_get_texture_ntact_x(Args().I(1)), 8);  // the acting scene's
  EXPECT_EQ(script_set_texture_scene(Args().I(-1)), 0);
  EXPECT_EQ(script_is_texture_nt_used(Args().I(1)), 1);
  EXPECT_EQ(script_get_texture_nt_y(Args().I(1)), 4);
  EXPECT_EQ(script_set_texture_scene(Args().I(-666)), 0);
  EXPECT_EQ(ActualTextureScene, &Scene);
  for (int scn : {13, 8192, -5, INT_MIN}) {
    EXPECT_EQ(script_set_texture_scene(Args().I(scn)), 0);
    EXPECT_EQ(ActualTextureScene, &Scene) << scn;
  }
  EXPECT_EQ(script_set_texture_scene(Args().I(12)), 0);
  EXPECT_EQ(ActualTextureScene, other);
  EXPECT_EQ(script_free_res_texture(Args().I(1)), 1);
  EXPECT_EQ(script_free_res_texture(Args().I(2)), 0);
  EXPECT_EQ(other->Textures[1].Present, 1);  // releases nothing
}

TEST_F(MediaImages, BackgroundLoadsReachTheSlotOnlyThroughTheFrameStep) {
  Filled(&Scene, 1, 4, 4, 0);
  Filled(&Scene, 2, 128, 128, 0);
  Filled(&Scene, 3, 4, 4, 0, true);
  Filled(&Scene, 4, 4, 4, 0, true);
  Filled(&Scene, 5, 4, 4, 0, true);
  MediaPoolInstall();
  EXPECT_EQ(script_loadimage_tex(Args().I(1).S("rgba4.png")), 0);
  EXPECT_EQ(script_loadimage_tex(Args().I(2).S("rgba256.png")), 0);  // another size
  EXPECT_EQ(script_loadimage_bump(Args().I(3).S("grey4.png")), 0);
  EXPECT_EQ(script_loadimage_bump(Args().I(4).S("rgba4.png")), 0);  // not grey
  EXPECT_EQ(script_loadimage_normals(Args().I(5).S("rgba4.j2k")), 0);
  EXPECT_EQ(script_loadimage_tex(Args().I(9).S("rgba4.png")), 0);  // absent slot
  EXPECT_EQ(script_loadimage_tex(Args().I(1).S("missing.png")), 0);  // no message
  EXPECT_EQ(Error(), "");
  MediaPoolWaitBelow(nullptr, 0);
  // Decoded, not yet applied: the workers wrote nothing.
  EXPECT_EQ(Scene.Textures[1].Pixels[0], 0);
  EXPECT_EQ(Scene.BumpMaps[3].NormalMap, nullptr);
  UPDATEMEGAZOB();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(Scene.Textures[1].Pixels[(y * 4 + x) * 4 + c], Pattern(x, y, c));
  EXPECT_EQ(Uploaded(1, 4), Pattern(1, 0, 0));  // uploaded in the same frame
  EXPECT_EQ(Scene.Textures[2].Pixels[0], 0);
  EXPECT_EQ(Scene.TextureUpdates[2].TextureChanged, 0);
  // The grey heights' normal map is uploaded; the heights stay as they were.
  std::vector<unsigned char> heights(16);
  for (int i = 0; i < 16; ++i) heights[i] = static_cast<unsigned char>(Pattern(i % 4, i / 4, 0));
  char* normals = getnormalmapfromheightfield(reinterpret_cast<char*>(heights.data()), 4, 4);
  ASSERT_NE(normals, nullptr);
  for (int i : {0, 5, 63}) EXPECT_EQ(Uploaded(3 + RENDER_NORMAL_OFFSET, i), static_cast<unsigned char>(normals[i]));
  free(normals);
  EXPECT_EQ(Scene.BumpMaps[3].NormalMap, nullptr);
  EXPECT_EQ(Scene.BumpMaps[3].Pixels[5], 0);
  EXPECT_EQ(Uploaded(4 + RENDER_NORMAL_OFFSET), -1);
  // Normals: the decoded pixels themselves.
  EXPECT_EQ(Uploaded(5 + RENDER_NORMAL_OFFSET, 6), Pattern(1, 0, 2));
}

TEST_F(MediaImages, ALoadIsDroppedWhenItsSlotOrSceneChangedMeanwhile) {
  MediaPoolInstall();
  SecondaryScene* s = Secondary(20);
  Filled(s->scene, 1, 4, 4, 0);
  Filled(&Scene, 1, 4, 4, 0);
  Filled(&Scene, 2, 4, 4, 0);
  Filled(&Scene, 3, 4, 4, 0);
  const int len = ToBuf("rgba4.png");
  ASSERT_EQ(script_set_texture_scene(Args().I(20)), 0);
  EXPECT_EQ(script_loadimage_tex_mem(Args().I(1).S("PNG").S("buf").I(len)), 0);
  ASSERT_EQ(script_set_texture_scene(Args().I(-666)), 0);
  EXPECT_EQ(script_loadimage_tex_mem(Args().I(1).S("PNG").S("buf").I(len)), 0);
  EXPECT_EQ(script_loadimage_tex_mem(Args().I(2).S("png").S("buf").I(len)), 0);
  EXPECT_EQ(script_loadimage_tex_mem(Args().I(3).S("PNG").S("buf").I(len)), 0);
  EXPECT_EQ(script_loadimage_tex_mem(Args().I(3).S("GIF").S("buf").I(len)), 0);
  EXPECT_EQ(script_loadimage_tex_mem(Args().I(3).S("PNG").S("nosuch").I(len)), -1);
  EXPECT_EQ(script_loadimage_tex_mem(Args().I(3).S("PNG").S("small").I(9)), -1);
  ClearError();
  MediaPoolWaitBelow(nullptr, 0);
  // Meanwhile: the secondary scene is gone, slot 2 freed, slot 3 resized.
  SCENES[20] = nullptr;
  Scene.EraseTexture(2);
  ASSERT_EQ(script_resize_texture(Args().I(3).I(8).I(2)), 0);
  UPDATEMEGAZOB();
  EXPECT_EQ(Scene.Textures[1].Pixels[4], Pattern(1, 0, 0));  // the main scene's own load
  EXPECT_EQ(s->scene->Textures[1].Pixels[4], 0);
  EXPECT_EQ(Scene.Textures[2].Present, 0);
  EXPECT_EQ(Scene.Textures[3].Pixels[4], 0);
  EXPECT_EQ(Scene.Textures[3].Width, 8);
}

TEST_F(MediaImages, ThePlayScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(
      play::FixtureScript("scriptapi/media/images.qes"),
      [] {
        ScriptFreeImages();
        Scene.Renderer = &Render;
        Scene.BumpMapsOn = 1;
        Scene.FreeTextureSlots();
        ActualTextureScene = &Scene;
        for (const char* name : {"rgba4.png", "grey4.png"}) {
          std::vector<unsigned char> bytes = ReadFixture(std::string("scriptapi/media/images/") + name);
          Scene.SavingInsideFile(name, bytes.data(), static_cast<int>(bytes.size()));
        }
      },
      2, &differences,
      [](Program*) {
        MediaPoolWaitBelow(nullptr, 0);
        UPDATEMEGAZOB();
      });
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_FALSE(run.phases.empty());
  EXPECT_EQ(run.phases.front().error, "");
  const std::vector<std::string> want = {
      // images
      "0", "4", "4", "1", "0", "0", "10", "0", "0", "0", "-1",
      // slots
      "0", "1", "0", "4", "4", "4", "4", "1", "4", "4", "1",
      // pixels
      "0", "0", "0", "7", "8", "9", "10", "0", "11", "0", "12", "0", "0", "0",
      // whole slots
      "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0",
      // loads
      "0", "0", "0", "0", "0", "0",
      // library
      "0", "0", "0", "0", "0", "0",
      // the second frame sees the load the first one applied
      "10", "0"};
  EXPECT_EQ(play::EmittedTexts(run), want);
  Scene.DeleteAllInsideFiles();
}

}  // namespace image_cases

namespace image_cases {

TEST_F(MediaImages, EachTabKeepsItsOwnImageSlots) {
  long long a = 0, b = 0;  // two tabs' blocks
  ASSERT_EQ(ImagesTabBytes(), static_cast<long>(sizeof a));
  ASSERT_EQ(script_loadimage(Args().I(63).S("rgba10.png")), 0);
  SaveImagesTab(&a);
  LoadImagesTab(&b, 0);  // a fresh tab: every slot empty
  EXPECT_EQ(script_image_x(Args().I(63)), 0);
  ASSERT_EQ(script_loadimage(Args().I(0).S("grey4.png")), 0);
  SaveImagesTab(&b);
  LoadImagesTab(&a, 1);
  EXPECT_EQ(script_image_x(Args().I(63)), 10);
  EXPECT_EQ(script_image_x(Args().I(0)), 0);
  SaveImagesTab(&a);
  LoadImagesTab(&b, 1);
  EXPECT_EQ(script_image_type(Args().I(0)), 0);
  EXPECT_EQ(script_image_x(Args().I(0)), 4);
  ReleaseImagesTab(&a);  // its parked slots freed
  ReleaseImagesTab(&b);  // the current ones freed
  EXPECT_EQ(script_image_x(Args().I(0)), 0);
}

}  // namespace image_cases

namespace image_cases {

TEST_F(MediaImages, FreeingTheTextureScenesSlotGivesTheMainSceneBack) {
  SecondaryScene* s = new SecondaryScene;
  s->index = 21;
  s->scene = new QEL;
  s->textures = new CTextureAPIContainer;
  s->lightmaps = new CTextureAPIContainer;
  SCENES[21] = s;
  ASSERT_EQ(script_set_texture_scene(Args().I(21)), 0);
  ASSERT_EQ(ActualTextureScene, s->scene);
  freeSecondaryScene(21);
  EXPECT_EQ(ActualTextureScene, &Scene);
  EXPECT_EQ(script_is_texture_nt_used(Args().I(0)), 0);  // reads the main scene, not freed memory
}

}  // namespace image_cases

namespace image_cases {

// The JPEG 2000 fixture with its size marker's fields rewritten (big-endian words
// at these offsets from the codestream's start).
std::vector<unsigned char> Marked(std::vector<unsigned char> j2k, std::vector<std::pair<int, unsigned>> words) {
  size_t at = 0;
  const unsigned char start[4] = {0xFF, 0x4F, 0xFF, 0x51};
  while (at + 4 <= j2k.size() && memcmp(&j2k[at], start, 4) != 0) ++at;
  EXPECT_LT(at + 40, j2k.size());
  for (auto [offset, value] : words)
    for (int k = 0; k < 4; ++k) j2k[at + offset + k] = static_cast<unsigned char>(value >> (24 - 8 * k));
  return j2k;
}

TEST_F(MediaImages, HeadersAnnouncingHugePicturesAreRefusedBeforeDecoding) {
  const std::vector<unsigned char> j2k = ReadFixture("scriptapi/media/images/grey4.j2k");
  const std::vector<unsigned char> png = ReadFixture("scriptapi/media/images/grey4.png");
  int w = 0, h = 0;
  ASSERT_TRUE(ScriptImageHeaderSize(j2k.data(), static_cast<long long>(j2k.size()), 1, &w, &h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    int format;
  } rows[] = {
      {"16 M wide", Marked(j2k, {{8, 16121860}}), 1},
      {"8193 high", Marked(j2k, {{12, 8193}}), 1},
      {"8192 x 8192 in one-pixel tiles", Marked(j2k, {{8, 8192}, {12, 8192}, {24, 1}, {28, 1}}), 1},
      {"zero tile width", Marked(j2k, {{24, 0}}), 1},
      {"origin past the end", Marked(j2k, {{16, 9}}), 1},
      {"no size marker", std::vector<unsigned char>(j2k.begin(), j2k.begin() + 20), 1},
  };
  for (const auto& r : rows) {
    EXPECT_FALSE(ScriptImageHeaderSize(r.bytes.data(), static_cast<long long>(r.bytes.size()), r.format, &w, &h))
        << r.what;
    IMAGE_DATAS im = {};
    EXPECT_FALSE(ScriptDecodeImage(r.bytes.data(), static_cast<long long>(r.bytes.size()), r.format, &im)) << r.what;
    EXPECT_EQ(im.data, nullptr);
  }
  std::vector<unsigned char> wide = png;
  wide[16] = 0x7F;  // 2 G wide
  EXPECT_FALSE(ScriptImageHeaderSize(wide.data(), static_cast<long long>(wide.size()), 0, &w, &h));
  wide[16] = 0, wide[18] = 0x20, wide[19] = 0x01;  // 8193
  EXPECT_FALSE(ScriptImageHeaderSize(wide.data(), static_cast<long long>(wide.size()), 0, &w, &h));
}

}  // namespace image_cases
