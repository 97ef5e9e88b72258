#!/bin/sh
# check.sh MANDOC MAN VERSION PAGE...: fails on any lint or formatting warning of a page, or a
# page whose header names another version than the project's.
mandoc=$1 man=$2 version=$3
shift 3
status=0
for page in "$@"; do
  lint=$("$mandoc" -Tlint -Wwarning "$page" 2>&1) || true
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 "$man" --warnings -l "$page" 2>&1 >/dev/null) || true
  if [ -n "$lint$warnings" ]; then
    printf '%s\n%s\n' "$lint" "$warnings"
    status=1
  fi
  if ! head -1 "$page" | grep -q "\"Myolex $version\""; then
    echo "$page: the header does not name Myolex $version"
    status=1
  fi
done
exit $status
