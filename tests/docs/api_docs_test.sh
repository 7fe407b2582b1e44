#!/usr/bin/env bash
# Runs the api-docs configuration twice into a work folder:
#   1. as the target does (every public header): no warning at all, and the pages are there;
#   2. over the contract and the base library only, with undocumented members reported: none.
#   api_docs_test.sh <doxygen> <Doxyfile> <work dir> <strictly documented headers>...
set -euo pipefail
doxygen_bin="$1" doxyfile="$2" work="$3"
shift 3

rm -rf "$work"
mkdir -p "$work"

run() {  # run <name> <extra settings...>: the warnings go to <work>/<name>.warnings
  local name="$1"
  shift
  { cat "$doxyfile"
    echo "OUTPUT_DIRECTORY = $work/$name"
    echo "WARN_LOGFILE = $work/$name.warnings"
    printf '%s\n' "$@"
  } | "$doxygen_bin" - >"$work/$name.out" 2>&1 || { cat "$work/$name.out"; exit 1; }
  if [ -s "$work/$name.warnings" ]; then
    echo "doxygen ($name) warned:"
    cat "$work/$name.warnings"
    exit 1
  fi
}

run full
[ -f "$work/full/html/index.html" ] || { echo "no html/index.html"; exit 1; }
for page in vnApp_8h.html vnRenderer_8h.html vnJson_8h.html vnForms_8h.html; do
  [ -f "$work/full/html/$page" ] || { echo "missing page: $page"; exit 1; }
done

run strict "INPUT = $*" "EXTRACT_ALL = NO" "WARN_IF_UNDOCUMENTED = YES" "GENERATE_HTML = NO"
echo "api docs ok: $work/full/html/index.html"
