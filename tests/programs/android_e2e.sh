#!/usr/bin/env bash
# The Android package dialog end to end: command 57110 opens it over stand-in
# build scripts in the user data folder; the drive file types the package
# settings, adds a scene through the browser, and builds. get.sh checks it got
# no argument, runs in GenerateAPK and reads end-of-file on its input, and
# makes a small player project; set.sh checks the version code and writes
# release.apk. Checked: APK/Game.apk holds set.sh's bytes, the project files
# hold the settings, the scene was copied, the five icons are PNG files whose
# chunks and CRCs an independent reader checks (pngcheck when installed,
# tests/fixtures/image/png_chunks.py otherwise), and a file behind a link in the project is unchanged.
#   android_e2e.sh EDITOR LSAN_SUPPRESSIONS
set -u
editor=$1 suppressions=$2
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
. "$(dirname "$0")/editor_settings.sh"
home=$base/home
user=$home/data/RQT/Velmora
mkdir -p "$user/GenerateAPK" "$base/outside"
write_editor_settings "$user/3d_velmora.cfg" size_window_x=1024 size_window_y=768
printf 'PK\003\004' >"$user/GenerateAPK/QELPlayerBuild-fat-release.apk"
printf 'Company QELPlayerBuild\n' >"$base/outside/kept.txt"
cat >"$user/GenerateAPK/get.sh" <<'SH'
[ "$#" -eq 0 ] || exit 11
[ "$(basename "$PWD")" = GenerateAPK ] || exit 12
if read -r line; then exit 13; fi
mkdir -p QEL/smali/com/Company/QELPlayerBuild
printf 'package com.Company.QELPlayerBuild\n' >QEL/text.txt
printf 'QELPlayerBuildActivity' >QEL/smali/com/Company/QELPlayerBuild/QELPlayerBuildActivity.smali
ln -s "$OUTSIDE" QEL/outside
echo "get.sh ran in $PWD"
SH
sed -i "1i OUTSIDE='$base/outside'" "$user/GenerateAPK/get.sh"
cat >"$user/GenerateAPK/set.sh" <<'SH'
[ "$#" -eq 0 ] || exit 21
grep -q "^  versionCode: '7'$" QEL/apktool.yml || exit 22
printf 'PK stand-in package' >release.apk
SH
printf 'a scene' >"$base/level1.qel"
/usr/bin/python3 -c "
from PIL import Image
Image.new('RGB', (40, 30), (200, 40, 90)).save('$base/icon.png')"
cat >"$base/run.drive" <<DRIVE
frame 2 command 57110
frame 5 field genapk fileapk Game
frame 6 field genapk apkCN Acme
frame 7 field genapk vcode 7
frame 8 field genapk vname 1.0
frame 9 field genapk icon $base/icon.png
frame 10 browse genapk $base/level1.qel
frame 13 press genapk doAdd
frame 16 press genapk doGenerateAPK
frame 30 close
DRIVE
run_editor "$editor" "$home" "$base/run.drive" "$base" "$base/log" "$base/out.txt" "$suppressions" || exit 1
status=0
fail() {
  echo "android: $*"
  status=1
}
qel=$user/GenerateAPK/QEL
[ "$(cat "$user/APK/Game.apk" 2>/dev/null)" = "PK stand-in package" ] || fail "no APK/Game.apk with set.sh's bytes"
[ -e "$user/GenerateAPK/release.apk" ] && fail "release.apk left behind"
grep -q "get.sh ran in .*/GenerateAPK$" "$user/GenerateAPK/build.log" 2>/dev/null ||
  fail "get.sh's line not in build.log"
[ "$(cat "$qel/text.txt" 2>/dev/null)" = "package com.Acme.Game" ] || fail "text.txt not renamed"
[ "$(cat "$qel/smali/com/Company/Game/GameActivity.smali" 2>/dev/null)" = GameActivity ] ||
  fail "the activity file and the folder named after the player not renamed"
grep -q 'package="com.Acme.Game"' "$qel/AndroidManifest.xml" 2>/dev/null || fail "manifest without the package"
grep -q "^  versionName: '1.0'$" "$qel/apktool.yml" 2>/dev/null || fail "apktool.yml without the version name"
[ "$(cat "$qel/assets/qel/level1.qel" 2>/dev/null)" = "a scene" ] || fail "the scene not copied"
[ "$(cat "$qel/assets/player.conf" 2>/dev/null)" = "$(printf 'assets/qel/level1.qel\r\nGame\r')" ] ||
  fail "player.conf reads: $(od -c "$qel/assets/player.conf" 2>/dev/null | head -n 3)"
[ "$(cat "$base/outside/kept.txt")" = "Company QELPlayerBuild" ] || fail "the file behind the link was rewritten"
icons=()
for d in drawable drawable-xhdpi drawable-hdpi drawable-mdpi drawable-ldpi; do icons+=("$qel/res/$d/icon.png"); done
if command -v pngcheck >/dev/null; then
  pngcheck -q "${icons[@]}" || fail "pngcheck refuses an icon"
else
  sizes=(96 96 72 48 36) sized=()
  for i in 0 1 2 3 4; do sized+=("${icons[$i]}:${sizes[$i]}x${sizes[$i]}"); done
  /usr/bin/python3 "$(dirname "$0")/../fixtures/image/png_chunks.py" "${sized[@]}" || fail "an icon is no sound PNG"
fi
[ "$status" -eq 0 ] && echo "android: the package built through the dialog"
exit "$status"
