"""The streets and paths of an OpenStreetMap extract as chains of nodes, for the true centre
lines of the web-map test pictures.

A street is every way of one name joined end to end: two ways of that name that share an end
node are one chain, unless a third way of the name ends there too (a fork or a loop), where
the chain stops. Unnamed footways, paths, cycleways and tracks are joined the same way, each
kind on its own. Ways of other kinds without a name (service roads, driveways) are left out,
and so are areas (area=yes) and tunnels, which the map does not draw as a line on top. For an
extract whose streets carry no names (unnamed_streets), unnamed residential and living
streets are joined the same way too, each kind on its own.

    extract = read_osm(path)                     path: .osm or .osm.bz2
    extract["bounds"]                            (min_lon, min_lat, max_lon, max_lat)
    for chain in road_chains(extract[, unnamed_streets]): ...
                                                 {"name", "highway", "kind": road|path,
                                                  "lonlat": [(lon, lat), ...]}

Standard library only.
"""
import bz2
import xml.etree.ElementTree as ET

PATH_KINDS = ("footway", "path", "cycleway", "track", "bridleway")
STREET_KINDS = ("motorway", "trunk", "primary", "secondary", "tertiary", "unclassified",
                "residential", "living_street", "service", "pedestrian", "road",
                "motorway_link", "trunk_link", "primary_link", "secondary_link",
                "tertiary_link") + PATH_KINDS
UNNAMED_STREET_KINDS = ("residential", "living_street")  # roads when unnamed_streets


def read_osm(path):
    """Nodes, ways with their tags and the extract's bounds."""
    opener = bz2.open if path.endswith(".bz2") else open
    with opener(path, "rb") as f:
        root = ET.fromstring(f.read())
    b = root.find("bounds")
    bounds = tuple(float(b.get(k)) for k in ("minlon", "minlat", "maxlon", "maxlat"))
    nodes = {n.get("id"): (float(n.get("lon")), float(n.get("lat"))) for n in root.iter("node")}
    ways = []
    for w in root.iter("way"):
        tags = {t.get("k"): t.get("v") for t in w.iter("tag")}
        refs = [nd.get("ref") for nd in w.iter("nd")]
        if len(refs) >= 2 and all(r in nodes for r in refs):
            ways.append({"id": w.get("id"), "tags": tags, "refs": refs})
    return {"bounds": bounds, "nodes": nodes, "ways": ways}


def group_key(tags, unnamed_streets=False):
    """The group a way is joined in, or None when it is no road of its own on the map."""
    kind = tags.get("highway")
    if kind not in STREET_KINDS or tags.get("area") == "yes" or tags.get("tunnel") in (
            "yes", "building_passage", "culvert"):
        return None
    if tags.get("name"):
        return ("name", tags["name"])
    if kind in PATH_KINDS or (unnamed_streets and kind in UNNAMED_STREET_KINDS):
        return ("unnamed", kind)
    return None


def join_group(ways):
    """The ways of one group joined end to end into chains of node ids."""
    ends = {}
    for i, w in enumerate(ways):
        for node in (w["refs"][0], w["refs"][-1]):
            ends.setdefault(node, []).append(i)
    used = [False] * len(ways)

    chains = []
    for start in range(len(ways)):
        if used[start]:
            continue
        used[start] = True
        chain = list(ways[start]["refs"])
        kinds = [ways[start]["tags"]["highway"]]
        for forward in (True, False):
            while True:
                node = chain[-1] if forward else chain[0]
                # joined only where exactly two ways of the group end: not at a fork
                free = [j for j in ends[node] if not used[j]]
                i = free[0] if len(ends[node]) == 2 and len(free) == 1 else None
                if i is None:
                    break
                used[i] = True
                refs = ways[i]["refs"]
                kinds.append(ways[i]["tags"]["highway"])
                if forward:
                    chain += (refs if refs[0] == node else refs[::-1])[1:]
                else:
                    chain = (refs if refs[-1] == node else refs[::-1])[:-1] + chain
        chains.append((chain, kinds))
    return chains


def road_chains(extract, unnamed_streets=False):
    """Every street and path of the extract as a chain of (lon, lat), in a fixed order."""
    groups = {}
    for w in extract["ways"]:
        key = group_key(w["tags"], unnamed_streets)
        if key is not None:
            groups.setdefault(key, []).append(w)
    out = []
    for key in sorted(groups):
        for refs, kinds in join_group(groups[key]):
            widest = kinds[0]
            for k in kinds:  # the most important kind of the joined ways names the chain
                if STREET_KINDS.index(k) < STREET_KINDS.index(widest):
                    widest = k
            out.append({"name": key[1] if key[0] == "name" else "",
                        "highway": widest,
                        "kind": "path" if widest in PATH_KINDS else "road",
                        "lonlat": [extract["nodes"][r] for r in refs]})
    return out
