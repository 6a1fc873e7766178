#!/usr/bin/env bash
# Runs scripts/check_layers.sh on small trees, one include each, and checks its verdict.
set -uo pipefail

checker=${1:?usage: check_layers_test.sh <path of check_layers.sh>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# case <expected: pass|fail> <file> <line written into the file>
case_of() {
    local expected=$1 file=$2 line=$3
    local tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/app/core" "$(dirname "$tree/$file")"
    printf '%s\n' "$line" >"$tree/$file"
    local verdict=pass
    "$checker" "$tree" >/dev/null 2>&1 || verdict=fail
    if [[ $verdict != "$expected" ]]; then
        echo "FAILED: $file with '$line': expected $expected, got $verdict" >&2
        failures=$((failures + 1))
    fi
}

case_of pass app/core/a/A.cpp '#include "app/core/b/B.h"'
case_of pass app/session/a/A.cpp '#include "app/core/b/B.h"'
case_of pass app/pages/a/A.h '#include "app/session/b/B.h"'
case_of pass app/root/A.cpp '#include "app/pages/b/B.h"'
case_of pass app/root/A.cpp '#include "app/core/b/B.h"'
case_of pass app/core/a/A.cpp '#include <QString>'
case_of pass app/core/a/A.cpp '#include "plugins/rsa/rsa_plugin.h"'
case_of pass app/core/a/A.cpp '#include "telmora/messenger.h"'
case_of pass app/core/a/A.cpp '// #include "app/session/b/B.h" is not an include'
case_of pass plugins/media/m.cpp '#include "plugins/media/media_channel.h"'
case_of fail app/core/a/A.cpp '#include "app/session/b/B.h"'
case_of fail app/core/a/A.h '#include "app/pages/b/B.h"'
case_of fail app/core/a/A.cpp '#include "app/root/AppRoot.h"'
case_of fail app/session/a/A.cpp '#include "app/pages/b/B.h"'
case_of fail app/pages/a/A.cpp '#include "app/root/AppRoutes.h"'
case_of fail app/core/a/A.cpp '  #  include <app/session/b/B.h>'
case_of fail app/core/a/A.cpp '#include "app/files/F.h"'
case_of fail app/files/F.cpp '#include "app/core/b/B.h"'
case_of fail app/core/a/A.cpp '#include "SessionController.h"'
case_of fail plugins/media/m.cpp '#include "app/core/b/B.h"'
case_of fail engine/src/e.cpp '#include <app/core/b/B.h>'
case_of fail native/tminput/src/n.c '#include "app/core/b/B.h"'
case_of fail runner/linux/main.cpp '#include "app/root/AppRoot.h"'

if ((failures > 0)); then
    echo "$failures case(s) failed" >&2
    exit 1
fi
echo "every case as expected"
