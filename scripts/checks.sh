#!/usr/bin/env bash
# Static checks over our own files: formatting, the engine's include boundary,
# and no references to the design documents' numbering.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0

mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' | grep -v '^build/' || true)

if [ ${#sources[@]} -gt 0 ]; then
  if ! clang-format --dry-run -Werror "${sources[@]}" 2>/tmp/rolvex-format.txt; then
    echo "Formatting differs from .clang-format (run clang-format -i on these):"
    grep -oE '^[^:]+\.(h|cpp)' /tmp/rolvex-format.txt | sort -u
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
