#!/usr/bin/env bash
# A prop bound to bone 1 of a world object's bone tree, in the editor on the GL
# device under Xvfb with the script compiled for one executor. The scene
# (bone_scene_writer) holds the character, world object 0 at the origin with
# bones 0 and 1, and the prop, world object 1, the box x 2 to 4, with a tree of
# one bone. The OPEN turns the super-render mode on and the environment image
# off (the frames' background is the LOOP's clear colour); the LOOP draws the
# scene. Both tree objects are drawn from the start (capture unbound); on its
# tenth run createPropNodeBonesTree binds the prop to bone 1 (and builds the
# prop's buffer) and key 0 turns bone 1 by DEGREES about z; from then on each
# run poses the character's tree, which the prop now shares, at key 0 (capture
# turned). Fails unless the editor exits 0 without a run-time error and
# script_prop_check.py finds the character and the prop at rest before the
# binding, the prop where its box projects turned round bone 1's pivot, and the
# background where it stood unturned. DEGREES is 90 by default; at 0 the prop
# stays where it stood.
# With KIND arm, the scene holds a skinned arm as world object 1 in place of
# the prop (bone_scene_writer's arm): both world objects are hidden, and from
# the tenth run a pre-render function draws the arm through its tree with a
# palette shader, bone 1 turned by 90 degrees about z round its pivot (0, 2, 0)
# (capture arm_turned; the frame before, arm_rest, shows the background).
# Captures go to ARTIFACTS/MODE (ARTIFACTS/MODE-DEGREES for another turn).
#   script_prop_e2e.sh EDITOR WRITER MODE LSAN_SUPPRESSIONS ARTIFACTS [DEGREES | arm]
set -u
editor=$1 writer=$2 mode=$3 suppressions=$4 artifacts=$5/$3 kind=prop degrees=90
case ${6:-90} in
  arm) kind=arm ;;
  90) ;;
  *) degrees=$6 artifacts=$artifacts-$6 ;;
esac
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts" "$base/home"
rm -f "$artifacts"/"$kind"_*.png
if [ "$kind" = arm ]; then
  cat >"$base/script.txt" <<'SCRIPT'
int count;
vector e;

void matrices()
{
	setWorld(0, "WORLD");
	setViewProj(0, "VIEWPROJ");
}

void pre()
{
	drawTreeSetWO(1);
	drawTreeSetPosition(0, 0, 0);
	drawTreeSetRotation(0, 0, 0);
	drawTreeSetScale(1, 1, 1);
	drawTreeCalculateMatrix();
	drawTreeSetShader(0, "matrices");
	e.x = 0;
	e.y = 0;
	e.z = 90;
	drawTreeSetEulers(1, e);
	drawTreeDraw();
}

void OPEN()
{
	ToggleSuperRendu(1);
	count = 0;
	createShaderTree(0, "arm.fx");
}

void LOOP()
{
	count = count + 1;
	toggleWorldVisible(0, 0);
	toggleWorldVisible(1, 0);
	if (count == 10)
	{
		setPreRenderFunction("pre");
	}
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	renderEND();
}

void CLOSE()
{
}
SCRIPT
  "$writer" "$base/scene.qel" "$base/script.txt" arm || { echo "no scene"; exit 1; }
  cat >"$base/drive" <<DRIVE
frame 1 key F2
frame 5 key F3
frame 10 capture arm_rest
frame 30 capture arm_turned
frame 33 key F3
frame 36 close
DRIVE
  . "$here/gl_play.sh"
  run_gl_play "$editor" "$base/home" "$base/drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
    "$base/scene.qel" VELMORA_SCRIPT_MODE="$mode" || exit 1
  exec /usr/bin/python3 "$here/script_prop_check.py" "$artifacts/arm_rest.png" "$artifacts/arm_turned.png" arm
fi
cat >"$base/script.txt" <<'SCRIPT'
int count;
vector e;
vector p;

void OPEN()
{
	ToggleSuperRendu(1);
	setParam(1, 0);
	count = 0;
}

void LOOP()
{
	count = count + 1;
	if (count == 10)
	{
		createPropNodeBonesTree(1, 0, 1);
		e.x = 0;
		e.y = 0;
		e.z = DEGREES;
		setEulersKeyBonesTree(0, 0, 1, e);
	}
	if (count >= 10)
	{
		getPositionPivotBonesObjTree(0, 1, 0, 0, 0.0, p);
	}
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	renderEND();
}

void CLOSE()
{
}
SCRIPT
sed -i "s/DEGREES/$degrees/" "$base/script.txt"
"$writer" "$base/scene.qel" "$base/script.txt" || { echo "no scene"; exit 1; }
cat >"$base/drive" <<DRIVE
frame 1 key F2
frame 5 key F3
frame 10 capture prop_unbound
frame 30 capture prop_turned
frame 33 key F3
frame 36 close
DRIVE
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene.qel" VELMORA_SCRIPT_MODE="$mode" || exit 1
/usr/bin/python3 "$here/script_prop_check.py" "$artifacts/prop_unbound.png" "$artifacts/prop_turned.png" "$degrees"
