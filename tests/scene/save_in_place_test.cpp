// A scene saved over a file keeps the file's permissions and owner, and a link at
// its name stays a link to the replaced file; the backup of the old file is as
// private as the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "scene/qel.h"
#include "scenefile_fixture.h"

namespace {

class SaveInPlace : public SceneFileTest {
 protected:
  TempDir dir;
};

TEST_F(SaveInPlace, KeepsTheModeOwnerAndLink) {
  const std::string file = dir.File("private.qel"), link = dir.File("link.qel");
  WriteBytes(file, {'o', 'l', 'd'});
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(file.c_str(), 4321, 4322), 0);
  }
  ASSERT_EQ(symlink("private.qel", link.c_str()), 0);
  for (const std::string& name : {file, link}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(q->Save(name.c_str(), false, 0, false, 0)) << q->SaveErrorText;
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
      EXPECT_EQ(st.st_uid, 4321u);
      EXPECT_EQ(st.st_gid, 4322u);
    }
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const Bytes saved = ReadBytes(file);
    ASSERT_GT(saved.size(), 4u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 3), "QEL");
    EXPECT_EQ(dir.Files().size(), 2u);  // no temporary file left
  }
}

TEST_F(SaveInPlace, BackupCopyTakesTheScenesPermissions) {
  TempDir temp;
  char saved[sizeof q->RepertoireQELTemporaire];
  memcpy(saved, q->RepertoireQELTemporaire, sizeof saved);
  snprintf(q->RepertoireQELTemporaire, sizeof q->RepertoireQELTemporaire, "%s", temp.path.c_str());
  const std::string file = dir.File("private.qel"), backup = temp.File("temporary_backup.qel");
  // An earlier backup, readable by all, and a private scene over which to save.
  WriteBytes(backup, {'e', 'a', 'r', 'l', 'i', 'e', 'r'});
  ASSERT_EQ(chmod(backup.c_str(), 0644), 0);
  WriteBytes(file, {'o', 'l', 'd'});
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  const bool ok = q->Save(file.c_str(), false, 0, false, 0);
  memcpy(q->RepertoireQELTemporaire, saved, sizeof saved);
  ASSERT_TRUE(ok) << q->SaveErrorText;
  struct stat st;
  ASSERT_EQ(stat(backup.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadBytes(backup), (Bytes{'o', 'l', 'd'}));
}

}  // namespace
