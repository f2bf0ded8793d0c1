#!/usr/bin/env bash
# Static checks over our own files: formatting, the engine's include boundary and
# its areas' declared dependencies, and no references to the design documents' numbering.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | grep -v '^build/' || true)

if [ ${#sources[@]} -gt 0 ]; then
  if ! clang-format --dry-run -Werror "${sources[@]}" 2>/tmp/rolvex-format.txt; then
    echo "Formatting differs from .clang-format (run clang-format -i on these):"
    grep -oE '^[^ :]+\.(h|cpp):[0-9]+:[0-9]+: ' /tmp/rolvex-format.txt | cut -d: -f1 | sort -u
    status=1
  fi
fi

# engine/ stands alone: its quoted includes name engine/ headers only.
bad=$(git ls-files -co --exclude-standard -- 'engine/*.h' 'engine/*.cpp' \
  | xargs -r grep -nE '^\s*#\s*include\s*"' | grep -vE '#\s*include\s*"engine/' || true)
if [ -n "$bad" ]; then
  echo "engine/ includes something outside engine/:"
  echo "$bad"
  status=1
fi

# Only the window's own areas talk to SDL and GL; the game and the rest of the
# engine see the render model.
bad=$(git ls-files -co --exclude-standard -- '*.h' '*.cpp' \
  | grep -vE '^(build/|engine/platform/|engine/render/gl/)' \
  | xargs -r grep -nE '^\s*#\s*include\s*[<"](SDL2?/|GL/|imgui|backends/imgui)' || true)
if [ -n "$bad" ]; then
  echo "SDL and GL are for engine/platform/ and engine/render/gl/ only:"
  echo "$bad"
  status=1
fi

# Each engine area includes only itself and the areas it builds on, directly or
# through them, as its rolvex_engine_area(NAME DEPS ...) line in engine/CMakeLists.txt
# declares them. An area may sit in another's folder (render/gl): a file belongs to
# the innermost area whose folder holds it.
declare -A area_deps=() area_of_target=()
declarations=$(tr '\n' ' ' <engine/CMakeLists.txt | grep -oE 'rolvex_engine_area\([^)]*\)' \
  | sed -E 's/^rolvex_engine_area\(//; s/\)$//' || true)
while read -r area _; do
  [ -n "$area" ] && area_of_target[rolvex_engine_${area//\//_}]=$area
done <<<"$declarations"
while read -r area rest; do
  [ -z "$area" ] && continue
  deps=""
  for w in $rest; do
    [ -n "${area_of_target[$w]:-}" ] && deps+=" ${area_of_target[$w]}"
  done
  area_deps[$area]=$deps
done <<<"$declarations"
declare -A reach=()
for area in "${!area_deps[@]}"; do
  seen=" $area "
  todo=${area_deps[$area]}
  while [ -n "${todo// /}" ]; do
    read -r dep todo <<<"$todo"
    [[ $seen == *" $dep "* ]] && continue
    seen+="$dep "
    todo+=" ${area_deps[$dep]:-}"
  done
  reach[$area]=$seen
done
area_of() {  # path below engine/ -> its area
  local first=${1%%/*} rest=${1#*/}
  local second=${rest%%/*}
  if [ "$rest" != "$second" ] && [ -n "${area_deps[$first/$second]+x}" ]; then
    echo "$first/$second"
  else
    echo "$first"
  fi
}
crossing=""
while IFS=: read -r file line text; do
  area=$(area_of "${file#engine/}")
  included=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"engine\/([^"]+)".*/\1/' <<<"$text")
  target=$(area_of "$included")
  [ "$target" = "$area" ] && continue
  if [ -z "${reach[$area]:-}" ]; then
    crossing+="$file:$line: area '$area' is not declared in engine/CMakeLists.txt"$'\n'
  elif [[ ${reach[$area]} != *" $target "* ]]; then
    crossing+="$file:$line: '$area' includes '$target', which it does not build on"$'\n'
  fi
done < <(git ls-files -co --exclude-standard -- 'engine/*/*.h' 'engine/*/*.cpp' \
  | xargs -r grep -nE '^\s*#\s*include\s*"engine/[^/"]+/' || true)
if [ -n "$crossing" ]; then
  echo "Engine areas include areas outside their declared dependencies:"
  printf '%s' "$crossing"
  status=1
fi

# Our files speak for themselves; they cite no outside document's numbering.
word="speci""fication"
pattern="\\bPart [0-9]+\\.[0-9]+|\\bParts? [0-9]\\.[0-9]{2,3}|${word}|piece-0[0-9]|shared/spec"
refs=$(git ls-files -co --exclude-standard | grep -vE '^(build/|scripts/checks\.sh$)' \
  | xargs -r grep -nIiE "$pattern" 2>/dev/null || true)
names=$(git ls-files -co --exclude-standard | grep -iE "spec|part[-_ ]?[0-9]" || true)
if [ -n "$refs$names" ]; then
  echo "These refer to the design documents' numbering or name:"
  [ -n "$refs" ] && echo "$refs"
  [ -n "$names" ] && echo "$names"
  status=1
fi

[ $status -eq 0 ] && echo "static checks passed"
exit $status
