// The bone-tree files on missing files and without a tree: the readers fail
// (the XML tree reader silently, for its caller to say), the tree and the disc
// are left alone.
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

TEST(Formats, BoneTreeFilesOnMissingFilesChangeNothing) {
  TempDir dir;
  InfoMessages shown;
  CTree tree;
  tree.Root = new CNode(nullptr, 0);
  tree.Root->SetPivot(1, 2, 3);
  tree.Root->KeyTranslate[3].Init(4, 5, 6);
  const std::string xml = dir.File("tree.xml"), anim = dir.File("walk.dataanim");
  EXPECT_EQ(LOADSKELETON_XML(xml.c_str()), nullptr);
  EXPECT_TRUE(shown.texts().empty());  // its caller says the file holds no tree

  const int results[] = {
      LOADSKELETON_XML_ANIMONLY(xml.c_str(), &tree, 3),
      LOADSKELETON_DATAANIM_ANIMONLY(anim.c_str(), &tree, 3, 1),
      WRITESKELETON_XML(xml.c_str(), nullptr),
      WRITESKELETON_DATAANIM(anim.c_str(), nullptr),
  };
  for (int r : results) EXPECT_EQ(r, 0);
  EXPECT_EQ(shown.texts(), (std::vector<std::string>(2, "Problem accessing file.")));
  EXPECT_FALSE(Exists(xml));
  EXPECT_FALSE(Exists(anim));
  EXPECT_EQ(tree.Root->Pivot.y, 2);
  EXPECT_EQ(tree.Root->KeyTranslate[3].y, 5);
  EXPECT_EQ(tree.NbEntries(), 1);
  tree.Free();
  tree.FreeMatrices();
}

}  // namespace
