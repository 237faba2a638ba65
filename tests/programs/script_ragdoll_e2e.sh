#!/usr/bin/env bash
# A ragdoll falling in the editor's view on the GL device under Xvfb, with the
# script compiled for one executor. The scene (bone_scene_writer ragdoll) holds
# the character, world object 0, the cube of side 1 at the origin, and the
# standing column, world object 1 (x 2.5 to 3.5, y -4 to 0), whose chain of
# three bones pivots at (3, -4, 0), (3, -2, 0) and (3, 0, 0), each ring of the
# mesh on the bone at its height. The OPEN makes environment 0 with the floor
# y = 3 and turns the environment image off; the editor draws the view. On its
# tenth run the LOOP turns world object 1's tree into a ragdoll (three hidden
# sphere props joined in a chain) and from then steps the environment; on its
# fiftieth it stops stepping and writes the three bodies' positions to
# bodies.txt in the scene's folder. Captures: the column standing before the
# build (rest) and after the bodies stopped (fallen). Fails unless the editor
# exits 0 without a run-time error and script_ragdoll_check.py finds the mesh
# where the printed positions project, below where it stood.
# Captures go to ARTIFACTS/MODE.
#   script_ragdoll_e2e.sh EDITOR WRITER MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 writer=$2 mode=$3 suppressions=$4 artifacts=$5/$3
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts" "$base/home"
rm -f "$artifacts"/ragdoll_*.png "$artifacts"/bodies.txt
cat >"$base/script.txt" <<'SCRIPT'
int count;
int first;
int f;
vector p;
char s[32];

void put(int n)
{
	getPropPosition(first + n, p);
	setStrFloat(s, p.x);
	filePutS(f, "s");
	setStrFloat(s, p.y);
	filePutS(f, "s");
	setStrFloat(s, p.z);
	filePutS(f, "s");
}

void OPEN()
{
	ToggleSuperRendu(1);
	setParam(1, 0);
	count = 0;
	createEnvPhysicVoid(0);
	addPlane(0, 0.0, -1.0, 0.0, 3.0);
}

void LOOP()
{
	count = count + 1;
	if (count == 10)
	{
		setWOtoDeformable(0, 1);
		setDeformableForce(0, 0.0, 0.0, 0.0);
	}
	if (count > 10)
	{
		if (count < 50)
		{
			calculateEnvPhysic(0, 3.0);
		}
	}
	if (count == 50)
	{
		first = getAddedDeformable(0);
		f = fileOpen("bodies.txt", WRITE);
		put(0);
		put(1);
		put(2);
		fileClose(f);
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
"$writer" "$base/scene.qel" "$base/script.txt" ragdoll || { echo "no scene"; exit 1; }
cat >"$base/drive" <<DRIVE
frame 1 key F2
frame 5 key F3
frame 10 capture ragdoll_rest
frame 70 capture ragdoll_fallen
frame 73 key F3
frame 76 close
DRIVE
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene.qel" VELMORA_SCRIPT_MODE="$mode" || exit 1
[ -f "$base/bodies.txt" ] || { echo "the script wrote no bodies.txt"; ls "$base"; exit 1; }
cp "$base/bodies.txt" "$artifacts/bodies.txt"
exec /usr/bin/python3 "$here/script_ragdoll_check.py" "$artifacts/ragdoll_rest.png" "$artifacts/ragdoll_fallen.png" \
  "$artifacts/bodies.txt"
