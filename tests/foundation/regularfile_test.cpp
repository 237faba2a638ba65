// The opener of named files for reading: regular files open with their size,
// devices, pipes, folders and (when asked) links are refused at once, and the
// bytes left in an open stream are known only for regular files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "foundation/regularfile.h"
#include "special_files.h"
#include "temp_dir.h"

TEST(RegularFile, OpensARegularFileWithItsSize) {
  TempDir dir;
  const std::string path = dir.File("a.txt");
  WriteBytes(path, {'a', 'b', 'c', '\n', 'd'});
  long long size = -7;
  FILE* f = OpenRegularFile(path.c_str(), &size);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(size, 5);
  char text[8] = {};
  EXPECT_EQ(fread(text, 1, sizeof text, f), 5u);
  EXPECT_STREQ(text, "abc\nd");
  // Reads block again as any file's do, and the descriptor does not leak into programs run later.
  EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fileno(f), F_GETFD) & FD_CLOEXEC, 0);
  fclose(f);

  const std::string empty = dir.File("empty");
  WriteBytes(empty, {});
  f = OpenRegularFile(empty.c_str(), &size);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(fgetc(f), EOF);
  fclose(f);
  EXPECT_NE(f = OpenRegularFile(empty.c_str()), nullptr) << "the size is optional";
  if (f) fclose(f);
}

TEST(RegularFile, RefusesWhatIsNotARegularFile) {
  SpecialFiles special;
  TempDir dir;
  const std::string target = dir.File("target");
  WriteBytes(target, {1, 2, 3});
  const std::string link = dir.File("link");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  struct Row {
    std::string what, path;
    bool noLinks, opens;
  };
  std::vector<Row> rows = {{"missing", dir.File("none"), false, false},
                           {"empty name", "", false, false},
                           {"a link followed", link, false, true},
                           {"a link refused", link, true, false},
                           {"a regular file with links refused", target, true, true}};
  for (const SpecialFiles::Named& n : special.All()) rows.push_back({n.what, n.path, false, false});
  for (const Row& r : rows) {
    long long size = -7;
    FILE* f = OpenRegularFile(r.path.c_str(), &size, r.noLinks);
    EXPECT_EQ(f != nullptr, r.opens) << r.what;
    EXPECT_EQ(size, r.opens ? 3 : 0) << r.what;
    if (f) fclose(f);
  }
  EXPECT_EQ(OpenRegularFile(nullptr), nullptr);
}

TEST(RegularFile, BytesLeftOnlyForRegularFiles) {
  TempDir dir;
  const std::string path = dir.File("b");
  WriteBytes(path, {1, 2, 3, 4, 5, 6});
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(RegularFileBytesLeft(f), 6);
  fgetc(f);
  fgetc(f);
  EXPECT_EQ(RegularFileBytesLeft(f), 4);
  fseek(f, 100, SEEK_SET);
  EXPECT_EQ(RegularFileBytesLeft(f), 0);
  fclose(f);

  char bytes[4] = {1, 2, 3, 4};
  FILE* memory = fmemopen(bytes, sizeof bytes, "rb");
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(RegularFileBytesLeft(memory), -1);
  fclose(memory);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  FILE* p = fdopen(fds[0], "rb");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(RegularFileBytesLeft(p), -1);
  fclose(p);
  close(fds[1]);
  EXPECT_EQ(RegularFileBytesLeft(nullptr), -1);
}

// A gate set on a thread opens that thread's files: what it refuses does not
// open, what it opens is the file read; other threads open by path.
TEST(RegularFile, AGateOpensTheCallingThreadsFiles) {
  static std::string other;
  TempDir dir;
  const std::string a = dir.File("a.txt");
  other = dir.File("b.txt");
  WriteBytes(a, {'a'});
  WriteBytes(other, {'b', 'b'});
  const RegularFileGate before = SetRegularFileGate([](const char* path) {
    return strcmp(path, "refused") == 0 ? -1 : open(other.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  });
  EXPECT_EQ(before, nullptr);
  long long size = 0;
  EXPECT_EQ(OpenRegularFile("refused", &size), nullptr);
  FILE* f = OpenRegularFile(a.c_str(), &size);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(size, 2);  // the file the gate opened
  fclose(f);
  long long beside = 0;
  std::thread([&] {
    FILE* g = OpenRegularFile(a.c_str(), &beside);
    if (g) fclose(g);
  }).join();
  EXPECT_EQ(beside, 1);
  SetRegularFileGate(before);
  f = OpenRegularFile(a.c_str(), &size);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(size, 1);
  fclose(f);
}
