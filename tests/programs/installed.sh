#!/usr/bin/env bash
# The install into a prefix of its own, as a user's would be: the programs under
# their installed names, the resources in share/velmora, the desktop entries, the
# icon and the scene type (checked by the desktop's own tools); then the installed
# programs run headless on the sample scene and its drive file, with nothing of
# the build tree in reach.
#   installed.sh CMAKE BUILD_DIR SOURCE_DIR VERSION
set -u
cmake=$1 build=$2 source=$3 version=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
prefix=$base/some/prefix
failed=0
fail() {
  echo "$*"
  failed=1
}

if ! "$cmake" --install "$build" --prefix "$prefix" >"$base/install.txt" 2>&1; then
  echo "the install failed:"
  tail -n 20 "$base/install.txt"
  exit 1
fi
for file in bin/velmora-editor bin/velmora-glimpse share/velmora/Velmora.ui share/velmora/data/Fonts/tahoma.ttf \
  share/velmora/data/Edit/consola.ttf share/applications/velmora-editor.desktop \
  share/applications/velmora-glimpse.desktop share/icons/hicolor/256x256/apps/velmora.png \
  share/mime/packages/velmora.xml; do
  [ -s "$prefix/$file" ] || fail "not installed: $file"
done
[ -e "$prefix/bin/editor" ] && fail "installed under the build tree's name: bin/editor"

desktop-file-validate "$prefix"/share/applications/*.desktop || fail "the desktop entries are not valid"
# The desktop's caches, as a package's installation makes them: .qel files are
# scenes, and scenes open with the editor.
update-mime-database "$prefix/share/mime" >"$base/mime.txt" 2>&1 || fail "update-mime-database: $(cat "$base/mime.txt")"
grep -qx "[0-9]*:application/x-velmora-scene:\*\.qel" "$prefix/share/mime/globs2" ||
  fail "the mime database has no *.qel glob of application/x-velmora-scene"
update-desktop-database "$prefix/share/applications" || fail "update-desktop-database failed"
grep -qx "application/x-velmora-scene=velmora-editor.desktop;" "$prefix/share/applications/mimeinfo.cache" ||
  fail "scenes do not open with the editor: $(cat "$prefix/share/applications/mimeinfo.cache")"

[ "$("$prefix/bin/velmora-editor" --version)" = "velmora-editor $version" ] || fail "velmora-editor --version"
[ "$("$prefix/bin/velmora-glimpse" --version)" = "velmora-glimpse $version" ] || fail "velmora-glimpse --version"
[ "$failed" -eq 0 ] || exit 1

# Headless runs, their captures in the default folder beside the program's (the
# prefix's artifacts/); the editor's drive file saves a copy beside the scene.
headless=$source/tests/programs/headless.sh
cp "$source/samples/welcome.qel" "$base/scene.qel"
"$headless" "$prefix/bin/velmora-editor" "$source/samples/editor.drive" "$prefix/artifacts/editor" "$base/scene.qel" ||
  fail "the installed editor's run failed"
[ -s "$base/editor_saved.qel" ] || fail "the installed editor saved no copy of the scene"
"$headless" "$prefix/bin/velmora-glimpse" "$source/samples/welcome.drive" "$prefix/artifacts/glimpse" \
  "$source/samples/welcome.qel" || fail "the installed glimpse's run failed"
exit $failed
