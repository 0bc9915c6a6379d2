#!/usr/bin/env bash
# Checks the README's two commands on a fresh Debian 12 (bookworm) root with only
# git added: makes the root with debootstrap, clones this repository into it,
# and, as root inside it, times `bash scripts/run.sh` until its ready line (and
# fetches the page it serves), then times `bash scripts/test.sh`. The root's /tmp
# is listed before and after the tests, to show what they leave behind.
#
# Run by hand, not by CI: it needs root, debootstrap and a reachable Debian
# mirror, and takes many minutes.
#
# Usage: sudo scripts/fresh-bookworm-check.sh [options]
#   --ref REF          the commit to check (default: HEAD)
#   --dir DIR          where to make the root (default: a new folder under /var/tmp)
#   --base DIR         reuse (copy) a root made earlier by debootstrap in DIR,
#                      making it there first when DIR does not exist
#   --start-only       stop after run.sh's first start
#   --node-in-place    put this machine's node and npm into the root first (untimed),
#                      to time a version that cannot fetch Node itself
#   --debian-node      install Debian's nodejs (Node.js 18, too old for the page's
#                      tools) into the root first (untimed)
#   --keep             keep the root afterwards
#   --mirror URL       the Debian mirror (default: http://deb.debian.org/debian)
set -euo pipefail
cd "$(dirname "$0")/.."

ref=HEAD
dir=
base=
start_only=no
node_in_place=no
debian_node=no
keep=no
mirror=http://deb.debian.org/debian
while [ $# -gt 0 ]; do
  case "$1" in
    --ref) ref=$2; shift 2 ;;
    --dir) dir=$2; shift 2 ;;
    --base) base=$2; shift 2 ;;
    --start-only) start_only=yes; shift ;;
    --node-in-place) node_in_place=yes; shift ;;
    --debian-node) debian_node=yes; shift ;;
    --keep) keep=yes; shift ;;
    --mirror) mirror=$2; shift 2 ;;
    *) echo "fresh-check: unknown option $1" >&2; exit 2 ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: needs root (debootstrap, chroot and mounts)" >&2
  exit 1
fi
for tool in debootstrap chroot curl; do
  command -v "$tool" > /dev/null || { echo "fresh-check: $tool is not installed" >&2; exit 1; }
done

repo_git=$(cd "$(git rev-parse --git-common-dir)" && pwd)
commit=$(git rev-parse --verify "$ref^{commit}")
[ -n "$dir" ] || dir=$(mktemp -d /var/tmp/orvanta-fresh.XXXXXX)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
say() { echo "fresh-check: $*"; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.0f", b - a }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

mounted=()
server=
cleanup() {
  set +e
  [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
  # Whatever still runs inside the root (a sound server, a test's leftover).
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2> /dev/null)" = "$dir" ] && kill -9 "${p#/proc/}" 2> /dev/null
  done
  sleep 1
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2> /dev/null || umount -l "${mounted[i]}"
  done
  if [ "$keep" = yes ]; then
    say "kept the root at $dir"
  else
    # Nothing may stay mounted below the root before it is removed.
    if ! grep -q " $dir/" /proc/mounts; then rm -rf --one-file-system "$dir"; fi
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# 1. The root: Debian's debootstrap, as a fresh installation, plus git.
make_root() {
  local target=$1
  say "debootstrap bookworm into $target (load $(load))"
  local t
  t=$(now)
  debootstrap bookworm "$target" "$mirror" > "$target.debootstrap.log" 2>&1 ||
    { tail -20 "$target.debootstrap.log" >&2; exit 1; }
  cat > "$target/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
EOF
  cp /etc/resolv.conf "$target/etc/resolv.conf"
  # git as a user adds it: apt-get with its recommended packages.
  chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    /bin/bash -c "apt-get update -qq && apt-get install -y -qq git && apt-get clean" >> "$target.debootstrap.log" 2>&1 ||
    { tail -20 "$target.debootstrap.log" >&2; exit 1; }
  say "root made in $(since "$t") s"
}
if [ -n "$base" ]; then
  [ -d "$base/etc" ] || { mkdir -p "$base"; make_root "$base"; }
  say "copying the root from $base"
  cp -a "$base/." "$dir/"
else
  make_root "$dir"
fi
cp /etc/resolv.conf "$dir/etc/resolv.conf"
# Where this machine reaches the registries through a proxy with a certificate
# authority of its own (/usr/local/share/ca-certificates), the root trusts it too:
# for Node.js through NODE_EXTRA_CA_CERTS, as here. A machine without one adds nothing.
# For curl, the root's own list of local authorities, which Debian's
# ca-certificates takes in when it is installed (or at once, where it is already).
extra_ca=
if compgen -G "/usr/local/share/ca-certificates/*.crt" > /dev/null; then
  cat /usr/local/share/ca-certificates/*.crt > "$dir/etc/ssl/machine-extra-ca.pem"
  extra_ca=NODE_EXTRA_CA_CERTS=/etc/ssl/machine-extra-ca.pem
  mkdir -p "$dir/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$dir/usr/local/share/ca-certificates/"
  if [ -x "$dir/usr/sbin/update-ca-certificates" ]; then
    chroot "$dir" /usr/sbin/update-ca-certificates > /dev/null 2>&1 || true
  fi
fi

mount -t proc proc "$dir/proc" && mounted+=("$dir/proc")
mount --rbind /sys "$dir/sys" && mount --make-rslave "$dir/sys" && mounted+=("$dir/sys")
mount --rbind /dev "$dir/dev" && mount --make-rslave "$dir/dev" && mounted+=("$dir/dev")
mkdir -p "$dir/mnt/orvanta.git"
mount --bind -o ro "$repo_git" "$dir/mnt/orvanta.git" && mounted+=("$dir/mnt/orvanta.git")

# Commands inside the root start from a clean environment, as after a login.
inside() {
  exec_inside "$@" &
  wait $!
}
exec_inside() {
  exec chroot "$dir" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 $extra_ca \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$1"
}

if [ "$node_in_place" = yes ]; then
  say "putting this machine's node $(node --version) and npm into the root (untimed)"
  mkdir -p "$dir/usr/local/bin" "$dir/usr/local/lib/node_modules"
  cp "$(command -v node)" "$dir/usr/local/bin/node"
  cp -a "$(npm root -g)/npm" "$dir/usr/local/lib/node_modules/npm"
  ln -sf ../lib/node_modules/npm/bin/npm-cli.js "$dir/usr/local/bin/npm"
  ln -sf ../lib/node_modules/npm/bin/npx-cli.js "$dir/usr/local/bin/npx"
fi

if [ "$debian_node" = yes ]; then
  say "installing Debian's nodejs into the root (untimed)"
  inside "DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs > /dev/null && node --version"
fi
packages_before=$(chroot "$dir" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed')

inside "git clone -q --no-hardlinks /mnt/orvanta.git /root/orvanta && cd /root/orvanta && git checkout -q $commit"
umount "$dir/mnt/orvanta.git" && unset 'mounted[${#mounted[@]}-1]'
say "cloned $commit into /root/orvanta"

# 2. The first start: run.sh until its ready line, then the page it serves.
say "bash scripts/run.sh (load $(load))"
t=$(now)
log=$dir/root/run.log
# The program's process itself: chroot, bash and run.sh each replace themselves.
exec_inside "cd /root/orvanta && exec bash scripts/run.sh" > "$log" 2>&1 &
server=$!
url=
while kill -0 "$server" 2> /dev/null; do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/launch?key=[^[:space:]]*' "$log" 2> /dev/null | head -1 || true)
  [ -n "$url" ] && break
  sleep 1
done
if [ -z "$url" ]; then
  say "run.sh ended without its ready line after $(since "$t") s; its output:"
  tail -30 "$log"
  exit 1
fi
say "ready line after $(since "$t") s (load $(load)): $(grep -m1 'is ready at' "$log")"
page=$(curl -sfL -c /dev/null "$url") || { say "the page did not load from $url"; exit 1; }
if ! grep -qi '<html' <<< "$page"; then
  say "the address answered, but not with the page"
  exit 1
fi
say "the page loads from $url"
# The phases and counts, without the progress lines between them.
grep '^install-deps:' "$log" | grep -v -e 'install-deps: downloading: ' -e 'install-deps: unpacking and setting up: ' |
  sed 's/^/  /'
packages_after=$(chroot "$dir" dpkg-query -W -f='${Status}\n' | grep -c 'install ok installed')
say "run.sh added $((packages_after - packages_before)) Debian packages ($packages_before before, $packages_after after)"
kill "$server"
wait "$server" 2> /dev/null || true
server=
[ "$start_only" = yes ] && exit 0

# 3. Every test, with the root's /tmp listed before and after.
ls -A "$dir/tmp" > "$dir/root/tmp-before.txt"
say "bash scripts/test.sh (load $(load))"
t=$(now)
status=0
inside "cd /root/orvanta && bash scripts/test.sh" > "$dir/root/test.log" 2>&1 || status=$?
took=$(since "$t")
ls -A "$dir/tmp" > "$dir/root/tmp-after.txt"
grep -v -e '^install-deps: downloading: ' -e '^install-deps: unpacking and setting up: ' "$dir/root/test.log" | grep -e '^install-deps:' -e 'tests passed' -e 'tests failed' -e '^# \(pass\|fail\)' -e '^ℹ \(pass\|fail\)' -e 'Tests  ' \
  -e 'desktop-smoke:' | sed 's/^/  /'
left=$(comm -13 <(sort "$dir/root/tmp-before.txt") <(sort "$dir/root/tmp-after.txt"))
if [ -n "$left" ]; then
  say "left behind in /tmp: $(tr '\n' ' ' <<< "$left")"
else
  say "nothing left behind in /tmp"
fi
if [ "$status" -ne 0 ]; then
  say "test.sh FAILED (status $status) after $took s (load $(load)); its last lines:"
  tail -40 "$dir/root/test.log"
  exit 1
fi
say "test.sh passed in $took s (load $(load))"
