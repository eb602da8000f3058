#!/usr/bin/env bash
# The layer checker on a small tree of its own: a clean tree passes, an
# include from a lower layer to a higher one fails with its file and line, an
# exception lets exactly its include through, and an exception nothing uses
# fails so that a paid debt leaves the table. Sub-folders may be layers too.
set -euo pipefail
checker="$(cd "$(dirname "$0")/../.." && pwd)/tools/check-layers"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/tools" "$tree/low" "$tree/high/sub"
printf 'low:\nhigh: low\n' > "$tree/tools/layers.txt"
printf '#include "low/a.h"\n#include "local.h"\n' > "$tree/high/sub/b.cpp"
printf '#include "low/a.h"\n' > "$tree/low/a.cpp"

expect() { # expected exit code, text the output must hold ("" for none)
  local code=0 out
  out=$("$checker" "$tree" 2>&1) || code=$?
  if [ "$code" != "$1" ] || { [ -n "$2" ] && ! grep -qF -- "$2" <<<"$out"; }; then
    echo "expected exit $1 and \"$2\", got exit $code:"; echo "$out"; exit 1
  fi
}

expect 0 ""
printf '\n#include "high/sub/c.h"\n' >> "$tree/low/a.cpp"
expect 1 "low/a.cpp:3: low may not include high/sub/c.h"
echo 'except low/a.cpp -> high/sub   # the test debt' >> "$tree/tools/layers.txt"
expect 0 ""
echo 'except low/gone.cpp -> high   # paid long ago' >> "$tree/tools/layers.txt"
expect 1 "the exception low/gone.cpp -> high is no longer needed"
echo 'low: high' >> "$tree/tools/layers.txt"
expect 2 "low is listed twice"

# Sub-folder layers: a file belongs to the longest listed folder that holds
# it, so one game may not reach into another beside it, while a layer that
# may include the parent still reaches every sub-folder.
mkdir -p "$tree/games/one/deep" "$tree/games/two" "$tree/games/shared"
printf 'low:\ngames: low\ngames/shared: low\ngames/one: games/shared low\ngames/two: games/shared low\nhigh: games low\n' > "$tree/tools/layers.txt"
printf '#include "low/a.h"\n' > "$tree/low/a.cpp"
printf '#include "games/shared/s.h"\n#include "games/one/o.h"\n' > "$tree/games/one/deep/o.cpp"
printf '#include "games/one/deep/o.h"\n#include "games/two/t.h"\n' > "$tree/high/sub/b.cpp"
expect 0 ""
printf '#include "games/one/o.h"\n' > "$tree/games/two/t.cpp"
expect 1 "games/two/t.cpp:1: games/two may not include games/one/o.h"
printf '#include "games/two/t.h"\n' > "$tree/games/shared/s.cpp"
expect 1 "games/shared/s.cpp:1: games/shared may not include games/two/t.h"
echo 'except games/two -> games/one/o.h   # two borrows one piece' >> "$tree/tools/layers.txt"
echo 'except games/shared/s.cpp -> games/two   # shared looks back' >> "$tree/tools/layers.txt"
expect 0 ""
printf 'low:\ngames/one: low\n' > "$tree/tools/layers.txt"
expect 2 "games/one is listed before its top-level folder games"
