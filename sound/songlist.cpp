// The song list, format detection and the temporary song.
#include "sound/songlist.h"

#include <vector>

Mod* Liste_mods[SONG_LIST_SIZE];
std::atomic<int> Liste_mods_nm{0};
int Liste_mods_n = 0;
int plusieurs_mod = 0;
Mod Song;
Mod TempSong;
int chn = 4;

namespace {
std::vector<Mod*>& HandedSongs() {
  static std::vector<Mod*> songs;
  return songs;
}
}  // namespace

void HandSongToPlayer(Mod* song) {
  if (song) HandedSongs().push_back(song);
}

void FreeHandedSongs() {
  for (Mod* song : HandedSongs()) FreeModSong(song);
  HandedSongs().clear();
}
