#!/usr/bin/env bash
# Rewrites the expected writer outputs in tests/hpgl/expected/, tests/ap/expected/ and
# tests/cil/expected/ from a build, after a deliberate change of the output, and lists what
# changed. The tests compare every byte with these files: review the difference before
# committing it (the AP streams are binary: look at them with xxd).
#
#   tools/update_expected_outputs.sh [BUILD_DIR]   (default: build)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build}
cmake --build "$build" -j4 --target dravinox dravinox_tests
DRAVINOX_UPDATE_EXPECTED=1 "$build/dravinox_tests" \
  --gtest_filter='HpglWriter*:ApExpectedOutput*:CilExpectedOutput*'
cd "$source_dir"
git status --short -- tests/hpgl/expected tests/ap/expected tests/cil/expected
git diff --stat -- tests/hpgl/expected tests/ap/expected tests/cil/expected
