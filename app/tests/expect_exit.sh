#!/usr/bin/env bash
# Runs a command and passes when it exits with the given code and its output says
# the given text:  expect_exit.sh CODE TEXT COMMAND [ARGS...]
set -uo pipefail
code=$1 text=$2
shift 2
out=$("$@" 2>&1)
rc=$?
echo "$out"
if [ "$rc" -ne "$code" ]; then
  echo "expected exit code $code, got $rc"
  exit 1
fi
if ! grep -qF -- "$text" <<<"$out"; then
  echo "expected the output to say: $text"
  exit 1
fi
