// Object links: adding, removing, renaming after deletions, table limits and
// the depth tagging below a link root.
#include <string>

#include "scene/linkquery.h"
#include "scene_fixture.h"

using Links = SceneTest;

// The children of record r as text, e.g. "3(1) 5(2)" with the offsets' x.
static std::string Children(const LinkRecord& r) {
  std::string s;
  for (int k = 0; k < r.nbChildren; ++k) {
    if (!s.empty()) s += " ";
    s += std::to_string(r.Children[k]) + "(" + std::to_string(static_cast<int>(r.Offsets[k].x)) + ")";
  }
  return s;
}

TEST_F(Links, SetLinkAddsAChildOnceAndAppendsWhateverTheKind) {
  q->setlink(2, 5, CVector{1, 0, 0}, 1.0f);
  q->setlink(2, 5, CVector{9, 0, 0});
  q->setlink(2, 6, CVector{2, 0, 0});  // the world record is found by its parent alone
  ASSERT_EQ(q->nbLinks, 1);
  EXPECT_EQ(q->Links[0].IsWorld, 1);
  EXPECT_EQ(Children(q->Links[0]), "5(1) 6(2)");
}

TEST_F(Links, UnlinkResults) {
  q->setlink(1, 3, CVector{1, 0, 0});
  q->setlink(1, 4, CVector{2, 0, 0});
  q->setlink(7, 8, CVector{3, 0, 0});
  EXPECT_EQ(q->unlink(9, 3), 0);       // no record
  EXPECT_EQ(q->unlinkWorld(1, 3), 0);  // an added record is not a world record
  EXPECT_EQ(q->unlink(1, 99), 1);      // child not there
  EXPECT_EQ(q->unlink(1, 3), 1);       // one of two children
  EXPECT_EQ(Children(q->Links[0]), "4(2)");
  EXPECT_EQ(q->unlink(1, 4), 666);     // the only child: the record goes, the last one takes its place
  ASSERT_EQ(q->nbLinks, 1);
  EXPECT_EQ(q->Links[0].Parent, 7);
  EXPECT_EQ(q->unlink(7, -1), 666);
  EXPECT_EQ(q->nbLinks, 0);
}

TEST_F(Links, DeletingAWorldObjectKeepsTheTableConsistent) {
  q->nbWorld = 6;
  q->setlink(2, 0, CVector{1, 0, 0}, 1);  // 2 is a parent
  q->setlink(0, 2, CVector{2, 0, 0}, 1);  // and a child in two others
  q->setlink(0, 1, CVector{3, 0, 0}, 1);
  q->setlink(4, 2, CVector{4, 0, 0}, 1);
  q->setlink(4, 5, CVector{5, 0, 0}, 1);  // the last object, 5, takes index 2
  q->setlink(5, 3, CVector{6, 0, 0}, 1);
  q->UpdateLinksWorld(2);
  ASSERT_EQ(q->nbLinks, 3);
  EXPECT_EQ(q->Links[0].Parent, 0);
  EXPECT_EQ(Children(q->Links[0]), "1(3)");
  EXPECT_EQ(q->Links[1].Parent, 4);
  EXPECT_EQ(Children(q->Links[1]), "2(5)");
  EXPECT_EQ(q->Links[2].Parent, 2);
  EXPECT_EQ(Children(q->Links[2]), "3(6)");
  q->nbWorld = 0;
}

TEST_F(Links, DeletingTheOnlyObjectRemovesEveryLinkToIt) {
  q->nbAdded = 1;
  q->setlink(0, 0, CVector{1, 0, 0});
  q->setlink(3, 0, CVector{1, 0, 0});
  q->UpdateLinks(0);
  ASSERT_EQ(q->nbLinks, 1);  // the other parent's record stays, empty
  EXPECT_EQ(q->Links[0].Parent, 3);
  EXPECT_EQ(q->Links[0].nbChildren, 0);
  q->nbAdded = 0;
}

TEST_F(Links, SingleUpdatesAndRenames) {
  q->setlink(1, 2, CVector{1, 0, 0});
  q->setlink(3, 1, CVector{2, 0, 0});
  q->setlink(3, 4, CVector{3, 0, 0});
  EXPECT_EQ(q->SingleUpdateLinksWorld(1), 0);  // only added records here
  EXPECT_EQ(q->SingleUpdateLinks(4), 1);
  EXPECT_EQ(q->SingleUpdateLinks(1), 666);  // parent of the first record
  ASSERT_EQ(q->nbLinks, 1);
  q->ReplaceHierarchicalLinksAdded(3, 8);
  q->ReplaceHierarchicalLinksAdded(1, 9);
  EXPECT_EQ(q->Links[0].Parent, 8);
  EXPECT_EQ(Children(q->Links[0]), "9(2)");
  q->ReplaceHierarchicalLinks(8, 0);  // world renaming leaves added records alone
  EXPECT_EQ(q->Links[0].Parent, 8);
  q->CleanHierarchicalLinksAdded(9);
  EXPECT_EQ(q->Links[0].nbChildren, 0);
}

TEST_F(Links, FullTableAndFullRecordAreRefused) {
  for (int r = 0; r < SCENE_LINKS; ++r) ASSERT_EQ(q->setlink(r, 1000, CVector{0, 0, 0}), 0);
  EXPECT_EQ(q->setlink(SCENE_LINKS, 1000, CVector{0, 0, 0}), -1);
  EXPECT_EQ(q->nbLinks, SCENE_LINKS);
  for (int c = 1; c < SCENE_LINK_CHILDREN; ++c) ASSERT_EQ(q->setlink(0, c, CVector{0, 0, 0}), 0);
  EXPECT_EQ(q->setlink(0, 77, CVector{0, 0, 0}), -1);
  EXPECT_EQ(q->Links[0].nbChildren, SCENE_LINK_CHILDREN);
}

TEST_F(Links, DepthTaggingBelowARoot) {
  for (int i = 0; i < 6; ++i) AddAdded(MakeCube("part", 1));
  q->setlink(0, 1, CVector{0, 0, 0});
  q->setlink(0, 2, CVector{0, 0, 0});
  q->setlink(1, 3, CVector{0, 0, 0});
  q->setlink(3, 0, CVector{0, 0, 0});   // a cycle back to the root
  q->setlink(2, 40, CVector{0, 0, 0});  // names no added object: skipped
  for (int i = 0; i < q->nbAdded; ++i) q->Added[i]->LinkDepth = 0;
  q->TagAddedLink(0, 0);
  q->Added[0]->LinkDepth = -1;
  // The cycle reaches the root again at depth 3 and walks on from there, so 2 is
  // met first at depth 4; nothing is visited a third time.
  int want[6] = {-1, 1, 4, 2, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(q->Added[i]->LinkDepth, want[i]) << i;
}

TEST_F(Links, AncestorAndPivotReadOnlyAddedRecords) {
  q->setlink(1, 3, CVector{2, 0, 0});
  q->setlink(4, 5, CVector{7, 0, 0}, 1.0f);  // a world record: not an added parent
  const struct {
    int child, parent;
    float pivotX;
  } cases[] = {{3, 1, 2}, {5, -1, 0}, {1, -1, 0}, {-4, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.child);
    EXPECT_EQ(q->Ancestor(c.child), c.parent);
    EXPECT_EQ(q->Pivotfc(c.parent < 0 ? 4 : c.parent, c.child).x, c.pivotX);
  }
  q->nbLinks = 100000;  // a damaged record count is read within the table
  EXPECT_EQ(q->Ancestor(3), 1);
  q->nbLinks = 2;
}

TEST_F(Links, AncestorAndPivotTakeTheLastMatchingRecord) {
  q->setlink(1, 3, CVector{2, 0, 0});
  q->setlink(6, 3, CVector{9, 0, 0});  // a later record also lists 3
  q->Links[q->nbLinks] = q->Links[0];  // a copy of the first record after both
  q->Links[q->nbLinks].Offsets[0] = CVector{4, 0, 0};
  ++q->nbLinks;
  const struct {
    int parent, child;
    float pivotX;
  } cases[] = {{1, 3, 4}, {6, 3, 9}, {2, 3, 0}, {1, 5, 0}};
  EXPECT_EQ(q->Ancestor(3), 1);
  for (const auto& c : cases) EXPECT_EQ(q->Pivotfc(c.parent, c.child).x, c.pivotX) << c.parent << " " << c.child;
  q->nbLinks = 2;
  EXPECT_EQ(q->Ancestor(3), 6);
}

TEST(LinkQuery, HasChildsGivesTheLastRecordOfTheParent) {
  const int saved = Scene.nbLinks;
  const short parents[3] = {2, 5, 2};
  for (int r = 0; r < 3; ++r) Scene.Links[r].Parent = parents[r];
  Scene.nbLinks = 3;
  const struct {
    int object, record;
  } cases[] = {{2, 2}, {5, 1}, {7, -1}};
  for (const auto& c : cases) EXPECT_EQ(HasChilds(c.object), c.record) << c.object;
  Scene.nbLinks = 0;
  EXPECT_EQ(HasChilds(2), -1);
  for (int r = 0; r < 3; ++r) Scene.Links[r].Parent = 0;
  Scene.nbLinks = saved;
}
