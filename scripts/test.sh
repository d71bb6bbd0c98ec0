#!/usr/bin/env bash
# Sets the project up and runs the whole test suite headless: once in the normal build, once
# under AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero when any test fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen

"$root/scripts/setup.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error --parallel "$(nproc)"

# Division by zero is relied upon (IEEE infinities), so that check stays off.
"$root/scripts/setup.sh" "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error --parallel "$(nproc)"
