#!/usr/bin/env bash
# Draws the web-map test pictures of the road tests (tests/road/web_maps) from real
# OpenStreetMap data in the standard OpenStreetMap style, with their true centre lines.
# Not run by the build: its results are checked in. Run it again to redo them (as root: it
# installs what it needs with apt and uses the local PostgreSQL server):
#
#     bash tools/web_maps/render_carto.sh [OUTDIR [AREA...]]   (default: tests/road/web_maps,
#                                                            oakland dorf)
#
# Steps: Debian's openstreetmap-carto 5.7 style (its Mapnik XML), osm2pgsql, PostgreSQL with
# PostGIS and python3-mapnik; the data of oakland and dorf are the two small extracts that
# Debian's python-osmnx-doc package ships as test input (West Oakland, California, and a
# village in Bavaria). The held-out area erlangen (the edge of Erlangen at Rathsberg, bounds
# lat 49.60990-49.61233, lon 11.01515-11.02151) is a stored public OpenStreetMap export that
# is fetched by hand, not by this script: put it at ERLANGEN_OSM (default
# /tmp/heldout/erlangen.osm; see tests/road/web_maps/README.md). A second held-out area,
# bradford (Bradford County, Florida, bounds lat 29.79079-29.79360, lon -82.06394 to
# -82.05627), is a stored public export cut down by hand to its roads and golf course, kept
# as tools/web_maps/data/bradford.osm (BRADFORD_OSM names another); a third, karlsruhe (a
# block of Karlsruhe-Suedstadt, bounds lat 49.00233-49.00414, lon 8.41432-8.41703), is one
# cut down the same way (without its points of interest, boundaries and relations), kept as
# tools/web_maps/data/karlsruhe.osm (KARLSRUHE_OSM); a fourth, cucuta (streets of the centre of
# Cucuta, Colombia, bounds lat 7.88814-7.88975, lon -72.50051 to -72.49781), is cut down the
# same way, kept as tools/web_maps/data/cucuta.osm (CUCUTA_OSM); a fifth, fengxian (paths and
# lanes of a university campus in Fengxian, Shanghai, bounds lat 30.83050-30.83400, lon
# 121.49650-121.50150), is an export of roads only, cut down to its drawn ways, kept as
# tools/web_maps/data/fengxian.osm (FENGXIAN_OSM). Only the pictures of the
# areas named are redone. The style's downloaded tables (oceans, ice, country borders) are
# made empty: all places are inland. Each area is imported into its own database, rendered at zooms 16, 17 and
# 18, copied scaled and as JPEG (render_pictures.py), and its records written (truth.py).
# The working files and overlays of the true centre lines (to look at) go to
# build/web_maps_work; check_centres.py then measures how far the lines lie from the middles
# of the drawn white streets.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="${1:-$root/tests/road/web_maps}"
shift $(($# > 0 ? 1 : 0))
areas=("$@")
[ $# -gt 0 ] || areas=(oakland dorf)
erlangen_osm="${ERLANGEN_OSM:-/tmp/heldout/erlangen.osm}"
bradford_osm="${BRADFORD_OSM:-$here/data/bradford.osm}"
karlsruhe_osm="${KARLSRUHE_OSM:-$here/data/karlsruhe.osm}"
cucuta_osm="${CUCUTA_OSM:-$here/data/cucuta.osm}"
fengxian_osm="${FENGXIAN_OSM:-$here/data/fengxian.osm}"
work="$root/build/web_maps_work"
style_src=/usr/share/openstreetmap-carto-common
python=/usr/bin/python3  # Debian's Python, which has the mapnik module

export DEBIAN_FRONTEND=noninteractive
apt-get install -y --no-install-recommends openstreetmap-carto-common osm2pgsql postgresql \
  postgis postgresql-15-postgis-3 python3-mapnik python3-pil fonts-noto-core fonts-noto-cjk \
  fonts-noto-ui-core fonts-hanazono fonts-unifont >/dev/null

mkdir -p "$work" "$out"
cd "$work"

# The data: Debian's package of osmnx examples carries two extracts as test input.
if [ ! -d osmnx ]; then
  apt-get download python-osmnx-doc
  dpkg-deb -x python-osmnx-doc_*.deb osmnx
fi
data="$work/osmnx/usr/share/doc/python-osmnx-doc/examples/tests/input_data"

# The style: Debian ships it compiled to Mapnik XML. Its hatch and pattern pictures are missing
# from the package; none of the two places has land of those kinds (allotments, cemeteries,
# military, orchards, vineyards, nurseries, dog parks, intermittent water), so empty pictures
# stand in for them.
mkdir -p style/patterns
ln -sfn "$style_src/symbols" style/symbols
for p in $(grep -o 'file="patterns/[^"]*"' "$style_src/style.xml" | sed 's/file="patterns\///;s/"//' |
  sort -u); do
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"/>' >"style/patterns/$p"
done

# The database server.
if ! pg_lsclusters -h | grep -q ' online'; then
  pg_ctlcluster "$(pg_lsclusters -h | head -n1 | cut -d' ' -f1)" \
    "$(pg_lsclusters -h | head -n1 | awk '{print $2}')" start
fi
su postgres -c "psql -tAc \"select 1 from pg_roles where rolname='$(id -un)'\"" | grep -q 1 ||
  su postgres -c "createuser -s $(id -un)"

render_area() {  # <area> <osm file>
  local area="$1" osm="$2" db="kelvaro_carto_$1"
  dropdb --if-exists "$db"
  createdb "$db"
  psql -q -d "$db" -c "create extension postgis; create extension hstore;"
  osm2pgsql -d "$db" --create --slim -G --hstore -C 200 \
    --tag-transform-script "$style_src/openstreetmap-carto.lua" \
    -S "$style_src/openstreetmap-carto.style" "$osm" >"osm2pgsql-$area.log" 2>&1
  psql -q -d "$db" -c "
    create table simplified_water_polygons (way geometry(MultiPolygon, 3857));
    create table water_polygons (way geometry(MultiPolygon, 3857));
    create table icesheet_polygons (way geometry(MultiPolygon, 3857));
    create table icesheet_outlines (way geometry(MultiLineString, 3857), ice_edge text);
    create table ne_110m_admin_0_boundary_lines_land (way geometry(MultiLineString, 3857));"
  sed "s/<!\[CDATA\[gis\]\]>/<![CDATA[$db]]>/" "$style_src/style.xml" >"style/style-$area.xml"
  "$python" "$here/render_pictures.py" "style/style-$area.xml" "$osm" "$area" "$out" \
    "$work/overlays" 2> >(grep -v '^Mapnik LOG' >&2)
}

for area in "${areas[@]}"; do
  case "$area" in
    oakland) osm="$data/West-Oakland.osm.bz2" ;;
    dorf) osm="$data/planet_10.068,48.135_10.071,48.137.osm" ;;
    erlangen) osm="$erlangen_osm" ;;
    bradford) osm="$bradford_osm" ;;
    karlsruhe) osm="$karlsruhe_osm" ;;
    cucuta) osm="$cucuta_osm" ;;
    fengxian) osm="$fengxian_osm" ;;
    *) echo "unknown area: $area (oakland, dorf, erlangen, bradford, karlsruhe, cucuta," \
      "fengxian)" >&2
      exit 2 ;;
  esac
  [ -f "$osm" ] || { echo "$area: no extract at $osm" >&2; exit 2; }
  rm -f "$out/${area}"_z*.png "$out/${area}"_z*.txt
  render_area "$area" "$osm"
  "$python" "$here/check_centres.py" "$out" $(cd "$out" && ls "${area}"_z*.txt | sed 's/\.txt$//')
done
du -sh "$out"
