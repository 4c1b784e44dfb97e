# Shared by the scripts: configure and build a preset only as far as needed.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

build_preset() {
  local preset=$1; shift
  "$top/scripts/install-deps"
  if [ ! -f "$top/build/$preset/build.ninja" ]; then
    cmake --preset "$preset" -S "$top" >/dev/null
  fi
  cmake --build "$top/build/$preset" --parallel "$jobs" "$@"
}
