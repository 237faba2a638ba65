#!/usr/bin/env bash
# A program's command line, answered before anything starts: --help and --version
# print on standard output and exit 0; a scene path that cannot be read (missing, a
# folder) and an unknown option end it at once, with one line on standard error.
#   command_line.sh PROGRAM COMMAND VERSION   (COMMAND: its installed name)
set -u
program=$1 command=$2 version=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
failed=0
fail() {
  echo "$command $*"
  failed=1
}
# run STATUS ARGUMENT...: runs the program (a program that starts instead is
# stopped after a minute), its output in $base/out and $base/err.
run() {
  local want=$1 status=0
  shift
  HOME=$base XDG_DATA_HOME=$base/data timeout 60 "$program" "$@" >"$base/out" 2>"$base/err" </dev/null || status=$?
  [ "$status" -eq "$want" ] || fail "$*: exit status $status, not $want"
}

run 0 --help
head -n 1 "$base/out" | grep -q "^Usage: $command \[OPTION\]\.\.\. " || fail "--help: no usage line"
for section in Options: Environment: Files:; do
  grep -qx "$section" "$base/out" || fail "--help: no $section section"
done
[ -s "$base/err" ] && fail "--help: wrote on standard error"

run 0 --version
[ "$(cat "$base/out")" = "$command $version" ] || fail "--version printed: $(head -c 200 "$base/out")"

for path in "$base/missing.qel" "$base"; do
  run 1 "$path"
  [ "$(wc -l <"$base/err")" -eq 1 ] && grep -q "cannot read $path: " "$base/err" ||
    fail "$path: standard error is not one line naming the path: $(head -c 300 "$base/err")"
  [ -s "$base/out" ] && fail "$path: wrote on standard output"
done

run 2 --no-such-option
[ "$(wc -l <"$base/err")" -eq 1 ] && grep -q "unknown option --no-such-option" "$base/err" ||
  fail "--no-such-option: standard error is not one line naming it: $(head -c 300 "$base/err")"
exit $failed
