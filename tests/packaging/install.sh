#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there: the
# file list, the menu entry and AppStream file as their validators see them,
# the manual pages, and that the installed tool runs, keeps its files in the
# per-user folder and is documented and completed for every command it has.
#   install.sh BUILD_DIR
set -euo pipefail
build=$1
id=org.zelvane.Zelvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/zelvane
  bin/zelvane-cli
  libexec/zelvane/zelvane-overview-png.so
  share/applications/$id.desktop
  share/bash-completion/completions/zelvane-cli
  share/doc/zelvane/changelog.gz
  share/doc/zelvane/copyright
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/zelvane-cli.1.gz
  share/man/man1/zelvane.1.gz
  share/metainfo/$id.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
diff -u <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort) \
        <(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) \
  || fail "installed files differ from the expected list"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"

# Each PNG is the size its folder names.
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4, $7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x${h}"
done

for page in zelvane zelvane-cli; do
  warnings=$(man --warnings -E UTF-8 -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null) || fail "man $page"
  [ -z "$warnings" ] || fail "man $page warns: $warnings"
done
bash -n "$prefix/share/bash-completion/completions/zelvane-cli" || fail "completion script"

cli=$prefix/bin/zelvane-cli
version=$("$cli" --version) || fail "installed zelvane-cli --version"
grep -q "release version=\"${version#zelvane-cli }\"" "$prefix/share/metainfo/$id.metainfo.xml" \
  || fail "AppStream file does not name version ${version#zelvane-cli }"

# An installed tool looks for its database in the per-user folder, not in bin/.
head -c 2052 /dev/zero > "$work/rec.txt"
reason=$(HOME=$work/home XDG_DATA_HOME= "$cli" marks "$work/rec.txt" 2>&1 >/dev/null) && fail "marks found a database"
[[ $reason == *"$work/home/.local/share/Zelvane/Zelvane/zelvane.mdb: no such database"* ]] \
  || fail "installed zelvane-cli looked elsewhere: $reason"

# Every command and option of --help is in the manual page and the completion.
man_text=$(zcat "$prefix/share/man/man1/zelvane-cli.1.gz" | sed 's/\\-/-/g')
completion=$(cat "$prefix/share/bash-completion/completions/zelvane-cli")
completed=" $(sed -n 's/^ *local commands="\(.*\)"/\1/p' <<<"$completion") "
commands=$("$cli" --help | sed -n '/^Commands:/,/^$/p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
[ "$(echo "$commands" | wc -l)" -ge 10 ] || fail "could not read the commands of --help"
for c in $commands; do
  grep -q "^\.BI \"$c " <<<"$man_text" || fail "zelvane-cli.1 has no entry for $c"
  [[ $completed == *" $c "* ]] || fail "completion lacks command $c"
  line=$("$cli" --help | grep -E "^  $c ")
  for option in $(grep -oE -- '--[a-z]+' <<<"$line"); do
    grep -q -- "$option" <<<"$man_text" || fail "zelvane-cli.1 lacks $option of $c"
    grep -qE -- "^ *$c(\|[a-z-]+)*\).*$option" <<<"$completion" \
      || grep -qE -- "^ *[a-z|-]*\|$c(\|[a-z-]+)*\).*$option" <<<"$completion" \
      || fail "completion lacks $option of $c"
  done
done
echo "installed files, validators, manual pages and completion agree"
