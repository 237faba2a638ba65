#!/usr/bin/env bash
# Objects a scene script hides and makes, in the editor on the GL device under
# Xvfb with the script compiled for one executor. The editor's command line adds
# a cube of side 2 (world object 0, the play orbit's target) that the scenes of
# script_frames_scene.py keep at the origin. KIND visibility: the cube shown,
# hidden by toggleWorldVisible, then the sphere of radius 2 that
# createSurfaceAdded makes about it, a second sphere in group 2 beside it, and
# that group hidden by groupAddedVisible (captures shown, hidden, surface,
# grouped, grouphidden). KIND
# text: the cube hidden, then the 3D text "I" that gen3DTextToAdded makes
# (captures before, after). KIND clones: the cube hidden, then three clones of a
# ball across x, one of them kept from drawing by its pre-shader, another scaled
# by 2, the third drawn through a script shader, then with a tube its pre-shader
# swaps in (captures before, clones, veto, scaled, shader, swapped). KIND
# callbacks: the cube hidden, then the ball drawn through a script shader by a
# pre-render function, then by a post-render one beside it (captures before,
# pre, post). KIND limit: the cube hidden, then two squares of an added object
# the script builds face by face, then only its first half of faces kept by
# limitFacesVertexBuffer (captures before, whole, limited). KIND morphclones:
# the cube hidden, then three clones of it drawn as a morph across x (captures
# before, clones). KIND morph: the cube hidden, then a square of two key frames
# that setAddedMorph blends halfway (captures before, morph). KIND environment:
# the cube hidden, then a picture beside the scene loaded into a script image
# slot and made the environment image, shown as quads of textures 1100 and 1101
# and reflected by an environment-mapped sphere (captures before, mapped).
# Fails unless the editor exits 0 without a run-time
# error and script_objects_check.py finds each where it projects. Captures go
# to ARTIFACTS/MODE.
#   script_objects_e2e.sh EDITOR KIND MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 kind=$2 mode=$3 suppressions=$4 artifacts=$5/$3
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts" "$base/home"
rm -f "$artifacts"/"$kind"_*.png
line="add cube 2 2 2"
case $kind in
  visibility) shots=(shown hidden surface grouped grouphidden) offsets=(11 21 31 41 51) ;;
  text) shots=(before after) offsets=(7 31) ;;
  clones) shots=(before clones veto scaled shader swapped) offsets=(11 21 31 41 51 61) ;;
  morphclones) shots=(before clones) offsets=(7 21) ;;
  morph) shots=(before morph) offsets=(7 21) ;;
  environment) shots=(before mapped) offsets=(7 21) ;;
  callbacks) shots=(before pre post) offsets=(11 21 41) ;;
  limit) shots=(before whole limited) offsets=(11 31 51) ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
/usr/bin/python3 "$here/script_frames_scene.py" "$base/scene.qel" "$kind" || { echo "no scene"; exit 1; }
# F2 first: the panel column goes; the command line adds the cube. The LOOP
# runs once a frame from F3 on.
. "$here/gl_play.sh"
{
  typed_line_drive "$line"
  f=$TYPED_END
  echo "frame $((f + 3)) key F8"
  echo "frame $((f + 6)) key F3"
  # Captures about the LOOP's first, fifth, fifteenth, ... runs: away from the
  # runs that change the scene.
  for ((i = 0; i < ${#shots[@]}; ++i)); do
    echo "frame $((f + offsets[i])) capture ${kind}_${shots[i]}"
  done
  last=${offsets[${#offsets[@]} - 1]}
  echo "frame $((f + (last > 51 ? last : 51) + 2)) key F3"
  echo "frame $((f + (last > 51 ? last : 51) + 6)) close"
} >"$base/drive"
run_gl_play "$editor" "$base/home" "$base/drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene.qel" VELMORA_SCRIPT_MODE="$mode" || exit 1
if ! grep -q "^editlog ADD CUBE 2 2 2" "$base/log.txt"; then
  echo "the command line did not add the cube"
  exit 1
fi
files=()
for s in "${shots[@]}"; do files+=("$artifacts/${kind}_$s.png"); done
/usr/bin/python3 "$here/script_objects_check.py" "$kind" "${files[@]}"
