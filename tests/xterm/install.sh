#!/usr/bin/env bash
# Installs the xterm.js pinned in package-lock.json into BUILD/xterm, for the
# end-to-end test that replays the reader's output in it; does nothing when
# that install is there already.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
to=$1/xterm
if cmp -s "$here/package-lock.json" "$to/installed-lock.json"; then exit 0; fi
rm -rf "$to"
mkdir -p "$to"
cp "$here/package.json" "$here/package-lock.json" "$to/"
(cd "$to" && npm ci --no-audit --no-fund --loglevel=error)
# Only a finished install is taken as one.
cp "$here/package-lock.json" "$to/installed-lock.json"
