// Values shared between scenes, structure copies and zlib buffers: the tables
// against their entries and refusals, the streams against python's
// zlib.compress(data, 1), refusals that write nothing, and the same calls from
// a scene script in each executor.
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "play_harness.h"
#include "textbuffer.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/data/shared.h"

namespace data_shared {

void ClearError() {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }

using data_test::Buffer;

Variable Int(int value) {
  Variable v;
  v.type = VAR_INT;
  v.ival = value;
  return v;
}

std::vector<unsigned char> Hex(const char* hex) {
  std::vector<unsigned char> out;
  for (size_t k = 0; hex[k] && hex[k + 1]; k += 2)
    out.push_back((unsigned char)std::stoi(std::string(hex + k, 2), 0, 16));
  return out;
}

std::vector<unsigned char> Head(const Buffer& b, size_t n) { return {b.bytes.begin(), b.bytes.begin() + n}; }

struct Snapshot {
  std::vector<char> bytes;
  Snapshot() {
    Append(SceneStackInts, sizeof SceneStackInts);
    Append(SceneStackFloats, sizeof SceneStackFloats);
    Append(SceneStackVectors, sizeof SceneStackVectors);
    Append(SceneStackMatrices, sizeof SceneStackMatrices);
  }
  void Append(const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    bytes.insert(bytes.end(), c, c + n);
  }
};

class DataShared : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneStackValues();
    ClearError();
  }
  void TearDown() override {
    ResetSceneStackValues();
    ClearError();
  }
};

TEST_F(DataShared, ValuesPassThroughTheTables) {
  float vector[3] = {1, -2, 3.5f}, matrix[16], back[16] = {}, identity[16] = {};
  for (int k = 0; k < 16; ++k) matrix[k] = float(k * k) - 7.5f;
  identity[0] = identity[5] = identity[10] = identity[15] = 1;
  Variable args[2] = {Int(1023), Int(-17)};
  EXPECT_EQ(script_snd_scene_stack_set_int(args), 0);
  EXPECT_EQ(script_snd_scene_stack_get_int(args), -17);
  args[0].ival = 0;
  args[1].fval = 0.125f;
  EXPECT_EQ(script_snd_scene_stack_set_float(args), 0);
  EXPECT_EQ(script_snd_scene_stack_get_float(args), 0.125f);
  args[0].ival = 5;
  args[1].type = VAR_STRUCT;
  args[1].fdata = vector;
  args[1].size = 12;
  EXPECT_EQ(script_snd_scene_stack_set_vector(args), 0);
  args[1].fdata = matrix;
  args[1].size = 64;
  EXPECT_EQ(script_snd_scene_stack_set_matrix(args), 0);
  args[1].fdata = back;
  EXPECT_EQ(script_snd_scene_stack_get_matrix(args), 0);
  EXPECT_EQ(memcmp(back, matrix, sizeof matrix), 0);
  EXPECT_EQ(script_snd_scene_stack_get_vector(args), 0);
  EXPECT_EQ(memcmp(back, vector, sizeof vector), 0);
  args[0].ival = 7;
  EXPECT_EQ(script_snd_scene_stack_get_matrix(args), 0);
  EXPECT_EQ(memcmp(back, identity, sizeof identity), 0);
  EXPECT_EQ(Error(), "");
}

TEST_F(DataShared, EntriesOutsideTheTablesTouchNothing) {
  float data[16];
  for (float& f : data) f = 9;
  const Snapshot before;
  for (int n : {INT_MIN, -1, 1024, INT_MAX}) {
    for (auto fn : {script_snd_scene_stack_set_int, script_snd_scene_stack_set_float,
                    script_snd_scene_stack_set_vector, script_snd_scene_stack_set_matrix,
                    script_snd_scene_stack_get_int, script_snd_scene_stack_get_vector,
                    script_snd_scene_stack_get_matrix}) {
      Variable args[2] = {Int(n), Int(5)};
      args[1].fval = 5;
      args[1].fdata = data;
      args[1].size = 64;
      EXPECT_EQ(fn(args), 0);
      EXPECT_NE(Error().find(") " + std::to_string(n) + " of [0..1024]"), std::string::npos) << n << Error();
      ClearError();
    }
    Variable args[1] = {Int(n)};
    EXPECT_EQ(script_snd_scene_stack_get_float(args), 0.0f);
    EXPECT_NE(Error().find(") " + std::to_string(n) + " of [0..1024]"), std::string::npos);
    ClearError();
  }
  // vector and matrix records without data, too short, or a literal's
  for (auto fn : {script_snd_scene_stack_set_vector, script_snd_scene_stack_set_matrix,
                  script_snd_scene_stack_get_vector, script_snd_scene_stack_get_matrix})
    for (int record = 0; record < 3; ++record) {
      Variable args[2] = {Int(2), Int(0)};
      args[1].fdata = record == 0 ? nullptr : data;
      args[1].size = record == 1 ? 8 : 64;
      args[1].literal = record == 2;
      EXPECT_EQ(fn(args), 0);
      EXPECT_EQ(Error(), "Pointer is invalid.") << record;
      ClearError();
    }
  EXPECT_TRUE(Snapshot().bytes == before.bytes);
  for (float f : data) EXPECT_EQ(f, 9);
}

TEST_F(DataShared, StreamsAreZlibsAtLevelOne) {
  struct Case {
    std::string data;
    const char* python;  // zlib.compress(data, 1).hex()
  };
  const Case cases[] = {
      {"shared shared shared values values values!", "78012bce482c4a4d512846a1ca12734a538b155028450057300fd7"},
      // below 1.5 x size: the stream is still written whole
      {"ab", "78014b4c0200012600c4"},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> stream = Hex(c.python);
    Buffer src(64, c.data), dest(64), back(64);
    Variable args[4] = {src.Record(), Int(int(c.data.size())), dest.Record()};
    ASSERT_EQ(script_compress(args), int(stream.size())) << c.data;
    EXPECT_TRUE(Head(dest, stream.size()) == stream) << c.data;
    EXPECT_EQ(dest.bytes[stream.size()], '\x5a');
    Variable unpack[4] = {dest.Record(), Int(int(stream.size())), Int(int(c.data.size())), back.Record()};
    EXPECT_EQ(script_decompress(unpack), 1);
    EXPECT_EQ(std::string(back.bytes.data(), c.data.size()), c.data);
    EXPECT_EQ(back.bytes[c.data.size()], '\x5a');
    // A buffer of the stream's size exactly, short of zlib's bound: the same bytes.
    Buffer exact(int(stream.size()) + 1);
    Variable fit[3] = {src.Record(), Int(int(c.data.size())), exact.Record()};
    fit[2].size = int(stream.size());
    ASSERT_EQ(script_compress(fit), int(stream.size())) << c.data;
    EXPECT_TRUE(Head(exact, stream.size()) == stream) << c.data;
    EXPECT_EQ(exact.bytes[stream.size()], '\x5a');
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(DataShared, RefusedBuffersWriteNothing) {
  const std::vector<unsigned char> stream = Hex("78012bce482c4a4d512846a1ca12734a538b155028450057300fd7");
  const std::string packed(stream.begin(), stream.end());
  struct Case {
    const char* what;
    bool compress;
    int src_capacity, sizes[2], dest_capacity, result;
    const char* error;
  };
  const Case cases[] = {
      {"compress nothing", true, 64, {0, 0}, 64, 0, ""},
      {"compress a negative size", true, 64, {-3, 0}, 64, 0, ""},
      {"compress past the source", true, 42, {43, 0}, 64, 0, ") 43 of [0..42]"},
      {"compress INT_MAX bytes", true, 64, {INT_MAX, 0}, 64, 0, ") 2147483647 of [0..64]"},
      {"compress into a short buffer", true, 64, {42, 0}, 20, 0, ") 27 of [0..20]"},
      {"expand nothing", false, 64, {0, 42}, 64, 0, ""},
      {"expand past the source", false, 27, {28, 42}, 64, 0, ") 28 of [0..27]"},
      {"expand past the buffer", false, 64, {27, 42}, 41, 0, ") 42 of [0..41]"},
      {"expand into INT_MAX bytes", false, 64, {27, INT_MAX}, 64, 0, ") 2147483647 of [0..64]"},
      {"expand a negative size", false, 64, {27, -1}, 64, 0, ") -1 of [0..64]"},
  };
  for (const Case& c : cases) {
    ClearError();
    Buffer src(c.src_capacity, c.compress ? "shared shared shared values values values!" : packed);
    Buffer dest(c.dest_capacity);
    const std::vector<char> untouched = dest.bytes;
    Variable args[4] = {src.Record(), Int(c.sizes[0]), c.compress ? dest.Record() : Int(c.sizes[1]), dest.Record()};
    EXPECT_EQ(c.compress ? script_compress(args) : script_decompress(args), c.result) << c.what;
    EXPECT_TRUE(dest.bytes == untouched) << c.what;
    if (*c.error)
      EXPECT_NE(Error().find(c.error), std::string::npos) << c.what << ": " << Error();
    else
      EXPECT_EQ(Error(), "") << c.what;
  }
}

TEST_F(DataShared, ADamagedStreamGivesZeroAndItsZeroFilledStart) {
  std::vector<unsigned char> stream = Hex("78012bce482c4a4d512846a1ca12734a538b155028450057300fd7");
  stream[stream.size() - 1] ^= 0xff;  // the checksum
  Buffer src(64, std::string(stream.begin(), stream.end())), dest(64);
  Variable args[4] = {src.Record(), Int(int(stream.size())), Int(48), dest.Record()};
  EXPECT_EQ(script_decompress(args), 0);
  EXPECT_EQ(std::string(dest.bytes.data(), 42), "shared shared shared values values values!");
  EXPECT_EQ(std::string(dest.bytes.data() + 42, 6), std::string(6, '\0'));
  EXPECT_EQ(dest.bytes[48], '\x5a');
  stream.assign(20, 0x33);  // no stream at all
  Buffer junk(64, std::string(stream.begin(), stream.end())), out(64);
  Variable bad[4] = {junk.Record(), Int(20), Int(16), out.Record()};
  EXPECT_EQ(script_decompress(bad), 0);
  EXPECT_EQ(std::string(out.bytes.data(), 16), std::string(16, '\0'));
}

TEST_F(DataShared, NeitherABufferIsImproper) {
  Variable args[2] = {Int(1), Int(2)};
  args[0].type = args[1].type = VAR_STRUCT;
  args[0].struct_type = args[1].struct_type = 0;
  EXPECT_EQ(script_move_struct_ptr(args), -1);
  EXPECT_EQ(Error(), "Improper arguments.");
  ClearError();
  SCRIPT_RUNTIME_ERROR = "earlier";
  args[1].struct_type = 1;
  EXPECT_EQ(script_move_struct(args), 0);  // a pending error is kept
  EXPECT_EQ(Error(), "earlier");
  // Outside a running function the types name no structure: improper, not a copy of nothing.
  ClearError();
  args[1].struct_type = 0;
  EXPECT_EQ(script_move_struct(args), -1);
  EXPECT_EQ(Error(), "Improper arguments.");
  ClearError();
  args[0].type = VAR_STRING;
  EXPECT_EQ(script_move_struct_ptr(args), -1);
  EXPECT_EQ(Error(), "Improper arguments.");
}

TEST_F(DataShared, AScenePlaysTheTablesCopiesAndStreams) {
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/shared.qes"), [] { ResetSceneStackValues(); }, 1,
                        &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "Overbounds (secondarySceneGetInt in OPEN) 1024 of [0..1024]");
  EXPECT_EQ(run.phases[1].error, "Those must be same type.");
  const std::string m = "~2,~5,~0,~0,~3,~0,~0,~0,~0,~0,~0,~0,~0,~0,~7,~-1";
  const std::vector<std::string> expected = {
      "0", "42", "0", "~2.5", "0", "0", "~1,~-2,~3.5", "0", "~1,~0,~0,~0,~0,~1,~0,~0,~0,~0,~1,~0,~0,~0,~0,~1",
      m, "0", "0", m, "0",
      // LOOP: the whole copy, the bytes out and back, the stream of python's length
      "0", "9", "~0.25", "-4", "0", "0", "9", "~0.25", "-4", "27", "1", "shared shared shared values values values!",
      "-1"};
  EXPECT_EQ(play::EmittedTexts(run), expected);
  ResetSceneStackValues();
}

// Refusals from scripts: the pending message, and the target as it was.
TEST_F(DataShared, RefusedCopiesFromAScriptLeaveTheirTargets) {
  const std::string globals =
      "struct Pair\n{\nint n;\nfloat w;\nint k;\n}\nstruct Pair p;\nstruct Pair t;\nchar shortraw[8];\n"
      "string src = \"shared shared shared values\";\nchar small[8];\nint count;\n";
  const std::string setup = "p.n = 9;\nt.n = 5;\n";
  struct Case {
    const char* call;
    const char* error;
  };
  const Case cases[] = {
      {"moveStructCharPtr(shortraw, p);", "Overbounds (moveStructCharPtr in OPEN) 12 of [0..8]"},
      {"moveStructCharPtr(t, shortraw);", "Overbounds (moveStructCharPtr in OPEN) 12 of [0..8]"},
      {"moveStructCharPtr(t, p);", "Improper arguments."},
      {"count = Compress(src, 27, small);", "Overbounds (Compress in OPEN) 23 of [0..8]"},
  };
  for (const Case& c : cases) {
    std::string differences;
    const play::Run run = play::RunAllModes(
        play::Script(setup + c.call, "emit(t.n);\nemits(shortraw);\nemits(small);\nemit(count);", "", globals),
        nullptr, 1, &differences);
    EXPECT_EQ(differences, "") << c.call;
    ASSERT_TRUE(run.compiled) << run.messages;
    EXPECT_EQ(run.phases[0].error, c.error) << c.call;
    EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"5", "", "", "0"})) << c.call;
  }
}

}  // namespace data_shared
