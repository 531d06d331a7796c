#!/usr/bin/env bash
# Runs the demo BBS at this terminal: creates it in ./demo-bbs on first use,
# then starts a console session on it.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
host="$build/host/tvxhost"
dir=${TVX_DEMO_DIR:-demo-bbs}
if [ ! -e "$dir/CONFIG.TVX" ] && [ ! -e "$dir/Config.Tvx" ]; then
  "$host" init "$dir"
fi
exec "$host" local --dir "$dir"
