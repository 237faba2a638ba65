// The light slots that the box pass gives world and added objects: world
// objects rank the lights by link steps from each light's room, added objects
// by distance; the day light of exterior objects, and the world-light slots an
// added object takes from the world object it stands in.
#include <gtest/gtest.h>
#include <math.h>

#include <array>
#include <vector>

#include "mesh/builder/builder.h"
#include "render/api.h"
#include "scene/lighting/bounds.h"
#include "scene/lighting/lightbsp.h"
#include "tests/support/light_scenes.h"
#include "../scene_fixture.h"

namespace {

struct Piece {
  CVector at;
  float side;
  int status;
};

struct Lamp {
  CVector at;
  float range;
};

using Six = std::array<int, 6>;
using Three = std::array<int, 3>;
const Six kNone{-1, -1, -1, -1, -1, -1};

struct Case {
  const char* what;
  std::vector<Piece> world, added;
  std::vector<Lamp> lights;
  std::vector<Six> worldSlots;   // slots 0 to 5 of each world object
  std::vector<Six> addedSlots;   // added-light slots 0 to 5 of each added object
  std::vector<int> grounds;      // world object under each added object
  std::vector<Three> carried;    // world-light slots 0 to 2 of each added object
  std::vector<std::pair<int, int>> links = {};  // between world objects
};

// Lights along x from the origin; distances are cut to integers.
std::vector<Lamp> AlongX(std::initializer_list<float> xs, float range = 100) {
  std::vector<Lamp> v;
  for (float x : xs) v.push_back(Lamp{CVector{x, 0, 0}, range});
  return v;
}

// Sixteen lights: the first fifteen far away in table order, the last nearest.
std::vector<Lamp> SixteenLights() {
  std::vector<Lamp> v;
  for (int i = 0; i < 15; ++i) v.push_back(Lamp{CVector{100.5f + i, 0, 0}, 50});
  v.push_back(Lamp{CVector{0.5f, 0, 0}, 50});
  return v;
}

// Lights around a room at the origin holding an added object at (4, 0, 0):
// light 0 is 4 from the room and 8 from the object, light 1 5.3 and 3.5,
// light 2 1.5 and 4.3; from (500, 0, 0) they are 504, 496 and 500.
const std::vector<Lamp> kRoomLights{{{-4, 0, 0}, 10}, {{4, 0, 3.5f}, 2}, {{0, 0, 1.5f}, 0.5f}};

class BoxesLights : public RenderedSceneTest {
 protected:
  void Build(const Case& c) {
    for (const Piece& p : c.world) {
      CObject3D* o = MakeCube("world", p.side);
      o->Coo = p.at;
      o->Status = p.status;
      o->Calculate();
      AddWorld(o);
    }
    for (const Piece& p : c.added) {
      CObject3D* o = MakeCube("added", p.side);
      o->Coo = p.at;
      o->Status = p.status;
      AddAdded(o);
    }
    for (const auto& l : c.links) {
      q->worldAdjacency[l.first][q->worldAdjacencyCount[l.first]++] = (short)l.second;
      q->worldAdjacency[l.second][q->worldAdjacencyCount[l.second]++] = (short)l.first;
    }
    for (int i = 0; i < (int)c.lights.size(); ++i)
      api->SetLightPoint(i, c.lights[i].at, 1, 1, 1, 1, c.lights[i].range);
    q->nbLights = (int)c.lights.size();
    // Stale slot values from before the pass must not survive it.
    for (int i = 0; i < q->nbWorld; ++i)
      for (int& s : q->World[i]->Properties) s = 99;
    for (int i = 0; i < q->nbAdded; ++i)
      for (int& s : q->Added[i]->Properties) s = 99;
  }
  static Six Slots(const CObject3D* o, int first) {
    Six s;
    for (int k = 0; k < 6; ++k) s[k] = o->Properties[first + k];
    return s;
  }
  // Every slot beyond those the pass fills stays empty.
  static void ExpectEmptyFrom(const CObject3D* o, int world, int added, const char* what) {
    for (int k = world; k < 16; ++k) EXPECT_EQ(o->Properties[k], -1) << what << " world slot " << k;
    for (int k = 16 + added; k < 32; ++k) EXPECT_EQ(o->Properties[k], -1) << what << " slot " << k;
  }
  void Check(const Case& c) {
    ASSERT_EQ(q->nbWorld, (int)c.worldSlots.size()) << c.what;
    ASSERT_EQ(q->nbAdded, (int)c.addedSlots.size()) << c.what;
    for (int i = 0; i < q->nbWorld; ++i) {
      const CObject3D* o = q->World[i];
      EXPECT_EQ(Slots(o, 0), c.worldSlots[i]) << c.what << " world " << i;
      ExpectEmptyFrom(o, 6, 0, c.what);
    }
    for (int i = 0; i < q->nbAdded; ++i) {
      const CObject3D* o = q->Added[i];
      EXPECT_EQ(Slots(o, 16), c.addedSlots[i]) << c.what << " added " << i;
      EXPECT_EQ(q->AddedGround[i], c.grounds[i]) << c.what << " added " << i;
      EXPECT_EQ(o->Status4, c.grounds[i]) << c.what << " added " << i;
      const Three carried{o->Properties[0], o->Properties[1], o->Properties[2]};
      EXPECT_EQ(carried, c.carried[i]) << c.what << " added " << i;
      ExpectEmptyFrom(o, 3, 6, c.what);
    }
  }
  // Each case on an emptied scene.
  template <size_t N>
  void RunAll(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      Build(c);
      q->Boxes(-1);
      Check(c);
      EmptyScene(q);
      memset(q->worldAdjacencyCount, 0, 16);
      q->Renderer = api;
    }
  }
};

// Rooms of side 4 along x, ten apart; a light in room k sits at x = 10 k + 0.5.
std::vector<Piece> Rooms(int n, int status = 0) {
  std::vector<Piece> v;
  for (int k = 0; k < n; ++k) v.push_back(Piece{{10.0f * k, 0, 0}, 4, status});
  return v;
}
std::vector<std::pair<int, int>> Chain(int n) {
  std::vector<std::pair<int, int>> v;
  for (int k = 0; k + 1 < n; ++k) v.push_back({k, k + 1});
  return v;
}
// Fifteen lights in room 1, then one in room 0.
std::vector<Lamp> FifteenNextDoor() {
  std::vector<Lamp> v(15, Lamp{{10.5f, 0, 0}, 5});
  v.push_back(Lamp{{0.5f, 0, 0}, 5});
  return v;
}

TEST_F(BoxesLights, WorldObjectsRankLightsByLinkStepsFromTheirRooms) {
  const Six none = kNone, day{-666, -1, -1, -1, -1, -1};
  // Exterior pieces at 0 and 2.5 overlap (not linked); E1 links to room R2 at 10.
  const std::vector<Piece> overlap{{{0, 0, 0}, 4, 2}, {{2.5f, 0, 0}, 4, 2}, {{10, 0, 0}, 4, 0}};
  // A large exterior piece E, an empty room R far off, a plain piece N at the light.
  const std::vector<Piece> hosts{{{0, 0, 0}, 40, 2}, {{100, 0, 0}, 4, 0}, {{5, 0, 0}, 1, 1}};
  const Case cases[] = {
      // Lights in rooms 3, 0, 1, 2 of a chain; equal steps keep the exchange sort's order.
      {"four rooms in a chain", Rooms(4), {}, AlongX({30.5f, 0.5f, 10.5f, 20.5f}),
       {{1, 2, 3, 0, -1, -1}, {2, 1, 3, 0, -1, -1}, {3, 2, 0, 1, -1, -1}, {0, 3, 2, 1, -1, -1}}, {}, {}, {},
       Chain(4)},
      {"exterior rooms: the day light, then five", Rooms(2, 2), {}, AlongX({10.5f, 0.5f, 0.2f, 0.3f, 0.4f, 0.6f}),
       {{-666, 1, 2, 3, 4, 5}, {-666, 0, 1, 2, 3, 4}}, {}, {}, {}, Chain(2)},
      // Four link steps reach room 4, not room 5.
      {"beyond four steps", Rooms(6), {}, AlongX({0.5f}),
       {{0, -1, -1, -1, -1, -1}, {0, -1, -1, -1, -1, -1}, {0, -1, -1, -1, -1, -1}, {0, -1, -1, -1, -1, -1},
        {0, -1, -1, -1, -1, -1}, none},
       {}, {}, {}, Chain(6)},
      {"unlinked rooms", Rooms(2), {}, AlongX({0.5f}), {{0, -1, -1, -1, -1, -1}, none}, {}, {}, {}},
      {"exterior out of reach", {{{0, 0, 0}, 4, 0}, {{10, 0, 0}, 4, 2}}, {}, AlongX({0.5f}),
       {{0, -1, -1, -1, -1, -1}, day}, {}, {}, {}},
      {"no lights", Rooms(1), {}, {}, {none}, {}, {}, {}},
      {"exterior without lights", Rooms(1, 2), {}, {}, {day}, {}, {}, {}},
      // An object reached without a link path counts 100 steps.
      {"overlapping exterior pieces", overlap, {}, AlongX({0, 10}),
       {{-666, 0, 1, -1, -1, -1}, {-666, 1, 0, -1, -1, -1}, {1, -1, -1, -1, -1, -1}}, {}, {}, {}, {{1, 2}}},
      // Sixteen lights reach room 0; the first fifteen, one step away, are its
      // candidates and the nearer sixteenth is not.
      {"only the first fifteen are ranked", Rooms(2), {}, FifteenNextDoor(),
       {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}}, {}, {}, {}, Chain(2)},
      // An exterior piece holding the light and linked to an empty room is its
      // host ahead of the nearest piece; without the link the nearest one is.
      {"exterior host linked to a room", hosts, {}, AlongX({5}),
       {{-666, 0, -1, -1, -1, -1}, {0, -1, -1, -1, -1, -1}, none}, {}, {}, {}, {{0, 1}}},
      {"nearest host", hosts, {}, AlongX({5}), {day, none, {0, -1, -1, -1, -1, -1}}, {}, {}, {}},
  };
  RunAll(cases);
}

TEST_F(BoxesLights, AddedObjectsTakeTheDayLightNearestLightsAndTheirGroundsSlots) {
  const Piece room{{0, 0, 0}, 10, 0}, terrain{{0, 0, 0}, 40, 2};
  const Piece chair{{4, 0, 0}, 1, 0}, exteriorChair{{4, 0, 0}, 1, 2};
  const Piece bigFar{{500, 0, 0}, 60, 0}, smallFar{{500, 0, 0}, 20, 0};  // radii 52 and 17
  // Every light in the room is zero steps from it: table order.
  const Six roomSlots{0, 1, 2, -1, -1, -1}, chairSlots{1, 2, 0, -1, -1, -1};
  const Six chairDay{-666, 1, 2, 0, -1, -1};
  const Three fromRoom{0, 1, 2}, none{-1, -1, -1};
  const Case cases[] = {
      {"in a room, by its own distances", {room}, {chair}, kRoomLights, {roomSlots}, {chairSlots}, {0}, {fromRoom}},
      {"exterior added object beside small ones: no day light", {room}, {exteriorChair, smallFar}, kRoomLights,
       {roomSlots}, {chairSlots, chairSlots}, {0, -1}, {fromRoom, none}},
      {"exterior added object beside one of radius above 32", {room}, {exteriorChair, bigFar}, kRoomLights,
       {roomSlots}, {chairDay, chairDay}, {0, -1}, {fromRoom, none}},
      {"a large object alone, no exterior one", {room}, {chair, bigFar}, kRoomLights, {roomSlots},
       {chairSlots, chairSlots}, {0, -1}, {fromRoom, none}},
      {"no world objects, an exterior added object", {}, {exteriorChair}, kRoomLights, {}, {chairDay}, {-1}, {none}},
      {"no world objects, interior ones only", {}, {chair}, kRoomLights, {}, {chairSlots}, {-1}, {none}},
      // An exterior world object: the day light for every added object, and its
      // ground slots carry it.
      {"on exterior ground", {terrain}, {chair}, kRoomLights, {{-666, 0, 1, 2, -1, -1}}, {chairDay}, {0},
       {{-666, 0, 1}}},
      {"no lights", {room}, {chair}, {}, {kNone}, {kNone}, {0}, {none}},
      {"no lights, day light", {terrain}, {chair}, {}, {{-666, -1, -1, -1, -1, -1}},
       {{-666, -1, -1, -1, -1, -1}}, {0}, {{-666, -1, -1}}},
      {"only the first fifteen are ranked", {}, {{{0, 0, 0}, 1, 0}}, SixteenLights(), {}, {{0, 1, 2, 3, 4, 5}},
       {-1}, {none}},
      // Far from every light, the nearest of them still.
      {"far from every light", {}, {{{900, 0, 0}, 1, 0}}, AlongX({1.5f, 10.5f, 3.5f}), {}, {{1, 2, 0, -1, -1, -1}},
       {-1}, {none}},
      // Distances beyond 32767 count 32767 (no wrap to a small or negative one),
      // and so does a light at an undefined position.
      {"far lights count 32767", {}, {{{0, 0, 0}, 1, 0}}, AlongX({40000.5f, 33000.5f, 100.5f}), {},
       {{2, 1, 0, -1, -1, -1}}, {-1}, {none}},
      {"undefined position", {}, {{{0, 0, 0}, 1, 0}}, AlongX({NAN, 5.5f}), {}, {{1, 0, -1, -1, -1, -1}}, {-1},
       {none}},
  };
  RunAll(cases);
}

// Without an interface there is no light table: every slot empty, the exterior
// object's day light kept.
TEST_F(BoxesLights, NoInterfaceNoLights) {
  const Case c{"no interface", {{{0, 0, 0}, 10, 2}}, {{{4, 0, 0}, 1, 0}}, kRoomLights,
               {{-666, -1, -1, -1, -1, -1}}, {{-666, -1, -1, -1, -1, -1}}, {0}, {{-666, -1, -1}}};
  Build(c);
  q->Renderer = nullptr;
  q->Boxes(-1);
  q->Renderer = api;
  Check(c);
}

// Three rooms in a chain, a light in each: every room ranks its own light
// first, then by link steps; an added object in the middle room carries that
// room's first three slots.
TEST_F(BoxesLights, ThreeLinkedRooms) {
  struct Row {
    const char* what;
    int exteriorRoom;  // -1 none
    std::vector<Six> rooms;
    Six chair;  // distances 10, 3 and 10; the day light beside an exterior world object
  } rows[] = {
      {"rooms", -1, {{0, 1, 2, -1, -1, -1}, {1, 0, 2, -1, -1, -1}, {2, 1, 0, -1, -1, -1}}, {1, 0, 2, -1, -1, -1}},
      {"the last room exterior", 2, {{0, 1, 2, -1, -1, -1}, {1, 0, 2, -1, -1, -1}, {-666, 2, 1, 0, -1, -1}},
       {-666, 1, 0, 2, -1, -1}},
  };
  for (const Row& r : rows) {
    lightscenes::BuildChainScene(q, api);
    ASSERT_EQ(q->nbWorld, 3);
    if (r.exteriorRoom >= 0) q->World[r.exteriorRoom]->Status = 2;
    CObject3D* chair = MakeCube("chair", 1);
    chair->Coo = CVector{10, 1, 0};
    AddAdded(chair);
    q->Boxes();
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Slots(q->World[k], 0), r.rooms[k]) << r.what << " room " << k;
      ExpectEmptyFrom(q->World[k], 6, 0, r.what);
    }
    EXPECT_EQ(q->AddedGround[0], 1) << r.what;
    EXPECT_EQ(Slots(chair, 16), r.chair) << r.what;
    EXPECT_EQ((Three{chair->Properties[0], chair->Properties[1], chair->Properties[2]}), (Three{1, 0, 2})) << r.what;
    ExpectEmptyFrom(chair, 3, 6, r.what);
    EmptyScene(q);
    memset(q->worldAdjacencyCount, 0, 16);
    q->Renderer = api;
  }

  // The six best lights around each room, by link depth then distance, for
  // lights whose shadow trees name their rooms.
  lightscenes::BuildChainScene(q, api);
  for (int k = 0; k < 3; ++k) {
    q->BSPLights[k] = new CBSPLight;
    q->BSPLights[k]->LightObject = k;
  }
  const Six best[3] = {{0, 1, 2, -1, -1, -1}, {1, 0, 2, -1, -1, -1}, {2, 1, 0, -1, -1, -1}};
  for (int k = 0; k < 3; ++k) {
    int out[6];
    q->TabLight(k, out);
    EXPECT_EQ((Six{out[0], out[1], out[2], out[3], out[4], out[5]}), best[k]) << "room " << k;
  }
  memset(q->worldAdjacencyCount, 0, 16);
}

// The added pass alone (after a command made objects from first on), the
// finishing of one added object from its recorded list, and what the whole
// pass does besides the slots.
TEST_F(BoxesLights, AddedPassAloneAndTheWholePassAround) {
  // Two far pieces, then the room (index 2) holding both chairs; a light by
  // the first chair.
  Build(Case{"", {{{500, 0, 0}, 4, 0}, {{-500, 0, 0}, 4, 0}, {{0, 0, 0}, 10, 0}},
              {{{-2, 0, 0}, 1, 0}, {{3, 0, 0}, 1, 0}}, AlongX({-1.5f, 3.5f, 40.5f}), {}, {}, {}, {}});
  q->Boxes();
  EXPECT_EQ(q->AddedGround[0], 2);
  EXPECT_EQ(Slots(q->Added[0], 16), (Six{0, 1, 2, -1, -1, -1}));
  q->Added[0]->Properties[10] = 1;  // an unshadowed switch
  q->Added[1]->Properties[10] = 1;
  q->Added[1]->Coo = CVector{500, 0, 0};  // moved into the first far piece
  q->BoxesAdded(1);
  EXPECT_EQ(q->AddedGround[0], 2);  // objects before the first keep their ground
  EXPECT_EQ(q->AddedGround[1], 0);
  EXPECT_EQ(Slots(q->Added[1], 16), (Six{2, 1, 0, -1, -1, -1}));
  EXPECT_EQ(q->Added[1]->Properties[10], 1);  // not reset
  q->Boxes();
  EXPECT_EQ(q->Added[0]->Properties[10], -1);
  EmptyScene(q);
  q->Renderer = api;

  // The day light: the whole pass gives it beside an exterior world object, the
  // added pass alone only without world objects; never the finishing of one.
  Build(Case{"", {{{0, 0, 0}, 40, 2}}, {{{4, 0, 0}, 1, 0}}, kRoomLights, {}, {}, {}, {}});
  q->Boxes();
  EXPECT_EQ(Slots(q->Added[0], 16), (Six{-666, 1, 2, 0, -1, -1}));
  q->AddAddedToScene(0);
  EXPECT_EQ(Slots(q->Added[0], 16), (Six{1, 2, 0, -1, -1, -1}));
  q->BoxesAdded(0);
  EXPECT_EQ(Slots(q->Added[0], 16), (Six{1, 2, 0, -1, -1, -1}));
  q->AddAddedToScene(7);  // not an added object: nothing
  EmptyScene(q);
  q->Renderer = api;
  Build(Case{"", {}, {{{4, 0, 0}, 1, 0}}, kRoomLights, {}, {}, {}, {}});
  q->BoxesAdded(0);
  EXPECT_EQ(Slots(q->Added[0], 16), (Six{-666, 1, 2, 0, -1, -1}));
  EmptyScene(q);
  q->Renderer = api;

  // The whole pass: the scene's generator released, added objects' third
  // auxiliary meshes deleted, emitting faces flagged, and a world object with a
  // bone tree standing in the room takes its ground's first three slots.
  Build(Case{"", {{{500, 0, 0}, 1, 1}, {{0, 0, 0}, 10, 0}, {{1, 0, 0}, 1, 1}}, {{{4, 0, 0}, 1, 0}}, kRoomLights, {},
             {}, {}, {}});
  q->Generator = NewGenerator(4, 4);
  q->Added[0]->child3 = MakeCube("aux", 1);
  q->Textures[7].Present = 1;
  q->Textures[7].TextureKind = 2;
  q->World[0]->Faces[3].nT = 7;
  int tree = 0;
  q->WorldTrees[2] = reinterpret_cast<CTree*>(&tree);
  q->Boxes();
  q->WorldTrees[2] = nullptr;
  EXPECT_EQ(q->Generator, nullptr);
  EXPECT_EQ(q->Added[0]->child3, nullptr);
  EXPECT_EQ(q->World[0]->EmissiveFaces, 1);
  EXPECT_EQ(q->World[1]->EmissiveFaces, 0);
  EXPECT_EQ(q->WorldGather[2], 1);
  EXPECT_EQ((Three{q->World[2]->Properties[0], q->World[2]->Properties[1], q->World[2]->Properties[2]}),
            (Three{0, 1, 2}));
  EXPECT_EQ(Slots(q->World[0], 0), kNone);  // out of every light's reach
  q->Textures[7].Present = 0;
  q->Textures[7].TextureKind = 0;
}

// The ground of a point ignores animated world objects and those with a bone
// tree.
TEST_F(BoxesLights, GroundIgnoresAnimatedAndBoneTreeObjects) {
  Build(Case{"", {{{0, 0, 0}, 20, 0}, {{0, 0, 0}, 10, 0}, {{0, 0, 0}, 4, 0}}, {}, {}, {}, {}, {}, {}});
  for (int i = 0; i < 3; ++i) scenebounds::WorldBox(q->World[i]);
  int tree = 0;
  struct Row {
    const char* what;
    int animated, boned;  // -1 none
    int ground;
  } rows[] = {
      {"the highest top among equals", -1, -1, 0},
      {"the largest animated", 0, -1, 1},
      {"the largest animated, the next with a bone tree", 0, 1, 2},
      {"the largest animated, the smallest with a bone tree", 0, 2, 1},
  };
  for (const Row& r : rows) {
    if (r.animated >= 0) q->World[r.animated]->nKeys = 1;
    if (r.boned >= 0) q->WorldTrees[r.boned] = reinterpret_cast<CTree*>(&tree);
    EXPECT_EQ(q->WO_w_added(CVector{0.5f, 0.5f, 0.5f}), r.ground) << r.what;
    for (int i = 0; i < 3; ++i) {
      q->World[i]->nKeys = 0;
      q->WorldTrees[i] = nullptr;
    }
  }
}

}  // namespace
