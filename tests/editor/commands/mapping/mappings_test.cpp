// The "Mapper" menu's mapping commands through the command entry: which
// projection runs on which objects, the Shift and Control variants, the common
// box of several objects, the refusals, tooltips and edit-log lines, and the
// painting layouts' texture slot and picture files.
#include <stdlib.h>
#include <unistd.h>

#include "../../../support/temp_dir.h"
#include "foundation/globals.h"  // Required for: current_path
#include "mapping_fixture.h"
#include "modelling/groups/groupboxes.h"
#include "modelling/mapping/cylindrical.h"
#include "modelling/mapping/doubling.h"
#include "modelling/mapping/relax.h"
#include "modelling/scene/automapping.h"
#include "modelling/scene/vertexcolours.h"
#include "scene_tables.h"

namespace {

using Op = std::function<void(CObject3D*)>;

struct FrameRow {
  int id;
  const char* tooltip;
  std::vector<std::string> log;  // the frame's keyword line first, then the body's
  Op op;
  bool shiftDissociates;
  bool sides = false;  // on the side faces (a whole box is one group that maps nowhere)
};

const std::vector<FrameRow>& FrameRows() {
  static const std::vector<FrameRow> rows = {
      {40216, "APPLY MAPPING", {"MAPPER SPHERICAL"}, [](CObject3D* o) { o->SphericalMapping(); },
       false},
      {40220, "APPLY MAPPING", {"MAPPER CYLINDRICAL"},
       [](CObject3D* o) { o->CylindricalMapping(); }, false},
      {15692, "APPLY MAPPING", {"MAPPER CYLINDRICALORTHO"}, [](CObject3D* o) { o->CylindricalMappingOrtho(); }, true},
      {40217, "APPLY MAPPING", {"MAPPER PLANAR"}, [](CObject3D* o) { o->PlanarMapping(); }, true},
      {15560, "APPLY MAPPING CLOSE", {"MAPPER CLOSE"}, [](CObject3D* o) { o->PlanarMappingClose(); },
       true},
      {15644, "APPLY MAPPING RADIAL", {"MAPPER PLANAR RADIAL"}, [](CObject3D* o) { o->PlanarMappingRadial(); }, true},
      {15645, "APPLY MAPPING CLOSE", {"MAPPER CLOSE RADIAL"},
       [](CObject3D* o) { o->PlanarMappingCloseRadial(); }, true, true},
      {40221, "APPLY MAPPING", {"MAPPER BOUND"}, [](CObject3D* o) { o->PlanarMappingBound(); }, true},
      {16442, "APPLY MAPPING", {"MAPPER XZ"}, [](CObject3D* o) { o->MappingBoundsFixed(0); }, true},
      {57214, "APPLY MAPPING ORTHO", {"MAPPER BOUND ORTHO"}, [](CObject3D* o) { o->PlanarMappingBoundOrtho(); },
       true},
      {15115, "APPLY MAPPING DORADOVE", {"MAPPER DORADOVE"},
       [](CObject3D* o) { MappingDoradove(o); }, true},
      {15771, "APPLY MAPPING DORADOVE", {"MAPPER DORADOVE HEAVENLY"}, [](CObject3D* o) { MappingDoradove2(o); },
       false},
  };
  return rows;
}

class MappingCommands : public MappingTest {};

TEST_F(MappingCommands, ProjectionFrameOnTheCurrentObject) {
  for (const FrameRow& r : FrameRows()) {
    SCOPED_TRACE(r.id);
    Reset();
    AddWorld(Sample("a"));
    if (r.sides) SelectSides(Scene.World[0]);
    const Mapping before = MappingOf(Scene.World[0]);
    const Mapping expected = Twin([&](CObject3D* o) {
      if (r.sides) SelectSides(o);
      r.op(o);
    });
    ASSERT_NE(expected, before);
    Scene.World[0]->Modified = 0;
    Run(r.id);
    EXPECT_EQ(MappingOf(Scene.World[0]), expected);
    EXPECT_EQ(Scene.World[0]->Modified, 1);
    EXPECT_EQ(Tooltip(), r.tooltip);
    EXPECT_EQ(Log(), r.log);

    // A current index outside the table: no tooltip, the line all the same.
    Reset();
    AddWorld(Sample("a"));
    Scene.Focus = 1;
    Run(r.id);
    EXPECT_EQ(MappingOf(Scene.World[0]), before);
    EXPECT_EQ(Tooltip(), "");
    EXPECT_EQ(Log(), r.log);
  }
}

TEST_F(MappingCommands, ShiftSplitsTheSelectedFacesOffFirst) {
  for (const FrameRow& r : FrameRows()) {
    if (r.id == 40220) continue;  // its own Shift rules, below
    SCOPED_TRACE(r.id);
    Reset();
    AddWorld(Sample("a"));
    SelectTwoFaces(Scene.World[0]);
    TabKeys[KEY_LSHIFT] = 1;
    Run(r.id);
    const Mapping expected = Twin([&](CObject3D* o) {
      SelectTwoFaces(o);
      if (r.shiftDissociates) DissociateVerticesMappingSelected(o);
      r.op(o);
    });
    EXPECT_EQ(MappingOf(Scene.World[0]), expected);
    EXPECT_EQ(Scene.World[0]->nVertices > 8, r.shiftDissociates);
  }
}

TEST_F(MappingCommands, CylindricalAndDoradoveVariants) {
  struct Case {
    const char* name;
    int id;
    bool shift, facesMode;
    Op op;
  };
  const Case cases[] = {
      {"cylindrical, Shift in face mode", 40220, true, true,
       [](CObject3D* o) {
         DissociateVerticesMappingSelected(o);
         o->CylindricalMapping();
       }},
      {"cylindrical, Shift in object mode: about the centre", 40220, true, false,
       [](CObject3D* o) { o->CylindricalMappingCenter(); }},
      {"cylindrical in face mode", 40220, false, true, [](CObject3D* o) { o->CylindricalMapping(); }},
      {"Doradove in face mode: the selected faces", 15115, false, true,
       [](CObject3D* o) { MappingDoradovePartial(o); }},
      {"Doradove, Shift in face mode", 15115, true, true,
       [](CObject3D* o) {
         DissociateVerticesMappingSelected(o);
         MappingDoradovePartial(o);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Sample("a"));
    SelectTwoFaces(Scene.World[0]);
    Scene.FacesMode = c.facesMode;
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    EXPECT_EQ(MappingOf(Scene.World[0]), Twin([&](CObject3D* o) {
                SelectTwoFaces(o);
                c.op(o);
              }));
  }
  ASSERT_NE(Twin([](CObject3D* o) { o->CylindricalMappingCenter(); }),
            Twin([](CObject3D* o) { o->CylindricalMapping(); }));
}

TEST_F(MappingCommands, SeveralObjects) {
  // Nothing selected: the tooltip and the line, nothing mapped.
  AddWorld(Sample("a"));
  const Mapping before = MappingOf(Scene.World[0]);
  TOGGLE_SELECTION = 1;
  Run(40216);
  EXPECT_EQ(Tooltip(), "APPLY MAPPING");
  EXPECT_EQ(Log(), (std::vector<std::string>{"MAPPER SPHERICAL"}));
  EXPECT_EQ(MappingOf(Scene.World[0]), before);

  // Added objects 0 and 2 of three selected; each row maps them alone.
  for (const FrameRow& r : FrameRows()) {
    if (r.id == 40221) continue;  // one box for all, below
    SCOPED_TRACE(r.id);
    Reset();
    for (int i = 0; i < 3; ++i) AddAdded(Sample("a"));
    TOGGLE_ADDED = TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
    Scene.FacesMode = 1;  // the one-object face forms stay out of it
    TabKeys[KEY_LSHIFT] = 1;
    for (int i = 0; i < 3; ++i) SelectTwoFaces(Scene.Added[i]);
    Run(r.id);
    const Op plain = r.id == 15115 ? Op([](CObject3D* o) { MappingDoradove(o); }) : r.op;
    const Mapping expected = Twin([&](CObject3D* o) {
      SelectTwoFaces(o);
      plain(o);
    });
    EXPECT_EQ(MappingOf(Scene.Added[0]), expected);
    EXPECT_EQ(MappingOf(Scene.Added[2]), expected);
    EXPECT_EQ(MappingOf(Scene.Added[1]), Twin([](CObject3D*) {}));
    EXPECT_EQ(Tooltip(), r.tooltip);
  }
}

// The world position of every vertex with its (u, v).
std::vector<std::pair<CVector, CVector2>> Placed(CObject3D* o) {
  o->Calculate();
  std::vector<std::pair<CVector, CVector2>> p;
  for (int i = 0; i < o->nVertices; ++i) p.push_back({o->Vertices[i].Calc, o->Vertices[i].Map});
  return p;
}

TEST_F(MappingCommands, PlanarMappingBoundGivesSeveralObjectsOneSpace) {
  // Two boxes of side 2 touching along x = 1: the faces there share corners.
  AddWorld(Sample("left", 0));
  AddWorld(Sample("right", 2));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  Run(40221);
  int shared = 0;
  for (const auto& a : Placed(Scene.World[0]))
    for (const auto& b : Placed(Scene.World[1])) {
      const CVector d = a.first - b.first;
      if (fabsf(d.x) + fabsf(d.y) + fabsf(d.z) > 1e-5f) continue;
      ++shared;
      EXPECT_NEAR(a.second.x, b.second.x, 1e-6f);
      EXPECT_NEAR(a.second.y, b.second.y, 1e-6f);
    }
  EXPECT_GE(shared, 3);
  // Alone, the right box maps its own box: not the common space.
  EXPECT_NE(MappingOf(Scene.World[1]), Twin([](CObject3D* o) { o->PlanarMappingBound(); }, 2));

  // An object without vertices widens nothing.
  Reset();
  AddWorld(new CObject3D);
  AddWorld(Sample("right", 2));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
  Run(40221);
  const Mapping withEmpty = MappingOf(Scene.World[1]);
  Reset();
  AddWorld(Sample("right", 2));
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  Run(40221);
  EXPECT_EQ(withEmpty, MappingOf(Scene.World[0]));
}

TEST_F(MappingCommands, AutomaticMapper) {
  struct Case {
    const char* name;
    bool added, multiple;
  };
  const Case cases[] = {{"world", false, false}, {"added", true, false}, {"selected world", false, true},
                        {"selected added", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mapping expected;
    for (int pass = 0; pass < 2; ++pass) {
      Reset();
      CObject3D* o = Sample("a");
      c.added ? AddAdded(Sample("first")) : AddWorld(Sample("first"));
      c.added ? AddAdded(o) : AddWorld(o);
      TOGGLE_ADDED = c.added;
      TOGGLE_SELECTION = c.multiple;
      Scene.Focus = c.multiple ? 0 : 1;
      WorldObjectSelected[1] = 1;
      if (pass == 0) {
        c.added ? WorldMapperSingleA(1, 0.5f) : WorldMapperSingle(1, 0.5f);
        expected = MappingOf(o);
        ASSERT_NE(expected, Twin([](CObject3D*) {}));
        continue;
      }
      o->Modified = 0;
      Run(40157);
      EXPECT_EQ(MappingOf(o), expected);
      EXPECT_EQ(o->Modified, 1);
      EXPECT_EQ(Tooltip(), "OBJECT MAPPER");
      EXPECT_EQ(Log(), std::vector<std::string>{"MAPPER AUTOMATIC"});
    }
  }
  // No current object: the nothing-to-do message, then the tooltip.
  Reset();
  Run(40157);
  EXPECT_EQ(Message(), kNothingToDo);
  EXPECT_EQ(Tooltip(), "OBJECT MAPPER");
}

TEST_F(MappingCommands, OneObjectCommands) {
  struct Case {
    int id;
    const char* tooltip;  // "" for none
    Op op;
  };
  const Case cases[] = {
      {16428, "APPLY MAPPING CLOSE", [](CObject3D* o) { MappingInsideGroups(o, 0); }},
      {15711, "APPLY MAPPING ORIENTED", [](CObject3D* o) { OrientedBox(o); }},
      {15710, "APPLY MAPPING ORIENTED", [](CObject3D* o) { OrientedCyl(o, false); }},
      {15712, "APPLY MAPPING ORIENTED DEPTH", [](CObject3D* o) { OrientedCyli(o, 0, false); }},
      {15713, "APPLY MAPPING ORIENTED DEPTH", [](CObject3D* o) { OrientedCyli(o, 1, false); }},
      {16489, "APPLY MAPPING ORIENTED", [](CObject3D* o) { OrientedNorms(o); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    AddWorld(Sample("a"));
    Run(c.id);
    EXPECT_EQ(MappingOf(Scene.World[0]), Twin(c.op));
    EXPECT_EQ(Tooltip(), c.tooltip);
    EXPECT_TRUE(Log().empty());

    // Several objects: refused.
    Reset();
    AddWorld(Sample("a"));
    TOGGLE_SELECTION = 1;
    WorldObjectSelected[0] = 1;
    Run(c.id);
    EXPECT_EQ(Message(), kNothingToDo);
    EXPECT_EQ(MappingOf(Scene.World[0]), Twin([](CObject3D*) {}));

    // No current object: silence, but the oriented ones show their tooltip.
    Reset();
    Scene.Focus = 3;
    Run(c.id);
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Tooltip(), c.id == 16428 ? "" : c.tooltip);
  }
}

TEST_F(MappingCommands, OrientedCylindricalControlKeepsU) {
  struct Case {
    int id;
    Op op;
  };
  const Case cases[] = {
      {15710, [](CObject3D* o) { OrientedCyl(o, true); }},
      {15712, [](CObject3D* o) { OrientedCyli(o, 0, true); }},
      {15713, [](CObject3D* o) { OrientedCyli(o, 1, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    AddWorld(Sample("a"));
    SelectTwoFaces(Scene.World[0]);
    TabKeys[KEY_LCONTROL] = TabKeys[KEY_LSHIFT] = 1;
    Run(c.id);
    EXPECT_EQ(MappingOf(Scene.World[0]), Twin([&](CObject3D* o) {
                SelectTwoFaces(o);
                DissociateVerticesMappingSelected(o);
                c.op(o);
              }));
  }
}

// The mapping and the texture numbers of the faces.
std::vector<int> TextureNumbers(const CObject3D* o) {
  std::vector<int> n;
  for (int f = 0; f < o->nFaces; ++f) n.push_back(o->Faces[f].nT);
  return n;
}

TEST_F(MappingCommands, MappingDissociateGuideAndSign) {
  struct Case {
    const char* name;
    bool added, sphere;
    int status;
    float sign;
  };
  const Case cases[] = {
      {"world exterior: -1, grid", false, false, 2, -1},
      {"world empty: +1, grid", false, false, 0, 1},
      {"added, any value: +1", true, false, 2, 1},
      {"world exterior, Shift: open sphere", false, true, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* twin = Sample("twin");
    CObject3D* guide = new CObject3D;
    const float r = twin->CalculateRadius();
    c.sphere ? guide->OpenSphere3(2 * r, 6, 0) : guide->Grid(2 * r, 2 * r, 8);
    ASSERT_GE(CalculateDissociateMapping(twin, guide, c.sign, c.sphere ? 0 : 1), 0);
    const Mapping expected = MappingOf(twin);
    DeleteObject(twin);
    DeleteObject(guide);

    Reset();
    CObject3D* o = Sample("a");
    o->Status = c.status;
    c.added ? AddAdded(o) : AddWorld(o);
    TOGGLE_ADDED = c.added;
    TabKeys[KEY_LSHIFT] = c.sphere;
    Run(16330);
    EXPECT_EQ(MappingOf(o), expected);
    EXPECT_EQ(Tooltip(), "");
    EXPECT_TRUE(Log().empty());
  }
  Reset();
  AddWorld(Sample("a"));
  TOGGLE_SELECTION = 1;
  Run(16330);
  EXPECT_EQ(Message(), kNothingToDo);
}

TEST_F(MappingCommands, MappingForFormsFillsTheFirstFreeSlot) {
  struct Case {
    const char* name;
    bool shift;
    int used;  // slots 0 .. used - 1 taken
    int slot;  // the faces' texture afterwards; -1: as before (3)
  };
  const Case cases[] = {
      {"Shift: slot 2", true, 2, 2},
      {"no Shift: the layout alone", false, 2, -1},
      {"Shift, every slot taken", true, SCENE_SLOTS, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* o = Sample("a");
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 3;
    AddWorld(o);
    for (int s = 0; s < c.used; ++s) Scene.Textures[s].Present = 1;
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(16032);
    EXPECT_EQ(MappingOf(o), Twin([](CObject3D* t) { free(t->PlanarMappingBoundPaintingAvg(-1, -1)); }));
    EXPECT_EQ(TextureNumbers(o), std::vector<int>(o->nFaces, c.slot < 0 ? 3 : c.slot));
    if (c.slot >= 0) {
      EXPECT_EQ(Scene.Textures[c.slot].Width, 2048);
      EXPECT_EQ(Scene.Textures[c.slot].Height, 2048);
    } else if (c.used < SCENE_SLOTS) {
      EXPECT_EQ(Scene.Textures[c.used].Present, 0);
    }
    for (int s = 0; s < c.used; ++s) Scene.Textures[s].Present = 0;
    FreeTextureSlots();
  }
}

// "W H edges other N" for a picture of W x H whose pixels are black (edges,
// at least one) or texel (x, y) = (x, y, 5, 255) of the pattern (N others).
std::string PilSummary(const std::string& path) {
  const std::string command =
      "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGBA'); "
      "w, h = im.size; p = im.load(); "
      "black = sum(1 for y in range(h) for x in range(w) if p[x, y][:3] == (0, 0, 0)); "
      "other = sum(1 for y in range(h) for x in range(w) if p[x, y][:3] != (0, 0, 0) and p[x, y] != (x, y, 5, 255)); "
      "print(w, h, 'edges' if black else 'none', 'other', other)\" " + path;
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char line[256];
    while (fgets(line, sizeof line, f)) out += line;
    pclose(f);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST_F(MappingCommands, MappingForPaintingWritesEdgePicturesWithShift) {
  TempDir folder;
  char kept[sizeof current_path];
  memcpy(kept, current_path, sizeof kept);
  snprintf(current_path, sizeof current_path, "%s", folder.path.c_str());
  for (const bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    Reset();
    PatternTexture(5, 16, 16, 255);
    CObject3D* o = Sample("a");
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 5;
    AddWorld(o);
    TabKeys[KEY_LSHIFT] = shift;
    Run(270);
    EXPECT_EQ(MappingOf(o), Twin([](CObject3D* t) { t->PlanarMappingBoundPainting(-1, -1); }));
    EXPECT_EQ(folder.Files(), shift ? std::vector<std::string>{"mapping_edges_5.png"} : std::vector<std::string>{});
    FreeTextureSlots();
  }
  // Read back by PIL: the texture's own texels, and black edges over them.
  ASSERT_EQ(system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1"), 0) << "install python3-pil";
  EXPECT_EQ(PilSummary(folder.File("mapping_edges_5.png")), "16 16 edges other 0");

  // A write that fails leaves the picture there before as it was, and no other file.
  const std::vector<unsigned char> old = {'o', 'l', 'd'};
  WriteBytes(folder.File("mapping_edges_5.png"), old);
  PatternTexture(5, 64, 64, 255);
  WithFileSizeLimit(16, [] { Run(270); });
  EXPECT_EQ(ReadBytes(folder.File("mapping_edges_5.png")), old);
  EXPECT_EQ(folder.Files(), std::vector<std::string>{"mapping_edges_5.png"});
  memcpy(current_path, kept, sizeof kept);
}

}  // namespace
