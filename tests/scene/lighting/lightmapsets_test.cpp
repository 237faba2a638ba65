// Light-map sets: the default maps, reservation and numbering, size classes and
// fitted coordinates, resampling, the upload in reservation order and its faults.
#include "lightmaps_fixture.h"

namespace {

using Texels = std::vector<unsigned char>;

Texels Flat(int texels, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
  Texels t;
  for (int i = 0; i < texels; ++i) t.insert(t.end(), {r, g, b, a});
  return t;
}

class LightmapSets : public LightmapScene {
 protected:
  // Three objects with 2, 1 and 3 light-map indices (quads of 2, 4 and 7 units:
  // quarter, half and full maps), and one without light maps between them.
  void ThreeObjects() {
    const CVector x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    AddWorld(MakeQuads("a", {{{0, 0, 0}, 2 * x, 2 * y}, {{10, 0, 0}, 4 * y, 4 * z}}));
    AddWorld(MakeQuads("off", {{{0, 0, 0}, 2 * x, 2 * y}}));
    q->WorldLightingMode[1] = 1;
    AddWorld(MakeQuads("b", {{{0, 0, 0}, 7 * x, 7 * y}}));
    AddWorld(MakeQuads("c", {{{0, 0, 0}, 4 * x, 4 * y}, {{10, 0, 0}, 2 * y, 2 * z}, {{0, 10, 0}, 7 * z, 7 * x}}));
  }
  void TearDown() override {
    q->WorldLightingMode[1] = 0;
    LightmapScene::TearDown();
  }
  // Face number and class of every face, for comparing runs.
  std::vector<float> Layout() const {
    std::vector<float> out;
    for (int i = 0; i < q->nbWorld; ++i)
      for (int f = 0; f < q->World[i]->nFaces; ++f) {
        const CFace& c = q->World[i]->Faces[f];
        out.insert(out.end(), {(float)c.nL, (float)c.nLV, q->World[i]->Vertices[c.v0].coef,
                               q->World[i]->Vertices[c.v0].Map2.x, q->World[i]->Vertices[c.v2].Map2.y});
      }
    return out;
  }
};

TEST_F(LightmapSets, DefaultMapsAndTheNextNumber) {
  q->Ambient.Init(0.5f, 0.25f, 1.0f, 1.0f);
  q->UnderwaterColor.Init(0.5f, 1.0f, 0.5f, 1.0f);
  q->AmbientSecond.Init(0.2f, 0.4f, 0.6f, 1.0f);
  q->LightmapGroupCounter = 99;
  q->InitLightmaps();
  EXPECT_EQ(q->LightmapGroupCounter, 8);
  ASSERT_EQ(Maps(), 8);
  const int t = 16 * 16;
  const Texels want[8] = {Flat(t, 127, 63, 255, 255), Flat(t, 63, 63, 127, 255), Flat(t, 127, 127, 0, 255),
                          Flat(t, 51, 102, 153, 255), Flat(t, 0, 0, 0, 0),        Flat(t, 0, 0, 0, 0),
                          Flat(t, 0, 0, 0, 0),        Flat(t, 0, 0, 0, 0)};
  for (int m = 0; m < 8; ++m) {
    EXPECT_EQ(Map(m)->cellsX, 4) << m;
    EXPECT_EQ(Bytes(m), want[m]) << m;
  }
  // Without the default maps: the cache's first map alone.
  q->InitLightmapsLoad();
  EXPECT_EQ(Maps(), 1);
}

TEST_F(LightmapSets, SizesTheAtlasRefusesAreClampedToTheNearestItTakes) {
  const struct {
    int size, want;
  } rows[] = {{-5, 4}, {0, 4}, {1, 4}, {2, 4}, {5, 4}, {6, 4}, {7, 8}, {12, 8}, {20, 16},
              {24, 16}, {32, 32}, {100, 128}, {128, 128}, {200, 128}, {1 << 30, 128}};
  for (const auto& r : rows) {
    q->LightmapSize = r.size;
    q->InitLightmaps();
    EXPECT_EQ(q->LightmapSize, r.want) << r.size;
    EXPECT_EQ(SIZE_LIGHTMAPS, r.want) << r.size;
    EXPECT_EQ(Maps(), 8) << r.size;  // the atlas took the default maps
  }
}

TEST_F(LightmapSets, ReservationNumbersInTableOrder) {
  ThreeObjects();
  q->InitLightmaps();
  q->World[1]->Faces[0].nL = 77;
  for (int i = 0; i < 4; ++i) q->CreateLightmapWorldObject1(i);
  EXPECT_EQ(q->LightmapGroupCounter, 8 + 8 * 6);
  EXPECT_EQ(q->WorldLightGroup[0][0], 8);
  EXPECT_EQ(q->WorldLightGroup[0][1], 2);
  EXPECT_EQ(q->WorldLightGroup[2][0], 24);
  EXPECT_EQ(q->WorldLightGroup[3][0], 32);
  EXPECT_EQ(q->WorldLightGroup[3][1], 3);
  EXPECT_EQ(q->WorldLightGroup[1][1], 0);  // no light maps: nothing reserved
  EXPECT_EQ(q->WorldLightmapRecords[1], nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q->World[i]->Properties[6] | q->World[i]->Properties[7] | q->World[i]->Properties[8], 0);
}

// A list reserved on threads: the numbers, records, tags and coordinates of
// the same reservations made one by one, with entries repeated, without light
// maps and outside the table.
TEST_F(LightmapSets, ReservationOnThreadsIsThatOfOneAtATime) {
  const int list[] = {3, 0, 2, 1, 0, -1, SCENE_OBJECTS, 3, 2};
  const int n = (int)(sizeof list / sizeof list[0]);
  auto state = [&] {
    std::vector<float> out{(float)q->LightmapGroupCounter};
    for (int i = 0; i < q->nbWorld; ++i) {
      const CObject3D* o = q->World[i];
      out.insert(out.end(), {(float)q->WorldLightGroup[i][0], (float)q->WorldLightGroup[i][1],
                             (float)o->Properties[6], (float)o->Properties[7], (float)o->Properties[8]});
      int h = 0;
      for (int f = 0; f < o->nFaces; ++f) {
        out.push_back((float)o->Faces[f].tag);
        h = std::max(h, o->Faces[f].tag);
      }
      for (int v = 0; v < o->nVertices; ++v) out.insert(out.end(), {o->Vertices[v].Map2.x, o->Vertices[v].Map2.y});
      const CVector* rec = q->WorldLightmapRecords[i];
      out.push_back(rec ? 1.0f : 0.0f);
      for (int k = 0; rec && k < 6 * (h + 1); ++k) out.insert(out.end(), {rec[k].x, rec[k].y, rec[k].z});
    }
    return out;
  };
  std::vector<float> once;
  for (int workers : {0, 2, 4, 8}) {
    SCOPED_TRACE(workers);
    ThreeObjects();
    q->InitLightmaps();
    for (int i = 0; i < q->nbWorld; ++i) q->World[i]->Properties[6] = 5;
    if (workers == 0) {
      for (int i : list) q->CreateLightmapWorldObject1(i);
      once = state();
    } else {
      q->CreateLightmapWorldObjects1(list, n, workers);
      EXPECT_EQ(state(), once);
    }
    EmptyScene(q);
    q->Renderer = api;
  }
  EXPECT_EQ(once[0], 8 + 2 * 8 * 6);  // every object reserved twice
}

// Sets 8, 16 | 24 | 32, 40, 48, the upload's numbers equal to the faces', one
// thread or the pool, with the same texels.
TEST_F(LightmapSets, UploadNumbersMatchTheFacesThreadedAndNot) {
  const int sets[4][3] = {{8, 16, -1}, {-1, -1, -1}, {24, -1, -1}, {32, 40, 48}};
  const int cells[4][3] = {{1, 2, 0}, {0, 0, 0}, {4, 0, 0}, {2, 1, 4}};
  std::vector<float> layouts[2];
  std::vector<Texels> texels[2];
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ThreeObjects();
    q->World[1]->Faces[0].nL = q->World[1]->Faces[1].nL = 77;
    q->InitLightmaps();
    if (run == 0) {
      for (int i = 0; i < 4; ++i) q->CreateLightmapWorldObject(i);
    } else {
      RunPool(2);
    }
    ASSERT_EQ(Maps(), 56);
    for (int i = 0; i < 4; ++i) {
      const CObject3D* o = q->World[i];
      for (int f = 0; f < o->nFaces; ++f) {
        const int n = f / 2;  // each quad is one index
        if (i == 1) {
          EXPECT_EQ(o->Faces[f].nL, 77);
          continue;
        }
        EXPECT_EQ(o->Faces[f].nL, sets[i][n]) << i << " " << f;
        EXPECT_EQ(o->Faces[f].nLV, sets[i][n] + 1);
        for (int m = 0; m < 8; ++m) EXPECT_EQ(Map(sets[i][n] + m)->cellsX, cells[i][n]) << i << " " << n << " " << m;
        EXPECT_EQ(o->Vertices[o->Faces[f].v0].coef, (float)cells[i][n]);
      }
    }
    layouts[run] = Layout();
    for (int m = 0; m < Maps(); ++m) texels[run].push_back(Bytes(m));
    // Every pending image went up.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q->WorldLightmapPending[i].head, nullptr);
    if (run == 0) {
      EmptyScene(q);
      q->Renderer = api;
    }
  }
  EXPECT_EQ(layouts[0], layouts[1]);
  EXPECT_EQ(texels[0], texels[1]);
}

TEST_F(LightmapSets, SizeClassesAndFittedCoordinates) {
  const struct {
    float w, h;
    int size, cells;
    float low, high;  // light-map coordinates 0 and 1 afterwards
    int precalcCells;
  } rows[] = {
      {2, 3, 16, 1, 0.125f, 0.875f, 2},     // area 6: quarter maps, 4 x 4 texels
      {3, 4, 16, 2, 0.0625f, 0.9375f, 2},   // area 12: half maps
      {6, 6, 16, 4, 0.03125f, 0.96875f, 4}, // area 36: full maps
      {1.5f, 2, 16, 1, 0.125f, 0.875f, 1},  // area 3: quarter maps in the layout too
      {2, 3, 32, 1, 0.0625f, 0.9375f, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.w * r.h);
    q->LightmapSize = r.size;
    q->InitLightmaps();
    const CVector x = {r.w, 0, 0}, y = {0, r.h, 0};
    const int i = AddWorld(MakeQuads("q", {{{0, 0, 0}, x, y}}));
    CObject3D* o = q->World[i];
    q->CreateLightmapWorldObject1(i);
    ASSERT_EQ(q->WorldLightGroup[i][1], 1);
    for (int v = 0; v < 4; ++v) {
      o->Vertices[v].Map2.x = v == 1 || v == 2 ? 1.0f : 0.0f;
      o->Vertices[v].Map2.y = v >= 2 ? 1.0f : 0.0f;
    }
    EXPECT_EQ(q->FinishLightmapSet(i, 1, nullptr, false), 8);
    EXPECT_EQ(q->WorldLightGroup[i][0], 16);
    const LightmapPendingList& l = q->WorldLightmapPending[i];
    ASSERT_EQ(l.count, 8);
    EXPECT_EQ(l.head->cells, r.cells);
    EXPECT_EQ(l.last, -1);
    EXPECT_EQ(o->Vertices[0].Map2.x, r.low);
    EXPECT_EQ(o->Vertices[2].Map2.y, r.high);
    EXPECT_EQ(o->Vertices[0].coef, (float)r.cells);
    EXPECT_EQ(o->Faces[0].nL, 8);
    EXPECT_EQ(o->Faces[1].nLV, 9);
    // The layout without baking: its own area thresholds, the next number.
    q->LightmapGroupCounter = 40;
    EXPECT_EQ(q->CreateLightmapWorldObject_precalc(i), 48);
    EXPECT_EQ(o->Faces[0].nL, 40);
    EXPECT_EQ(o->Vertices[0].coef, (float)r.precalcCells);
    EmptyScene(q);
    q->Renderer = api;
  }
}

TEST_F(LightmapSets, PointResamplingKeepsTheFirstTexelOfEachStep) {
  q->LightmapSize = 16;
  q->InitLightmaps();
  unsigned char full[16 * 16 * 4];
  for (int t = 0; t < 16 * 16; ++t)
    for (int c = 0; c < 4; ++c) full[4 * t + c] = (unsigned char)(t + 64 * c);
  using Scale = unsigned char* (QEL::*)(unsigned char*);
  const struct {
    Scale fresh, kept;
    int step;
  } rows[] = {{&QEL::scale1mt, &QEL::scale1, 1}, {&QEL::scale2mt, &QEL::scale2, 2}, {&QEL::scale4mt, &QEL::scale4, 4}};
  for (const auto& r : rows) {
    const int w = 16 / r.step;
    unsigned char* a = (q->*r.fresh)(full);
    unsigned char* b = (q->*r.kept)(full);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(b, q->LightmapScaleImage);
    for (int y = 0; y < w; ++y)
      for (int x = 0; x < w; ++x) {
        const int t = r.step * y * 16 + r.step * x;
        for (int c = 0; c < 4; ++c) {
          EXPECT_EQ(a[4 * (y * w + x) + c], (unsigned char)(t + 64 * c)) << r.step;
          EXPECT_EQ(b[4 * (y * w + x) + c], (unsigned char)(t + 64 * c)) << r.step;
        }
      }
    free(a);
  }
  free(q->LightmapScaleImage);
  q->LightmapScaleImage = nullptr;
  const int mods[][3] = {{7, 3, 1}, {-7, 3, 2}, {0, 5, 0}, {-1, 4, 3}};
  for (const auto& m : mods) EXPECT_EQ(modulo(m[0], m[1]), m[2]);
}

// A short set (a bake that failed) still takes its eight numbers, filled with
// the ambient colour; later objects keep the numbers in their faces.
TEST_F(LightmapSets, AShortSetIsFilledWithTheAmbientAndNumbersStayAligned) {
  ThreeObjects();
  q->InitLightmaps();
  for (int i = 0; i < 4; ++i) q->CreateLightmapWorldObject1(i);
  for (int i = 0; i < 4; ++i) q->CreateLightmapWorldObject2(0, i);
  // Object 0's second set loses its last five nodes, object 2's set its images.
  LightmapPendingList& l = q->WorldLightmapPending[0];
  for (int k = 0; k < 5; ++k) {
    LightmapPendingNode* t = l.tail;
    l.tail = t->prev;
    l.tail->next = nullptr;
    free(t->pixels);
    free(t);
    --l.count;
  }
  const Texels layerOfC = [&] {
    const LightmapPendingNode* n = q->WorldLightmapPending[3].head;
    return Texels(n->pixels, n->pixels + 4 * 8 * 8);
  }();
  for (LightmapPendingNode* n = q->WorldLightmapPending[2].head; n; n = n->next) {
    free(n->pixels);
    n->pixels = nullptr;
  }
  q->UploadLightmapWorldObjects();
  ASSERT_EQ(Maps(), 56);
  // Baked layers of these unlit objects hold the second ambient; the fill the first.
  const Texels ambientHalf = Flat(8 * 8, 25, 38, 51, 255), ambientFull = Flat(16 * 16, 25, 38, 51, 255);
  for (int m : {16, 18, 19}) EXPECT_EQ(Bytes(m), Flat(8 * 8, 76, 12, 12, 255)) << m;
  for (int m : {17, 20, 21, 22, 23}) EXPECT_EQ(Bytes(m), ambientHalf) << m;  // the direction map was lost too
  for (int m = 24; m < 32; ++m) EXPECT_EQ(Bytes(m), ambientFull) << m;
  EXPECT_EQ(Bytes(32), layerOfC);  // object 3's first set where its faces say
  EXPECT_EQ(q->World[3]->Faces[0].nL, 32);
}

// The atlas refusing a map: that object and every later one read the ambient
// map (0) and the default direction map (2).
TEST_F(LightmapSets, ARefusedMapSendsTheRestToTheAmbientMap) {
  ThreeObjects();
  q->InitLightmaps();
  for (int i = 0; i < 4; ++i) q->CreateLightmapWorldObject1(i);
  for (int i = 0; i < 4; ++i) q->CreateLightmapWorldObject2(0, i);
  SIZE_LIGHTMAPS = 32;  // pages cut for 16: every new map is refused
  q->UploadLightmapWorldObjects();
  SIZE_LIGHTMAPS = 16;
  EXPECT_EQ(Maps(), 8);
  for (int i : {0, 2, 3})
    for (int f = 0; f < q->World[i]->nFaces; ++f) {
      EXPECT_EQ(q->World[i]->Faces[f].nL, 0) << i;
      EXPECT_EQ(q->World[i]->Faces[f].nLV, 2) << i;
    }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q->WorldLightmapPending[i].head, nullptr);
}

}  // namespace
