// Playback state: the voice reset, the pans it sets and the tempo rule.
#include <gtest/gtest.h>

#include "sound/playstate.h"

TEST(PlayState, VoiceResetTakesS3MPansFromTheSongAndTheDefaultsOtherwise) {
  Mod* song = NewModSong();
  song->nChannels = 8;
  for (int i = 0; i < 32; i++) song->channelPan[i] = i / 31.0f;
  Voices[3].period = 500;
  Voices[3].cut_tick = 2;
  Voices[3].fine_porta_up = 4;
  PlayingInitSt(song);
  const float pattern4[4] = {0.5f, 0.35f, 0.65f, 0.5f};
  for (int i = 0; i < 32; i++) EXPECT_FLOAT_EQ(pan[i], pattern4[i % 4]) << i;
  EXPECT_EQ(Voices[3].period, 0);
  EXPECT_EQ(Voices[3].cut_tick, -1);
  EXPECT_EQ(Voices[3].delay_tick, -1);
  EXPECT_EQ(Voices[3].fine_porta_up, 0);
  EXPECT_EQ(song->globalVolume, 64);
  EXPECT_EQ(NVoices, 8);

  song->isS3M = 1;
  PlayingInitSt(song);
  for (int i = 0; i < 32; i++) EXPECT_FLOAT_EQ(pan[i], i / 31.0f) << i;

  song->nChannels = 1000;  // never more voices than there are
  PlayingInitSt(song);
  EXPECT_EQ(NVoices, 32);
  FreeModSong(song);
}

TEST(PlayState, TempoRule) {
  struct Case { int tempo, frames; float ticksPerSecond; };
  for (Case c : {Case{125, 882, 50.0f}, Case{80, 1378, 32.0f}, Case{255, 432, 102.0f}, Case{0, 882, 50.0f}}) {
    SetTempo(c.tempo);
    EXPECT_EQ(LEN_TICK, c.frames) << c.tempo;
    EXPECT_FLOAT_EQ(frequencegenerale, c.ticksPerSecond) << c.tempo;
  }
  SetTempo(125);
}

TEST(PlayState, Setters) {
  SetPlayerVolumeAt(0.5f);
  EXPECT_EQ(VOLUMEOP.load(), 5);
  EXPECT_FLOAT_EQ(MASTERVOLUMEMAX.load(), 0.5f);
  SetPlayerVolume(4);
  EXPECT_EQ(VOLUMEOP.load(), 4);
  SetMod(2);
  EXPECT_EQ(SETMOD.load(), 2);
  SetPlayerParam(1);
  EXPECT_EQ(PLAYER_PARAMS.load(), 1);
  SetVolumeIncrement(0.25f);
  EXPECT_FLOAT_EQ(VITESSE_VOLUME.load(), 0.25f);
  SetMod(-1);
  SetPlayerVolume(-1);
  SetPlayerVolumeAt(1.0f);
  SetPlayerVolume(-1);
  SetVolumeIncrement(0.1f);
  EXPECT_EQ(SaturateSample(40000), 32767);
  EXPECT_EQ(SaturateSample(-40000), -32768);
}
