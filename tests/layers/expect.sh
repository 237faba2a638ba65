# Sourced by the planted-fault tests, with their arguments PYTHON CHECK ROOT:
# a scratch folder $work (removed at exit), and expect, which runs the check on
# the copy in $work/tree; the check must fail and print PATTERN.
#   expect WHAT PATTERN
set -euo pipefail
python=$1 check=$2 root=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expect() {
  if "$python" "$check" "$work/tree" >"$work/out"; then
    echo "not caught: $1"; cat "$work/out"; exit 1
  fi
  grep -q -- "$2" "$work/out" || { echo "wrong report for $1:"; cat "$work/out"; exit 1; }
}
