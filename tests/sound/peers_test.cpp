// The tracker player beside libopenmpt and libxmp on generated songs, one per
// format: the order of positions and rows and when each row starts, the pitch
// of a single note, and the loudness over time. The players differ in their
// resampling, panning and gain, so the comparisons are rough by design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#ifndef VELMORA_NO_SOUND_PEERS
#include <libopenmpt/libopenmpt.hpp>
#include <xmp.h>
#endif

#include "sound/mixer.h"
#include "sound/periods.h"
#include "sound/playstate.h"
#include "sound/render.h"
#include "sound/songlist.h"
#include "sound_loopback.h"

namespace {

struct PeerRow {
  int order, row, frame;
};

struct PeerPlay {
  std::vector<PeerRow> rows;  // each row as it starts
  std::vector<int16_t> audio;  // interleaved stereo
};

std::vector<char> PeerSong(const char* name) {
  std::ifstream in(std::string(VELMORA_FIXTURES "/sound/") + name, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Our rows tick by tick until the song wraps, and `seconds` of its sound.
PeerPlay PeerOurs(const std::vector<char>& bytes, int seconds) {
  PeerPlay play;
  std::unique_lock<std::mutex> hold(PlayerLock());
  CalculesPeriodes();
  PrecalcSaturation();
  int16_t* saved[PLAYER_VOICES];
  for (int i = 0; i < PLAYER_VOICES; i++) {
    saved[i] = ptrVoices[i];
    ptrVoices[i] = static_cast<int16_t*>(calloc(VOICE_BUFFER_SAMPLES, sizeof(int16_t)));
  }
  if (Mod* song = TempMusicMem(bytes.data(), bytes.size())) {
    PlayingInitSt(song);
    base = 0;
    frequencegenerale = 50.0f;
    LEN_TICK = 882;
    Voices[0].speed = 6;
    new_song = 0, pattern = 0, raw = 0, ticks = 0, looppattern = 0, raw_jump = 0, patterndelay = 0;
    MASTERVOLUME = 1.0f;
    if (song->isXM || song->isS3M) {
      Voices[0].speed = song->speed;
      SetTempo(song->bpm);
    }
    int frame = 0;
    for (int tick = 0; tick < 100000 && !new_song; tick++) {
      if (ticks == 0) play.rows.push_back({pattern, raw, frame});
      frame += LEN_TICK;
      RunTick(song);
      base = 0;  // only the positions are wanted here
    }
    FreeTempModSong(song);
  }
  for (int i = 0; i < PLAYER_VOICES; i++) {
    free(ptrVoices[i]);
    ptrVoices[i] = saved[i];
  }
  MASTERVOLUME = 1.0f;
  hold.unlock();  // the render takes the lock itself
  play.audio.resize(static_cast<size_t>(seconds) * 44100 * 2);
  play.audio.resize(2 * static_cast<size_t>(GenerateSoundFromBuffer(bytes.data(), bytes.size(), 0, play.audio.data(),
                                                                    play.audio.size() / 2, seconds, 1)));
  return play;
}

#ifndef VELMORA_NO_SOUND_PEERS
PeerPlay PeerOpenMpt(const std::vector<char>& bytes, int seconds) {
  PeerPlay play;
  openmpt::module m(bytes.data(), bytes.size());
  m.set_repeat_count(0);
  m.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, 100);
  m.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  m.set_render_param(openmpt::module::RENDER_VOLUMERAMPING_STRENGTH, 0);
  m.ctl_set_boolean("render.resampler.emulate_amiga", false);
  int16_t chunk[2 * 64];
  int frame = 0, order = -1, row = -1;
  while (frame < seconds * 44100) {
    size_t n = m.read_interleaved_stereo(44100, 64, chunk);
    if (n == 0) break;
    if (m.get_current_order() != order || m.get_current_row() != row) {
      order = m.get_current_order(), row = m.get_current_row();
      play.rows.push_back({order, row, frame});
    }
    play.audio.insert(play.audio.end(), chunk, chunk + 2 * n);
    frame += static_cast<int>(n);
  }
  return play;
}

PeerPlay PeerXmp(const std::vector<char>& bytes, int seconds) {
  PeerPlay play;
  xmp_context c = xmp_create_context();
  if (xmp_load_module_from_memory(c, bytes.data(), static_cast<long>(bytes.size())) == 0) {
    xmp_start_player(c, 44100, 0);
    xmp_set_player(c, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(c, XMP_PLAYER_DSP, 0);
    int frame = 0;
    xmp_frame_info fi;
    while (frame < seconds * 44100 && xmp_play_frame(c) == 0) {
      xmp_get_frame_info(c, &fi);
      if (fi.loop_count > 0) break;
      if (fi.frame == 0) play.rows.push_back({fi.pos, fi.row, frame});
      const int16_t* samples = static_cast<const int16_t*>(fi.buffer);
      play.audio.insert(play.audio.end(), samples, samples + fi.buffer_size / 2);
      frame += fi.buffer_size / 4;
    }
    xmp_end_player(c);
    xmp_release_module(c);
  }
  xmp_free_context(c);
  return play;
}
#endif

// Main frequency of the left plus right sum: rising zero crossings, placed by
// linear interpolation, from 0.1 s on.
double PeerFrequency(const std::vector<int16_t>& audio) {
  double first = -1, last = -1;
  int crossings = 0;
  double previous = 0;
  for (size_t f = 4410; f < audio.size() / 2; f++) {
    double v = static_cast<double>(audio[2 * f]) + audio[2 * f + 1];
    if (f > 4410 && previous < 0 && v >= 0) {
      double at = f - 1 + (-previous) / (v - previous);
      if (first < 0) first = at;
      last = at;
      crossings++;
    }
    previous = v;
  }
  return crossings > 1 ? (crossings - 1) * 44100.0 / (last - first) : 0;
}

// RMS of the left plus right sum per 100 ms.
std::vector<double> PeerLoudness(const std::vector<int16_t>& audio, size_t blocks) {
  std::vector<double> rms;
  for (size_t b = 0; b < blocks && (b + 1) * 4410 * 2 <= audio.size(); b++) {
    double sum = 0;
    for (size_t f = b * 4410; f < (b + 1) * 4410; f++) {
      double v = static_cast<double>(audio[2 * f]) + audio[2 * f + 1];
      sum += v * v;
    }
    rms.push_back(std::sqrt(sum / 4410));
  }
  return rms;
}

struct PeerCase {
  const char* notes;
  const char* tone;
  // Our pitch over the peers' where the rules differ: our MOD player steps
  // by the NTSC clock 7,159,090.5 / 2 over its table's period (855 for the
  // file's 428), both peers by the PAL clock 3,546,895 over the file's period.
  double pitchRatio;
};

class TrackerPeers : public testing::TestWithParam<PeerCase> {};

TEST_P(TrackerPeers, AgreeOnRowsPitchAndLoudness) {
#ifdef VELMORA_NO_SOUND_PEERS
  FAIL() << "libopenmpt and libxmp are missing: install libopenmpt-dev and libxmp-dev with tools/dev.sh";
#else
  std::vector<char> notes = PeerSong(GetParam().notes), tone = PeerSong(GetParam().tone);
  ASSERT_FALSE(notes.empty());
  ASSERT_FALSE(tone.empty());
  PeerPlay ours = PeerOurs(notes, 16);
  ASSERT_EQ(ours.rows.size(), 128u);  // two patterns of 64 rows
  struct Peer { const char* name; PeerPlay play, tone; };
  Peer peers[] = {{"libopenmpt", PeerOpenMpt(notes, 16), PeerOpenMpt(tone, 2)},
                  {"libxmp", PeerXmp(notes, 16), PeerXmp(tone, 2)}};
  const double ourPitch = PeerFrequency(PeerOurs(tone, 2).audio);
  EXPECT_GT(ourPitch, 200.0);
  for (const Peer& p : peers) {
    ASSERT_GE(p.play.rows.size(), ours.rows.size()) << p.name;
    int late = 0;
    for (size_t i = 0; i < ours.rows.size(); i++) {
      const PeerRow &a = ours.rows[i], &b = p.play.rows[i];
      EXPECT_TRUE(a.order == b.order && a.row == b.row) << p.name << " row " << i << ": " << a.order << "," << a.row
                                                        << " against " << b.order << "," << b.row;
      late = std::max(late, std::abs(a.frame - b.frame));
    }
    EXPECT_LE(late, 882) << p.name;  // one tick

    const double pitch = PeerFrequency(p.tone.audio);
    EXPECT_NEAR(ourPitch / pitch / GetParam().pitchRatio, 1.0, 0.005) << p.name << ": " << ourPitch << " Hz against " << pitch;

    std::vector<double> a = PeerLoudness(ours.audio, 150), b = PeerLoudness(p.play.audio, 150);
    size_t n = std::min(a.size(), b.size());
    EXPECT_GE(n, 140u) << p.name;
    EXPECT_GT(soundtest::Correlation(a.data(), b.data(), n), 0.9) << p.name;
  }
#endif
}

INSTANTIATE_TEST_SUITE_P(Formats, TrackerPeers,
                         testing::Values(PeerCase{"peers_notes.mod", "peers_tone.mod",
                                                  (7159090.5 / 855) / (3546895.0 / 428)},
                                         PeerCase{"peers_notes.xm", "peers_tone.xm", 1.0},
                                         PeerCase{"peers_notes.s3m", "peers_tone.s3m", 1.0}));

}  // namespace
