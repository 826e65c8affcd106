#!/usr/bin/env bash
# Draws the vector web-map pictures of the road tests and their truth, into
# tests/road/web_maps/ (<area>-vector-dpr1.png / -dpr15.png with <name>.txt beside each):
# real OpenStreetMap extracts from Debian's python-osmnx-doc, drawn by MapLibre GL in headless
# Chromium with the Protomaps style (osm_layers.py, render.mjs, make_truth.py say how).
# Run by hand when the pictures are to change; the build and the tests only read the result.
# Installs Debian's chromium and this folder's npm packages (npm ci) when missing.
#
#   bash tools/web_maps/vector/render_vector.sh [WORKDIR [AREA...]]
#
# AREA: names from areas.json (default: all). An area marked "by_hand" there (erlangen, a
# stored public OpenStreetMap export, see tests/road/web_maps/README.md) is not fetched by this
# script: its extract is read from HANDMADE_DIR (default /tmp/heldout). One marked "checked_in"
# (cucuta, fengxian) is read from tools/web_maps/data.
#
# WORKDIR (default build/web_maps_vector) keeps the extracts, the page's projections and an
# overlay of every picture with its centre lines drawn in red (<name>-overlay.png), to look at.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
work="$(realpath -m "${1:-$root/build/web_maps_vector}")"
shift $(($# > 0 ? 1 : 0))
by_hand="${HANDMADE_DIR:-/tmp/heldout}"
out="$root/tests/road/web_maps"
mkdir -p "$work" "$out"

if ! command -v chromium > /dev/null; then
  apt-get install -y --no-install-recommends chromium
fi
if [ ! -d "$here/node_modules" ]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi

# The extracts: the examples of Debian's osmnx documentation package.
extracts="$work/osmnx-doc/usr/share/doc/python-osmnx-doc/examples/tests/input_data"
if [ ! -d "$extracts" ]; then
  (cd "$work" && apt-get download python-osmnx-doc)
  dpkg-deb -x "$work"/python-osmnx-doc_*.deb "$work/osmnx-doc"
fi

python3 - "$here/areas.json" "$work/areas.json" "$extracts" "$by_hand" "$here/../data" "$@" \
  <<'EOF' > "$work/areas.txt"
import json, os, sys
areas_in, areas_out, extracts, by_hand, checked_in, names = sys.argv[1:6] + [sys.argv[6:]]
areas = [a for a in json.load(open(areas_in)) if not names or a["name"] in names]
unknown = set(names) - {a["name"] for a in areas}
if unknown:
    sys.exit("unknown area: %s" % " ".join(sorted(unknown)))
json.dump(areas, open(areas_out, "w"))
for area in areas:
    folder = (checked_in if area.get("checked_in") else by_hand if area.get("by_hand")
              else extracts)
    print(area["name"], os.path.join(folder, area["extract"]))
EOF
while read -r name extract; do
  python3 "$here/osm_layers.py" "$extract" "$work/$name.json"
done < "$work/areas.txt"

(cd "$here" && node render.mjs "$work/areas.json" "$work" "$work")

while read -r name extract; do
  for ratio in dpr1 dpr15; do
    picture="$name-vector-$ratio"
    python3 "$here/make_truth.py" "$work/$picture.lines.json" "$work/$picture.png" \
      "$out/$picture.txt" "$work/$picture-overlay.png"
    cp "$work/$picture.png" "$out/$picture.png"
  done
done < "$work/areas.txt"
echo "pictures and records in $out; overlays in $work"
