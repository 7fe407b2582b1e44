#!/usr/bin/env bash
# Installs the development package from a build tree into a fresh prefix, builds the probe
# application module against it and checks that the module exports vnLoad.
#   package_test.sh <cmake> <build dir> <probe source dir> <work dir>
set -euo pipefail
cmake_bin="$1" build="$2" probe="$3" work="$4"

rm -rf "$work"
mkdir -p "$work"
# The libraries come from the build that runs this test (ctest runs after the build).
"$cmake_bin" --install "$build" --prefix "$work/prefix" --component vorna-sdk >/dev/null

for f in lib/cmake/Vorna/VornaConfig.cmake lib/cmake/Vorna/VornaPlugins.cmake \
         include/vorna/vnApp.h include/vorna/vnRenderer.h include/vorna/vcl/vnForms.h \
         include/vorna/base/vnJson.h; do
  [ -f "$work/prefix/$f" ] || { echo "missing in the package: $f"; exit 1; }
done
ls "$work"/prefix/lib/libvornavcl.so* "$work"/prefix/lib/libvornabase.so* >/dev/null
# The host's own headers stay out: the renderer table, the page walk and generator, the process values.
for f in vnBasePrivate.h vnVclDll.h vnRenderWalk.h vnRendererCall.h vnActions.h vnFormToHtml.h \
         vnPageScript.h vnGlobals.h; do
  [ ! -e "$work/prefix/include/vorna/base/$f" ] || { echo "private header in the package: $f"; exit 1; }
done

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# No compiler cache: the probe is small, and its objects must come from this very build.
"$cmake_bin" -S "$probe" -B "$work/probe" "${generator[@]}" \
  -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
"$cmake_bin" --build "$work/probe" >/dev/null

module="$work/probe/program/apps/probe.dll"
[ -f "$module" ] || { echo "module not built: $module"; exit 1; }
nm -D --defined-only "$module" | grep -qw vnLoad || { echo "vnLoad not exported"; exit 1; }
# Nothing but the exports is visible.
exported="$(nm -D --defined-only "$module")"
if grep TForm1 <<<"$exported" >/dev/null; then
  echo "module exports its own classes:"; grep TForm1 <<<"$exported" | head -20; exit 1
fi
echo "package ok: $module"
