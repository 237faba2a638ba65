// The light slots that the box pass gives world and added objects: the nearest
// lights of the table, the day light of exterior objects, and the world-light
// slots an added object takes from the world object it stands in.
#include <gtest/gtest.h>
#include <math.h>

#include <array>
#include <vector>

#include "render/api.h"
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
      q->Renderer = api;
    }
  }
};

TEST_F(BoxesLights, WorldObjectsTakeTheirNearestLights) {
  const Piece room{{0, 0, 0}, 4, 0}, outside{{0, 0, 0}, 4, 2};
  // Distances 1, 10, 3, 30, 20, 7, 50 from the origin.
  const auto seven = AlongX({1.5f, 10.5f, 3.5f, 30.5f, 20.5f, 7.5f, 50.5f});
  const Case cases[] = {
      {"six nearest of seven", {room}, {}, seven, {{0, 2, 5, 1, 4, 3}}, {}, {}, {}},
      {"exterior: the day light, then five", {outside}, {}, seven, {{-666, 0, 2, 5, 1, 4}}, {}, {}, {}},
      {"fewer lights than slots", {room}, {}, AlongX({5.5f, 2.5f}), {{1, 0, -1, -1, -1, -1}}, {}, {}, {}},
      {"exterior with fewer lights", {outside}, {}, AlongX({5.5f, 2.5f}), {{-666, 1, 0, -1, -1, -1}}, {}, {}, {}},
      {"no lights", {room}, {}, {}, {kNone}, {}, {}, {}},
      {"exterior without lights", {outside}, {}, {}, {{-666, -1, -1, -1, -1, -1}}, {}, {}, {}},
      // 2.7 and 2.3 both count 2: the table order stays.
      {"same integer distance", {room}, {}, AlongX({2.7f, 2.3f}), {{0, 1, -1, -1, -1, -1}}, {}, {}, {}},
      // The exchange sort: 5, 5, 1 ends as lights 2, 1, 0.
      {"exchange sort of equals", {room}, {}, AlongX({5.5f, 5.2f, 1.5f}), {{2, 1, 0, -1, -1, -1}}, {}, {}, {}},
      {"only the first fifteen are ranked", {room}, {}, SixteenLights(), {{0, 1, 2, 3, 4, 5}}, {}, {}, {}},
      // Distances beyond 32767 count 32767 (no wrap to a small or negative one),
      // and so does a light at an undefined position.
      {"far lights count 32767", {room}, {}, AlongX({40000.5f, 33000.5f, 100.5f}), {{2, 1, 0, -1, -1, -1}}, {}, {}, {}},
      {"undefined position", {room}, {}, AlongX({NAN, 5.5f}), {{1, 0, -1, -1, -1, -1}}, {}, {}, {}},
      // Ranges play no part: a light far beyond its range is still taken.
      {"out of range", {room}, {}, AlongX({40.5f}, 1), {{0, -1, -1, -1, -1, -1}}, {}, {}, {}},
      {"each object its own", {room, {{20, 0, 0}, 4, 0}}, {}, AlongX({1.5f, 18.5f}),
       {{0, 1, -1, -1, -1, -1}, {1, 0, -1, -1, -1, -1}}, {}, {}, {}},
  };
  RunAll(cases);
}

TEST_F(BoxesLights, AddedObjectsTakeTheDayLightNearestLightsAndTheirGroundsSlots) {
  const Piece room{{0, 0, 0}, 10, 0}, terrain{{0, 0, 0}, 40, 2};
  const Piece chair{{4, 0, 0}, 1, 0}, exteriorChair{{4, 0, 0}, 1, 2};
  const Piece bigFar{{500, 0, 0}, 60, 0}, smallFar{{500, 0, 0}, 20, 0};  // radii 52 and 17
  const Six roomSlots{2, 0, 1, -1, -1, -1}, chairSlots{1, 2, 0, -1, -1, -1};
  const Six chairDay{-666, 1, 2, 0, -1, -1};
  const Three fromRoom{2, 0, 1}, none{-1, -1, -1};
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
      {"on exterior ground", {terrain}, {chair}, kRoomLights, {{-666, 2, 0, 1, -1, -1}}, {chairDay}, {0},
       {{-666, 2, 0}}},
      {"no lights", {room}, {chair}, {}, {kNone}, {kNone}, {0}, {none}},
      {"no lights, day light", {terrain}, {chair}, {}, {{-666, -1, -1, -1, -1, -1}},
       {{-666, -1, -1, -1, -1, -1}}, {0}, {{-666, -1, -1}}},
      {"only the first fifteen are ranked", {}, {{{0, 0, 0}, 1, 0}}, SixteenLights(), {}, {{0, 1, 2, 3, 4, 5}},
       {-1}, {none}},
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

}  // namespace
