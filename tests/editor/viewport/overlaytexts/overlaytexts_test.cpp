// The play indicator's word, the freehand stroke's lines and the object
// information tooltip's text, byte for byte with its CR LF line ends.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "../links/marker_counts.h"
#include "editor/state/capture.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_startup.h"
#include "scriptapi/modelling/meshhost.h"
#include "editor/state/extra_vover.h"
#include "editor/state/messages.h"
#include "editor/viewport/overlaytexts.h"

namespace {

struct BlinkCase {
  float blink;
  const char* text;  // null: no text
};

TEST(PlayIndicator, ArrowsGrowEachQuarter) {
  const BlinkCase cases[] = {{-0.5f, nullptr}, {0, "PLAY"},    {24.9f, "PLAY"},     {25, "PLAY>"},
                             {50, "PLAY>>"},    {75, "PLAY>>>"}, {100, "PLAY>>>"}};
  for (const BlinkCase& c : cases) {
    const char* t = PlayIndicatorText(c.blink);
    if (!c.text)
      EXPECT_EQ(t, nullptr) << c.blink;
    else
      EXPECT_STREQ(t, c.text) << c.blink;
  }
}

int links[NAVIGATION_LINKS];

class Overlay : public ViewTest {
 protected:
  int* sharedLinks = nullptr;
  void SetUp() override {
    ViewTest::SetUp();
    for (int& l : links) l = -1;
    sharedLinks = NavigationLinksAdded;
    NavigationLinksAdded = links;
    TEXTURE_FACE_POINTER = TEXTURE_FACE_POINTER2 = -1;
    SAVE_ANIM_DIRECTX_RENDERING = 0;
    str_context_help_warning[0] = 0;
  }
  void TearDown() override {
    NavigationLinksAdded = sharedLinks;
    TAG_DRAW_TOOLTIP = 0;
    TOGGLE_ARTIST_MESH = 0;
    shape_artistmesh.Free();
    ANIM = 0;
    TEXTURE_FACE_POINTER = TEXTURE_FACE_POINTER2 = -1;
    ViewTest::TearDown();
  }

  // A cube named name, its faces on texture slot 0 (loaded) unless told.
  static CObject3D* Box(const char* name, int layer = 0) {
    CObject3D* o = PlacedBox(CVector{0, 0, 10}, 1, layer);
    snprintf(o->Name, sizeof o->Name, "%s", name);
    for (int k = 0; k < o->nFaces; ++k) o->Faces[k].nT = 0;
    return o;
  }

  static std::string Tooltip() {
    str_context_help_warning[0] = 0;
    TAG_DRAW_TOOLTIP = 1;
    DrawObjectInfoTooltip();
    EXPECT_EQ(TAG_DRAW_TOOLTIP, 0);
    return str_context_help_warning;
  }
};

TEST_F(Overlay, StrokeDrawsALinePerPoint) {
  TOGGLE_ARTIST_MESH = 2;
  shape_artistmesh.Add(ArtistPoint{5, 6});
  DuzodClearLog();
  DrawOverlayTexts(true);
  EXPECT_EQ(LineVertices(&Render.lines2D), 2);  // one line of zero length
  shape_artistmesh.Add(ArtistPoint{50, 60});
  shape_artistmesh.Add(ArtistPoint{70, 60});
  DuzodClearLog();
  DrawOverlayTexts(true);
  EXPECT_EQ(LineVertices(&Render.lines2D), 6);
  TOGGLE_ARTIST_MESH = 1;
  DuzodClearLog();
  DrawOverlayTexts(true);
  EXPECT_EQ(LineVertices(&Render.lines2D), 0);
}

TEST_F(Overlay, NothingWhileExporting) {
  TOGGLE_ARTIST_MESH = 2;
  shape_artistmesh.Add(ArtistPoint{5, 6});
  ANIM = 1;
  SAVE_ANIM_DIRECTX_RENDERING = 1;
  {
    ParamsRecording seen;
    DuzodClearLog();
    DrawOverlayTexts(true);
    EXPECT_EQ(LineVertices(&Render.lines2D), 0);
    EXPECT_TRUE(SeenParams().empty());
  }
  // The request waits for the export to end.
  AddWorld(Box("A"));
  TAG_DRAW_TOOLTIP = 1;
  DrawObjectInfoTooltip();
  EXPECT_EQ(TAG_DRAW_TOOLTIP, 1);
  EXPECT_STREQ(str_context_help_warning, "");
  SAVE_ANIM_DIRECTX_RENDERING = 0;
}

TEST_F(Overlay, PlayIndicatorStates) {
  ANIM = 1;
  {
    ParamsRecording seen;
    DrawOverlayTexts(true);
    EXPECT_EQ(SeenParams(), (ParamList{{6, 1}, {6, 0}}));
  }
  {
    ParamsRecording seen;
    DrawOverlayTexts(false);  // not the main view
    EXPECT_TRUE(SeenParams().empty());
  }
}

#define CRLF "\r\n"

struct TooltipCase {
  const char* name;
  bool added;
  int status, shading, env;
  const char* anim;
  bool missingTexture;  // one face on an unloaded slot
  int ownLink, impostorLink;  // -2: no impostor
  bool lod, impostorLod;
  int layer;
  const char* text;
};

const TooltipCase kTooltips[] = {
    {"world plain", false, 1, 0, 0, nullptr, false, -1, -2, false, false, 0,
     "(0) \"A\" " CRLF "WORLD" CRLF "VERTS:8 FACES:12" CRLF "PLAIN" CRLF "LIGHTMAPS" CRLF "nT:-1 of 1" CRLF
     "FIRST SCENE"},
    {"world with a problem, group out of range", false, 667, 0, 0, nullptr, true, -1, -2, false, false, 7,
     "(0) \"A\" " CRLF "WORLD" CRLF "VERTS:8 FACES:12" CRLF "SUB METABALL" CRLF "LIGHTMAPS" CRLF "nT:-1 of 2" CRLF
     "" CRLF "TEXTURE PROBLEM"},
    {"added, text and problem", true, 2, 2 | 8, 0, "KEY", true, 3, -2, true, false, 1,
     "(0) \"A\" " CRLF "ADDED" CRLF "VERTS:8 FACES:12" CRLF "NORMAL SHADING" CRLF "\"KEY\"" CRLF "FIXED" CRLF
     "DO NOT CAST SHADOWS" CRLF "nT:-1 of 2" CRLF "SECOND SCENE" CRLF "OVERCLASS EXTERIOR" CRLF
     "TEXTURE PROBLEM" CRLF "NAV MESHED" CRLF "WITH L.O.D."},
    {"added, text, no problem", true, 1, 1, 1, "KEY", false, -1, -1, false, true, 2,
     "(0) \"A\" " CRLF "ADDED" CRLF "VERTS:8 FACES:12" CRLF "ENV MAPPING" CRLF "\"KEY\"" CRLF "UNBREAKABLE" CRLF
     "CAST SHADOWS" CRLF "nT:-1 of 1" CRLF "THIRD SCENE" CRLF "OVERCLASS INTERIOR" CRLF "NO NAV" CRLF
     "IMP WITH L.O.D."},
    {"added, no text, problem", true, 3, 3, 0, "", true, -1, -2, false, false, 3,
     "(0) \"A\" " CRLF "ADDED" CRLF "VERTS:8 FACES:12" CRLF "INTERIOR SHADING" CRLF "DYNAMIC" CRLF
     "CAST SHADOWS" CRLF "nT:-1 of 2" CRLF "FOURTH SCENE" CRLF "OVERCLASS INTERIOR" CRLF "TEXTURE PROBLEM" CRLF
     "NO NAV" CRLF "NORMAL"},
    // Glass wins over environment mapping; no link of its own (-1), the
    // impostor's link 0 is a real index.
    {"added glass, impostor meshed", true, 4, 0, 1, nullptr, false, -1, 0, false, false, 0,
     "(0) \"A\" " CRLF "ADDED" CRLF "VERTS:8 FACES:12" CRLF "GLASS" CRLF "DYNAMIC" CRLF "CAST SHADOWS" CRLF
     "nT:-1 of 1" CRLF "FIRST SCENE" CRLF "OVERCLASS INTERIOR" CRLF "IMP NAV MESHED" CRLF "NORMAL"},
};

TEST_F(Overlay, TooltipForms) {
  static char texels[4 * 4 * 4];
  Render.CreateTexture(0, 4, texels, 4, 0);
  ASSERT_TRUE(Render.IsActiveTexture(0));
  ASSERT_FALSE(Render.IsActiveTexture(9));
  for (const TooltipCase& c : kTooltips) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    Scene.Focus = 0;
    TOGGLE_ADDED = c.added;
    CObject3D* o = Box("A", c.layer);
    o->Status = c.status;
    o->Shading = c.shading;
    o->Env = (unsigned char)c.env;
    if (c.anim) o->AnimString = strdup(c.anim);
    if (c.missingTexture) o->Faces[3].nT = 9;
    if (c.lod) o->child = Box("LOD");
    if (c.added) {
      AddAdded(o);
      links[0] = c.ownLink;
      if (c.impostorLink != -2) {
        CObject3D* imp = Box("IMP");
        if (c.impostorLod) imp->child = Box("IMPLOD");
        o->Impostor = AddAdded(imp);
        links[o->Impostor] = c.impostorLink;
      }
    } else {
      AddWorld(o);
    }
    EXPECT_EQ(Tooltip(), c.text);
    EXPECT_EQ(WAIT_TOOLTIP, 70);
  }
}

struct LineCase {
  const char* name;
  int keys, pointer, pointer2, faces, lighting;
  const char* sizes;
  const char* textures;
  const char* lightingWord;
};

TEST_F(Overlay, TooltipLines) {
  const LineCase cases[] = {
      {"no faces: no problem line", 0, -1, -1, 0, 0, "VERTS:8 FACES:0", "-1 of 0", "LIGHTMAPS"},
      {"two textures pointed at", 0, 2, 5, 12, 1, "VERTS:8 FACES:12", "2/5 of 3", "DYNAMIC LIGHTING"},
      {"keys shown from one", 2, 7, -1, 12, 0, "VERTS:8 FACES:12 KEYS:2", "7 of 3", "LIGHTMAPS"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    Scene.Focus = 0;
    CObject3D* o = Box("B");
    o->Status = 2;
    // Slots 1, 2 and 447 in use, none loaded; slot 500 is not counted.
    for (int k = 0; k < o->nFaces; ++k) o->Faces[k].nT = 1;
    o->Faces[1].nT = 2;
    o->Faces[2].nT = 447;
    o->Faces[4].nT = 500;
    o->nKeys = c.keys;
    o->nFaces = c.faces;
    TEXTURE_FACE_POINTER = c.pointer;
    TEXTURE_FACE_POINTER2 = c.pointer2;
    AddWorld(o);
    Scene.WorldLightingMode[0] = (unsigned char)c.lighting;
    std::string want = std::string("(0) \"B\" " CRLF "WORLD" CRLF) + c.sizes + CRLF "EXTERIOR" CRLF +
                       c.lightingWord + CRLF "nT:" + c.textures + CRLF "FIRST SCENE";
    if (c.faces) want += CRLF "TEXTURE PROBLEM";
    EXPECT_EQ(Tooltip(), want);
    o->nKeys = 0;
    o->nFaces = 12;
    Scene.WorldLightingMode[0] = 0;
  }
}

TEST_F(Overlay, TooltipBounds) {
  // No current object: the request is consumed and nothing is written.
  Scene.Focus = 3;
  EXPECT_EQ(Tooltip(), "");
  TOGGLE_ADDED = 1;
  Scene.Focus = -1;
  EXPECT_EQ(Tooltip(), "");
  // A long property text is cut at 1023 characters.
  Scene.Focus = 0;
  CObject3D* o = Box("C");
  o->AnimString = (char*)malloc(3000);
  memset(o->AnimString, 'x', 2999);
  o->AnimString[2999] = 0;
  AddAdded(o);
  const std::string t = Tooltip();
  EXPECT_EQ(t.size(), 1023u);
  EXPECT_EQ(t.substr(0, 8), "(0) \"C\" ");
}

}  // namespace
