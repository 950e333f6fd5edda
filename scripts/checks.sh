# Sourced by the check scripts: check WHAT COMMAND... counts a check that
# passes or fails, and checks_summary ends with the count.
passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAILED: $what" >&2
    failed=$((failed + 1))
  fi
}
# The number of lines of a file, 0 when it is not there.
lines_of() { [[ -f $1 ]] && wc -l <"$1" || echo 0; }
checks_summary() {
  echo "$1: $passed passed, $failed failed"
  ((failed == 0))
}
