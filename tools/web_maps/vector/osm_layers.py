#!/usr/bin/env python3
"""Turns an OpenStreetMap XML extract into the layers a vector web map draws, and the streets
whose true centre lines the road tests need.

    osm_layers.py EXTRACT.osm[.bz2] OUT.json

OUT.json holds {"layers": {name: GeoJSON FeatureCollection}, "chains": [...]}. The layers follow
the Protomaps basemap schema (earth, landuse, water, buildings, roads with kind, kind_detail,
name, ...), so the published Protomaps style draws them as it draws its own tiles. Only ways
are read: multipolygon relations are left out (in the two extracts used they are fields and
woods outside the streets).

A chain is one road of the test pictures: the ways of one name joined end to end, split where
the road branches (a node where other than two of its pieces meet), or, for ways without a name,
the connected footways, paths and tracks joined the same way (named after the commonest kind
of way along them: Fussweg, Radweg, Feldweg, ...). Each chain is
{"id", "kind" ("road" or "path"), "name", "lonlat": [[lon, lat], ...]}.

Standard library only; the output depends on the extract alone (sorted by id), so every run
writes the same bytes.
"""
import bz2
import json
import sys
import xml.etree.ElementTree as ET
from collections import Counter

MAJOR = {"trunk", "primary", "secondary", "tertiary"}
MINOR = {"residential", "unclassified", "road", "living_street", "service"}
PATHS = {"footway", "path", "cycleway", "steps", "pedestrian", "track", "bridleway"}
UNNAMED = {"footway": "Fussweg", "path": "Pfad", "cycleway": "Radweg", "steps": "Treppe",
           "pedestrian": "Fussgaengerweg", "track": "Feldweg", "bridleway": "Reitweg"}
LANDUSE = {  # (key, value) -> the schema's landuse kind
    ("leisure", "park"): "park", ("leisure", "playground"): "playground",
    ("amenity", "school"): "school", ("landuse", "grass"): "grass",
    ("natural", "grassland"): "grassland", ("landuse", "forest"): "forest",
    ("natural", "wood"): "wood", ("landuse", "industrial"): "industrial",
    ("landuse", "village_green"): "village_green", ("landuse", "allotments"): "allotments",
    ("amenity", "hospital"): "hospital", ("landuse", "cemetery"): "cemetery",
}


def read_extract(path):
    opener = bz2.open if path.endswith(".bz2") else open
    with opener(path, "rb") as f:
        root = ET.parse(f).getroot()
    nodes = {n.get("id"): (float(n.get("lon")), float(n.get("lat"))) for n in root.iter("node")}
    ways = []
    for w in root.iter("way"):
        refs = [n.get("ref") for n in w.iter("nd") if n.get("ref") in nodes]
        tags = {t.get("k"): t.get("v") for t in w.iter("tag")}
        ways.append({"id": int(w.get("id")), "refs": refs, "tags": tags})
    ways.sort(key=lambda w: w["id"])
    return nodes, ways


def feature(kind, coords, props):
    return {"type": "Feature", "geometry": {"type": kind, "coordinates": coords},
            "properties": props}


def road_properties(tags):
    """The schema's road attributes for an OSM highway (or None when the style draws none)."""
    hw = tags.get("highway", "")
    base = hw[:-5] if hw.endswith("_link") else hw
    if base == "motorway":
        kind, zoom = "highway", 3
    elif base in MAJOR:
        kind, zoom = "major_road", 7
    elif base in MINOR:
        kind, zoom = "minor_road", 12
    elif base in PATHS:
        kind, zoom = "path", 14
    else:
        return None
    props = {"kind": kind, "kind_detail": base, "min_zoom": zoom}
    if hw.endswith("_link"):
        props["is_link"] = True
    if tags.get("bridge", "no") != "no":
        props["is_bridge"] = True
    if tags.get("tunnel", "no") != "no":
        props["is_tunnel"] = True
    if tags.get("oneway") == "yes":
        props["oneway"] = "yes"
    for key in ("name", "name:de", "name:en", "ref"):
        if key in tags:
            props[key] = tags[key]
    return props


def layers(nodes, ways):
    lons = [p[0] for p in nodes.values()]
    lats = [p[1] for p in nodes.values()]
    pad = 0.05  # the land reaches well past the picture
    w, e, s, n = min(lons) - pad, max(lons) + pad, min(lats) - pad, max(lats) + pad
    out = {"earth": [feature("Polygon", [[[w, s], [e, s], [e, n], [w, n], [w, s]]],
                             {"kind": "earth"})],
           "landuse": [], "water": [], "buildings": [], "roads": []}
    for way in ways:
        tags, coords = way["tags"], [list(nodes[r]) for r in way["refs"]]
        if len(coords) < 2:
            continue
        closed = len(coords) >= 4 and way["refs"][0] == way["refs"][-1]
        if "highway" in tags and tags.get("area") != "yes":
            props = road_properties(tags)
            if props:
                out["roads"].append(feature("LineString", coords, props))
        elif "railway" in tags and tags["railway"] == "rail" and "tunnel" not in tags:
            out["roads"].append(feature("LineString", coords,
                                        {"kind": "rail", "kind_detail": "rail", "min_zoom": 11}))
        elif tags.get("waterway") in ("river", "stream"):
            out["water"].append(feature("LineString", coords, {"kind": tags["waterway"]}))
        elif closed and "building" in tags:
            out["buildings"].append(feature("Polygon", [coords], {"kind": "building"}))
        elif closed and tags.get("natural") == "water":
            out["water"].append(feature("Polygon", [coords], {"kind": "water"}))
        elif closed:
            kind = next((k for (key, value), k in LANDUSE.items() if tags.get(key) == value), None)
            if kind:
                out["landuse"].append(feature("Polygon", [coords], {"kind": kind}))
    return {name: {"type": "FeatureCollection", "features": fs} for name, fs in out.items()}


def chain_groups(ways):
    """The ways of each road: (name, kind) -> [way, ...]."""
    groups = {}
    for way in ways:
        tags = way["tags"]
        props = road_properties(tags) if "highway" in tags else None
        if not props or len(way["refs"]) < 2 or "is_tunnel" in props:
            continue
        kind = "path" if props["kind"] == "path" else "road"
        if "name" in tags:
            groups.setdefault((tags["name"], kind), []).append(way)
        elif kind == "path":
            groups.setdefault(("", kind), []).append(way)
    return groups


def walk_chains(group):
    """The group's node graph cut at every node of degree other than two, as node lists."""
    edges, highway = {}, {}
    for way in group:
        for a, b in zip(way["refs"], way["refs"][1:]):
            if a != b:
                edges.setdefault(a, set()).add(b)
                edges.setdefault(b, set()).add(a)
                highway[frozenset((a, b))] = way["tags"]["highway"]
    used, chains = set(), []

    def walk(start, nxt):
        line = [start, nxt]
        used.add(frozenset((start, nxt)))
        while len(edges[line[-1]]) == 2:
            step = next((n for n in sorted(edges[line[-1]])
                         if frozenset((line[-1], n)) not in used), None)
            if step is None:
                break
            used.add(frozenset((line[-1], step)))
            line.append(step)
        return line

    ends = sorted(n for n, near in edges.items() if len(near) != 2)
    for start in ends:
        for nxt in sorted(edges[start]):
            if frozenset((start, nxt)) not in used:
                chains.append(walk(start, nxt))
    for start in sorted(edges):  # rings without an end
        for nxt in sorted(edges[start]):
            if frozenset((start, nxt)) not in used:
                chains.append(walk(start, nxt))
    # Each chain with the commonest highway value along it.
    return [(line, Counter(highway[frozenset(e)] for e in zip(line, line[1:])).most_common(1)[0][0])
            for line in chains]


def chains(nodes, ways):
    out = []
    for (name, kind), group in sorted(chain_groups(ways).items()):
        for refs, highway in walk_chains(group):
            label = name or UNNAMED.get(highway, "Weg")
            out.append({"id": "%s-%d" % (kind, len(out) + 1), "kind": kind,
                        "name": label, "lonlat": [list(nodes[r]) for r in refs]})
    return out


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: osm_layers.py EXTRACT.osm[.bz2] OUT.json\n")
        return 2
    nodes, ways = read_extract(argv[1])
    if not nodes:
        sys.stderr.write("osm_layers.py: no nodes in %s\n" % argv[1])
        return 1
    with open(argv[2], "w", encoding="utf-8") as f:
        json.dump({"layers": layers(nodes, ways), "chains": chains(nodes, ways)}, f,
                  ensure_ascii=False, sort_keys=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
