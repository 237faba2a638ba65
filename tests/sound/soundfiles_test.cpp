// Sound files: WAV decoding against sox's reading of the same files, the
// refusals, resampling against a float32 transcription, the loaders and the
// WAV writer read back by python and sox.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "foundation/globals.h"
#include "sound/effects.h"
#include "sound/soundfiles.h"
#include "sound_loopback.h"
#include "temp_dir.h"

namespace {

std::string FilesFixture(const std::string& name) { return std::string(VELMORA_FIXTURES "/sound/") + name; }

std::vector<unsigned char> FilesBytes(const std::string& name) { return ReadBytes(FilesFixture(name)); }

std::vector<int16_t> FilesS16(const std::string& name) {
  std::vector<unsigned char> b = FilesBytes(name);
  std::vector<int16_t> v(b.size() / 2);
  if (!v.empty()) memcpy(v.data(), b.data(), v.size() * 2);
  return v;
}

// The output of a shell command; fails the test with a hint when the tool is missing.
std::string FilesRun(const std::string& tool, const std::string& command) {
  if (system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
    ADD_FAILURE() << tool << " is missing: tools/dev.sh installs it (sox, vorbis-tools)";
    return "";
  }
  return CommandOutput(command);
}

// A canonical 44-byte header with the given fields, then the data.
std::vector<unsigned char> FilesWav(unsigned tag, unsigned channels, uint32_t rate, unsigned bits,
                                    const std::vector<unsigned char>& data, uint32_t declared) {
  std::vector<unsigned char> w(44);
  auto u32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) w[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  auto u16 = [&](size_t at, unsigned v) {
    w[at] = static_cast<unsigned char>(v), w[at + 1] = static_cast<unsigned char>(v >> 8);
  };
  memcpy(&w[0], "RIFF", 4);
  u32(4, 36 + declared);
  memcpy(&w[8], "WAVEfmt ", 8);
  u32(16, 16);
  u16(20, tag);
  u16(22, channels);
  u32(24, rate);
  u32(28, rate * channels * bits / 8);
  u16(32, channels * bits / 8);
  u16(34, bits);
  memcpy(&w[36], "data", 4);
  u32(40, declared);
  w.insert(w.end(), data.begin(), data.end());
  return w;
}

}  // namespace

TEST(SoundFiles, EightBitValuesKeepTheirScale) {
  const std::vector<unsigned char> file = FilesBytes("sounds_mono8.wav");
  SoundPCM pcm;
  ASSERT_TRUE(DecodeWavMem(file.data(), file.size(), &pcm));
  EXPECT_EQ(pcm.rate, 22050);
  const std::vector<int16_t> want = {128, -16256, 16384, 0, -16128, 9344};
  ASSERT_EQ(pcm.count, int(want.size()));
  for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(pcm.samples[i], want[i]) << i;
  FreeSoundPCM(&pcm);
  EXPECT_EQ(pcm.samples, nullptr);
}

TEST(SoundFiles, FilesReadAsSoxReadsThemWithChannelsAveraged) {
  const struct {
    const char* name;
    int channels, bits, rate;
  } cases[] = {
      {"sounds_mono16", 1, 16, 22050},     {"sounds_extra", 1, 16, 22050},   // chunks before format and data
      {"sounds_sox_stereo", 2, 16, 22050}, {"sounds_sox_8bit", 2, 8, 22050},  // stereo unsigned bytes
      {"sounds_sox_ext", 4, 16, 22050},                                       // extensible format block
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> file = FilesBytes(std::string(c.name) + ".wav");
    const std::vector<int16_t> sox = FilesS16(std::string(c.name) + ".s16");
    SoundPCM pcm;
    ASSERT_TRUE(DecodeWavMem(file.data(), file.size(), &pcm)) << c.name;
    EXPECT_EQ(pcm.rate, c.rate) << c.name;
    ASSERT_EQ(size_t(pcm.count), sox.size() / c.channels) << c.name;
    int wrong = 0;
    for (int i = 0; i < pcm.count; i++) {
      int sum = 0;
      for (int ch = 0; ch < c.channels; ch++) {
        const int v = sox[size_t(i) * c.channels + ch];
        sum += c.bits == 8 ? (v / 256 + 128 - 127) * 128 : v;  // sox reads byte b as (b - 128) * 256
      }
      if (pcm.samples[i] != sum / c.channels) wrong++;
    }
    EXPECT_EQ(wrong, 0) << c.name;
    FreeSoundPCM(&pcm);
  }
}

TEST(SoundFiles, UnreadableDataGivesNothing) {
  const std::vector<unsigned char> two = {1, 0, 2, 0};
  std::vector<unsigned char> notRiff = FilesWav(1, 1, 22050, 16, two, 4);
  memcpy(&notRiff[0], "RIFX", 4);
  std::vector<unsigned char> noData = FilesWav(1, 1, 22050, 16, two, 4);
  memcpy(&noData[36], "date", 4);
  std::vector<unsigned char> shortFormat = FilesWav(1, 1, 22050, 16, two, 4);
  shortFormat[16] = 14;
  std::vector<unsigned char> formatPastEnd = FilesWav(1, 1, 22050, 16, {}, 0);
  formatPastEnd[16] = 200;
  std::vector<unsigned char> badSubformat = FilesBytes("sounds_sox_ext.wav");
  badSubformat[44] = 3;  // float samples
  std::vector<unsigned char> shortHeader = FilesWav(1, 1, 22050, 16, {}, 0);
  shortHeader.pop_back();
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than a header", shortHeader},
      {"not RIFF", notRiff},
      {"no data chunk", noData},
      {"format block too short", shortFormat},
      {"format block past the end", formatPastEnd},
      {"rate 0", FilesWav(1, 1, 0, 16, two, 4)},
      {"rate above 384000", FilesWav(1, 1, 384001, 16, two, 4)},
      {"float samples", FilesWav(3, 1, 22050, 16, two, 4)},
      {"24 bits", FilesWav(1, 1, 22050, 24, {1, 2, 3}, 3)},
      {"12 bits", FilesWav(1, 1, 22050, 12, two, 4)},
      {"no channel", FilesWav(1, 0, 22050, 16, two, 4)},
      {"extensible but not PCM", badSubformat},
  };
  for (const auto& c : cases) {
    SoundPCM pcm;
    EXPECT_FALSE(DecodeWavMem(c.bytes.data(), c.bytes.size(), &pcm)) << c.what;
    EXPECT_FALSE(DecodeSoundMem(c.bytes.data(), c.bytes.size(), &pcm)) << c.what;
    EXPECT_EQ(pcm.samples, nullptr) << c.what;
    EXPECT_EQ(pcm.count, 0) << c.what;
  }
  SoundPCM pcm;
  EXPECT_FALSE(DecodeSoundMem(nullptr, 100, &pcm));
}

TEST(SoundFiles, DeclaredSizesBeyondTheDataAreCutToIt) {
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    int count;
  } cases[] = {
      {"data size past the end", FilesWav(1, 1, 8000, 16, {1, 0, 2, 0, 3}, 1000000), 2},
      {"odd byte of a 16-bit file", FilesWav(1, 1, 8000, 16, {1, 0, 2, 0, 3}, 5), 2},
      {"half a stereo frame", FilesWav(1, 2, 8000, 16, {1, 0, 2, 0, 3, 0}, 6), 1},
      {"empty data", FilesWav(1, 1, 8000, 8, {}, 0), 0},
  };
  for (const auto& c : cases) {
    SoundPCM pcm;
    ASSERT_TRUE(DecodeWavMem(c.bytes.data(), c.bytes.size(), &pcm)) << c.what;
    EXPECT_EQ(pcm.count, c.count) << c.what;
    EXPECT_EQ(pcm.rate, 8000) << c.what;
    FreeSoundPCM(&pcm);
  }
}

TEST(SoundFiles, ResamplingMatchesAFloat32Transcription) {
  std::ifstream in(FilesFixture("sounds_rescale.txt"));
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);  // comment
  while (std::getline(in, line)) {
    int n = 0, rate = 0, m = 0;
    std::istringstream head(line);
    head >> n >> rate >> m;
    std::getline(in, line);
    std::istringstream values(line);
    std::vector<int16_t> s(n);
    for (int i = 0; i < n; i++) s[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
    int16_t* out = snd_rescale(s.data(), n, rate);
    ASSERT_NE(out, nullptr) << n << " at " << rate;
    ASSERT_EQ(snd_size_after_rescale, m) << n << " at " << rate;
    int wrong = 0;
    for (int i = 0; i < m; i++) {
      int v = 0;
      values >> v;
      if (out[i] != v) wrong++;
    }
    EXPECT_EQ(wrong, 0) << n << " at " << rate;
    free(out);
  }

  // 22,050 values at 22,050 Hz double; 100 at 44,100 Hz span positions 0 to 98.
  std::vector<int16_t> ramp(22050);
  for (int i = 0; i < 22050; i++) ramp[i] = static_cast<int16_t>(i);
  int16_t* doubled = snd_rescale(ramp.data(), 22050, 22050);
  ASSERT_NE(doubled, nullptr);
  EXPECT_EQ(snd_size_after_rescale, 44100);
  free(doubled);
  int16_t* same = snd_rescale(ramp.data(), 100, 44100);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(snd_size_after_rescale, 100);
  EXPECT_EQ(same[0], 0);
  EXPECT_EQ(same[99], 97);  // 99 x 98 / 100 = 97.02
  free(same);
}

TEST(SoundFiles, ResamplingRefusesBadRatesAndHugeResults) {
  const int16_t s[4] = {1, 2, 3, 4};
  const struct {
    const char* what;
    const int16_t* samples;
    int count, rate;
  } cases[] = {
      {"rate 0", s, 4, 0},
      {"negative rate", s, 4, -8000},
      {"result past the cap", s, SOUND_MAX_SAMPLES, 8000},
      {"negative count", s, -1, 8000},
      {"no samples", nullptr, 4, 8000},
  };
  for (const auto& c : cases) {
    snd_size_after_rescale = 77;
    EXPECT_EQ(snd_rescale(c.samples, c.count, c.rate), nullptr) << c.what;
    EXPECT_EQ(snd_size_after_rescale, 0) << c.what;
  }
  int16_t* empty = snd_rescale(s, 0, 8000);  // the empty block
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(snd_size_after_rescale, 0);
  free(empty);
}

TEST(SoundFiles, SavedFilesReadBackByPythonAndSox) {
  TempDir dir;
  const std::string path = dir.File("saved.wav");
  std::vector<unsigned char> data(176400);
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<unsigned char>(i * 37);
  SaveSnd(path.c_str(), data.data(), int(data.size()));
  const std::vector<unsigned char> file = ReadBytes(path);
  ASSERT_EQ(file.size(), 176444u);
  EXPECT_EQ(file[4] | file[5] << 8 | file[6] << 16 | file[7] << 24, 176436);
  EXPECT_EQ(0, memcmp(file.data() + 44, data.data(), data.size()));
  EXPECT_EQ(FilesRun("/usr/bin/python3", "/usr/bin/python3 -c \"import wave; w = wave.open('" + path +
                                             "'); print(w.getnchannels(), w.getsampwidth(), w.getframerate(), "
                                             "w.getnframes(), len(w.readframes(1 << 20)))\""),
            "2 2 44100 44100 176400\n");
  std::string sox;
  for (const char* field : {"-r", "-c", "-b", "-s"}) sox += FilesRun("sox", "sox --i " + std::string(field) + " " + path);
  EXPECT_EQ(sox, "44100\n2\n16\n44100\n");
  // Our reader takes it as 44,100 frames at 44,100 Hz, the two channels averaged.
  SoundPCM pcm;
  ASSERT_TRUE(DecodeWavMem(file.data(), file.size(), &pcm));
  EXPECT_EQ(pcm.count, 44100);
  EXPECT_EQ(pcm.rate, 44100);
  FreeSoundPCM(&pcm);
}

TEST(SoundFiles, FailedSavesLeaveNoFileAndAreLogged) {
  TempDir dir;
  TempDir logs;
  const std::string saved = ExecutablePath;
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", logs.path.c_str());
  const unsigned char data[4] = {1, 2, 3, 4};
  SaveSnd(dir.File("missing/folder.wav").c_str(), data, 4);
  SaveSnd(dir.File("negative.wav").c_str(), data, -4);
  SaveSnd(nullptr, data, 4);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", saved.c_str());
  EXPECT_TRUE(dir.Files().empty());
  const std::string log = ReadText(logs.File("log.txt"));
  EXPECT_NE(log.find("could not be written"), std::string::npos) << log;
  EXPECT_NE(log.find("no data"), std::string::npos) << log;
  // An existing file is replaced whole.
  const std::string path = dir.File("over.wav");
  WriteBytes(path, std::vector<unsigned char>(1000, 7));
  SaveSnd(path.c_str(), data, 4);
  EXPECT_EQ(ReadBytes(path).size(), 48u);
}

TEST(SoundFiles, LoadersMakeSoundsAtTheirRates) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  auto size_rate = [](SOUNDBUFFER* s, ALint* size, ALint* rate) {
    alGetBufferi(s->buffer, AL_SIZE, size);
    alGetBufferi(s->buffer, AL_FREQUENCY, rate);
  };
  ALint size = 0, rate = 0;
  // A stereo file at 22,050 Hz plays mono at its own length.
  const std::vector<unsigned char> stereo = FilesBytes("sounds_sox_stereo.wav");
  SOUNDBUFFER* s = LoadSndMem(stereo.data(), int(stereo.size()));
  ASSERT_NE(s, nullptr);
  size_rate(s, &size, &rate);
  EXPECT_EQ(size, 2205 * 2);
  EXPECT_EQ(rate, 22050);
  s = LoadWavMem(stereo.data(), int(stereo.size()));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->slot, 1);
  // Resampling loaders: the values taken at the given rate, filled at 44,100 Hz.
  s = LoadWavMem(stereo.data(), int(stereo.size()), 11025);
  ASSERT_NE(s, nullptr);
  size_rate(s, &size, &rate);
  EXPECT_EQ(size, 2205 * 4 * 2);
  EXPECT_EQ(rate, 44100);
  s = LoadSndMem(stereo.data(), int(stereo.size()), 22050);
  ASSERT_NE(s, nullptr);
  size_rate(s, &size, &rate);
  EXPECT_EQ(size, 2205 * 2 * 2);
  EXPECT_EQ(rate, 44100);
  s = LoadWav(FilesFixture("sounds_mono16.wav").c_str(), 44100);
  ASSERT_NE(s, nullptr);
  size_rate(s, &size, &rate);
  EXPECT_EQ(size, 2205 * 2);
  EXPECT_EQ(rate, 44100);
  s = LoadSnd(FilesFixture("sounds_mono8.wav").c_str());
  ASSERT_NE(s, nullptr);
  size_rate(s, &size, &rate);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(rate, 22050);

  const std::vector<unsigned char> junk(100, 'x');
  EXPECT_EQ(LoadSndMem(junk.data(), int(junk.size())), nullptr);
  EXPECT_EQ(LoadWavMem(junk.data(), int(junk.size())), nullptr);
  EXPECT_EQ(LoadSndMem(stereo.data(), int(stereo.size()), 0), nullptr);
  EXPECT_EQ(LoadSndMem(stereo.data(), -5), nullptr);

  // Every slot taken: the loaders give no sound.
  int saved[AL_SOUND_SLOTS];
  memcpy(saved, al_sound_used, sizeof saved);
  for (int& used : al_sound_used) used = 1;
  EXPECT_EQ(LoadSndMem(stereo.data(), int(stereo.size())), nullptr);
  memcpy(al_sound_used, saved, sizeof saved);
}

TEST(SoundFiles, OnlyRegularFilesAreRead) {
  soundtest::LoopbackSound loop;
  ASSERT_TRUE(loop.ok);
  TempDir dir;
  const std::string fifo = dir.File("pipe.wav");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(LoadSnd(fifo.c_str()), nullptr);  // refused at once, not waited on
  EXPECT_EQ(LoadWav(fifo.c_str(), 22050), nullptr);
  EXPECT_EQ(LoadSnd(dir.path.c_str()), nullptr);
  EXPECT_EQ(LoadSnd(dir.File("missing.wav").c_str()), nullptr);
  EXPECT_EQ(LoadSnd(nullptr), nullptr);
  EXPECT_EQ(LoadSnd("/dev/zero"), nullptr);
  // A good file made larger than the cap (sparse): refused before it is read.
  const std::string huge = dir.File("huge.wav");
  WriteBytes(huge, FilesBytes("sounds_mono16.wav"));
  ASSERT_NE(LoadSnd(huge.c_str()), nullptr);
  FILE* f = fopen(huge.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(ftruncate(fileno(f), SOUND_FILE_MAX_BYTES + 1), 0);
  fclose(f);
  EXPECT_EQ(LoadSnd(huge.c_str()), nullptr);
  EXPECT_EQ(al_sound_used[1], 0);
}
