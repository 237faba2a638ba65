# Sourced by the planted-fault tests: runs the check ($python $check) on the
# copy in $work/tree, which must fail and print PATTERN.
#   expect WHAT PATTERN
expect() {
  if "$python" "$check" "$work/tree" >"$work/out"; then
    echo "not caught: $1"; cat "$work/out"; exit 1
  fi
  grep -q -- "$2" "$work/out" || { echo "wrong report for $1:"; cat "$work/out"; exit 1; }
}
