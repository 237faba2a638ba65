// glimpse's zoom file saved over a private file reached through a link: the link
// stays, and the file it ends at keeps its permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/opengl/viewer.h"
#include "temp_dir.h"

TEST(GlimpseZoomFile, SavedThroughALinkKeepsTheLinkAndTheMode) {
  TempDir dir;
  const std::string file = dir.File("settings.cfg"), link = dir.File("vwredit.cfg");
  WriteBytes(file, {'z', 'o', 'o', 'm', ' ', '1', '2', '0', '\n'});
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  ASSERT_EQ(symlink("settings.cfg", link.c_str()), 0);
  EXPECT_EQ(WriteZoomSetting(link.c_str(), 1.5f), 1);
  EXPECT_EQ(ReadText(file), "zoom 150\n");
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FLOAT_EQ(ReadZoomSetting(link.c_str(), 1.0f), 1.5f);
  EXPECT_EQ(dir.Files().size(), 2u);
}
