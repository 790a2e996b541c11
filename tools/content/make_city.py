#!/usr/bin/env python3
"""Writes the city template and the level table it was made from.

    python3 tools/content/make_city.py [--out content/data]

Writes templates/city.json (the object "City": ground, streets, pavements,
buildings, cover, street lamps and every spawn point) and levels.json (level ->
hero spawn, enemy spawns). The same script always writes the same bytes: the
layout comes from a fixed seed and our own generator, not Python's.

Everything stands on axis-aligned boxes, so "open ground" is decided here
exactly: a spawn point keeps CLEARANCE metres from every obstacle's footprint,
more than an agent's radius plus a navigation cell, so the walkable grid never
counts it blocked.
"""

import argparse
import json
import math
import os
import sys

SEED = 20240607
LEVELS = 100
GROUND = 220.0                      # the ground is GROUND x GROUND, top face at y = 0
STREETS = [-100, -50, 0, 50, 100]   # street centre lines, both ways
BLOCKS = [-75, -25, 25, 75]         # block centres, both ways
ROAD = 8.0                          # carriageway width
PAVEMENT = 3.0                      # each side of the road
BLOCK_HALF = 18.0                   # half the built area of a block
LOT_HALF = 9.0                      # each block is 2 x 2 lots
CLEARANCE = 2.0                     # spawn point to the nearest obstacle footprint
EDGE = 6.0                          # spawn points keep this far from the ground's edge
LATTICE = 2.0                       # spacing of the candidate spawn positions
ENEMY_GAP = 3.0                     # enemies of one level stand at least this far apart


class Rng:
    """A 64-bit LCG: stable across Python versions, unlike random's helpers."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return self.state >> 11

    def uniform(self, lo, hi):
        return lo + (hi - lo) * (self.next() / float(1 << 53))

    def below(self, n):
        return self.next() % n


def r2(v):
    """Two decimals, and whole numbers without a fraction, so the file reads cleanly."""
    v = round(float(v), 2)
    if v == 0:
        return 0
    return int(v) if v == int(v) else v


def vec(*values):
    return [r2(v) for v in values]


def shape(mesh, material):
    return [{"class": "MeshFilter", "fields": {"sharedMesh": mesh}},
            {"class": "MeshRenderer", "fields": {"sharedMaterials": [material]}}]


def solid_box(name, centre, size, material, collider_size=None):
    """A box shown and solid: the unit mesh and the unit collider scaled together."""
    components = shape("Box", material)
    collider = {"class": "BoxCollider"}
    if collider_size:
        collider["fields"] = {"size": collider_size}
    components.append(collider)
    return {"name": name, "position": vec(*centre), "scale": vec(*size), "components": components}


def flat_box(name, centre, size, material):
    """A box that is only seen (road, pavement): the ground under it carries the feet."""
    return {"name": name, "position": vec(*centre), "scale": vec(*size), "components": shape("Box", material)}


class Footprint:
    def __init__(self, x0, z0, x1, z1):
        self.x0, self.z0, self.x1, self.z1 = min(x0, x1), min(z0, z1), max(x0, x1), max(z0, z1)

    def distance(self, x, z):
        dx = max(self.x0 - x, 0.0, x - self.x1)
        dz = max(self.z0 - z, 0.0, z - self.z1)
        return math.hypot(dx, dz)

    def gap(self, other):
        dx = max(other.x0 - self.x1, self.x0 - other.x1, 0.0)
        dz = max(other.z0 - self.z1, self.z0 - other.z1, 0.0)
        return math.hypot(dx, dz)


def around(x, z, sx, sz):
    return Footprint(x - sx / 2, z - sz / 2, x + sx / 2, z + sz / 2)


def make_layout(rng):
    streets, pavements, buildings, cover, props = [], [], [], [], []
    obstacles = []

    for i, z in enumerate(STREETS):
        streets.append(flat_box("Street X%d" % i, (0, 0.01, z), (GROUND, 0.02, ROAD), "StreetMaterial"))
    for i, x in enumerate(STREETS):
        # A hair higher than the other way, so crossings do not flicker.
        streets.append(flat_box("Street Z%d" % i, (x, 0.0105, 0), (ROAD, 0.021, GROUND), "StreetMaterial"))

    block_span = 2 * (BLOCK_HALF + PAVEMENT)
    for bi, bx in enumerate(BLOCKS):
        for bj, bz in enumerate(BLOCKS):
            pavements.append(flat_box("Block %d-%d" % (bi, bj), (bx, 0.015, bz), (block_span, 0.03, block_span),
                                      "PavementMaterial"))
            # One or two lots of every block stay open: squares with cover to fight over.
            lots = [(bx + sx * LOT_HALF, bz + sz * LOT_HALF) for sx in (-1, 1) for sz in (-1, 1)]
            open_count = 1 + rng.below(2)
            open_lots = set()
            while len(open_lots) < open_count:
                open_lots.add(rng.below(4))
            central = 1.0 if abs(bx) < 50 and abs(bz) < 50 else 0.0
            for li, (lx, lz) in enumerate(lots):
                if li in open_lots:
                    placed = []
                    for k in range(4):
                        for _ in range(20):
                            wall = k < 2
                            length = rng.uniform(3.0, 4.5) if wall else 1.2
                            along_x = rng.below(2) == 0
                            sx, sz = (length, 0.4) if along_x else (0.4, length)
                            if not wall:
                                sx = sz = 1.2
                            cx = lx + rng.uniform(-5.5, 5.5)
                            cz = lz + rng.uniform(-5.5, 5.5)
                            foot = around(cx, cz, sx, sz)
                            if all(foot.gap(p) >= 3.0 for p in placed):
                                placed.append(foot)
                                if wall:
                                    cover.append(solid_box("Wall %d" % len(cover), (cx, 0.55, cz), (sx, 1.1, sz),
                                                           "CoverMaterial"))
                                else:
                                    cover.append(solid_box("Crate %d" % len(cover), (cx, 0.6, cz), (1.2, 1.2, 1.2),
                                                           "PropMaterial"))
                                obstacles.append(foot)
                                break
                else:
                    w = rng.uniform(9.0, 14.0)
                    d = rng.uniform(9.0, 14.0)
                    # Kept inside the lot with at least 2 m to its edges: alleys of 4 m or more.
                    cx = lx + rng.uniform(-(LOT_HALF - 2 - w / 2), LOT_HALF - 2 - w / 2)
                    cz = lz + rng.uniform(-(LOT_HALF - 2 - d / 2), LOT_HALF - 2 - d / 2)
                    h = round(rng.uniform(8.0, 24.0) + central * rng.uniform(8.0, 16.0), 1)
                    buildings.append(solid_box("Building %d" % len(buildings), (cx, h / 2, cz), (w, h, d),
                                               "BuildingMaterial"))
                    obstacles.append(around(cx, cz, w, d))

    # A lamp on one corner of every crossing, on the pavement.
    corner = ROAD / 2 + PAVEMENT / 2
    for x in STREETS:
        for z in STREETS:
            lx, lz = x + corner, z + corner
            if abs(lx) > GROUND / 2 - 2 or abs(lz) > GROUND / 2 - 2:
                lx, lz = x - corner, z - corner
            lamp = {"name": "Lamp %d" % len(props), "position": vec(lx, 0, lz), "children": [
                {"name": "Pole", "position": [0, 2.5, 0], "scale": [0.2, 2.5, 0.2],
                 "components": shape("Cylinder", "LampMaterial") + [
                     {"class": "BoxCollider", "fields": {"size": [1, 2, 1]}}]},
                {"name": "Light", "position": [0, 5.1, 0], "scale": [0.5, 0.5, 0.5],
                 "components": shape("Sphere", "LampLightMaterial")}]}
            props.append(lamp)
            obstacles.append(around(lx, lz, 0.2, 0.2))

    # Walls round the ground's edge: nobody walks off the world, and the walkable
    # grid, which spans the obstacles, covers the whole ground at once.
    bounds = []
    edge = GROUND / 2 - 0.5
    for name, centre, size in (("North", (0, 1.5, edge), (GROUND, 3, 1)), ("South", (0, 1.5, -edge), (GROUND, 3, 1)),
                               ("East", (edge, 1.5, 0), (1, 3, GROUND)), ("West", (-edge, 1.5, 0), (1, 3, GROUND))):
        bounds.append(solid_box(name, centre, size, "CoverMaterial"))
        obstacles.append(around(centre[0], centre[2], size[0], size[2]))

    return streets, pavements, buildings, cover, props, bounds, obstacles


def open_ground(obstacles):
    """Every lattice point with CLEARANCE to all obstacles, well inside the ground."""
    # Obstacles by 10 m square, each listed in every square its widened footprint meets.
    bucket = 10.0
    near = {}
    for o in obstacles:
        for bx in range(int(math.floor((o.x0 - CLEARANCE) / bucket)), int(math.floor((o.x1 + CLEARANCE) / bucket)) + 1):
            for bz in range(int(math.floor((o.z0 - CLEARANCE) / bucket)),
                            int(math.floor((o.z1 + CLEARANCE) / bucket)) + 1):
                near.setdefault((bx, bz), []).append(o)
    points = []
    limit = GROUND / 2 - EDGE
    steps = int(limit // LATTICE)
    for i in range(-steps, steps + 1):
        for j in range(-steps, steps + 1):
            x, z = i * LATTICE, j * LATTICE
            square = near.get((int(math.floor(x / bucket)), int(math.floor(z / bucket))), [])
            if all(o.distance(x, z) >= CLEARANCE for o in square):
                points.append((x, z))
    return points


def enemy_count(level):
    """2 at level 0, one more every tenth of the campaign, 12 at level 99."""
    return 2 + (10 * level) // (LEVELS - 1)


def pick_levels(rng, points):
    heroes = []
    # Level 0 starts at the central crossing, the square the whole city is laid around.
    heroes.append((0.0, 0.0))
    while len(heroes) < LEVELS:
        best, best_gap = None, -1.0
        for _ in range(40):
            p = points[rng.below(len(points))]
            gap = min(math.hypot(p[0] - h[0], p[1] - h[1]) for h in heroes)
            if gap > best_gap:
                best, best_gap = p, gap
            if gap >= 12.0:
                break
        heroes.append(best)

    levels = []
    for level, hero in enumerate(heroes):
        count = enemy_count(level)
        near = 14.0
        far = 26.0 + 0.25 * level
        enemies = []
        band = None
        while len(enemies) < count:
            if band is None:
                band = [p for p in points if near <= math.hypot(p[0] - hero[0], p[1] - hero[1]) <= far]
            ring = [p for p in band if all(math.hypot(p[0] - e[0], p[1] - e[1]) >= ENEMY_GAP for e in enemies)]
            if not ring:
                far += 5.0
                band = None
                continue
            enemies.append(ring[rng.below(len(ring))])
        levels.append({"hero": hero, "enemies": enemies})
    return levels


def spawn_points(levels):
    hero = {"name": "Hero", "children": [
        {"name": str(level), "position": vec(l["hero"][0], 0, l["hero"][1])} for level, l in enumerate(levels)]}
    lists = []
    for level, l in enumerate(levels):
        lists.append({"name": "L%d" % level, "children": [
            {"name": "E%d" % i, "position": vec(e[0], 0, e[1])} for i, e in enumerate(l["enemies"])]})
    return {"name": "SpawnPoints", "children": [hero] + lists}


def dump_object(obj, indent, out):
    """One line per object without children; nested lists for the rest."""
    pad = "  " * indent
    children = obj.get("children")
    if not children:
        out.append(pad + json.dumps(obj, separators=(", ", ": ")))
        return
    head = {k: v for k, v in obj.items() if k != "children"}
    text = json.dumps(head, separators=(", ", ": "))
    out.append(pad + text[:-1] + (", " if len(head) > 0 else "") + '"children": [')
    for i, child in enumerate(children):
        dump_object(child, indent + 1, out)
        if i + 1 < len(children):
            out[-1] += ","
    out.append(pad + "] }")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..", "content", "data")))
    args = parser.parse_args()

    rng = Rng(SEED)
    streets, pavements, buildings, cover, props, bounds, obstacles = make_layout(rng)
    points = open_ground(obstacles)
    if len(points) < LEVELS:
        sys.exit("make_city: too little open ground for the spawn points")
    levels = pick_levels(rng, points)

    ground = {"name": "Ground", "position": [0, -0.5, 0], "scale": vec(GROUND, 1, GROUND),
              "components": shape("Box", "GroundMaterial") + [{"class": "BoxCollider"}]}
    city = {"name": "City", "children": [
        ground,
        {"name": "Streets", "children": streets},
        {"name": "Pavements", "children": pavements},
        {"name": "Buildings", "children": buildings},
        {"name": "Cover", "children": cover},
        {"name": "Props", "children": props},
        {"name": "Bounds", "children": bounds},
        spawn_points(levels)]}

    lines = ["{", '  "objects": [']
    dump_object(city, 2, lines)
    lines += ["  ]", "}"]
    os.makedirs(os.path.join(args.out, "templates"), exist_ok=True)
    with open(os.path.join(args.out, "templates", "city.json"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")

    table = ["{", '  "template": "city",', '  "heroSpawnPoints": "City/SpawnPoints/Hero",',
             '  "enemySpawnPoints": "City/SpawnPoints/L",', '  "levels": [']
    for level, l in enumerate(levels):
        row = {"level": level,
               "hero": vec(l["hero"][0], 0, l["hero"][1]),
               "enemyCount": len(l["enemies"]),
               "enemies": [vec(e[0], 0, e[1]) for e in l["enemies"]]}
        table.append("    " + json.dumps(row, separators=(", ", ": ")) + ("," if level + 1 < len(levels) else ""))
    table += ["  ]", "}"]
    with open(os.path.join(args.out, "levels.json"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(table) + "\n")

    objects = sum(1 for _ in walk(city))
    print("city: %d objects, %d buildings, %d cover pieces, %d lamps, %d spawn points"
          % (objects, len(buildings), len(cover), len(props),
             LEVELS + sum(len(l["enemies"]) for l in levels)))


def walk(obj):
    yield obj
    for child in obj.get("children", []):
        yield from walk(child)


if __name__ == "__main__":
    main()
