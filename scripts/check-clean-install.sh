#!/usr/bin/env bash
# Installs the Debian package into a freshly made, minimal Debian 12 root and
# checks that it works there: the libraries and Qt plugins it loads,
# zelvane-cli --version, short recordings with info and overview --png, the
# window under Xvfb (screenshots), and that `apt remove` leaves none of the
# package's files behind. It catches run-time dependencies, Qt plugins and
# paths that the build machine happens to have.
#
# Needs root (debootstrap, mount, chroot) and the network (the Debian
# mirror): CI does not run it. Run it by hand before a release:
#   sudo bash scripts/check-clean-install.sh [--deb FILE] [--root DIR] [--shots DIR]
# --deb    the package (default: build-package/zelvane_*.deb, built by
#          scripts/package.sh when missing)
# --root   where to make the Debian root (must not exist yet; kept afterwards);
#          by default a temporary folder, removed at the end
# --shots  where to copy the screenshots (default: the current folder)
# ZELVANE_MIRROR names another Debian mirror.
set -euo pipefail
cd "$(dirname "$0")/.."

deb=
root=
shots=$PWD
mirror=${ZELVANE_MIRROR:-http://deb.debian.org/debian}
while [ $# -gt 0 ]; do
  case $1 in
    --deb) deb=$2; shift 2 ;;
    --root) root=$2; shift 2 ;;
    --shots) shots=$2; shift 2 ;;
    *) echo "usage: $0 [--deb FILE] [--root DIR] [--shots DIR]" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "check-clean-install: run it as root (sudo)" >&2; exit 2; }

if [ -z "$deb" ]; then
  compgen -G "build-package/zelvane_*.deb" >/dev/null || bash scripts/package.sh
  deb=$(ls build-package/zelvane_*.deb)
fi
deb=$(realpath "$deb")
mkdir -p "$shots"
shots=$(realpath "$shots")

keep=yes
if [ -z "$root" ]; then
  root=$(mktemp -d /tmp/zelvane-clean.XXXXXX)
  rmdir "$root"
  keep=
fi
[ ! -e "$root" ] || { echo "check-clean-install: $root exists already; give a new folder" >&2; exit 2; }

mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
  [ -n "$keep" ] || rm -rf --one-file-system "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo; echo "== $*"; }
# Commands in the root, as root with its own home; no locale of the host.
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }

command -v debootstrap >/dev/null || bash scripts/setup.sh debootstrap
step "debootstrap --variant=minbase bookworm $root $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 \
  || { tail -5 "$root.debootstrap.log" >&2; fail "debootstrap (is $mirror reachable?)"; }
rm -f "$root.debootstrap.log"
for fs in proc sys dev dev/pts; do
  case $fs in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sys "$root/sys" ;;
    *) mount --bind "/$fs" "$root/$fs" ;;
  esac
  mounted+=("$root/$fs")
done
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/root/"
name=$(basename "$deb")

# Without Recommends: what the program needs must be in its own Depends,
# not arrive by luck with a recommendation of a library.
step "apt install --no-install-recommends ./$name"
in_root apt-get update -qq
in_root sh -c "cd /root && apt-get install -y -qq --no-install-recommends ./$name" >/dev/null
in_root dpkg -L zelvane | sort >"$root/root/files.list"
echo "$(wc -l <"$root/root/files.list") paths installed"

# Before anything else is installed: every library the programs link is
# there, and so are the Qt plugins they load at run time (the X11 platform,
# the SQLite driver, the GStreamer back end that plays WAV files) with theirs.
step "ldd of the installed programs and the Qt plugins they load"
plugins=$(in_root sh -c 'echo /usr/lib/*/qt6/plugins')
for f in /usr/bin/zelvane /usr/bin/zelvane-cli /usr/libexec/zelvane/zelvane-overview-png.so \
  $plugins/platforms/libqxcb.so $plugins/sqldrivers/libqsqlite.so $plugins/multimedia/libgstreamermediaplugin.so; do
  [ -e "$root$f" ] || fail "$f is not installed"
  missing=$(in_root ldd "$f" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$f: $missing"
done
# The GStreamer elements Qt's player builds its pipeline from, and the WAV
# parser: plugins-base and plugins-good, which nothing else pulls in.
gst=$(in_root sh -c 'echo /usr/lib/*/gstreamer-1.0')
for element in playback audioconvert audioresample autodetect wavparse; do
  [ -e "$root$gst/libgst$element.so" ] || fail "GStreamer plugin $element is not installed"
done
echo "no library or plugin missing"

step "zelvane-cli --version"
in_root zelvane-cli --version || fail "zelvane-cli --version"

# Two seconds fill no record of 512 readings: the file is its header alone.
step "zelvane-cli record --seconds 2, then info"
in_root sh -c 'cd /root && zelvane-cli record --seconds 2 --out prova.txt' || fail "zelvane-cli record"
info=$(in_root sh -c 'zelvane-cli info /root/prova_*.txt') || fail "zelvane-cli info"
echo "$info"
grep -qx 'records: 1' <<<"$info" || fail "info of a two-second recording: expected the header alone"

step "zelvane-cli record --seconds 6, then info and overview --png (the picture module)"
in_root sh -c 'cd /root && zelvane-cli record --seconds 6 --out sei.txt' || fail "zelvane-cli record"
info=$(in_root sh -c 'zelvane-cli info /root/sei_*.txt') || fail "zelvane-cli info"
echo "$info"
grep -qx 'data_records: 1' <<<"$info" || fail "info of a six-second recording: expected one data record"
in_root sh -c 'cd /root && zelvane-cli overview sei_*.txt --png overview.png' || fail "zelvane-cli overview --png"

step "zelvane under xvfb-run"
in_root apt-get install -y -qq --no-install-recommends xvfb xauth x11-apps xdotool >/dev/null
# The window opens with its update question: a screenshot of the question,
# Escape answers No, then a screenshot of the main window. Qt's complaints
# (a missing platform plugin, fonts, SQL driver) land in zelvane.err.
cat >"$root/root/window.sh" <<'EOF'
zelvane 2>/root/zelvane.err &
pid=$!
sleep 5
xwd -root -silent >/root/question.xwd
timeout 10 xdotool search --sync --onlyvisible --name Zelvane windowfocus key Escape 2>/root/xdotool.err || true
sleep 3
xwd -root -silent >/root/window.xwd
kill -0 "$pid" || { echo "zelvane is gone" >&2; exit 1; }
kill "$pid"
wait "$pid" || true
EOF
in_root xvfb-run -a -s "-screen 0 1600x1000x24" sh /root/window.sh || fail "zelvane under Xvfb"
echo "stderr of zelvane:"
sed 's/^/  /' "$root/root/zelvane.err"
! grep -qiE 'could not (load|find)|plugin|not loaded|QSqlDatabase|cannot find font' "$root/root/zelvane.err" \
  || fail "zelvane complained at start-up"
# The host converts: ImageMagick is one of the set-up packages.
command -v convert >/dev/null || bash scripts/setup.sh imagemagick
convert "xwd:$root/root/question.xwd" "$shots/clean-install-question.png"
convert "xwd:$root/root/window.xwd" "$shots/clean-install-window.png"
echo "screenshots: $shots/clean-install-question.png $shots/clean-install-window.png"

step "apt remove zelvane"
in_root apt-get remove -y -qq zelvane >/dev/null
left=()
while read -r path; do
  # Folders that hold other files or belong to other packages stay.
  if [ -d "$root$path" ]; then
    [ -n "$(ls -A "$root$path")" ] || in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
  fi
  [ -e "$root$path" ] || [ -L "$root$path" ] && left+=("$path")
done <"$root/root/files.list"
[ ${#left[@]} -eq 0 ] || fail "left after apt remove: ${left[*]}"
status=$(in_root dpkg-query -W -f='${db:Status-Abbrev}' zelvane 2>/dev/null || true)
[[ -z $status || $status == un* || $status == rc* ]] || fail "dpkg still has zelvane: $status"
echo "nothing of the package is left"

echo
echo "clean install: package installs, runs and goes away on Debian 12"
