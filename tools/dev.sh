#!/usr/bin/env bash
# Velmora developer entry point: installs the Debian packages that are missing,
# then builds and runs the programs, the test suite, the benchmarks or a fuzzer.
#   tools/dev.sh run [SCENE]      Release build, then start the editor on SCENE (default
#                                 samples/welcome.qel; with no display: samples/editor.drive
#                                 under Xvfb, which captures, saves and quits, and the paths;
#                                 it fails when the scene's script stops with an error)
#   tools/dev.sh run glimpse [SCENE]
#                                 Release build, then start glimpse (with no display: its
#                                 drive file's run under Xvfb and its screenshots)
#   tools/dev.sh test             test build (ASan + UBSan) and the whole suite, then the
#                                 corpus replays and headless program runs in a plain build
#   tools/dev.sh cases            the test build as for test, then every unit test case in a
#                                 process of its own (a case that passes only after another fails)
#   tools/dev.sh package          Release build, then its Debian package (build/release/package/),
#                                 installed with: sudo apt install ./build/release/package/velmora_*.deb
#   tools/dev.sh bench [args]     Release build, then the benchmarks
#   tools/dev.sh tsan             ThreadSanitizer build, then the threaded tests (threads, jobs, compiles,
#                                 the mixer and the sound streams)
#   tools/dev.sh ci-time [CPUS]   times the test command as CI runs it: a fresh clone of
#                                 HEAD, an empty compiler cache, pinned to CPUS (default 0,1)
#   tools/dev.sh fixtures-booleans
#                                 remakes tests/fixtures/booleans from CGAL (after changing
#                                 tests/support/boolean_inputs.h)
#   tools/dev.sh fixtures-meshops
#                                 remakes tests/fixtures/meshops from meshoptimizer and CGAL
#   tools/dev.sh fixtures-physics
#                                 remakes tests/fixtures/physics from Bullet, ODE and Box2D (after
#                                 changing tests/support/physics_scenes.h, physics_chains.h or
#                                 physics_scenes2d.h; names after it, bullet ode box2d, remake only those)
#   tools/dev.sh fuzz NAME [SEC] [large]
#                                 libFuzzer run of fuzz/NAME.cpp (default 600 s); large:
#                                 inputs up to 16 MB under a 2 GB memory limit (else 4 KB)
#   tools/dev.sh fuzz-merge [NAME...]
#                                 shrinks the committed corpora (of every harness, or the NAMEs)
#                                 to the inputs that add coverage (tools/merge_corpus.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++ cmake ninja-build pkg-config ccache mold zlib1g-dev libgtest-dev libbenchmark-dev glslang-tools
  libjpeg62-turbo-dev libtiff-dev libopenjp2-7-dev libgif-dev
  libpng-dev libturbojpeg0-dev libsquish-dev libegl-dev libgl-dev libgl1-mesa-dri
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev xvfb xauth
  libfreetype-dev fonts-dejavu-core python3-freetype python3-pil python3-numpy libopenjp2-tools libglm-dev
  libopenal-dev libvorbis-dev lib3ds-dev)
# The sound tests compare with these.
SOUND_TEST_PACKAGES=(sox vorbis-tools libopenmpt-dev libxmp-dev)
# The script clipboard test reads what a script put there with xclip.
CLIPBOARD_TEST_PACKAGES=(xclip)
# The model format tests read their fixtures back with these.
FORMATS_TEST_PACKAGES=(assimp-utils python3-pyassimp libtinygltf-dev python3-collada python3-yaswfp)
# The point-cloud fixtures are remade and compared with these (scipy's cKDTree, Open3D's ICP).
POINTCLOUD_TEST_PACKAGES=(python3-scipy python3-open3d)
FUZZ_PACKAGES=(clang-14 libfuzzer-14-dev)
# The install tests check the desktop entries and the scene type with the desktop's tools, and
# the package's dependencies with dpkg's.
INSTALL_TEST_PACKAGES=(desktop-file-utils shared-mime-info dpkg-dev)

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

jobs=$(nproc 2>/dev/null || echo 2)
# Tests at once: two more than the cores, as many tests spend part of their time
# waiting (network time-outs, the editor's idle frames) and leave a core free.
test_jobs=$((jobs + 2))

configure() {  # configure DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
}

# The sanitized test build (build/test). Each program's cases run in a new order
# each run; with VELMORA_TEST_CASES each case is a CTest test of its own.
configure_test() {
  # Line tables only (-g1): what the sanitizers' reports need to name file and line.
  # -O1: compiles a third faster than -O2, and the sanitized tests run as fast.
  configure build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" "$@"
}

case "${1:-}" in
  run)
    install_missing "${PACKAGES[@]}"
    configure build/release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF \
      -DVELMORA_CGAL_BENCH=OFF -DVELMORA_SCRIPT_BENCH=OFF
    cmake --build build/release
    shift
    if [ "${1:-}" != glimpse ]; then
      [ "${1:-}" = editor ] && shift
      editor=build/release/editor/editor
      if [ ! -x "$editor" ]; then
        echo "The editor is not built (it needs SDL2)." >&2
        exit 1
      fi
      scene=${1:-samples/welcome.qel}
      if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        exec "$editor" "$scene"
      fi
      # No display: a virtual one and the drive file, which captures the view,
      # plays and stops, saves a copy of the scene and closes the window, in a user
      # folder of its own; the captures and the saved scene stay for people to
      # look at. It fails when the scene's script stops with an error.
      exec xvfb-run -a -s "-screen 0 1280x1024x24" tools/editor_headless.sh "$editor" "$scene" \
        build/release/artifacts/editor
    fi
    shift
    glimpse=build/release/glimpse/glimpse
    if [ ! -x "$glimpse" ]; then
      echo "glimpse is not built yet. Programs built:"
      find build/release -type f -perm -u+x ! -name '*.so*' ! -path '*/CMakeFiles/*' | sort | sed 's/^/  /'
      exit 1
    fi
    scene=${1:-samples/welcome.qel}
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
      exec "$glimpse" "$scene"
    fi
    # No display: a virtual one, the drive file pressing F1 through the texts
    # with a capture of each, then Escape; the captures stay for people to look at.
    shots=build/release/artifacts/glimpse
    rm -f "$shots"/welcome_*.png
    VELMORA_GLIMPSE_DRIVE=samples/welcome.drive xvfb-run -a -s "-screen 0 1280x1024x24" \
      env LIBGL_ALWAYS_SOFTWARE=1 "$glimpse" "$scene"
    echo "Screenshots:"
    ls "$(cd "$shots" && pwd)"/welcome_*.png | sed 's/^/  /'
    ;;
  test)
    install_missing "${PACKAGES[@]}" "${SOUND_TEST_PACKAGES[@]}" "${FORMATS_TEST_PACKAGES[@]}" \
      "${INSTALL_TEST_PACKAGES[@]}" "${POINTCLOUD_TEST_PACKAGES[@]}" "${CLIPBOARD_TEST_PACKAGES[@]}"
    # CI builds a fresh clone in a folder of its own, where the compiler cache
    # never hits and only costs (about 5% of each compile, and a launcher
    # process): there the compiler runs without it.
    cache=()
    [ -n "${CI:-}" ] && cache=(-DCCACHE_PROGRAM=OFF)
    configure_test -DVELMORA_TEST_CASES=OFF "${cache[@]}"
    cmake --build build/test
    # GL tests need a display: a virtual one, drawn by Mesa's software renderer.
    xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 \
      ctest --test-dir build/test --output-on-failure -j"$test_jobs"
    # The corpus replays and the programs' headless runs once more in a plain optimised
    # build: some faults (the order of static destruction at exit) show only there.
    # Only what runs here is built: the benchmarks are left to tools/dev.sh bench.
    # -O1: a quarter less compile than -O3, and the programs' runs (Mesa's) as fast.
    # The platform's default linker here, which takes archives in link order: the
    # programs link without mold too.
    configure build/plain -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_REPLAYS=ON \
      -DVELMORA_BENCH=OFF -DCMAKE_C_FLAGS_RELEASE="-O1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
      -DVELMORA_HAVE_MOLD=OFF "${cache[@]}"
    cmake --build build/plain
    xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 \
      ctest --test-dir build/plain --output-on-failure -j"$test_jobs"
    ;;
  cases)
    install_missing "${PACKAGES[@]}" "${SOUND_TEST_PACKAGES[@]}" "${FORMATS_TEST_PACKAGES[@]}" \
      "${POINTCLOUD_TEST_PACKAGES[@]}"
    # The same build as the test command's: only the registration of the tests differs.
    configure_test -DVELMORA_TEST_CASES=ON
    cmake --build build/test
    xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 \
      ctest --test-dir build/test --output-on-failure -j"$jobs"
    ;;
  package)
    # dpkg-shlibdeps names the packages of the shared libraries the programs link.
    install_missing "${PACKAGES[@]}" dpkg-dev
    configure build/release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF \
      -DVELMORA_CGAL_BENCH=OFF -DVELMORA_SCRIPT_BENCH=OFF
    cmake --build build/release
    rm -rf build/release/package
    cpack --config build/release/CPackConfig.cmake -B build/release/package >build/release/cpack.log ||
      { tail -n 20 build/release/cpack.log >&2; exit 1; }
    deb=$(ls build/release/package/velmora_*.deb)
    echo "Package: $(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
    echo "Depends: $(dpkg-deb -f "$deb" Depends)"
    ;;
  bench)
    install_missing "${PACKAGES[@]}" libcgal-dev liblua5.4-dev libluajit-5.1-dev python3-dev glslang-dev \
      libdeflate-dev libeigen3-dev tcl-dev libpixman-1-dev libembree-dev libnanoflann-dev libmeshoptimizer-dev \
      libstb-dev libopencv-imgproc-dev libpolyclipping-dev libopenvdb-dev libmuparser-dev libbullet-dev libode-dev \
      libbox2d-dev "${SOUND_TEST_PACKAGES[@]}" libassimp-dev libopen3d-dev libimgui-dev
    configure build/release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON \
      -DVELMORA_CGAL_BENCH=ON -DVELMORA_SCRIPT_BENCH=ON -DVELMORA_GLSLANG_BENCH=ON -DVELMORA_TEXTURE_BENCH=ON \
      -DVELMORA_CLIPPER_BENCH=ON -DVELMORA_OPENVDB_BENCH=ON -DVELMORA_EMBREE_BENCH=ON -DVELMORA_MUPARSER_BENCH=ON \
      -DVELMORA_PIXMAN_BENCH=ON -DVELMORA_PHYSICS_BENCH=ON -DVELMORA_POINTCLOUD_BENCH=ON -DVELMORA_IMGUI_BENCH=ON
    cmake --build build/release --target velmora_bench velmora_cgal_bench velmora_script_bench \
      velmora_script_luajit_bench velmora_shader_bench velmora_glimpse_bench velmora_duzod_gl_bench \
      velmora_shell_bench velmora_texture_bench velmora_clipper_bench velmora_openvdb_bench velmora_embree_bench \
      velmora_collision_embree_bench velmora_voxel_embree_bench velmora_afsr_bench \
      velmora_muparser_bench velmora_softraster_bench velmora_pixman_bench velmora_lightbsp_bench \
      velmora_lightstages_bench velmora_superrendu_bench velmora_editview_gl_bench velmora_details_gl_bench \
      velmora_quads_gl_bench velmora_particles_gl_bench velmora_drawcallback_gl_bench \
      velmora_physics_bench velmora_dense_bench velmora_sound_bench velmora_media_bench velmora_net_bench \
      velmora_formats_bench velmora_pointcloud_bench velmora_fbxclones_bench velmora_drawings_bench \
      velmora_scriptdata_bench velmora_interface_gl_bench velmora_editor_start_bench
    shift
    # The run's commit, machine and load, which tools/bench_table.py writes above the table.
    echo "Bench run: commit $(git rev-parse --short HEAD), $(nproc) cores," \
      "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo), load $(cut -d' ' -f1 /proc/loadavg)"
    # In two processes: the codec pairs' inputs are large, and one process running
    # every pair over its rounds outgrows a 24 GB machine.
    codecs='zlib|own_|libdeflate|chunk|png|libpng|squish|dds|jpeg|turbo|opj|openjp|tga|tiff|gif|inflate'
    build/release/bench/velmora_bench --benchmark_filter="$codecs" "$@"
    build/release/bench/velmora_bench --benchmark_filter="-($codecs)" "$@"
    build/release/bench/script/velmora_script_bench "$@"
    build/release/bench/script/velmora_script_luajit_bench "$@"
    build/release/bench/glslang/velmora_shader_bench "$@"
    # The Duzod device, the translator and the editor's 3D view draw on a surfaceless
    # EGL context.
    for b in velmora_duzod_gl_bench velmora_editview_gl_bench velmora_details_gl_bench velmora_quads_gl_bench \
      velmora_particles_gl_bench velmora_drawcallback_gl_bench; do
      LIBGL_ALWAYS_SOFTWARE=1 build/release/bench/$b "$@"
    done
    # The viewer's back end, the editor's shell and the script interface beside Dear
    # ImGui need a display: a virtual one when there is none.
    # The editor's start to its first frame beside a bare SDL2 + GL window, fresh processes.
    start=(build/release/bench/editorstart/velmora_editor_start_bench build/release/editor/editor
      build/release/bench/editorstart/editor_start_bare build/release/bench/editorstart/libeditor_start_probe.so
      samples/welcome.qel)
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      for b in velmora_glimpse_bench velmora_shell_bench imgui/velmora_interface_gl_bench; do
        xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 build/release/bench/$b "$@"
      done
      xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 "${start[@]}"
    else
      build/release/bench/velmora_glimpse_bench "$@"
      build/release/bench/velmora_shell_bench "$@"
      build/release/bench/imgui/velmora_interface_gl_bench "$@"
      "${start[@]}"
    fi
    build/release/bench/texture/velmora_texture_bench "$@"
    build/release/bench/clipper/velmora_clipper_bench "$@"
    build/release/bench/openvdb/velmora_openvdb_bench "$@"
    build/release/bench/embree/velmora_embree_bench "$@"
    build/release/bench/embree/velmora_collision_embree_bench "$@"
    build/release/bench/embree/velmora_voxel_embree_bench "$@"
    build/release/bench/muparser/velmora_muparser_bench "$@"
    build/release/bench/velmora_softraster_bench "$@"
    build/release/bench/velmora_lightbsp_bench "$@"
    build/release/bench/velmora_lightstages_bench "$@"
    build/release/bench/velmora_superrendu_bench "$@"
    build/release/bench/pixman/velmora_pixman_bench "$@"
    build/release/bench/physics_peers/velmora_physics_bench "$@"
    build/release/bench/physics_peers/velmora_dense_bench "$@"
    build/release/bench/velmora_sound_bench "$@"
    build/release/bench/velmora_media_bench "$@"
    build/release/bench/velmora_net_bench "$@"
    build/release/bench/velmora_formats_bench "$@"
    build/release/bench/velmora_scriptdata_bench "$@"
    build/release/bench/pointcloud/velmora_pointcloud_bench "$@"
    build/release/bench/velmora_drawings_bench "$@"
    build/release/bench/cgal/velmora_afsr_bench "$@"
    exec build/release/bench/cgal/velmora_cgal_bench "$@"
    ;;
  ci-time)
    cpus=${2:-0,1}
    work=$(mktemp -d)
    git clone -q . "$work/velmora"
    mkdir "$work/ccache"
    echo "Test command on a fresh clone of $(git rev-parse --short HEAD), CPUs $cpus" \
      "($(taskset -c "$cpus" nproc) cores); log in $work/log"
    start=$(date +%s)
    status=0
    (cd "$work/velmora" && CI=true CCACHE_DIR="$work/ccache" taskset -c "$cpus" bash .ci/run) \
      >"$work/log" 2>&1 || status=$?
    seconds=$(($(date +%s) - start))
    grep -E "tests passed|Total Test time" "$work/log" | sed 's/^/  /'
    printf 'exit %d after %d min %02d s\n' "$status" $((seconds / 60)) $((seconds % 60))
    rm -rf "$work/velmora" "$work/ccache"
    exit $status
    ;;
  fixtures-booleans)
    install_missing "${PACKAGES[@]}" libcgal-dev
    configure build/release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_CGAL_BENCH=ON
    cmake --build build/release --target velmora_boolean_fixtures
    exec build/release/bench/cgal/velmora_boolean_fixtures tests/fixtures/booleans
    ;;
  fixtures-meshops)
    install_missing "${PACKAGES[@]}" libcgal-dev libmeshoptimizer-dev
    configure build/release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_CGAL_BENCH=ON
    cmake --build build/release --target velmora_meshops_fixtures
    exec build/release/bench/cgal/velmora_meshops_fixtures tests/fixtures/meshops
    ;;
  fixtures-physics)
    install_missing "${PACKAGES[@]}" libbullet-dev libode-dev libbox2d-dev
    configure build/release -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_PHYSICS_BENCH=ON
    cmake --build build/release --target velmora_physics_fixtures
    exec build/release/bench/physics_peers/velmora_physics_fixtures tests/fixtures/physics "${@:2}"
    ;;
  tsan)
    install_missing "${PACKAGES[@]}" "${SOUND_TEST_PACKAGES[@]}" "${FORMATS_TEST_PACKAGES[@]}"
    configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON -DVELMORA_BENCH=OFF \
      -DVELMORA_TEST_CASES=ON
    cmake --build build/tsan
    # The mixer's and the Ogg stream's threads run in the sound cases (the loopback
    # device's and the script slots'), the music queries and the device tests.
    # OpenAL Soft's own threads are not instrumented: tests/sound/tsan_openal.supp.
    ALSOFT_DRIVERS=null TSAN_OPTIONS="suppressions=$PWD/tests/sound/tsan_openal.supp" \
      ctest --test-dir build/tsan --output-on-failure -j"$jobs" \
      -R 'Threads|ObjectJobs|SecondaryCompile|SoundEffects|SoundSlots|SoundExtremes|^Music\.|SoundDevice'
    ;;
  fuzz)
    usage="usage: tools/dev.sh fuzz NAME [SECONDS] [large]"
    name=${2:?"$usage"}
    seconds=${3:-600}
    # The large mode lets the harnesses pass big pictures, files and counts to the
    # readers (fuzz/harness_limits.h) and gives libFuzzer inputs up to 16 MB.
    limits=(-max_len=4096)
    case "${4:-}" in
      "") ;;
      large)
        export VELMORA_FUZZ_LARGE=1
        limits=(-max_len=16777216 -rss_limit_mb=2048)
        ;;
      *) echo "$usage" >&2; exit 2 ;;
    esac
    install_missing "${PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    # The harnesses' sound plays on OpenAL Soft's null device: no sound server is
    # probed, and the sound built-ins run as they do with a device.
    export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
    CC=clang-14 CXX=clang++-14 configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
    cmake --build build/fuzz --target "fuzz_$name"
    # Work on a copy so that the committed corpus only changes on purpose.
    work=fuzz/work/$name
    mkdir -p "$work"
    cp -n fuzz/corpus/"$name"/* "$work"/ 2>/dev/null || true
    # A harness's dictionary of format words, when it has one.
    [ -f fuzz/"$name".dict ] && limits+=(-dict=fuzz/"$name".dict)
    exec build/fuzz/fuzz/"fuzz_$name" -max_total_time="$seconds" "${limits[@]}" -artifact_prefix="$work/" "$work"
    ;;
  fuzz-merge)
    shift
    install_missing "${PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
    # Coverage needs no line tables: a build of its own without them, a fraction of the
    # fuzz build's size; each harness is removed once its corpus is merged.
    CC=clang-14 CXX=clang++-14 configure build/fuzz-merge -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
      -DVELMORA_FUZZ=ON -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
    names=("$@")
    [ ${#names[@]} -eq 0 ] && names=($(ls fuzz/corpus))
    for name in "${names[@]}"; do
      cmake --build build/fuzz-merge --target "fuzz_$name"
      tools/merge_corpus.sh build/fuzz-merge/fuzz/"fuzz_$name" "$name"
      rm -f build/fuzz-merge/fuzz/"fuzz_$name"
    done
    ;;
  *)
    sed -n '2,/^set -euo/p' "$0" | sed -n 's/^# \{0,1\}//p'
    exit 2
    ;;
esac
