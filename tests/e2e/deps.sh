# scripts/deps run by a user who is not root and has no sudo, with a package missing: one line
# says to run it as root or to install the packages, naming them, and it ends with status 1.
source "$(dirname "$0")/lib.sh"

deps=$(cd "$(dirname "$0")/../.." && pwd)/scripts/deps
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
# What the script needs, and no sudo.
mkdir "$tmp/bin"
for tool in bash dpkg-query grep id; do ln -s "$(command -v "$tool")" "$tmp/bin/$tool"; done
as_user=()
[ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
rc=0
"${as_user[@]}" env -i PATH="$tmp/bin" HOME="$tmp" bash "$deps" no-such-package-vistaro \
  >"$tmp/out" 2>"$tmp/err" || rc=$?
[ "$rc" -eq 1 ] || fail "scripts/deps ended with $rc: $(cat "$tmp/out" "$tmp/err")"
grep -q 'Run scripts/deps as root, or install them yourself (apt-get install no-such-package-vistaro)' \
  "$tmp/err" || fail "scripts/deps said '$(cat "$tmp/out" "$tmp/err")'"
grep -q 'missing: no-such-package-vistaro\.' "$tmp/err" || fail "scripts/deps named '$(cat "$tmp/err")'"
echo "deps: passed"
