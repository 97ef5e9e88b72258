#!/bin/bash
# Are two builds the same program? Plays the sessions of sessions.txt on the myolex of each
# build (every screen kept cell for cell: characters, colours, attributes, cursor, modes),
# runs both programs' command lines (stdout, stderr, exit status) and the bank tool's
# commands on the same inputs, then diffs the two.
#
#   bench/compare/same_screens.sh OLD_BUILD NEW_BUILD [WORK]
#
# OLD_BUILD, NEW_BUILD: build folders holding myolex, myolex-bank and Anatomy.dat (any build:
# e.g. of a `git archive` of an older commit with -DMYOLEX_TESTS=OFF). The session player
# (same_screens, built with this tree's end-to-end harness) is taken from $SAME_SCREENS, else
# from NEW_BUILD/bench/compare, else from build/bench/compare of this tree. Both builds play on
# OLD_BUILD's Anatomy.dat and on banks made by OLD_BUILD's myolex-bank, under one frozen wall
# clock (faketime; the monotonic clock runs), each staged at the same path so that the paths
# they print agree. WORK (default: a new folder under /tmp) keeps WORK/old, WORK/new and
# WORK/report.txt. Exit status: 0 the same, 1 differences (in the report), 2 could not run.
# Set ONLY=SESSION to play one session (ONLY=none: none, only the command lines). A developer's tool: not part of the tests.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ $# -lt 2 ]; then
  sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
old=$(cd "$1" && pwd) || exit 2
new=$(cd "$2" && pwd) || exit 2
work=${3:-$(mktemp -d /tmp/same_screens.XXXXXX)}
mkdir -p "$work" && work=$(cd "$work" && pwd)
# Bash reads a script as it runs it: the run goes on in a copy, which no edit or checkout moves.
if [ -z "${SAME_SCREENS_ROOT:-}" ]; then
  cp "$0" "$work/same_screens.sh"
  mkdir -p "$work/inputs" && cp "$here/sessions.txt" "$work/inputs/sessions.txt"
  SAME_SCREENS_ROOT=$root SAME_SCREENS_HERE=$here exec bash "$work/same_screens.sh" "$old" "$new" "$work"
fi
here=$SAME_SCREENS_HERE
root=$SAME_SCREENS_ROOT
player=${SAME_SCREENS:-}
for p in "$new/bench/compare/same_screens" "$root/build/bench/compare/same_screens"; do
  [ -z "$player" ] && [ -x "$p" ] && player=$p
done
[ -x "$player" ] || { echo "same_screens.sh: no same_screens player built (cmake --build build --target same_screens)" >&2; exit 2; }
# One player for both builds, whatever is rebuilt meanwhile.
[ "$player" = "$work/same_screens" ] || cp "$player" "$work/same_screens"
player=$work/same_screens
for b in "$old" "$new"; do
  for f in myolex myolex-bank Anatomy.dat; do
    [ -e "$b/$f" ] || { echo "same_screens.sh: $b/$f is missing" >&2; exit 2; }
  done
done
faketime_lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$faketime_lib" ] || { echo "same_screens.sh: libfaketime is missing (apt-get install faketime)" >&2; exit 2; }
frozen="2026-12-21 10:00:00"
export TZ=UTC

# --- the inputs, made once and given to both builds
in=$work/inputs
mv "$in/sessions.txt" "$work/sessions.txt"
rm -rf "$in" "$work/old" "$work/new" "$work/stage"
mkdir -p "$in/fixtures" "$in/broken"
mv "$work/sessions.txt" "$in/sessions.txt"
cp "$old/Anatomy.dat" "$in/Anatomy.dat"
for f in one_per_area empty sparse study_notes; do
  "$old/myolex-bank" build "$root/tests/fixtures/$f.csv" -o "$in/fixtures/$f.dat" >/dev/null 2>&1 ||
    echo "same_screens.sh: could not build the fixture $f" >&2
done
schema="CREATE TABLE AnatDat (QNUM CHAR(5), QUEST CHAR(255), AN1 CHAR(150), AN2 CHAR(150), AN3 CHAR(150), AN4 CHAR(150), AN5 CHAR(150));"
row="INSERT INTO AnatDat VALUES ('#1','Q?','*a','b','c','d','e');"
sqlite3 "$in/broken/wrong_table.dat" "${schema/AnatDat/Other} ${row/AnatDat/Other}"
sqlite3 "$in/broken/no_index.dat" "$schema $row"
sqlite3 "$in/broken/missing_column.dat" \
  "CREATE TABLE AnatDat (QNUM CHAR(5), QUEST CHAR(255), AN1 CHAR(150), AN2 CHAR(150), AN3 CHAR(150), AN4 CHAR(150));
   INSERT INTO AnatDat VALUES ('#1','Q?','*a','b','c','d'); CREATE UNIQUE INDEX Q ON AnatDat (QNUM);"
head -c 8192 "$in/Anatomy.dat" >"$in/broken/truncated.dat"
printf 'QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\n#1,No mark,a,b,c,d,e\n#0,Bad number,*a,b,c,d,e\n' >"$in/faulty.csv"
printf 'QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE\r\n#2,\xe2\x80\x9cCurly\xe2\x80\x9d \xe2\x80\x93 dash\xe2\x80\xa6,*a,b,c,d,e,A note\r\n' >"$in/typographic.csv"
cp "$root/tests/fixtures/formats/"* "$in/" 2>/dev/null

# A history of two study runs a day apart, made by the old build (both builds then read copies).
history_session() {  # NAME
  printf '%s\n' "session $1" "env XDG_STATE_HOME={state}" "start --study --questions 4" \
    "wait Choose one of the Above Selections Please" "type c" 'type \r' \
    "type 1" 'type \s' "type 2" 'type \s' "type 3" 'type \s' "type 4" 'type \s' \
    'type \r' 'type \t' 'type \r' 'type \e' "type e" 'send \s' "exit"
}
history_session history >"$in/history-sessions.txt"
fake=(--env "LD_PRELOAD=$faketime_lib" --env "FAKETIME=$frozen" --env FAKETIME_DONT_FAKE_MONOTONIC=1 --env TZ=UTC)
for day in "2026-12-20 09:30:00" "$frozen"; do
  "$player" "$old/myolex" "$in/Anatomy.dat" "$in/history-sessions.txt" "$in/history-run" "${fake[@]}" \
    --env "FAKETIME=$day" --set "state=$in/state" 2>/dev/null
done
cp "$in/state/myolex/history.db" "$in/history.db" 2>/dev/null
[ -f "$in/history.db" ] && [ "$(sqlite3 "$in/history.db" 'SELECT count(*) FROM answers' 2>/dev/null)" != 8 ] &&
  echo "same_screens.sh: the old build's history does not hold the 8 answers of its two runs" >&2
[ -s "$in/history.db" ] || echo "same_screens.sh: the old build made no history" >&2

# --- one build's run: everything into WORK/SIDE, the build staged at WORK/stage/bin
run_side() {
  local side=$1 build=$2 out=$work/$1 bin=$work/stage/bin
  rm -rf "$work/stage" && mkdir -p "$bin" "$out/cli" "$out/bank" "$out/history"
  cp "$build/myolex" "$build/myolex-bank" "$bin/"
  echo "same_screens.sh: $side ($build): sessions" >&2
  "$player" "$bin/myolex" "$in/Anatomy.dat" "$in/sessions.txt" "$out/screens" "${fake[@]}" \
    --env "HOME={dir}" --env "XDG_DATA_HOME={dir}/data" \
    --set "fixtures=$in/fixtures" --set "broken=$in/broken" ${ONLY:+--only "$ONLY"} 2>/dev/null

  # A command in an empty folder (or DIR), stdin from /dev/null: stdout, stderr, status.
  cmd() {  # NAME [--in DIR] PROGRAM ARGS...
    local name=$1 dir
    shift
    dir=$work/stage/cwd  # one path for every command, as it may be printed
    rm -rf "$dir" && mkdir -p "$dir"
    if [ "$1" = --in ]; then cp -r "$2"/. "$dir"/; shift 2; fi
    local prog=$1
    shift
    (cd "$dir" && HOME=$dir XDG_DATA_HOME=$dir/data XDG_STATE_HOME=$dir/state LANG=C.UTF-8 \
      LD_PRELOAD=$faketime_lib FAKETIME=$frozen FAKETIME_DONT_FAKE_MONOTONIC=1 \
      "$bin/$prog" "$@" </dev/null >"$name.out" 2>"$name.err"
    echo "exit status $?" >"$name.status")
    mkdir -p "$odir/$name"
    mv "$dir/$name.out" "$dir/$name.err" "$dir/$name.status" "$odir/$name/"
    rm -f "$dir"/*.out "$dir"/*.err
    # What the command left in its folder (the files it wrote), by content.
    (cd "$dir" && find . -type f ! -name '*.status' -print0 | sort -z | xargs -0r md5sum) >"$odir/$name/files"
    for f in "${keep[@]}"; do [ -f "$dir/$f" ] && cp "$dir/$f" "$odir/$name/"; done
    rm -rf "$dir"
  }
  local keep=()
  local odir=$out/cli
  local bankdir=$work/stage/bankdir
  mkdir -p "$bankdir" && cp "$in/Anatomy.dat" "$bankdir/"
  cmd help myolex --help
  cmd help-short myolex -h
  cmd version myolex --version
  cmd help-and-version myolex --help --version
  cmd version-and-help myolex --version --help
  cmd unknown-long myolex --bogus
  cmd unknown-short myolex -x
  cmd unknown-with-value myolex --study=yes
  cmd help-with-value myolex --help=1
  cmd questions-missing myolex --study --questions
  cmd questions-not-a-number myolex --study --questions abc
  cmd questions-zero myolex --study --questions 0
  cmd questions-negative myolex --study --questions -3
  cmd questions-huge myolex --study --questions 99999999999999999999
  cmd questions-equals myolex --study --questions=5
  cmd questions-without-study myolex --questions 5
  cmd csv-without-history myolex --csv
  cmd two-banks myolex a.dat b.dat
  cmd empty-argument myolex ""
  cmd dash-dash-help myolex -- --help
  cmd lone-dash myolex -
  cmd study-and-history myolex --study --history
  cmd abbreviated-help myolex --hel
  cmd abbreviated-version myolex --vers
  cmd ambiguous myolex --h
  cmd abbreviated-history --in "$bankdir" myolex --hist
  cmd abbreviated-study-not-a-terminal myolex --stu
  cmd questions-empty-value myolex --study --questions=
  cmd short-with-extra myolex -hx
  cmd help-with-bank myolex --help Anatomy.dat
  cmd bank-with-newline myolex "$(printf 'a\nb.dat')"
  cmd not-a-terminal myolex
  cmd not-a-terminal-with-bank --in "$bankdir" myolex
  cmd not-a-terminal-study --in "$bankdir" myolex --study
  cmd missing-bank-not-a-terminal myolex missing.dat

  odir=$out/history
  local hist=$work/stage/hist
  mkdir -p "$hist/state/myolex" && cp "$in/Anatomy.dat" "$hist/"
  [ -f "$in/history.db" ] && cp "$in/history.db" "$hist/state/myolex/history.db"
  local empty=$work/stage/nohist
  mkdir -p "$empty" && cp "$in/Anatomy.dat" "$empty/"
  local garbage=$work/stage/badhist
  mkdir -p "$garbage/state/myolex" && cp "$in/Anatomy.dat" "$garbage/" &&
    printf 'not a database, only text\n' >"$garbage/state/myolex/history.db"
  keep=()
  cmd history --in "$hist" myolex --history
  cmd history-csv --in "$hist" myolex --history --csv
  cmd history-csv-first --in "$hist" myolex --csv --history
  cmd history-bank --in "$hist" myolex --history Anatomy.dat
  cmd history-other-bank --in "$hist" myolex --history "$in/fixtures/one_per_area.dat"
  cmd history-missing-bank --in "$hist" myolex --history missing.dat
  cmd history-none --in "$empty" myolex --history
  cmd history-none-csv --in "$empty" myolex --history --csv
  cmd history-garbage --in "$garbage" myolex --history
  cmd history-garbage-csv --in "$garbage" myolex --history --csv
  # The same history after a study run of the build's own (one that answers nothing; it brings
  # an older history up to date), then shown.
  printf '%s\n' "session study-run" "env XDG_STATE_HOME={state}" "start --study" \
    "wait Choose one of the Above Selections Please" "type e" 'send \s' "exit" >"$work/stage/study-run.txt"
  "$player" "$bin/myolex" "$in/Anatomy.dat" "$work/stage/study-run.txt" "$work/stage/study-run" "${fake[@]}" \
    --set "state=$hist/state" 2>/dev/null
  cmd history-after-study-run --in "$hist" myolex --history
  cmd history-csv-after-study-run --in "$hist" myolex --history --csv

  odir=$out/bank
  local src=$work/stage/src
  mkdir -p "$src" && cp "$in"/*.csv "$in"/*.gift "$in"/*.xml "$in"/*.txt "$src/" 2>/dev/null
  cp "$root/data/questions.csv" "$src/questions.csv"
  cp "$root/tests/fixtures/one_per_area.csv" "$root/tests/fixtures/sparse.csv" "$root/tests/fixtures/empty.csv" "$src/"
  cp "$in/Anatomy.dat" "$src/bundled.dat"
  keep=(out.dat out.csv out.gift out.xml out.txt template.csv)
  cmd help myolex-bank --help
  cmd help-short myolex-bank -h
  cmd version myolex-bank --version
  cmd no-command myolex-bank
  cmd unknown-command myolex-bank frobnicate
  cmd unknown-option myolex-bank build --bogus
  cmd abbreviated-output --in "$src" myolex-bank build one_per_area.csv --out=out.dat
  cmd output-missing-value --in "$src" myolex-bank build one_per_area.csv -o
  cmd stdin-build myolex-bank build - -o out.dat
  for c in build check export template; do cmd "help-$c" myolex-bank "$c" --help; done
  cmd build --in "$src" myolex-bank build questions.csv -o out.dat
  cmd build-no-output --in "$src" myolex-bank build questions.csv
  cmd build-no-input myolex-bank build -o out.dat
  cmd build-missing-input myolex-bank build missing.csv -o out.dat
  cmd build-faulty --in "$src" myolex-bank build faulty.csv -o out.dat
  cmd build-typographic --in "$src" myolex-bank build typographic.csv -o out.dat
  cmd build-plain-punctuation --in "$src" myolex-bank build typographic.csv -o out.dat --plain-punctuation
  cmd build-empty --in "$src" myolex-bank build empty.csv -o out.dat
  cmd build-sparse --in "$src" myolex-bank build sparse.csv -o out.dat
  cmd build-area --in "$src" myolex-bank build one_per_area.csv -o out.dat --area=upper
  cmd build-bad-area --in "$src" myolex-bank build one_per_area.csv -o out.dat --area=middle
  cmd build-from-gift --in "$src" myolex-bank build one_per_area.csv -o out.dat --from=gift
  cmd build-bad-from --in "$src" myolex-bank build one_per_area.csv -o out.dat --from=doc
  cmd build-refused-gift --in "$src" myolex-bank build refused.gift -o out.dat
  cmd build-refused-aiken --in "$src" myolex-bank build refused-aiken.txt -o out.dat
  cmd build-refused-moodle --in "$src" myolex-bank build refused.xml -o out.dat
  cmd build-over-bank --in "$src" myolex-bank build faulty.csv -o bundled.dat
  cmd check-bank --in "$src" myolex-bank check bundled.dat
  cmd check-csv --in "$src" myolex-bank check questions.csv
  cmd check-sparse --in "$src" myolex-bank check sparse.csv
  cmd check-faulty --in "$src" myolex-bank check faulty.csv
  cmd check-missing myolex-bank check missing.dat
  cmd check-truncated myolex-bank check "$in/broken/truncated.dat"
  cmd check-wrong-table myolex-bank check "$in/broken/wrong_table.dat"
  cmd check-no-index myolex-bank check "$in/broken/no_index.dat"
  cmd check-missing-column myolex-bank check "$in/broken/missing_column.dat"
  cmd check-two myolex-bank check a.dat b.dat
  cmd export --in "$src" myolex-bank export bundled.dat
  cmd export-o --in "$src" myolex-bank export bundled.dat -o out.csv
  cmd export-bom --in "$src" myolex-bank export bundled.dat --bom -o out.csv
  cmd export-gift --in "$src" myolex-bank export bundled.dat --to=gift -o out.gift
  cmd export-moodle --in "$src" myolex-bank export bundled.dat --to=moodle -o out.xml
  cmd export-aiken --in "$src" myolex-bank export bundled.dat --to=aiken -o out.txt
  cmd export-bad-to --in "$src" myolex-bank export bundled.dat --to=pdf
  cmd export-csv-input --in "$src" myolex-bank export questions.csv
  cmd export-missing myolex-bank export missing.dat
  cmd template myolex-bank template
  cmd template-o myolex-bank template -o template.csv
  cmd template-dash myolex-bank template -o -
  cmd template-extra myolex-bank template extra
  # A build's database, byte for byte, and the round trips through each format.
  (cd "$src" && "$bin/myolex-bank" build questions.csv -o rebuilt.dat >/dev/null 2>&1 &&
    for to in csv gift moodle aiken; do
      "$bin/myolex-bank" export rebuilt.dat --to=$to -o "round.$to" >/dev/null 2>&1
      "$bin/myolex-bank" build "round.$to" -o "round-$to.dat" >"round-$to.build" 2>&1
      "$bin/myolex-bank" export "round-$to.dat" -o "round-$to.csv" >/dev/null 2>&1
    done
    md5sum rebuilt.dat round.* round-*.csv round-*.build >"$odir/round-trips")
  cat "$src"/round-*.build >>"$odir/round-trips" 2>/dev/null
  # The builds' own bundled banks and sizes of nothing else: the bank bytes.
  md5sum <"$build/Anatomy.dat" | sed 's/-$/the build'"'"'s Anatomy.dat/' >"$out/bundled-bank"
}

run_side old "$old"
run_side new "$new"
rm -rf "$work/stage"

# --- the comparison
report=$work/report.txt
{
  echo "same_screens: $old against $new"
  echo "screens of $(ls "$work/old/screens" | wc -l) sessions, $(find "$work/old/screens" -name '[0-9]*.txt' | wc -l) screens kept;" \
    "$(ls "$work/old/cli" | wc -l) command lines of myolex, $(ls "$work/old/history" | wc -l) of --history," \
    "$(ls "$work/old/bank" | wc -l) of myolex-bank"
  echo
} >"$report"
status=0
if ! diff -r -x output.bin "$work/old" "$work/new" >"$work/diff.txt"; then
  status=1
  echo "DIFFERENCES (diff -r old new, output.bin left out):" >>"$report"
  cat "$work/diff.txt" >>"$report"
else
  echo "No difference in any screen, exit, output or file." >>"$report"
fi
# The bytes written to the terminal, session by session (told, not counted as a difference:
# two devices may draw the same cells with other bytes).
echo >>"$report"
echo "Terminal bytes per session (old, new):" >>"$report"
for d in "$work"/old/screens/*/; do
  s=$(basename "$d")
  a=$(stat -c %s "$d/output.bin" 2>/dev/null || echo -)
  b=$(stat -c %s "$work/new/screens/$s/output.bin" 2>/dev/null || echo -)
  if cmp -s "$d/output.bin" "$work/new/screens/$s/output.bin"; then same="same bytes"; else same="bytes differ"; fi
  printf '  %-28s %8s %8s  %s\n' "$s" "$a" "$b" "$same" >>"$report"
done
cat "$report"
exit $status
