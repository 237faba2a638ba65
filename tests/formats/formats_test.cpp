// The bone-tree files while no skeleton reader or writer exists: they fail
// with the file message and leave the tree and the disc alone, the XML
// skeleton reader gives no tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "formats/skeletons.h"
#include "info_messages.h"
#include "modelling/bones/bonetree.h"
#include "temp_dir.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

TEST(Formats, BoneTreeFilesFailWithTheFileMessageAndChangeNothing) {
  TempDir dir;
  InfoMessages shown;
  CTree tree;
  tree.Root = new CNode(nullptr, 0);
  tree.Root->SetPivot(1, 2, 3);
  const std::string xml = dir.File("tree.xml"), anim = dir.File("walk.dataanim");
  EXPECT_EQ(LOADSKELETON_XML(xml.c_str()), nullptr);
  EXPECT_TRUE(shown.texts().empty());  // its caller says the file holds no tree

  const int results[] = {
      WRITESKELETON_XML(xml.c_str(), &tree),
      WRITESKELETON_DATAANIM(anim.c_str(), &tree),
      LOADSKELETON_XML_ANIMONLY(xml.c_str(), &tree, 3),
      LOADSKELETON_DATAANIM_ANIMONLY(anim.c_str(), &tree, 3, 1),
      WRITESKELETON_XML(xml.c_str(), nullptr),
  };
  for (int r : results) EXPECT_EQ(r, 0);
  EXPECT_EQ(shown.texts(), (std::vector<std::string>(5, "Problem accessing file.")));
  EXPECT_FALSE(Exists(xml));
  EXPECT_FALSE(Exists(anim));
  EXPECT_EQ(tree.Root->Pivot.y, 2);
  EXPECT_EQ(tree.NbEntries(), 1);
  tree.Free();
  tree.FreeMatrices();
}

}  // namespace
