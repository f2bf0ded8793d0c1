#!/bin/bash
# Checks what the dig run's save left in a terrain's digging folder: for every dug
# chunk a voxel file of 34³ voxels of 8 bytes and a 25-byte metadata file, and the
# hole map (one byte per cell of the world terrain's 64 × 64 hole map) with the dug
# cells open.
set -u
folder=$1
fail() { echo "check_dig_files: $*" >&2; exit 1; }
[ -d "$folder" ] || fail "no digging folder at $folder"
shopt -s nullglob
voxels=("$folder"/Chunk_*.vox3)
[ ${#voxels[@]} -gt 0 ] || fail "no voxel files in $folder"
for file in "${voxels[@]}"; do
  [ "$(stat -c %s "$file")" -eq 314432 ] || fail "$file is not 314432 bytes"
  meta=${file%.vox3}.vom
  [ -f "$meta" ] || fail "$file has no metadata file"
  [ "$(stat -c %s "$meta")" -eq 25 ] || fail "$meta is not 25 bytes"
done
map=$folder/TransparencyMap.asset
[ -f "$map" ] || fail "no hole map in $folder"
[ "$(stat -c %s "$map")" -eq 4096 ] || fail "$map is not 4096 bytes"
holes=$(tr -d '\001' < "$map" | wc -c)
[ "$holes" -gt 0 ] || fail "the hole map has no hole"
echo "check_dig_files: ${#voxels[@]} chunks and a hole map with $holes holes"
