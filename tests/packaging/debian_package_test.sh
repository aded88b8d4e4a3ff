#!/usr/bin/env bash
# `cpack -G DEB` makes a package of the programs that installs into a
# throw-away root, runs from there with its manual pages and completion, and
# removes leaving nothing behind.
#   debian_package_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "$tool not installed: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack -G DEB"
}
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages, not one"
deb=${debs[0]}

# Only the programs and what serves them: no headers or static libraries.
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
for p in kategori toolkit dbftool prnview toko; do
  for f in ./usr/bin/$p ./usr/share/man/man1/$p.1.gz ./usr/share/bash-completion/completions/$p; do
    grep -qxF "$f" "$work/files" || fail "the package lacks $f"
  done
done
grep -E '\.(a|h)$|/include/|/pkgconfig/' "$work/files" && fail "the package carries the library"
# What it depends on is what this machine has installed under those names.
for dep in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/(.*)//; s/ //g'); do
  dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q "install ok installed" ||
    fail "the package depends on $dep, which is not installed here"
done

root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# The root holds no libraries: the machine's own serve, hence --force-depends.
dpkg --root="$root" --log=/dev/null --force-depends --force-not-root -i "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "dpkg -i"; }
version=$("$root/usr/bin/kategori" --version) || fail "the installed kategori --version failed"
# The version the project's one version header gives, as the built program says it.
want=$("$build/bin/kategori" --version) || fail "the built kategori --version failed"
[[ "$want" =~ ^kategori\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "the built kategori says \"$want\""
[ "$version" = "$want" ] || fail "the installed kategori says \"$version\", not \"$want\""
bash "$src/tests/packaging/man_pages_test.sh" "$root/usr/bin" "$root/usr/share/man/man1" ||
  fail "the installed manual pages"
bash "$src/tests/packaging/completion_test.sh" "$root/usr/bin" \
  "$root/usr/share/bash-completion/completions/toolkit" || fail "the installed completion"

dpkg --root="$root" --log=/dev/null --force-not-root -r posconsole >"$work/remove.log" 2>&1 ||
  { cat "$work/remove.log"; fail "dpkg -r"; }
left=$(cd "$root" && find . -path ./var -prune -o ! -name . -print)
[ -z "$left" ] || fail "left behind after removal: $left"
echo "$(basename "$deb") installs, runs ($version) and removes cleanly"
