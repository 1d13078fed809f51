#!/usr/bin/env bash
# Records the corpus of canonical-search results, golden.txt beside this
# script, with the search of a chosen commit: by default commit 1446a1a, the
# search before any speed work (golden.txt was recorded with it).
# test_canon_corpus recomputes every line with the current search and
# compares, so a faster search must give the same results.
#
# After a deliberate change of the canonical form (another leaf order, other
# generators), the recorded lines no longer hold: commit the change, rewrite
# golden.txt with that commit's search (record.sh --rev HEAD), check that the
# group orders and factors in it are unchanged (only the digests and the
# certificates may move), and commit golden.txt saying why.
#
#   tests/canon/corpus/record.sh --add FILE.mat
#       copies FILE.mat here and appends the results of its matrices to
#       golden.txt (the way to add code incidence matrices, or any others)
#   tests/canon/corpus/record.sh
#       rewrites golden.txt: every generated entry (the specs of
#       corpus_generated_specs() in tests/support/corpus.cpp, made from seeds)
#       and every *.mat file here
#   --rev REV   record with commit REV instead of 1446a1a
#
# FILE.mat holds blocks "matrix M N", an optional line "colours C1 ... CN"
# (initial column colours, 1..N: searched in mode 1; without it mode 0), then M
# rows of N digits (only 1 is an incidence); '#' starts a comment line.
#
# How: a detached git worktree of REV in a temporary folder; its src/ (all but
# the programs' main.cpp and launcher_main.cpp, whose main would clash with
# the recorder's) is compiled with this tree's corpus code (tests/support/corpus.cpp,
# structures.cpp and record_main.cpp here), so the results are those of REV's
# search. Needs git, g++ and GoogleTest (as the test suite does).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(git -C "$here" rev-parse --show-toplevel)
rev=1446a1a489df1ea9e2990255fd4cae807c3d1ccd
add=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rev) rev=$2; shift 2 ;;
    --add) add=$2; shift 2 ;;
    -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1 (see --help)" >&2; exit 2 ;;
  esac
done

if [ -n "$add" ]; then
  [ -f "$add" ] || { echo "no file $add" >&2; exit 1; }
  name=$(basename "$add")
  case "$name" in *.mat) ;; *) echo "the file name must end in .mat" >&2; exit 1 ;; esac
  if grep -q "^file $name " "$here/golden.txt" 2>/dev/null; then
    echo "$name is in the corpus already" >&2
    exit 1
  fi
fi

sha=$(git -C "$root" rev-parse --verify "$rev^{commit}")
tmp=$(mktemp -d)
cleanup() {
  git -C "$root" worktree remove --force "$tmp/src" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

git -C "$root" worktree add --detach "$tmp/src" "$sha" >/dev/null 2>&1
mkdir -p "$tmp/obj"
flags=(-std=c++20 -O2 -I"$tmp/src/src" -I"$root/tests")
export tmp
sources=$(find "$tmp/src/src" -mindepth 2 -maxdepth 2 -name '*.cpp' ! -name main.cpp ! -name launcher_main.cpp | sort)
sources="$sources $root/tests/support/corpus.cpp $root/tests/support/structures.cpp $here/record_main.cpp"
echo "building the search of $rev ($sha) ..." >&2
printf '%s\n' $sources | xargs -P "$(nproc)" -I{} sh -c \
  'o="$tmp/obj/$(echo "{}" | tr / _).o"; g++ "$@" -c "{}" -o "$o"' sh "${flags[@]}"
g++ -o "$tmp/record_corpus" "$tmp"/obj/*.o -lgtest -pthread

if [ -n "$add" ]; then
  cp "$add" "$here/$name"
  out=$(cd "$tmp" && ./record_corpus file "$here/$name" "$name") || { rm -f "$here/$name"; exit 1; }
  {
    echo "# $name: recorded with $rev ($sha)"
    printf '%s\n' "$out"
  } >> "$here/golden.txt"
  echo "added $(printf '%s\n' "$out" | wc -l) entries of $name" >&2
else
  {
    echo "# Results of the canonical search recorded by record.sh with $rev ($sha)."
    echo "# One line per matrix: <id> | <results>; see tests/support/corpus.h."
    (cd "$tmp" && ./record_corpus gen)
    for f in "$here"/*.mat; do
      [ -e "$f" ] || continue
      echo "# $(basename "$f"): recorded with $rev ($sha)"
      (cd "$tmp" && ./record_corpus file "$f" "$(basename "$f")")
    done
  } > "$tmp/golden.txt"
  mv "$tmp/golden.txt" "$here/golden.txt"
  echo "wrote $(grep -vc '^#' "$here/golden.txt") entries" >&2
fi
