#!/usr/bin/env bash
# scripts/setup against fake apt tools: a lock held by another install is waited for (update and
# install each fail once on the lock, then go through); any other failure stops at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# Nothing is installed; sudo just runs the command; apt-get fails as told by $work/mode.
cat > "$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
exit 1
FAKE
cat > "$work/bin/sudo" <<'FAKE'
#!/usr/bin/env bash
exec "$@"
FAKE
cat > "$work/bin/apt-get" <<FAKE
#!/usr/bin/env bash
verb=""
for a in "\$@"; do case "\$a" in update|install) verb="\$a";; esac; done
echo "\$verb" >> "$work/calls"
mode="\$(cat "$work/mode")"
if [ "\$mode" = lock ] && ! grep -qx "\$verb done" "$work/state" 2>/dev/null; then
  echo "\$verb done" >> "$work/state"
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
if [ "\$mode" = broken ]; then
  echo "E: Unable to locate package libnothing-dev" >&2
  exit 100
fi
exit 0
FAKE
chmod +x "$work/bin/"*

fail() { echo "FAIL: $*"; exit 1; }

echo lock > "$work/mode"
out="$(PATH="$work/bin:$PATH" HARBOR_SETUP_RETRY_SECONDS=0 "$root/scripts/setup" 2>&1)" || fail "setup failed on a held lock: $out"
[ "$(tr '\n' ' ' < "$work/calls")" = "update update install install " ] || fail "apt-get calls: $(cat "$work/calls")"
grep -q "waiting for it" <<<"$out" || fail "no word about the wait: $out"

: > "$work/calls"
echo broken > "$work/mode"
set +e
out="$(PATH="$work/bin:$PATH" HARBOR_SETUP_RETRY_SECONDS=0 "$root/scripts/setup" 2>&1)"
status=$?
set -e
[ $status -eq 100 ] || fail "a broken install must fail with apt's status, got $status: $out"
[ "$(tr '\n' ' ' < "$work/calls")" = "update " ] || fail "a failure that is not the lock must not be tried again: $(cat "$work/calls")"
echo "setup waits for the lock and stops on other failures"
