#!/usr/bin/env python3
"""Writes the city template and the level table it was made from.

    python3 tools/content/make_city.py [--out content/data]

Writes templates/city.json (the object "City": ground, streets, pavements,
buildings, cover, street lamps, every spawn point, the traffic's waypoint graph,
the pavement loops, the return points, direction arrows, turning signs and the
spawner that brings traffic, crowd and props to life), the car, pedestrian and prop templates it places, and levels.json
(level -> hero spawn, enemy spawns). The same script always writes the same
bytes: the layout comes from a fixed seed and our own generator, not Python's.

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

DATA = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "data"))
SEED = 20240607
CAMPAIGN = 100
LEVELS = 150                        # the campaign and the 50 daily missions
GROUND = 220.0                      # the ground is GROUND x GROUND, top face at y = 0
STREETS = [-100, -50, 0, 50, 100]   # street centre lines, both ways
BLOCKS = [-75, -25, 25, 75]         # block centres, both ways
ROAD = 8.0                          # carriageway width
ZEBRA_DEPTH = 3.0                   # a zebra crossing's depth along its road
ZEBRA_FROM_CENTRE = 6.0             # its middle from the crossing's centre
STREET_TOP = 0.02                   # the painted streets' top over the ground
PAINT_STEP = 0.003                  # between painted layers that overlap
MARK_TOP = STREET_TOP + 2 * PAINT_STEP  # zebras and arrows, over both ways of street
PAVEMENT_TOP = 0.025                # the pavements' top (they touch the streets but never overlap them)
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
    """A box that is only seen (road, pavement): the ground under it carries the feet. Its height keeps a
    tenth of a millimetre, so the painted layers' few millimetres apart survive into the file."""
    x, y, z = centre
    sx, sy, sz = size
    return {"name": name, "position": [r2(x), round(float(y), 4), r2(z)], "scale": [r2(sx), round(float(sy), 4), r2(sz)],
            "components": shape("Box", material)}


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

    # Painted layers that overlap lie PAINT_STEP apart (crossings over the other way, zebras and arrows over both), so
    # the depth test tells them apart to the end of the street; all stay under a blob shadow's 3 cm lift.
    for i, z in enumerate(STREETS):
        streets.append(flat_box("Street X%d" % i, (0, STREET_TOP / 2, z), (GROUND, STREET_TOP, ROAD), "StreetMaterial"))
    for i, x in enumerate(STREETS):
        top = STREET_TOP + PAINT_STEP
        streets.append(flat_box("Street Z%d" % i, (x, top / 2, 0), (ROAD, top, GROUND), "StreetMaterial Z"))
    # A zebra on every arm of every crossing, just outside the crossing square, where the cars stop.
    for i, x in enumerate(STREETS):
        for j, z in enumerate(STREETS):
            for side, (dx, dz) in (("E", (1, 0)), ("W", (-1, 0)), ("N", (0, 1)), ("S", (0, -1))):
                at = (x + dx * ZEBRA_FROM_CENTRE, MARK_TOP / 2, z + dz * ZEBRA_FROM_CENTRE)
                zebra = flat_box("Crossing %d-%d %s" % (i, j, side), at, (ZEBRA_DEPTH, MARK_TOP, ROAD), "CrossingMaterial")
                if dz:
                    zebra["rotation"] = [0, 90, 0]  # the picture's stripes run along the road
                streets.append(zebra)

    block_span = 2 * (BLOCK_HALF + PAVEMENT)
    for bi, bx in enumerate(BLOCKS):
        for bj, bz in enumerate(BLOCKS):
            pavements.append(flat_box("Block %d-%d" % (bi, bj), (bx, PAVEMENT_TOP / 2, bz), (block_span, PAVEMENT_TOP, block_span),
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
                    # Facades in three styles by turn (no random draw: the city's layout stays as it was),
                    # and a roof slab a little proud of the walls.
                    building = solid_box("Building %d" % len(buildings), (cx, h / 2, cz), (w, h, d),
                                         "FacadeMaterial %d" % (len(buildings) % 3))
                    building["children"] = [{"name": "Roof", "position": [0, 0.5, 0],
                                             "scale": vec(1 + 0.3 / w, 0.25 / h, 1 + 0.3 / d),
                                             "components": shape("Box", "RoofMaterial")}]
                    buildings.append(building)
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


SQUAD = 12       # every placed soldier has a place on every level (the scene places this many)


def difficulty(level):
    """0 at the first mission, 1 at the hundredth; the daily missions run the range again, twice as fast."""
    if level < CAMPAIGN:
        return level / (CAMPAIGN - 1)
    return ((level - CAMPAIGN) * 2 % CAMPAIGN) / (CAMPAIGN - 1)


HERO_VIEW = 16.0  # open ground ahead of a hero's start, metres
PATROLLING = 9    # soldiers of a level with a patrol route, at least (when a few draws find them)
PATROL_TRIES = 8


def pick_levels(rng, points, obstacles):
    # A mission moves the hero and leaves his facing (+z, the scene's) as it was: a start needs
    # open ground ahead, so the player first sees the street and the fight, not a wall.
    open_points = set(points)
    steps = int(HERO_VIEW / LATTICE)
    starts = [p for p in points if all((p[0], p[1] + LATTICE * k) in open_points for k in range(1, steps + 1))]
    heroes = []
    # Level 0 starts at the central crossing, the square the whole city is laid around.
    heroes.append((0.0, 0.0))
    while len(heroes) < LEVELS:
        best, best_gap = None, -1.0
        for _ in range(40):
            p = starts[rng.below(len(starts))]
            gap = min(math.hypot(p[0] - h[0], p[1] - h[1]) for h in heroes)
            if gap > best_gap:
                best, best_gap = p, gap
            if gap >= 12.0:
                break
        heroes.append(best)

    # Where a squad holds: beside cover (a wall, a crate, a building's corner) or out on a street.
    def beside_cover(p):
        return any(o.distance(p[0], p[1]) <= CLEARANCE + 2.5 for o in obstacles)

    def on_street(p):
        return any(abs(p[0] - s) <= ROAD / 2 or abs(p[1] - s) <= ROAD / 2 for s in STREETS)
    # The house side of the pavements is where the props stand: soldiers keep off it.
    def on_prop_band(p):
        for b in BLOCKS:
            for c in BLOCKS:
                for side in (-1, 1):
                    if abs(p[0] - (b + side * PROP_BAND)) < CLEARANCE + 0.7 and abs(p[1] - c) <= PROP_BAND + 2:
                        return True
                    if abs(p[1] - (c + side * PROP_BAND)) < CLEARANCE + 0.7 and abs(p[0] - b) <= PROP_BAND + 2:
                        return True
        return False
    points = [p for p in points if not on_prop_band(p)]
    cover_points = [p for p in points if beside_cover(p)]
    street_points = [p for p in points if on_street(p)]

    def clear(x, z):
        return (abs(x) <= GROUND / 2 - EDGE and abs(z) <= GROUND / 2 - EDGE and not on_prop_band((x, z)) and
                all(o.distance(x, z) >= CLEARANCE for o in obstacles))

    def patrol_route(p, facing, squad):
        """A soldier's walk from its spawn point: a few metres along its street or its cover and back,
        the way it faces first. Open ground all the way (the spawn points' own rule); none if there is none.
        No random draw, so the rest of the city stays as it was."""
        x, z = p
        near = min(obstacles, key=lambda o: o.distance(x, z))
        if any(abs(x - s) <= ROAD / 2 for s in STREETS) != any(abs(z - s) <= ROAD / 2 for s in STREETS):
            along_z = any(abs(x - s) <= ROAD / 2 for s in STREETS)   # a street running along z, or along x
        elif near.distance(x, z) <= CLEARANCE + 2.5:
            along_z = (near.z1 - near.z0) > (near.x1 - near.x0)      # along the cover's long side
        else:
            along_z = abs(math.cos(math.radians(facing))) >= abs(math.sin(math.radians(facing)))
        ahead = (0.0, 1.0) if along_z else (1.0, 0.0)
        f = (math.sin(math.radians(facing)), math.cos(math.radians(facing)))
        if ahead[0] * f[0] + ahead[1] * f[1] < 0:
            ahead = (-ahead[0], -ahead[1])
        for length in (4.0, 3.0, 2.0):
            for sign in (1, -1):
                d = (ahead[0] * sign, ahead[1] * sign)
                end = (x + d[0] * length, z + d[1] * length)
                steps = int(length / 0.5)
                if not all(clear(x + d[0] * length * k / steps, z + d[1] * length * k / steps)
                           for k in range(1, steps + 1)):
                    continue
                if any(q != p and math.hypot(end[0] - q[0], end[1] - q[1]) < 1.5 for q in squad):
                    continue
                # Into the spawn point's own space (it faces `facing` about y).
                c, s_ = math.cos(math.radians(facing)), math.sin(math.radians(facing))
                wx, wz = end[0] - x, end[1] - z
                return [vec(0, 0, 0), vec(wx * c - wz * s_, 0, wx * s_ + wz * c)]
        return None

    levels = []
    for level, hero in enumerate(heroes):
        # A layout packed so tight that most soldiers have no room to patrol is drawn again.
        for attempt in range(PATROL_TRIES):
            d = difficulty(level)
            # Squads further and further out: the first holds 14-22 m from the hero and wakes
            # when it sees him, the others wait deeper in the city. The higher the level, the
            # more squads and the closer they follow each other (22 m apart at first, 12 m at the hundredth).
            squads = 3 + int(round(2 * d))
            gap = 22.0 - 10.0 * d
            enemies, facings = [], []
            widen = 0.0
            while len(enemies) < SQUAD:
                # The squad the next soldier joins: squad s holds soldiers SQUAD*s//squads up to SQUAD*(s+1)//squads.
                squad = max(k for k in range(squads) if SQUAD * k // squads <= len(enemies))
                near = 14.0 + squad * gap
                far = min(near + 8.0 + widen, 84.0)
                near = min(near, far - 8.0)
                pool = cover_points if squad % 2 == 0 else street_points
                centres = [p for p in pool if near <= math.hypot(p[0] - hero[0], p[1] - hero[1]) <= far]
                if squad == 0 and widen < 8.0:
                    # The first squad stands in front of him (within 60 degrees of +z): by cover, else in the
                    # street, else wherever it finds room.
                    def in_front(q):
                        return q[1] - hero[1] >= 0.5 * math.hypot(q[0] - hero[0], q[1] - hero[1])
                    for options in (centres, [q for q in street_points if in_front(q) and
                                              near <= math.hypot(q[0] - hero[0], q[1] - hero[1]) <= far]):
                        ahead = [q for q in options if in_front(q)]
                        if ahead:
                            centres = ahead
                            break
                if not centres:
                    widen += 4.0
                    continue
                centre = centres[rng.below(len(centres))]
                size = SQUAD * (squad + 1) // squads - len(enemies)
                members = [p for p in points if 0 < math.hypot(p[0] - centre[0], p[1] - centre[1]) <= 6.0 and
                           math.hypot(p[0] - hero[0], p[1] - hero[1]) >= 14.0]
                free = all(math.hypot(centre[0] - e[0], centre[1] - e[1]) >= ENEMY_GAP for e in enemies)
                placed = [centre] if free else []
                while len(placed) < size:
                    ring = [p for p in members
                            if all(math.hypot(p[0] - e[0], p[1] - e[1]) >= ENEMY_GAP for e in enemies + placed)]
                    if not ring:
                        break
                    placed.append(ring[rng.below(len(ring))])
                if len(placed) < size:
                    widen += 2.0
                    continue
                for p in placed:
                    # Each watches outward from its squad, the way it would patrol.
                    dx, dz = p[0] - centre[0], p[1] - centre[1]
                    if abs(dx) + abs(dz) < 1e-6:
                        dx, dz = centre[0] - hero[0], centre[1] - hero[1]
                    facings.append(round(math.degrees(math.atan2(dx, dz))) % 360)
                enemies += placed
                widen = 0.0
            routes = [patrol_route(e, f, enemies) for e, f in zip(enemies, facings)]
            if sum(r is not None for r in routes) >= PATROLLING:
                break
        levels.append({"hero": hero, "enemies": enemies, "facings": facings, "routes": routes})
    return levels


def spawn_points(levels):
    hero = {"name": "Hero", "children": [
        {"name": str(level), "position": vec(l["hero"][0], 0, l["hero"][1])} for level, l in enumerate(levels)]}
    lists = []
    for level, l in enumerate(levels):
        lists.append({"name": "L%d" % level, "children": [
            dict({"name": "E%d" % i, "position": vec(e[0], 0, e[1]), "rotation": [0, l["facings"][i], 0]},
                 **({"components": [{"class": "PatrolRoute", "fields": {"points": l["routes"][i]}}]}
                    if l["routes"][i] else {}))
            for i, e in enumerate(l["enemies"])]})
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


# ---- traffic, crowd and props

LANE = 2.0            # a lane's centre from the street's centre line (right-hand traffic)
NEAR = 7.0            # entry and exit nodes from a crossing's centre
CAR_SPOTS = 100
PEDESTRIANS = 200
PROPS = 500
LOOP = BLOCK_HALF + PAVEMENT - 0.7   # pedestrians keep to the kerb side of the pavement
PROP_BAND = BLOCK_HALF + 0.6          # props stand on the house side
RETURN_POINTS = 100
# The crowd's eight looks (tools/content/make_characters.py): three builds of crowd.glb, each
# look a palette row; the spawner deals them out in turn, so neighbours never look alike.
PEDESTRIAN_KINDS = [("pedestrian_%s" % letter, "crowd/" + mesh, "crowd/look%d" % look)
                    for letter, mesh, look in (("a", "walker", 0), ("b", "walker_skirt", 1), ("c", "walker_broad", 2),
                                               ("d", "walker", 3), ("e", "walker_skirt", 4), ("f", "walker_broad", 5),
                                               ("g", "walker", 6), ("h", "walker_skirt", 7))]
# name, size (x, y, z), material
PROP_KINDS = [("prop_bench", (1.6, 0.5, 0.5), "PropMaterial"), ("prop_bin", (0.5, 0.8, 0.5), "BinMaterial"),
              ("prop_hydrant", (0.3, 0.7, 0.3), "HydrantMaterial"), ("prop_box", (0.6, 0.6, 0.6), "PropMaterial")]
DIRECTIONS = {"E": (1, 0), "N": (0, 1), "W": (-1, 0), "S": (0, -1)}
ORDER = ["E", "N", "W", "S"]
SIGNAL_STEP = 2.75    # seconds between neighbouring crossings' light cycles


def right_of(d):
    dx, dz = DIRECTIONS[d]
    return (dz, -dx)


def turn(d, k):
    """k = 0 straight on, 1 right, -1 left."""
    i = ORDER.index(d)
    return ORDER[(i - k) % 4]


def waypoint_graph():
    """Lanes as directed nodes: out of a crossing (exit), halfway, into the next crossing (entry)."""
    grid = set((x, z) for x in STREETS for z in STREETS)
    nodes = {}

    def at(cx, cz, d, along):
        dx, dz = DIRECTIONS[d]
        rx, rz = right_of(d)
        return (cx + dx * along + rx * LANE, cz + dz * along + rz * LANE)

    def key(kind, cx, cz, d):
        return "%s %d %d %s" % (kind, cx, cz, d)

    for (cx, cz) in sorted(grid):
        for d in ORDER:
            dx, dz = DIRECTIONS[d]
            nx, nz = cx + 50 * dx, cz + 50 * dz
            if (nx, nz) not in grid:
                continue
            nodes[key("x", cx, cz, d)] = {"pos": at(cx, cz, d, NEAR), "next": [key("m", cx, cz, d)]}
            nodes[key("m", cx, cz, d)] = {"pos": at(cx, cz, d, 25), "next": [key("e", nx, nz, d)]}
            nodes[key("e", nx, nz, d)] = {"pos": at(nx, nz, d, -NEAR), "next": []}
    for name, node in nodes.items():
        kind, cx, cz, d = name.split()
        if kind != "e":
            continue
        # Straight on, and right; left (across the oncoming lane) only on the city's edge, where
        # straight on or right leads off the streets: so the edge's traffic finds its way in and out.
        edge = any(key("x", int(cx), int(cz), turn(d, k)) not in nodes for k in (0, 1))
        for k in (0, 1, -1):
            out = key("x", int(cx), int(cz), turn(d, k))
            if out in nodes and (k != -1 or edge):
                node["next"].append(out)
        # The crossing's light: one road green, then the other; neighbours out of step.
        ix, iz = STREETS.index(int(cx)), STREETS.index(int(cz))
        node["signal"] = (0 if d in ("E", "W") else 1, SIGNAL_STEP * ((3 * ix + 5 * iz) % 4))
    names = sorted(nodes)
    index = {n: i for i, n in enumerate(names)}
    return [(index[n], nodes[n]["pos"], [index[m] for m in nodes[n]["next"]], n.split()[0], nodes[n].get("signal"))
            for n in names]


def car_parts():
    """The car's visible parts under its root, which hangs 0.85 m above the road on its springs."""
    wheels = []
    for i, (x, z) in enumerate([(-0.85, 1.35), (0.85, 1.35), (-0.85, -1.35), (0.85, -1.35)]):
        wheels.append({"name": "Wheel %d" % i, "position": [x, -0.5, z], "rotation": [0, 0, 90],
                       "scale": [0.7, 0.25, 0.7], "components": shape("Cylinder", "WheelMaterial")})
    body = {"name": "Body", "tag": "Car", "layer": 8, "position": [0, 0.15, 0], "scale": [1.8, 1.0, 4.2],
            "components": shape("Box", "CarMaterial") + [{"class": "BoxCollider"}]}
    cabin = {"name": "Cabin", "position": [0, 0.95, -0.3], "scale": [1.6, 0.6, 2.2],
             "components": shape("Box", "CarGlassMaterial")}
    # A roof in the body's paint over the glass leaves the cabin's sides reading as windows.
    roof = {"name": "Roof", "position": [0, 1.27, -0.35], "scale": [1.64, 0.07, 1.9],
            "components": shape("Box", "CarRoofMaterial")}
    lights = []
    for side, x in (("Left", -0.6), ("Right", 0.6)):
        lights.append({"name": "Headlight " + side, "position": [x, 0.3, 2.11], "scale": [0.42, 0.2, 0.04],
                       "components": shape("Box", "HeadlightMaterial")})
        lights.append({"name": "Taillight " + side, "position": [x, 0.35, -2.11], "scale": [0.4, 0.16, 0.04],
                       "components": shape("Box", "TaillightMaterial")})
    return [body, cabin, roof] + lights + wheels


def car_template():
    return {"name": "Car", "layer": 8, "components": [
        {"class": "Rigidbody", "fields": {"mass": 1200, "angularDrag": 0.5}},
        {"class": "CarController", "fields": {"carbody": "Car/Body:MeshRenderer"}},
        {"class": "CarMovement"},
        {"class": "CarPaint", "fields": {"renderers": ["Car/Body:MeshRenderer", "Car/Roof:MeshRenderer"]}},
        {"class": "BlobShadow", "fields": {"size": [2.5, 5.0], "offset": [0, -0.82, 0], "strength": 0.6}}],
        "children": car_parts()}


def pedestrian_template(name, mesh, material, enemy):
    """The enemies' humanoid rig made the crowd's lighter one, on a raised trigger capsule: eleven
    bones (no spine, hands or feet: the chest hangs from the hips), kinematic bodies, boxes and
    joints on nine of them."""
    import copy
    hips = copy.deepcopy(next(c for c in enemy["children"] if c["name"] == "Hips"))
    body = copy.deepcopy(next(c for c in enemy["children"] if c["name"] == "Body"))

    # The crowd is many: the bones its rig lacks (engine/anim/humanoid_rig.h), and a ragdoll of nine
    # bodies (hips, chest, head, upper arms, thighs and shins, the knees hinged as the soldiers');
    # the forearms ride on the upper arms, whose boxes reach down over them.
    gone = ("Spine", "LeftHand", "RightHand", "LeftFoot", "RightFoot")
    riders = ("LeftLowerArm", "RightLowerArm")
    whole_arms = ("LeftUpperArm", "RightUpperArm")

    def crowd_children(o):
        kept = []
        for c in o.get("children", []):
            if c["name"] == "Spine":
                # The chest takes the spine's place, where the two together put it.
                for g in c.get("children", []):
                    g["position"] = vec(*[a + b for a, b in zip(c["position"], g["position"])])
                    kept.append(g)
            elif c["name"] not in gone and c["name"] != "Rifle":  # passers-by carry no rifle
                kept.append(c)
        return kept

    def lighten(o, path, held_by):
        o["children"] = crowd_children(o)
        if not o["children"]:
            del o["children"]
        # Nor the soldiers' hit effects.
        o["components"] = [c for c in o.get("components", []) if c["class"] != "HitCollider"]
        if o["name"] in riders:
            o["components"] = [c for c in o["components"]
                               if c["class"] not in ("BoxCollider", "Rigidbody", "CharacterJoint")]
        if o["name"] in whole_arms:
            for comp in o["components"]:
                if comp["class"] == "BoxCollider":
                    comp["fields"] = {"center": [0, -0.27, 0], "size": [0.09, 0.54, 0.09]}
                if comp["class"] == "Rigidbody":
                    comp["fields"]["mass"] = 3.2
        # References are paths from the template's root: the bones' joints name their parent bones by it.
        for comp in o["components"]:
            if comp["class"] == "CharacterJoint":
                comp["fields"]["connectedBody"] = held_by
        if any(c["class"] == "Rigidbody" for c in o["components"]):
            held_by = path
        # The bones share the crowd's layer, which ignores itself: a fallen walker's bones
        # do not knock into each other or into another walker's (and cost no pairs).
        o["layer"] = 9
        for child in o.get("children", []):
            lighten(child, path + "/" + child["name"], held_by)
    lighten(hips, "Pedestrian/Hips", None)

    for comp in body["components"]:
        f = comp.get("fields", {})
        if "bones" in f:
            f["bones"] = [b.replace("EnemyAI/", "Pedestrian/", 1).replace("/Spine", "", 1) for b in f["bones"]
                          if b.rsplit("/", 1)[-1] not in gone]
            f["rootBone"] = f["rootBone"].replace("EnemyAI/", "Pedestrian/", 1)
            f["sharedMaterials"] = [material]
            f["sharedMesh"] = mesh
    rig = [hips, body]
    return {"name": "Pedestrian", "layer": 9, "components": [
        # Its bottom stays 0.2 m above the road, so standing on the ground is no contact.
        {"class": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.6, "center": [0, 1.0, 0],
                                                  "isTrigger": True}},
        {"class": "Animator", "fields": {"runtimeAnimatorController": "HumanoidCrowd"}},
        {"class": "PedestrianWalker"},
        # The ragdoll's own sound source: a scream when knocked down (one voice a kind; three voices made,
        # the other kinds fall silently).
        ] + ([{"class": "AudioSource", "fields": {"clip": "scream_" + name[-1], "playOnAwake": False,
                                                  "priority": 90, "minDistance": 3, "maxDistance": 45}}]
             if name[-1] in "abc" else []) + [
        {"class": "RagDollAndCharacter_kv"},
        {"class": "BlobShadow", "fields": {"size": [0.9, 0.9], "offset": [0, 0.03, 0], "strength": 0.5}}],
        "children": rig}


def prop_template(name, size, material):
    shadow = {"class": "BlobShadow", "fields": {"size": vec(size[0] * 1.4 + 0.2, size[2] * 1.4 + 0.2),
                                                "offset": vec(0, 0.03 - size[1] / 2, 0), "strength": 0.45}}
    return {"name": name, "tag": "Props", "scale": vec(*size),
            "components": shape("Box", material) + [{"class": "BoxCollider"}, shadow]}


def block_loops():
    loops = []
    for bi, bx in enumerate(BLOCKS):
        for bj, bz in enumerate(BLOCKS):
            corners = [(bx - LOOP, bz - LOOP), (bx + LOOP, bz - LOOP), (bx + LOOP, bz + LOOP), (bx - LOOP, bz + LOOP)]
            loops.append(("Loop %d-%d" % (bi, bj), corners))
    return loops


def prop_spots(rng, keep_clear):
    """Along the house side of every pavement, clear of the spawn points."""
    spots = []
    for bx in BLOCKS:
        for bz in BLOCKS:
            for side in range(4):
                for k in range(14):
                    t = -15.6 + 2.4 * k
                    if side == 0:
                        x, z, yaw = bx + t, bz - PROP_BAND, 0
                    elif side == 1:
                        x, z, yaw = bx + PROP_BAND, bz + t, 90
                    elif side == 2:
                        x, z, yaw = bx - t, bz + PROP_BAND, 0
                    else:
                        x, z, yaw = bx - PROP_BAND, bz - t, 90
                    if any(math.hypot(x - px, z - pz) < CLEARANCE + 0.6 for px, pz in keep_clear):
                        continue
                    kind = rng.below(len(PROP_KINDS))
                    spots.append((x, PROP_KINDS[kind][1][1] / 2, z, kind, yaw))
    # Every other spot first, so the props spread over the whole city before any side fills.
    spread = spots[::2] + spots[1::2]
    return spread[:PROPS]


def city_life(rng, levels, buildings):
    graph = waypoint_graph()
    def node_fields(nxt, signal):
        fields = {"next": ["City/Waypoints/W%d" % n for n in nxt]}
        if signal:
            fields["signalAxis"], fields["signalOffset"] = signal[0], r2(signal[1])
        return fields

    waypoints = {"name": "Waypoints", "children": [
        {"name": "W%d" % i, "position": vec(p[0], 0, p[1]),
         "components": [{"class": "Waypoint", "fields": node_fields(nxt, signal)}]}
        for i, p, nxt, kind, signal in graph]}
    mids = [i for i, p, nxt, kind, _ in graph if kind == "m"]
    exits = [i for i, p, nxt, kind, _ in graph if kind == "x"]
    spots = mids + exits[::4]
    spots = spots[:CAR_SPOTS]

    loops = block_loops()
    loop_objects = {"name": "Loops", "children": [
        {"name": name, "children": [{"name": "P%d" % k, "position": vec(x, 0, z)} for k, (x, z) in enumerate(c)]}
        for name, c in loops]}

    returns = []
    for li, (name, corners) in enumerate(loops):
        for k in range(4):
            (x0, z0), (x1, z1) = corners[k], corners[(k + 1) % 4]
            for f in (0.3, 0.7):
                returns.append((x0 + (x1 - x0) * f, z0 + (z1 - z0) * f))
    returns = returns[::2][:RETURN_POINTS] + returns[1::2][:max(0, RETURN_POINTS - len(returns[::2]))]
    return_points = {"name": "ReturnPoints", "components": [
        {"class": "PlayerPostion", "fields": {"array": ["City/ReturnPoints/P%d" % i for i in range(len(returns))]}}],
        "children": [{"name": "P%d" % i, "position": vec(x, 0, z)} for i, (x, z) in enumerate(returns)]}

    keep_clear = [l["hero"] for l in levels] + [e for l in levels for e in l["enemies"]]
    props = prop_spots(rng, keep_clear)

    spawner = {"name": "Traffic", "components": [
        {"class": "CitySpawner", "fields": {
            "carTemplate": "traffic_car",
            "carSpots": ["City/Waypoints/W%d" % i for i in spots],
            "pedestrianTemplates": [n for n, _, _ in PEDESTRIAN_KINDS],
            "pedestrianLoops": ["City/Loops/" + name for name, _ in loops],
            "pedestrianCount": PEDESTRIANS,
            "propTemplates": [n for n, _, _ in PROP_KINDS],
            "propSpots": [vec(x, y, z) for x, y, z, _, _ in props],
            "propKinds": [k for _, _, _, k, _ in props],
            "propYaws": [yaw for _, _, _, _, yaw in props],
            "perFrame": 12}},
        {"class": "CityCrowd"}]}

    # A scrolling arrow on the approach to every crossing from the south, pointing the way.
    arrows = []
    for cx in STREETS:
        for cz in STREETS[1:]:
            # Painted over its street as a zebra is, under the blob shadows of the cars that drive over it.
            # Turned so the picture's u runs up the lane, the way ArrowForTurnings scrolls it.
            arrow = flat_box("Arrow %d" % len(arrows), (cx + LANE, MARK_TOP / 2, cz - NEAR - 4), (3, MARK_TOP, 1.2),
                             "ArrowMaterial")
            arrow["rotation"] = [0, 90, 0]
            arrow["components"].append({"class": "ArrowForTurnings"})
            arrows.append(arrow)
    # Turning signs on the first roofs.
    signs = []
    for b in buildings[:16]:
        x, h, z = b["position"][0], b["position"][1] * 2, b["position"][2]
        signs.append({"name": "Sign %d" % len(signs), "position": vec(x, h + 1.5, z), "scale": [3, 1.2, 0.2],
                      "components": shape("Box", "SignMaterial") + [{"class": "RotateObject"}]})

    objects = [waypoints, loop_objects, return_points, spawner,
               {"name": "Arrows", "children": arrows}, {"name": "Signs", "children": signs}]
    return objects, len(graph), len(spots), len(props), len(returns)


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
    levels = pick_levels(rng, points, obstacles)

    life, node_count, car_count, prop_count, return_count = city_life(Rng(SEED + 1), levels, buildings)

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
        spawn_points(levels)] + life}

    os.makedirs(os.path.join(args.out, "templates"), exist_ok=True)
    write_template(args.out, "city", city)
    write_template(args.out, "car", car_template())
    write_template(args.out, "traffic_car", {"template": "car", "name": "Car", "components": [
        {"class": "TrafficCar"}]})
    # The crowd shares the enemies' rig: read from the committed content, wherever --out points.
    with open(os.path.join(DATA, "templates", "enemy.json"), encoding="utf-8") as f:
        enemy = json.load(f)["objects"][0]
    for name, mesh, material in PEDESTRIAN_KINDS:
        write_template(args.out, name, pedestrian_template(name, mesh, material, enemy))
    for name, size, material in PROP_KINDS:
        write_template(args.out, name, prop_template(name, size, material))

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
    print("city: %d objects, %d buildings, %d cover pieces, %d lamps, %d spawn points, %d waypoints, "
          "%d cars, %d pedestrians, %d props, %d return points"
          % (objects, len(buildings), len(cover), len(props),
             LEVELS + sum(len(l["enemies"]) for l in levels), node_count, car_count, PEDESTRIANS, prop_count,
             return_count))


def write_template(out, name, obj):
    lines = ["{", '  "objects": [']
    dump_object(obj, 2, lines)
    lines += ["  ]", "}"]
    with open(os.path.join(out, "templates", name + ".json"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def walk(obj):
    yield obj
    for child in obj.get("children", []):
        yield from walk(child)


if __name__ == "__main__":
    main()
