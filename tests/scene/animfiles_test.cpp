// Animation files: the text form and the binary form against files written by
// python from their layouts, the single-object form, the save name, import
// mode, and files that cannot be opened, are not regular files, are damaged or
// hold overlong lines.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "../support/limited_child.h"
#include "../support/special_files.h"
#include "../support/temp_dir.h"
#include "gzip_fixture.h"
#include "mesh/object/object3d.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scenefile_fixture.h"

namespace {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

void ExpectVector(const CVector& v, float x, float y, float z, const char* what) {
  EXPECT_EQ(v.x, x) << what;
  EXPECT_EQ(v.y, y) << what;
  EXPECT_EQ(v.z, z) << what;
}

// The animation of the python files (make_anim_files.py).
void ExpectKnownAnimation(const anim_class* a, int allocated = 1) {
  EXPECT_EQ(a->allocated, allocated);
  EXPECT_EQ(a->key, 1);
  EXPECT_EQ(a->frame, 2);
  EXPECT_EQ(a->nbFrames, 2);
  EXPECT_EQ(a->speed, 10);
  EXPECT_EQ(a->tags[0], 0);
  EXPECT_EQ(a->tags[1], 1);
  EXPECT_EQ(a->tags[2], 255);
  EXPECT_EQ(a->tags[3], 0);
  ExpectVector(a->startCamera, 1.5f, 2.0f, -3.25f, "start camera");
  ExpectVector(a->startDecal, 0.25f, 0, 0, "start decal");
  EXPECT_EQ(a->startZoom, 12.5f);
  ASSERT_NE(a->cameraKeys, nullptr);
  ExpectVector(a->cameraKeys[2], 2, 1, 2, "camera 2");
  ExpectVector(a->targetKeys[1], 0, -1, 0.5f, "target 1");
  ExpectVector(a->decalKeys[2], 0.25f, 0, 0, "decal 2");
  EXPECT_EQ(a->zoomKeys[1], 101.0f);
  ExpectVector(a->startPosition[0], 10, 0, 0, "world start");
  ExpectVector(a->startRotation[0], 0, 90, 0, "world start rotation");
  ASSERT_NE(a->positionKeys[0], nullptr);
  ExpectVector(a->positionKeys[0][2], 2, 0, -1, "world position 2");
  ExpectVector(a->rotationKeys[0][1], 0, 45, 0, "world rotation 1");
  EXPECT_EQ(a->morphKeys[0][1], 1.0f);
  ExpectVector(a->startPositionAdded[1], 0, 21, 0, "added start");
  ExpectVector(a->startRotationAdded[1], 180, 0, 0, "added start rotation");
  ASSERT_NE(a->positionAddedKeys[1], nullptr);
  ExpectVector(a->positionAddedKeys[1][2], 1, 2, 2.5f, "added position");
  ExpectVector(a->rotationAddedKeys[1][2], 0, 0, 20, "added rotation");
  const CQuaternion& q = a->quaternionKeys[1][1];
  EXPECT_EQ(q.s, 0.5f);
  EXPECT_EQ(q.x, 0.5f);
  EXPECT_EQ(q.y, -0.5f);
  EXPECT_EQ(q.z, 0.5f);
  EXPECT_EQ(a->quaternionKeys[0][0].s, 1.0f);
  EXPECT_EQ(a->morphAddedKeys[1][0], 0.25f);
}

class AnimFiles : public SceneFileTest {
 protected:
  TempDir dir;
  anim_class* record = nullptr;
  void SetUp() override {
    SceneFileTest::SetUp();
    record = new anim_class();
    q->anim = record;
    q->nbWorld = 1;
    q->nbAdded = 2;
    q->Focus = -1;
    q->ImportFlag = 0;
    q->SingleObject = 0;
    q->AnimUpdated = 0;
  }
  void TearDown() override {
    SceneFileTest::TearDown();
    SceneClearAnimRecord(record);
    delete record;
    q->anim = nullptr;
    q->nbWorld = q->nbAdded = 0;
    q->SingleObject = 0;
    q->ImportFlag = 0;
    for (int j = 0; j < 2; ++j) {
      delete q->Added[j];
      q->Added[j] = nullptr;
    }
  }
  std::string Put(const char* name, const Bytes& b) {
    std::string path = dir.File(name);
    WriteBytes(path, b);
    return path;
  }
  bool LoadText(const std::string& text) { return q->LoadAnim(Put("t.anim", ToBytes(text)).c_str()); }
  void LoadKnown() {
    ASSERT_TRUE(q->LoadAnim(FixturePath("scene/anim_text.anim").c_str())) << q->LoadErrorText;
  }
};

TEST_F(AnimFiles, TextFileReadsAndWritesTheKnownLines) {
  LoadKnown();
  EXPECT_EQ(q->AnimUpdated, 1);
  ExpectKnownAnimation(record);
  std::string path = dir.File("saved.anim");
  ASSERT_TRUE(q->SaveAnim(path.c_str())) << q->SaveErrorText;
  EXPECT_EQ(Text(ReadBytes(path)), Text(ReadFixture("scene/anim_text.anim")));
}

TEST_F(AnimFiles, BinaryFileIsTheRawRecordWithEveryFlag) {
  const Bytes known = InflatedFixture("scene/anim_binary.anm.gz");
  ASSERT_TRUE(q->LoadAnimANM(Put("a.anm", known).c_str())) << q->LoadErrorText;
  EXPECT_EQ(q->AnimUpdated, 1);
  ExpectKnownAnimation(record);
  std::string path = dir.File("saved.anm");
  ASSERT_TRUE(q->SaveAnimANM(path.c_str())) << q->SaveErrorText;
  EXPECT_EQ(ReadBytes(path), known);
  // The same animation from the text form writes the same bytes.
  SceneClearAnimRecord(record);
  LoadKnown();
  ASSERT_TRUE(q->SaveAnimANM(path.c_str()));
  EXPECT_EQ(ReadBytes(path), known);
}

TEST_F(AnimFiles, LinesAreTakenByPlaceNotByTag) {
  const std::string known = Text(ReadFixture("scene/anim_text.anim"));
  // Every tag name altered.
  std::string altered;
  for (size_t i = 0; i < known.size(); ++i) {
    altered += known[i];
    if (known[i] == '<') {
      if (known[i + 1] == '/') altered += known[++i];
      altered += "Q";
      while (known[i + 1] != '>') ++i;
    }
  }
  ASSERT_NE(altered.find("<Q>1</Q>"), std::string::npos);
  ASSERT_TRUE(LoadText(altered)) << q->LoadErrorText;
  ExpectKnownAnimation(record);
  // A TAG value keeps its low byte; an overlong line is one line.
  std::string tag300 = known;
  tag300.replace(tag300.find("<TAG>255</TAG>"), 14, "<TAG>300</TAG>");
  std::string zoom = "<STARTZOOM>12.50000</STARTZOOM>";
  tag300.replace(tag300.find(zoom), zoom.size(), zoom + std::string(3000, 'x'));
  SceneClearAnimRecord(record);
  ASSERT_TRUE(LoadText(tag300)) << q->LoadErrorText;
  EXPECT_EQ(record->tags[2], 44);
  EXPECT_EQ(record->startZoom, 12.5f);
  EXPECT_EQ(record->zoomKeys[1], 101.0f);
  EXPECT_EQ(record->morphAddedKeys[1][0], 0.25f);
}

TEST_F(AnimFiles, NoKeysBeyondTheFirst) {
  ASSERT_TRUE(SceneAllocateAnimKeys(record, 1));
  record->allocated = 1;
  record->nbFrames = 0;
  record->key = 3;
  record->tags[0] = 3;
  record->positionAddedKeys[1][0].Init(1, 2, 3);
  std::string path = dir.File("zero.anim");
  ASSERT_TRUE(q->SaveAnim(path.c_str()));
  const std::string text = Text(ReadBytes(path));
  size_t lines = 0, tags = 0, keys = 0;
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) ++lines;
  for (size_t at = 0; (at = text.find("<TAG>", at)) != std::string::npos; ++at) ++tags;
  for (size_t at = 0; (at = text.find("<KEY>0</KEY>", at)) != std::string::npos; ++at) ++keys;
  EXPECT_EQ(tags, 1u);
  EXPECT_EQ(keys, 4u);  // camera, one world and two added objects
  EXPECT_EQ(lines, 4u + 1 + 2 + 4 + 5 + (3 + 4) + 2 * (3 + 5) + 1);
  SceneClearAnimRecord(record);
  ASSERT_TRUE(q->LoadAnim(path.c_str())) << q->LoadErrorText;
  EXPECT_EQ(record->nbFrames, 0);
  EXPECT_EQ(record->tags[0], 3);
  ExpectVector(record->positionAddedKeys[1][0], 1, 2, 3, "added position");
}

TEST_F(AnimFiles, SaveNameGetsTheExtensionOnce) {
  const struct {
    const char* chosen;
    const char* saved;
  } rows[] = {{"walk", "walk.anim"},
              {"walk.txt", "walk.txt.anim"},
              {"walk.ANIM", "walk.ANIM"},
              {"/tmp/a.b/walk", "/tmp/a.b/walk.anim"},
              {"walk.animx", "walk.animx.anim"}};
  for (const auto& r : rows) {
    char out[64];
    ASSERT_TRUE(AnimFileName(r.chosen, out, sizeof out));
    EXPECT_STREQ(out, r.saved);
  }
  char small[8];
  EXPECT_FALSE(AnimFileName("walking", small, sizeof small));
}

TEST_F(AnimFiles, SingleObjectTrackIsPastedFromTheCurrentKey) {
  for (int j = 0; j < 2; ++j) q->Added[j] = new CObject3D;
  q->SingleObject = 1;
  // Refused without a valid current added object, whatever the file.
  const int focuses[] = {-1, 2, 9000};
  for (int f : focuses) {
    q->Focus = f;
    EXPECT_FALSE(q->LoadAnim(FixturePath("scene/anim_single_ten.anim").c_str())) << f;
    EXPECT_NE(strstr(q->LoadErrorText, "no current added object"), nullptr);
    EXPECT_FALSE(q->SaveAnim(dir.File("s.anim").c_str())) << f;
    EXPECT_NE(strstr(q->SaveErrorText, "no current added object"), nullptr);
  }
  EXPECT_TRUE(dir.Files().empty());
  // Ten file keys into keys 5 to 8.
  q->Focus = 0;
  ASSERT_TRUE(SceneAllocateAnimKeys(record, 9));
  record->allocated = 1;
  record->nbFrames = 8;
  record->key = 5;
  record->tags[6] = 9;
  ASSERT_TRUE(q->LoadAnim(FixturePath("scene/anim_single_ten.anim").c_str())) << q->LoadErrorText;
  for (int k = 0; k < 5; ++k) EXPECT_EQ(record->positionAddedKeys[0][k].x, 0.0f) << k;
  for (int k = 5; k <= 8; ++k) EXPECT_EQ(record->positionAddedKeys[0][k].x, 100.0f + (k - 5)) << k;
  EXPECT_EQ(record->quaternionKeys[0][8].s, 1.0f);
  ExpectVector(record->startPositionAdded[0], 0, 20, 0, "start position");
  EXPECT_EQ(record->positionAddedKeys[1][5].x, 0.0f) << "another object's track";
  EXPECT_EQ(record->tags[6], 9);
  EXPECT_EQ(record->nbFrames, 8);
  EXPECT_EQ(q->AnimUpdated, 0);
  // The track of added object 1 of the known animation.
  SceneClearAnimRecord(record);
  q->SingleObject = 0;
  LoadKnown();
  q->SingleObject = 1;
  q->Focus = 1;
  std::string path = dir.File("single.anim");
  ASSERT_TRUE(q->SaveAnim(path.c_str())) << q->SaveErrorText;
  EXPECT_EQ(Text(ReadBytes(path)), Text(ReadFixture("scene/anim_single_saved.anim")));
}

TEST_F(AnimFiles, ImportedSceneKeepsItsOwnRecord) {
  record->key = 77;
  q->ImportFlag = 1;
  ASSERT_TRUE(q->LoadAnim(FixturePath("scene/anim_text.anim").c_str())) << q->LoadErrorText;
  ASSERT_TRUE(q->LoadAnimANM(Put("a.anm", InflatedFixture("scene/anim_binary.anm.gz")).c_str()));
  EXPECT_EQ(q->anim, record);
  EXPECT_EQ(record->key, 77);
  EXPECT_EQ(record->allocated, 0);
  EXPECT_EQ(record->cameraKeys, nullptr);
  EXPECT_EQ(anim_container_by_default_void.allocated, 0);
  EXPECT_EQ(anim_container_by_default_void.cameraKeys, nullptr);
}

TEST_F(AnimFiles, BadFilesChangeNothing) {
  const std::string text = Text(ReadFixture("scene/anim_text.anim"));
  Bytes binary = InflatedFixture("scene/anim_binary.anm.gz");
  auto Replaced = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  const struct {
    const char* name;
    std::string text;
    const char* why;
  } texts[] = {
      {"NBFRAMES 8192", Replaced(text, "<NBFRAMES>2<", "<NBFRAMES>8192<"), "NBFRAMES"},
      {"NBFRAMES -1", Replaced(text, "<NBFRAMES>2<", "<NBFRAMES>-1<"), "NBFRAMES"},
      {"NBFRAMES missing", Replaced(text, "<NBFRAMES>2<", "<NBFRAMES>x<"), "NBFRAMES"},
      {"NBWORLD 8193", Replaced(text, "<NBWORLD>1<", "<NBWORLD>8193<"), "object count"},
      {"NBADDED 3", Replaced(text, "<NBADDED>2<", "<NBADDED>3<"), "ends before"},
      {"last lines cut", text.substr(0, text.size() - 100), "ends before"},
      {"empty", "", "NBFRAMES"},
  };
  record->key = 77;
  for (const auto& r : texts) {
    SCOPED_TRACE(r.name);
    EXPECT_FALSE(LoadText(r.text));
    EXPECT_NE(strstr(q->LoadErrorText, r.why), nullptr) << q->LoadErrorText;
    EXPECT_EQ(record->key, 77);
    EXPECT_EQ(record->cameraKeys, nullptr);
  }
  const struct {
    const char* name;
    size_t size;
    size_t at;
    int value;
    const char* why;
  } binaries[] = {
      {"cut in the head", 100, 0, 0, "head"},
      {"cut before END", binary.size() - 1, 0, 0, "ends before"},
      {"NBFRAMES 8192", binary.size(), 16, 8192, "key count"},
      {"W -1", binary.size(), 8220, -1, "object count"},
      {"A 8193", binary.size(), 8224, 8193, "object count"},
  };
  for (const auto& r : binaries) {
    SCOPED_TRACE(r.name);
    Bytes b(binary.begin(), binary.begin() + r.size);
    if (r.at) PutInt(b, r.at, r.value);
    EXPECT_FALSE(q->LoadAnimANM(Put("b.anm", b).c_str()));
    EXPECT_NE(strstr(q->LoadErrorText, r.why), nullptr) << q->LoadErrorText;
    EXPECT_EQ(record->key, 77);
  }
  // Files that cannot be opened or written.
  EXPECT_FALSE(q->LoadAnim(dir.File("none.anim").c_str()));
  EXPECT_NE(strstr(q->LoadErrorText, "cannot open"), nullptr);
  EXPECT_FALSE(q->LoadAnimANM(dir.File("none.anm").c_str()));
  EXPECT_NE(strstr(q->LoadErrorText, "cannot open"), nullptr);
  EXPECT_FALSE(q->SaveAnim(dir.File("none/a.anim").c_str()));
  EXPECT_NE(q->SaveErrorText[0], 0);
  EXPECT_FALSE(q->SaveAnimANM(dir.File("none/a.anm").c_str()));
  EXPECT_NE(q->SaveErrorText[0], 0);
  q->anim = nullptr;
  EXPECT_FALSE(q->SaveAnim(dir.File("x.anim").c_str()));
  EXPECT_NE(strstr(q->SaveErrorText, "no animation"), nullptr);
  q->anim = record;
  // A failed save leaves the old file whole.
  std::string path = Put("old.anim", ToBytes("old"));
  WithFileSizeLimit(64, [&] { EXPECT_FALSE(q->SaveAnim(path.c_str())); });
  EXPECT_EQ(Text(ReadBytes(path)), "old");
}


// A device that never ends, a pipe without a writer and a folder are refused at
// once by each form's reader, the record untouched. In a child with a time
// limit: a reader that waits or reads forever fails there.
TEST_F(AnimFiles, SpecialFilesAreRefusedAtOnce) {
  for (int j = 0; j < 2; ++j) q->Added[j] = new CObject3D;
  q->Focus = 0;
  ASSERT_TRUE(SceneAllocateAnimKeys(record, 3));
  record->allocated = 1;
  record->nbFrames = 2;
  record->key = 0;
  ChildLimits limits;
  limits.seconds = 20;
  const ChildOutcome out = RunLimited(
      [this] {
        SpecialFiles special;
        bool ok = true;
        for (const SpecialFiles::Named& n : special.All())
          for (int form = 0; form < 3; ++form) {
            fprintf(stderr, "form %d given %s\n", form, n.what);
            q->SingleObject = form == 1;
            record->frame = 77;
            const bool loaded = form == 2 ? q->LoadAnimANM(n.path.c_str()) : q->LoadAnim(n.path.c_str());
            if (loaded || !strstr(q->LoadErrorText, "cannot open") || record->frame != 77) {
              fprintf(stderr, "  row failed: form %d read %s (%s)\n", form, n.what, q->LoadErrorText);
              ok = false;
            }
          }
        return ok;
      },
      limits);
  EXPECT_TRUE(out.Good()) << out.Describe();
}

// Lines are read within the bytes the caller counts: a stream that has more to
// come (a pipe whose writer is still open) is not waited on past them.
TEST_F(AnimFiles, LinesAreReadWithinTheCountedBytes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = "<KEY>12</KEY>\n<FRAME>" + std::string(700, '7') + "</FRAME>";
  ASSERT_EQ(write(fds[1], text.data(), text.size()), (ssize_t)text.size());
  FILE* f = fdopen(fds[0], "rb");
  ASSERT_NE(f, nullptr);
  long long left = (long long)text.size();
  ASSERT_NE(gettextvalue(f, &left), nullptr);
  EXPECT_STREQ(tmp_str_balise, "12");
  EXPECT_EQ(left, (long long)text.size() - 14);
  // An overlong last line: its first 511 characters, the rest passed over up to the count.
  ASSERT_NE(gettextvalue(f, &left), nullptr);
  EXPECT_EQ(std::string(tmp_str_balise), std::string(511 - 7, '7'));
  EXPECT_EQ(left, 0);
  EXPECT_EQ(gettextvalue(f, &left), nullptr);
  fclose(f);
  close(fds[1]);
}

}  // namespace
