#!/usr/bin/env bash
# Installs what is missing, builds Tilvane and starts it on sample page 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
app="$root/build/app/tilvane"
sample="$root/build/app/samples/stamps1.jpg"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tilvane inside a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "$sample"
fi
exec "$app" "$sample"
