#!/usr/bin/env bash
# A secondary scene loaded, placed, drawn and freed by a scene script, in the
# editor on the GL device under Xvfb with the script compiled for one executor
# (one frame a 60th of a second). tower_scene_writer writes the main scene (a
# grey plane, world object 0) and tower.qel (a tall red box) into one folder,
# and another tower.qel into the folder above. OPEN loads tower.qel as a class
# into slot 0 and places it at x = 5; LOOP takes it away at its 10th run
# (secondarySceneUnloadClass) and frees the slot at its 11th; at its 30th it
# loads "../tower.qel" into slot 1, which is refused: the play stops with
# "Error file <folder>/../tower.qel not found.", and the log names the refused
# file. Captures: scenes_tower (the class drawn), scenes_freed (after the
# free) and scenes_refused (the editor back in editing with the report).
# Fails unless the editor exits 0, the play log shows OPEN's two calls
# answering 0 and the runs at the captures, the only run-time error is the
# refusal's with its log line, and script_scenes_check.py finds the tower where
# its box projects, within one pixel, then the plane there.
# Captures go to ARTIFACTS/MODE.
#   script_scenes_e2e.sh EDITOR WRITER MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 writer=$2 mode=$3 suppressions=$4 artifacts=$5/$3
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts" "$base/home" "$base/scene"
rm -f "$artifacts"/scenes_*.png
cat >"$base/script.txt" <<'SCRIPT'
// The tower beside this scene as a class in
// slot 0 at x = 5; taken away at the 10th and
// 11th LOOP runs; at the 30th a load from the
// folder above, which is refused.
int count;
int loaded;
int placed;
char line[256];

void OPEN()
{
	ToggleSuperRendu(1);
	setParam(1, 0);
	count = 0;
	loaded = secondarySceneLoadAsClass(0, "tower.qel");
	placed = secondarySceneSetTranslation(0, 5.0, 0.0, 0.0);
	// The tower's buffers for the calculated
	// drawing, made while it acts with its own
	// containers.
	sceneSetContainers(0);
	sceneSet(0);
	ToggleSuperRendu(1);
	sceneSet(-1);
	sceneSetContainers(-1);
	strset(line, "script_scenes open ");
	sprintfd(line, loaded);
	sprintfs(line, " ");
	sprintfd(line, placed);
	debug(line);
}

void LOOP()
{
	count = count + 1;
	if (count == 10)
	{
		secondarySceneUnloadClass(0);
	}
	if (count == 11)
	{
		secondarySceneFree(0);
	}
	strset(line, "script_scenes run ");
	sprintfd(line, count);
	debug(line);
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	renderEND();
	if (count == 30)
	{
		secondarySceneLoad(1, "../tower.qel");
	}
}

void CLOSE()
{
}
SCRIPT
"$writer" "$base/scene" "$base/script.txt" || { echo "no scene"; exit 1; }
cp "$base/scene/tower.qel" "$base/tower.qel"
# F2 first: the panel column goes. The LOOP runs once a frame from F3 on.
cat >"$base/drive" <<DRIVE
frame 1 key F2
frame 4 key F3
frame 10 capture scenes_tower
frame 24 capture scenes_freed
frame 38 capture scenes_refused
frame 44 close
DRIVE
. "$here/gl_play.sh"
status=0
# The refusal is the play's one run-time error: run_gl_play's check of the log
# is done here, with that error left out.
run_gl_play "$editor" "$base/home" "$base/drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene/main.qel" VELMORA_SCRIPT_MODE="$mode" VELMORA_EDITOR_STEPS=1 >"$base/play.txt" || status=$?
grep "script_scenes \|^capture " "$base/out.txt" >"$artifacts/scenes_log.txt"
cp "$base/log.txt" "$artifacts/scenes_editor_log.txt"
if [ "$status" -ne 0 ] && ! grep -q "log holds a run-time error" "$base/play.txt"; then
  cat "$base/play.txt"
  exit 1
fi
failures=0
refusal="Error file $base/scene/../tower.qel not found."
if ! grep -qF "$refusal" "$base/log.txt"; then
  echo "the play did not stop with \"$refusal\""
  failures=1
fi
# The engine's log (log.txt in the user data folder) names the refused file.
engine_log=$(find "$base/home" -name log.txt | head -n 1)
[ -n "$engine_log" ] && cp "$engine_log" "$artifacts/scenes_engine_log.txt"
if [ -z "$engine_log" ] || ! grep -qF "secondarySceneLoad: refused or missing scene file ../tower.qel" "$engine_log"; then
  echo "no line of the engine's log names the refused file"
  failures=1
fi
others=$(grep -i "runtime error\|run-time error\|^script " "$base/log.txt" | grep -vF "$refusal" |
  grep -v "refused or missing scene file ../tower.qel\|Runtime Error in Script")
if [ -n "$others" ]; then
  echo "the log holds other script errors:"
  echo "$others"
  failures=1
fi
/usr/bin/python3 "$here/script_scenes_check.py" "$base/out.txt" "$artifacts" || failures=1
exit $failures
