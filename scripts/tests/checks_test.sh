#!/usr/bin/env bash
# The static checks on a small copy of the tree: they pass on includes that follow
# engine/CMakeLists.txt's declared dependencies (direct or through another area),
# and fail, naming the file and both areas, on one that doesn't.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/scripts" "$work/engine/data" "$work/engine/base" "$work/engine/render/gl"
cp "$root/scripts/checks.sh" "$work/scripts/"
cp "$root/.clang-format" "$root/engine/CMakeLists.txt" "$work/"
mv "$work/CMakeLists.txt" "$work/engine/CMakeLists.txt"
cd "$work"
git init -q .

# data builds on scene directly and on base and math through it.
printf '#pragma once\n\n#include "engine/base/Debug.h"\n#include "engine/scene/Object.h"\n' \
  >engine/data/Loader.h
printf '#pragma once\n\n#include "engine/math/Vector2.h"\n' >engine/base/Sizes.h
# An area in another's folder is an area of its own, with the outer one below it.
printf '#pragma once\n\n#include "engine/render/Mesh.h"\n' >engine/render/gl/Draw.h
if ! out=$(bash scripts/checks.sh 2>&1); then
  echo "the checks refused includes that follow the declared dependencies:"
  echo "$out"
  exit 1
fi

fail_on() {  # file, include, what the report must name
  printf '#pragma once\n\n#include "%s"\n' "$2" >"$1"
  if out=$(bash scripts/checks.sh 2>&1); then
    echo "the checks passed $1 including $2"
    exit 1
  fi
  if ! grep -qF "$3" <<<"$out"; then
    echo "the report on $1 including $2 does not say: $3"
    echo "$out"
    exit 1
  fi
  rm "$1"
}
fail_on engine/data/Feed.h engine/input/InputFeed.h \
  "engine/data/Feed.h:3: 'data' includes 'input', which it does not build on"
fail_on engine/base/Up.h engine/scene/Object.h "engine/base/Up.h:3: 'base' includes 'scene'"
fail_on engine/render/Back.h engine/render/gl/Draw.h "'render' includes 'render/gl'"
fail_on engine/data/Game.h core/Item.h "engine/ includes something outside engine/"
echo "include checks behave"
