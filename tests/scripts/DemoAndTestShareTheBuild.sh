#!/usr/bin/env bash
# scripts/demo and scripts/test configure their build folder alike (the same cmake arguments under the
# same umask), so that the tests build on what the demo built and compile none of it again. Each script
# is run with stand-ins for cmake and the package tools that record what it asks and stop it at its
# first build; nothing is installed, configured or built.
#   DemoAndTestShareTheBuild.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
# The stand-ins' folder goes first in PATH, which a colon would split: .ci/run's folders hold one.
stubs_parent=${TMPDIR:-/tmp}
case "$stubs_parent" in *:*) stubs_parent=/tmp ;; esac
stubs=$(mktemp -d "$stubs_parent/ostrel-stubs.XXXXXX")
trap 'rm -rf "$stubs"' EXIT

# cmake records each configure with the umask it runs under, and stops the script at the first build.
cat > "$stubs/cmake" <<'STUB'
#!/usr/bin/env bash
if [ "${1:-}" = --build ]; then
  printf 'build %s\n' "$2" >> "$OSTREL_STUB_LOG"
  exit 97
fi
printf 'configure umask %s:' "$(umask)" >> "$OSTREL_STUB_LOG"
printf ' [%s]' "$@" >> "$OSTREL_STUB_LOG"
printf '\n' >> "$OSTREL_STUB_LOG"
STUB
# Every package is installed, and so is the locale; the sources are formatted.
printf '#!/bin/sh\nprintf "install ok installed"\n' > "$stubs/dpkg-query"
printf '#!/bin/sh\necho de_DE.utf8\n' > "$stubs/locale"
printf '#!/bin/sh\nexit 0\n' > "$stubs/clang-format"
chmod +x "$stubs/"*

run() {
  local script=$1
  export OSTREL_STUB_LOG="$work/$script.log"
  : > "$OSTREL_STUB_LOG"
  # The caller's umask is not the build's: 077 shows a script that builds under it.
  (umask 077 && cd "$work" && PATH="$stubs:$PATH" BUILD_DIR="$work/shared build" \
    "$source_dir/scripts/$script" > "$work/$script.out" 2>&1) || true
  if ! grep -q '^build ' "$OSTREL_STUB_LOG"; then
    echo "scripts/$script never reached its build; its output:" >&2
    cat "$work/$script.out" >&2
    exit 1
  fi
}
run demo
run test

demo=$(grep -m 1 '^configure ' "$work/demo.log")
tests=$(grep -m 1 '^configure ' "$work/test.log")
if [ "$demo" != "$tests" ]; then
  printf 'scripts/demo and scripts/test configure the build differently:\n  demo: %s\n  test: %s\n' "$demo" "$tests" >&2
  exit 1
fi
for script in demo test; do
  if ! grep -qxF "build $work/shared build" "$work/$script.log"; then
    echo "scripts/$script does not build in BUILD_DIR:" >&2
    cat "$work/$script.log" >&2
    exit 1
  fi
done
echo "both configure with: $demo"
