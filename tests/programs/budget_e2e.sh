#!/usr/bin/env bash
# The budget of the command lines end to end: an edit log of eight lines of
# ADD GRID 1 1 5000 (each grid the largest one, about 415 MB) replayed, then the
# same line typed on the command line. The replay makes two grids and refuses
# the other six lines with its message; the typed line is refused as well and
# leaves the log; the scene report at the end lists the two grids alone.
#   budget_e2e.sh EDITOR LSAN_SUPPRESSIONS
set -u
editor=$1 suppressions=$2
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
mkdir -p "$home/data/RQT/Velmora"
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$home/data/RQT/Velmora/3d_velmora.cfg"
grid="ADD GRID 1 1 5000"
log=""
for k in 1 2 3 4 5 6 7 8; do log="$log$grid\\n"; done
# The last line leaves the added table current: the typed line's undo record
# then copies no grid.
log="${log}TOGGLE ADDED"
{
  echo "frame 2 act 42"
  echo "frame 3 act 46 $base/scene.qel"
  echo "frame 5 command 40002"
  echo "frame 8 field scriptedit text $log"
  echo "frame 10 press scriptedit doLoad"
  echo "frame 12 press scriptedit doOk"
  echo "frame 14 command 40213"
  # The information window holds the frames until Return closes it.
  echo "frame 18 key Return"
  echo "frame 20 key F8"
  frame=50
  for c in A D D Space G R I D Space 1 Space 1 Space 5 0 0 0; do
    [ "$c" = Space ] || c=$(echo "$c" | tr 'A-Z' 'a-z')
    echo "frame $frame key $c"
    frame=$((frame + 1))
  done
  echo "frame $frame key Return"
  echo "frame $((frame + 6)) command 15841"
  echo "frame $((frame + 10)) close"
} >"$base/budget.drive"
# The recording device: nothing here is drawn for a check, and the grids'
# buffers need no GL memory.
EDITOR_GPU=record run_editor "$editor" "$home" "$base/budget.drive" "$base" "$base/log.txt" "$base/out.txt" \
  "$suppressions" || exit 1
failures=0
fail() {
  echo "budget end to end: $1"
  failures=$((failures + 1))
}
why="it would make the scene's meshes larger than 1024 MB; the scene is as it was before it"
refused=$(grep -cxF "refused $grid: $why" "$base/log.txt")
[ "$refused" -eq 7 ] || fail "$refused lines were refused for the budget where 7 were due (6 replayed, 1 typed)"
grep -qxF "infos $grid: $why" "$base/log.txt" || fail "the information window did not say why"
grep -qxF "editlog-removed $grid" "$base/log.txt" || fail "the refused typed line stayed in the edit log"
report=$base/scene.qel.txt
if [ ! -f "$report" ]; then
  fail "no scene report"
else
  grep -q "# Number of World: 2$" "$report" || fail "the scene holds another number of objects than the two grids"
  grids=$(grep -c "nv:1050625 nf:2097152" "$report")
  [ "$grids" -eq 2 ] || fail "$grids grids of 1,025 x 1,025 vertices where 2 were due"
fi
[ "$failures" -eq 0 ] || { grep -E "^(refused|infos|editlog)" "$base/log.txt" | head -40; exit 1; }
echo "budget end to end: the replay and the typed line stopped at the budget"
