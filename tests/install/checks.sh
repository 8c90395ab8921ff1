# Sourced by the install tests: a scratch folder, failures counted by fail, and finish, which ends the
# test with its verdict (the folder is removed when every check passed, kept for a look otherwise).
#   name=TEST_NAME; . checks.sh
work=$(mktemp -d)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -eq 0 ]; then
    rm -rf "$work"
    echo "$name: all checks passed"
    exit 0
  fi
  echo "$name: $failures checks failed; the files are kept in $work" >&2
  exit 1
}
