#!/usr/bin/env bash
# The Debian package of the build: named and versioned, holding what installs
# under /usr, and depending on the package of every shared library the programs
# link (found by the system's own tools: readelf, ldd and dpkg); the programs
# unpacked from it (stripped) still run.
#   package.sh CPACK BUILD_DIR VERSION EDITOR GLIMPSE
set -u
cpack=$1 build=$2 version=$3
shift 3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
failed=0
fail() {
  echo "$*"
  failed=1
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$base/out" >"$base/cpack.txt" 2>&1; then
  echo "cpack failed:"
  tail -n 20 "$base/cpack.txt"
  exit 1
fi
debs=("$base"/out/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -s "${debs[0]}" ] || { echo "not one package: ${debs[*]}"; exit 1; }
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "velmora_${version}_$arch.deb" ] || fail "package file named $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = velmora ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"

dpkg-deb -c "$deb" | awk '{ print $NF }' >"$base/contents.txt"
for file in usr/bin/velmora-editor usr/bin/velmora-glimpse usr/share/velmora/Velmora.ui \
  usr/share/velmora/data/Fonts/tahoma.ttf usr/share/applications/velmora-editor.desktop \
  usr/share/applications/velmora-glimpse.desktop usr/share/icons/hicolor/256x256/apps/velmora.png \
  usr/share/mime/packages/velmora.xml; do
  grep -qx "\./$file" "$base/contents.txt" || fail "not in the package: $file"
done
grep -v "^\./usr/" "$base/contents.txt" | grep -v "^\./$" >"$base/outside.txt" &&
  fail "outside /usr: $(head -n 3 "$base/outside.txt" | tr '\n' ' ')"

# Each library a program names (NEEDED) as the loader finds it, and the package
# that holds that file; the Depends line names every such package.
depends=" $(dpkg-deb -f "$deb" Depends | tr ',|' '  ') "
for program in "$@"; do
  for lib in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldd "$program" | awk -v lib="$lib" '$1 == lib { print $3 }')
    [ -n "$path" ] || { fail "$(basename "$program"): $lib not found by the loader"; continue; }
    owner=""
    for candidate in "$path" "/usr$path" "${path#/usr}"; do
      owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    [ -n "$owner" ] || { fail "no package holds $path"; continue; }
    case "$depends" in
      *" $owner "*) ;;
      *) fail "$(basename "$program") links $lib of $owner, which Depends does not name: $depends" ;;
    esac
  done
done

# The programs as the package lays them out.
dpkg-deb -x "$deb" "$base/root"
for name in velmora-editor velmora-glimpse; do
  [ "$("$base/root/usr/bin/$name" --version)" = "$name $version" ] || fail "$name --version from the package"
done
exit $failed
