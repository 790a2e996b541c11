#!/usr/bin/env python3
"""Writes the people and guns as glTF 2.0 binaries into content/data/models/:
hero.glb, enemy.glb, crowd.glb (three builds and eight looks), pistol.glb and
rifle.glb. Standard library only; the same bytes on every run:

    python3 tools/content/make_characters.py

People are smooth low-poly figures lofted from rings along the bones of the
humanoid rig (engine/anim/humanoid_rig.h): metres, +y up, facing +z, the feet
on y = 0, the skeleton at the rig's rest pose. Each ring follows one bone, or
two at a joint, so elbows and knees bend without tearing. Colours come from a
small palette texture (8 slots a row, one row per look); a look is a material
whose texture offset picks its row (KHR_texture_transform), so the eight
crowd looks share three meshes and one texture, and draw in three calls.
"""

import json
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "data", "models")

# name, parent, local rest position: engine/anim/humanoid_rig.cpp.
BONES = [
    ("Hips", -1, (0, 0.95, 0)),
    ("Spine", 0, (0, 0.12, 0)),
    ("Chest", 1, (0, 0.2, 0)),
    ("Head", 2, (0, 0.3, 0)),
    ("LeftUpperArm", 2, (-0.23, 0.22, 0)),
    ("LeftLowerArm", 4, (0, -0.28, 0)),
    ("LeftHand", 5, (0, -0.26, 0)),
    ("RightUpperArm", 2, (0.23, 0.22, 0)),
    ("RightLowerArm", 7, (0, -0.28, 0)),
    ("RightHand", 8, (0, -0.26, 0)),
    ("LeftUpperLeg", 0, (-0.1, -0.03, 0)),
    ("LeftLowerLeg", 10, (0, -0.42, 0)),
    ("LeftFoot", 11, (0, -0.44, 0)),
    ("RightUpperLeg", 0, (0.1, -0.03, 0)),
    ("RightLowerLeg", 13, (0, -0.42, 0)),
    ("RightFoot", 14, (0, -0.44, 0)),
]
INDEX = {b[0]: i for i, b in enumerate(BONES)}
# The crowd's lighter rig: these ride on the bone above them.
CROWD_RIDERS = {"Spine": "Hips", "LeftHand": "LeftLowerArm", "RightHand": "RightLowerArm",
                "LeftFoot": "LeftLowerLeg", "RightFoot": "RightLowerLeg"}


def world_rest():
    out = []
    for name, parent, local in BONES:
        base = (0, 0, 0) if parent < 0 else out[parent]
        out.append(tuple(round(base[k] + local[k], 4) for k in range(3)))
    return out


REST = world_rest()

# Palette slots (columns) and rows.
SKIN, HAIR, TOP, BOTTOM, SHOES, ACCENT, ACCENT2, DARK = range(8)
SLOTS, ROWS, CELL = 8, 16, 4


def rgb(h):
    return ((h >> 16) & 255, (h >> 8) & 255, h & 255)


# skin, hair, top, bottom, shoes, accent (vest, scarf), accent2 (belt, helmet), dark (hems, arm bands)
LOOKS = [
    # the crowd, rows 0..7
    [0xf1c9a5, 0x2b1d14, 0xe8e4dc, 0x3b5a8a, 0x3a2a20, 0xb03a2e, 0x6b4a2f, 0x1a1a1a],  # white shirt, jeans
    [0x8d5524, 0x111111, 0xc0392b, 0x2f2f33, 0x1b1b1b, 0xf2d16b, 0x222222, 0x1a1a1a],  # red top, black skirt
    [0xe0ac69, 0x8a5a2b, 0x2e8b57, 0xc8b48a, 0x5a3d28, 0x1f4f7a, 0x553322, 0x1a1a1a],  # green shirt, chinos
    [0xc68642, 0x3b2a1a, 0xf4d03f, 0x4a4a55, 0x2a2a2a, 0x7f3f98, 0x333333, 0x1a1a1a],  # yellow, grey
    [0xffdbac, 0xd9b44a, 0x6fa8dc, 0xeae6d8, 0x8a6a4a, 0xc0392b, 0x6b4a2f, 0x1a1a1a],  # blonde, blue, white skirt
    [0x5c3a21, 0x0d0d0d, 0x8e44ad, 0x2c3e50, 0x1b1b1b, 0xe67e22, 0x222222, 0x1a1a1a],  # purple, navy
    [0xf1c9a5, 0x9a9a9a, 0xe67e22, 0x6b5a45, 0x3a2a20, 0x2e86c1, 0x553322, 0x1a1a1a],  # grey hair, orange, brown
    [0xe0ac69, 0x5a2d0c, 0xf5b7c5, 0x1f3a5f, 0x7a1f2b, 0x27ae60, 0x333333, 0x1a1a1a],  # pink top, navy skirt
    # the hero, row 8: a deep blue long coat, orange scarf, dark trousers, brown hair
    [0xe8b896, 0x4a2c17, 0x1d4e89, 0x24262b, 0x141414, 0xff8a1e, 0xd9d9d9, 0x101010],
    # the enemy soldiers, row 9: dark fatigues, khaki vest, olive helmet, red arm bands
    [0xd2a27c, 0x1a1a1a, 0x2b2f26, 0x262a22, 0x0f0f0f, 0x8a7a4e, 0x4a5530, 0xc8201a],
    # the guns, row 10: blued steel, a dark polymer stock
    [0x2a2c30, 0x2a2c30, 0x3a3d42, 0x3a3d42, 0x2a2c30, 0x55585e, 0x4a3b2c, 0x1c1d20],
]
HERO_ROW, ENEMY_ROW, GUN_ROW = 8, 9, 10


def palette_png():
    w, h = SLOTS * CELL, ROWS * CELL
    rows = []
    for y in range(h):
        look = LOOKS[y // CELL] if y // CELL < len(LOOKS) else LOOKS[0]
        line = bytearray([0])
        for x in range(w):
            line += bytes(rgb(look[x // CELL]))
        rows.append(bytes(line))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def uv_of(slot):
    # Row 0: a look's material moves it to its own row.
    return ((slot + 0.5) / SLOTS, 0.5 / ROWS)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    length = math.sqrt(dot(a, a))
    return scale(a, 1 / length) if length > 1e-9 else (0, 1, 0)


class Builder:
    def __init__(self):
        self.pos, self.uv, self.weights, self.tris = [], [], [], []
        self.centre = []  # a point inside the part, per vertex, to face triangles outward

    def vertex(self, p, slot, weights, inside):
        self.pos.append(p)
        self.uv.append(uv_of(slot))
        self.weights.append(weights)
        self.centre.append(inside)
        return len(self.pos) - 1

    def tri(self, a, b, c, inside=None):
        n = cross(sub(self.pos[b], self.pos[a]), sub(self.pos[c], self.pos[a]))
        mid = scale(add(add(self.pos[a], self.pos[b]), self.pos[c]), 1 / 3)
        ref = inside if inside is not None else scale(add(add(self.centre[a], self.centre[b]), self.centre[c]), 1 / 3)
        if dot(n, sub(mid, ref)) < 0:
            b, c = c, b
        self.tris.append((a, b, c))

    def tube(self, rings, segments=12, u=(1, 0, 0), v=(0, 0, 1), caps=(True, True)):
        """rings: (centre, radius u, radius v, slot, {bone: weight})."""
        ids = []
        for centre, ru, rv, slot, weights in rings:
            ring = []
            for s in range(segments):
                a = 2 * math.pi * s / segments
                p = add(centre, add(scale(u, math.cos(a) * ru), scale(v, math.sin(a) * rv)))
                ring.append(self.vertex(tuple(round(x, 5) for x in p), slot, weights, centre))
            ids.append(ring)
        for r in range(len(ids) - 1):
            for s in range(segments):
                a, b = ids[r][s], ids[r][(s + 1) % segments]
                c, d = ids[r + 1][s], ids[r + 1][(s + 1) % segments]
                if self.pos[a] == self.pos[c] and self.pos[b] == self.pos[d]:
                    continue  # a colour seam: two rings in one place
                self.tri(a, b, d)
                self.tri(a, d, c)
        for end, cap in ((0, caps[0]), (len(rings) - 1, caps[1])):
            if not cap:
                continue
            centre, _, _, slot, weights = rings[end]
            inward = rings[1][0] if end == 0 else rings[-2][0]
            outward = norm(sub(centre, inward))
            apex = self.vertex(add(centre, scale(outward, 0.004)), slot, weights, centre)
            for s in range(segments):
                self.tri(ids[end][s], ids[end][(s + 1) % segments], apex, inside=inward)

    def normals(self):
        acc = [(0.0, 0.0, 0.0)] * len(self.pos)
        for a, b, c in self.tris:
            n = cross(sub(self.pos[b], self.pos[a]), sub(self.pos[c], self.pos[a]))
            for i in (a, b, c):
                acc[i] = add(acc[i], n)
        return [norm(n) for n in acc]


def at(bone, offset=(0, 0, 0)):
    return add(REST[INDEX[bone]], offset)


def w(bone, other=None, t=0.0):
    return {bone: 1.0} if other is None or t <= 0 else {bone: 1.0 - t, other: t}


def seam(rings, k, slot):
    """Puts a second ring where ring k is, in another colour (a crisp edge)."""
    c, ru, rv, _, weights = rings[k]
    rings.insert(k + 1, (c, ru, rv, slot, weights))


def human(b, build):
    """build: girth (1 slim .. 1.25 broad), skirt, coat, long_hair, helmet, vest, scarf, bald."""
    g = build.get("girth", 1.0)
    lower = SKIN if build.get("shorts") else BOTTOM
    # Torso: from the crotch to the neck, trousers below the belt, the top above.
    torso = [
        (at("Hips", (0, -0.10, 0)), 0.10 * g, 0.085 * g, BOTTOM, w("Hips")),
        (at("Hips", (0, -0.03, 0)), 0.165 * g, 0.105 * g, BOTTOM, w("Hips")),
        (at("Hips", (0, 0.06, 0)), 0.17 * g, 0.11 * g, BOTTOM, w("Hips")),
        (at("Spine", (0, -0.02, 0)), 0.158 * g, 0.10 * g, ACCENT2, w("Hips", "Spine", 0.4)),
        (at("Spine", (0, 0.04, 0)), 0.152 * g, 0.10 * g, TOP, w("Spine")),
        (at("Chest", (0, -0.04, 0)), 0.158 * g, 0.105 * g, TOP, w("Spine", "Chest", 0.5)),
        (at("Chest", (0, 0.08, 0.005)), 0.178 * g, 0.118 * g, TOP, w("Chest")),
        (at("Chest", (0, 0.19, 0)), 0.18 * g, 0.11 * g, TOP, w("Chest")),
        (at("Chest", (0, 0.245, 0)), 0.12 * g, 0.08 * g, TOP, w("Chest")),
        (at("Chest", (0, 0.27, 0)), 0.05, 0.05, SKIN, w("Chest")),
        (at("Head", (0, 0.03, 0)), 0.048, 0.05, SKIN, w("Chest", "Head", 0.6)),
    ]
    seam(torso, 2, ACCENT2)   # the belt's lower edge
    seam(torso, 5, TOP)       # its upper edge
    seam(torso, 10, SKIN)     # the collar
    b.tube(torso, 14, caps=(True, False))
    if build.get("coat") or build.get("skirt"):
        # A flared hem over the thighs: a coat (the top's colour) or a skirt.
        slot = TOP if build.get("coat") else BOTTOM
        top_y = 0.02 if build.get("coat") else -0.02
        length = 0.55 if build.get("coat") else 0.42
        hem = [
            (at("Hips", (0, top_y, 0)), 0.175 * g, 0.118 * g, slot, w("Hips")),
            (at("Hips", (0, top_y - length * 0.5, 0)), 0.205 * g, 0.15 * g, slot, w("Hips")),
            (at("Hips", (0, top_y - length, 0)), 0.235 * g, 0.175 * g, slot, w("Hips")),
            (at("Hips", (0, top_y - length, 0)), 0.225 * g, 0.165 * g, DARK, w("Hips")),
        ]
        b.tube(hem, 16, caps=(False, False))
    if build.get("vest"):
        vest = [
            (at("Spine", (0, 0.0, 0)), 0.175 * g, 0.125 * g, ACCENT, w("Spine")),
            (at("Chest", (0, -0.02, 0.01)), 0.19 * g, 0.14 * g, ACCENT, w("Spine", "Chest", 0.5)),
            (at("Chest", (0, 0.10, 0.015)), 0.2 * g, 0.15 * g, ACCENT, w("Chest")),
            (at("Chest", (0, 0.2, 0.0)), 0.19 * g, 0.13 * g, ACCENT, w("Chest")),
            (at("Chest", (0, 0.235, 0)), 0.13 * g, 0.09 * g, ACCENT, w("Chest")),
        ]
        b.tube(vest, 14, caps=(True, True))
    if build.get("scarf"):
        scarf = [
            (at("Chest", (0, 0.22, 0)), 0.10, 0.085, ACCENT, w("Chest")),
            (at("Chest", (0, 0.27, 0)), 0.075, 0.075, ACCENT, w("Chest")),
            (at("Head", (0, 0.02, 0)), 0.07, 0.07, ACCENT, w("Chest", "Head", 0.5)),
        ]
        b.tube(scarf, 12)
    # Head: a rounded egg, the face forward (+z).
    hc = at("Head", (0, 0.13, 0.01))
    head = []
    for k, (dy, r) in enumerate([(-0.105, 0.02), (-0.095, 0.055), (-0.07, 0.085), (-0.03, 0.098), (0.01, 0.102),
                                  (0.05, 0.098), (0.085, 0.08), (0.11, 0.05), (0.122, 0.015)]):
        slot = SKIN
        if not build.get("bald") and dy >= (0.03 if build.get("long_hair") else 0.05):
            slot = HAIR
        head.append((add(hc, (0, dy, 0)), r * 0.94, r * 1.04, slot, w("Head")))
    b.tube(head, 14)
    if not build.get("bald") and not build.get("helmet"):
        # Hair: a cap over the back and top of the head; long hair falls to the shoulders.
        drop = 0.17 if build.get("long_hair") else 0.07
        hair = [
            (add(hc, (0, 0.125, -0.01)), 0.02, 0.02, HAIR, w("Head")),
            (add(hc, (0, 0.1, -0.015)), 0.075, 0.08, HAIR, w("Head")),
            (add(hc, (0, 0.05, -0.02)), 0.105, 0.105, HAIR, w("Head")),
            (add(hc, (0, 0.05 - drop * 0.5, -0.035)), 0.105, 0.085, HAIR, w("Head")),
            (add(hc, (0, 0.05 - drop, -0.045)), 0.1 if build.get("long_hair") else 0.09, 0.06, HAIR, w("Head")),
        ]
        b.tube(hair, 12)
    if build.get("helmet"):
        helmet = [
            (add(hc, (0, 0.145, 0)), 0.02, 0.02, ACCENT2, w("Head")),
            (add(hc, (0, 0.125, 0)), 0.085, 0.09, ACCENT2, w("Head")),
            (add(hc, (0, 0.08, 0)), 0.125, 0.13, ACCENT2, w("Head")),
            (add(hc, (0, 0.03, 0)), 0.135, 0.14, ACCENT2, w("Head")),
            (add(hc, (0, 0.0, 0)), 0.14, 0.15, ACCENT2, w("Head")),
            (add(hc, (0, -0.005, 0)), 0.12, 0.125, HAIR, w("Head")),
        ]
        b.tube(helmet, 16, caps=(True, False))
    # Arms: the sleeve colour down to the elbow (or the wrist), skin to the hand.
    for side in ("Left", "Right"):
        sx = -1 if side == "Left" else 1
        ua, la, hand = side + "UpperArm", side + "LowerArm", side + "Hand"
        sleeve = TOP if not build.get("short_sleeves") else SKIN
        band = DARK if build.get("arm_bands") else TOP
        arm = [
            (at(ua, (-0.01 * sx, 0.045, 0)), 0.045 * g, 0.05 * g, TOP, w("Chest", ua, 0.5)),
            (at(ua, (0, 0.0, 0)), 0.058 * g, 0.058 * g, TOP, w(ua)),
            (at(ua, (0, -0.06, 0)), 0.056 * g, 0.056 * g, TOP, w(ua)),
            (at(ua, (0, -0.1, 0)), 0.056 * g, 0.056 * g, band, w(ua)),
            (at(ua, (0, -0.14, 0)), 0.053 * g, 0.053 * g, band, w(ua)),
            (at(ua, (0, -0.14, 0)), 0.053 * g, 0.053 * g, TOP, w(ua)),
            (at(la, (0, 0.04, 0)), 0.046 * g, 0.046 * g, sleeve, w(ua, la, 0.3)),
            (at(la, (0, -0.01, 0)), 0.045 * g, 0.045 * g, sleeve, w(la, ua, 0.4)),
            (at(la, (0, -0.1, 0)), 0.043 * g, 0.042 * g, sleeve, w(la)),
            (at(la, (0, -0.2, 0)), 0.036 * g, 0.034 * g, TOP if build.get("coat") else sleeve, w(la)),
            (at(la, (0, -0.2, 0)), 0.032 * g, 0.03 * g, SKIN, w(la)),
            (at(hand, (0, 0.0, 0)), 0.03, 0.027, SKIN, w(la, hand, 0.5)),
        ]
        if band == TOP:
            del arm[5]
        b.tube(arm, 10, caps=(True, False))
        hand_rings = [
            (at(hand, (0, -0.005, 0)), 0.032, 0.022, SKIN, w(hand)),
            (at(hand, (0, -0.06, 0.005)), 0.042, 0.022, SKIN, w(hand)),
            (at(hand, (0, -0.12, 0.008)), 0.036, 0.018, SKIN, w(hand)),
            (at(hand, (0, -0.16, 0.01)), 0.02, 0.012, SKIN, w(hand)),
        ]
        b.tube(hand_rings, 8, u=(1, 0, 0), v=(0, 0, 1))
    # Legs: trousers (or bare under a skirt) to the ankle, then the shoes.
    for side in ("Left", "Right"):
        ul, ll, foot = side + "UpperLeg", side + "LowerLeg", side + "Foot"
        leg_slot = SKIN if build.get("skirt") else lower
        leg = [
            (at(ul, (0, 0.0, 0)), 0.088 * g, 0.088 * g, BOTTOM, w("Hips", ul, 0.6)),
            (at(ul, (0, -0.08, 0)), 0.087 * g, 0.087 * g, BOTTOM, w(ul)),
            (at(ul, (0, -0.22, 0)), 0.078 * g, 0.08 * g, BOTTOM if build.get("skirt") is None else leg_slot, w(ul)),
            (at(ul, (0, -0.36, 0)), 0.064 * g, 0.066 * g, leg_slot, w(ul)),
            (at(ll, (0, 0.03, 0.005)), 0.06 * g, 0.062 * g, leg_slot, w(ul, ll, 0.5)),
            (at(ll, (0, -0.04, 0)), 0.058 * g, 0.06 * g, leg_slot, w(ll, ul, 0.2)),
            (at(ll, (0, -0.16, -0.01)), 0.057 * g, 0.062 * g, leg_slot, w(ll)),
            (at(ll, (0, -0.32, 0)), 0.045 * g, 0.046 * g, leg_slot, w(ll)),
            (at(ll, (0, -0.4, 0)), 0.042, 0.044, SHOES if build.get("boots") else leg_slot, w(ll)),
            (at(foot, (0, 0.04, 0)), 0.044, 0.046, SHOES, w(ll, foot, 0.5)),
        ]
        if build.get("boots"):
            seam(leg, 7, SHOES)
        b.tube(leg, 12, caps=(False, True))
        # Shoes run forward along +z.
        fz = at(foot)
        shoe = [
            (add(fz, (0, 0.035, -0.06)), 0.045, 0.035, SHOES, w(foot)),
            (add(fz, (0, 0.03, -0.02)), 0.05, 0.045, SHOES, w(foot)),
            (add(fz, (0, 0.028, 0.06)), 0.05, 0.035, SHOES, w(foot)),
            (add(fz, (0, 0.022, 0.15)), 0.045, 0.022, SHOES, w(foot)),
            (add(fz, (0, 0.02, 0.18)), 0.025, 0.014, SHOES, w(foot)),
        ]
        b.tube(shoe, 10, u=(1, 0, 0), v=(0, 1, 0))


def gun(b, kind, far=False):
    """A gun held at the grip, at the origin; the barrel along +z, the sights up (+y).
    `far`: the rifle's coarser version for a distance, its barrel a bar and no sight rail."""
    def box(lo, hi, slot):
        corners = [(x, y, z) for x in (lo[0], hi[0]) for y in (lo[1], hi[1]) for z in (lo[2], hi[2])]
        centre = scale(add(lo, hi), 0.5)
        base = len(b.pos)
        for c in corners:
            b.vertex(c, slot, {"Root": 1.0}, centre)
        # 8 corners: index bits x(4) y(2) z(1)
        faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
        for f in faces:
            b.tri(base + f[0], base + f[1], base + f[2], inside=centre)
            b.tri(base + f[0], base + f[2], base + f[3], inside=centre)
    if kind == "pistol":
        box((-0.016, -0.02, -0.03), (0.016, 0.04, 0.15), DARK)       # slide
        box((-0.015, -0.11, -0.03), (0.015, -0.02, 0.02), DARK)      # grip
        box((-0.006, -0.045, 0.02), (0.006, -0.02, 0.05), DARK)      # guard
        b.tube([((0, 0.02, 0.15), 0.009, 0.009, DARK, {"Root": 1.0}),
                ((0, 0.02, 0.17), 0.009, 0.009, DARK, {"Root": 1.0})], 8, u=(1, 0, 0), v=(0, 1, 0))
    else:
        box((-0.025, -0.03, -0.08), (0.025, 0.045, 0.32), DARK)      # receiver
        box((-0.02, -0.1, -0.03), (0.02, -0.03, 0.02), DARK)         # grip
        box((-0.018, -0.17, 0.08), (0.018, -0.03, 0.14), DARK)       # magazine
        box((-0.02, -0.07, -0.42), (0.02, 0.03, -0.08), ACCENT2)     # stock
        if far:
            box((-0.011, -0.001, 0.32), (0.011, 0.021, 0.62), DARK)  # barrel
            return
        box((-0.008, 0.045, 0.05), (0.008, 0.075, 0.2), DARK)        # sight rail
        b.tube([((0, 0.01, 0.32), 0.012, 0.012, DARK, {"Root": 1.0}),
                ((0, 0.01, 0.6), 0.01, 0.01, DARK, {"Root": 1.0}),
                ((0, 0.01, 0.62), 0.014, 0.014, DARK, {"Root": 1.0})], 10, u=(1, 0, 0), v=(0, 1, 0))


class Glb:
    def __init__(self):
        self.bin = bytearray()
        self.views, self.accessors = [], []

    def blob(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.views.append(view)
        return len(self.views) - 1

    def accessor(self, fmt, values, kind, component, count, target=None, bounds=False, normalized=False):
        data = b"".join(struct.pack("<" + fmt, *v) if isinstance(v, tuple) else struct.pack("<" + fmt, v) for v in values)
        a = {"bufferView": self.blob(data, target), "componentType": component, "count": count, "type": kind}
        if normalized:
            a["normalized"] = True
        if bounds:
            a["min"] = [min(v[k] for v in values) for k in range(3)]
            a["max"] = [max(v[k] for v in values) for k in range(3)]
        self.accessors.append(a)
        return len(self.accessors) - 1

    def mesh_accessors(self, b, bones):
        attrs = {
            "POSITION": self.accessor("3f", b.pos, "VEC3", 5126, len(b.pos), 34962, bounds=True),
            "NORMAL": self.accessor("3f", [tuple(round(x, 5) for x in n) for n in b.normals()], "VEC3", 5126,
                                    len(b.pos), 34962),
            "TEXCOORD_0": self.accessor("2f", b.uv, "VEC2", 5126, len(b.pos), 34962),
        }
        if bones is not None:
            joints, weights = [], []
            for wt in b.weights:
                items = sorted(wt.items(), key=lambda kv: -kv[1])[:4]
                j = [bones[name] for name, _ in items] + [0] * (4 - len(items))
                x = [round(v, 4) for _, v in items] + [0.0] * (4 - len(items))
                joints.append(tuple(j))
                weights.append(tuple(x))
            attrs["JOINTS_0"] = self.accessor("4B", joints, "VEC4", 5121, len(b.pos), 34962)
            attrs["WEIGHTS_0"] = self.accessor("4f", weights, "VEC4", 5126, len(b.pos), 34962)
        flat = [i for t in b.tris for i in t]
        indices = self.accessor("H" if len(b.pos) < 65536 else "I", flat, "SCALAR",
                                5123 if len(b.pos) < 65536 else 5125, len(flat), 34963)
        return attrs, indices

    def write(self, path, doc):
        doc["asset"] = {"version": "2.0", "generator": "Vantoro tools/content/make_characters.py"}
        doc["buffers"] = [{"byteLength": len(self.bin)}]
        doc["bufferViews"] = self.views
        doc["accessors"] = self.accessors
        text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
        while len(text) % 4:
            text += b" "
        data = bytes(self.bin)
        while len(data) % 4:
            data += b"\0"
        total = 12 + 8 + len(text) + 8 + len(data)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", 0x46546C67, 2, total))
            f.write(struct.pack("<II", len(text), 0x4E4F534A) + text)
            f.write(struct.pack("<II", len(data), 0x004E4942) + data)


def materials_doc(g, looks, base_name):
    image_view = g.blob(palette_png())
    doc_materials = []
    for name, row in looks:
        doc_materials.append({
            "name": name,
            "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0, "roughnessFactor": 0.9,
                                     "baseColorTexture": {"index": 0, "extensions": {
                                         "KHR_texture_transform": {"offset": [0, row / ROWS]}}}}})
    return {
        "images": [{"bufferView": image_view, "mimeType": "image/png", "name": base_name + " palette"}],
        "samplers": [{"magFilter": 9728, "minFilter": 9728}],
        "textures": [{"sampler": 0, "source": 0}],
        "materials": doc_materials,
        "extensionsUsed": ["KHR_texture_transform"],
    }


def write_people(path, bodies, looks, rig="full"):
    """bodies: [(mesh name, build)]; looks: [(material name, palette row)]."""
    g = Glb()
    doc = materials_doc(g, looks, os.path.basename(path))
    # The skeleton at rest: no rotations, so each inverse bind matrix is a translation. The crowd's
    # has only its eleven bones, each hanging from the nearest one it keeps (the chest from the hips).
    used = [name for name, _, _ in BONES if rig == "full" or name not in CROWD_RIDERS]
    node_of = {name: k for k, name in enumerate(used)}

    def kept_parent(i):
        parent = BONES[i][1]
        while parent >= 0 and BONES[parent][0] not in node_of:
            parent = BONES[parent][1]
        return parent

    nodes = []
    for name in used:
        i = INDEX[name]
        parent = kept_parent(i)
        local = REST[i] if parent < 0 else tuple(round(REST[i][k] - REST[parent][k], 4) for k in range(3))
        node = {"name": name, "translation": [v if v != int(v) else int(v) for v in local]}
        children = [node_of[n] for n in used if kept_parent(INDEX[n]) == i]
        if children:
            node["children"] = children
        nodes.append(node)
    ibm = []
    for name in used:
        p = REST[INDEX[name]]
        ibm.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1))
    ibm_accessor = g.accessor("16f", ibm, "MAT4", 5126, len(ibm))
    doc["skins"] = [{"name": "Humanoid", "joints": list(range(len(used))), "inverseBindMatrices": ibm_accessor,
                     "skeleton": 0}]
    joint_slot = {name: k for k, name in enumerate(used)}
    doc["meshes"] = []
    scene_nodes = [0]
    triangles = []
    for k, (mesh_name, build) in enumerate(bodies):
        b = Builder()
        human(b, build)
        if rig != "full":
            b.weights = [merge_riders(wt) for wt in b.weights]
        attrs, indices = g.mesh_accessors(b, joint_slot)
        doc["meshes"].append({"name": mesh_name, "primitives": [{"attributes": attrs, "indices": indices,
                                                                  "material": build.get("look", 0)}]})
        nodes.append({"name": mesh_name, "mesh": k, "skin": 0})
        scene_nodes.append(len(nodes) - 1)
        triangles.append((mesh_name, len(b.tris)))
    doc["nodes"] = nodes
    doc["scenes"] = [{"nodes": scene_nodes}]
    doc["scene"] = 0
    g.write(path, doc)
    return triangles


def merge_riders(weights):
    out = {}
    for bone, x in weights.items():
        bone = CROWD_RIDERS.get(bone, bone)
        out[bone] = out.get(bone, 0) + x
    return out


def write_gun(path, kind, row):
    g = Glb()
    doc = materials_doc(g, [(kind, row)], os.path.basename(path))
    b = Builder()
    gun(b, kind)
    attrs, indices = g.mesh_accessors(b, None)
    doc["meshes"] = [{"name": kind, "primitives": [{"attributes": attrs, "indices": indices, "material": 0}]}]
    doc["nodes"] = [{"name": kind, "mesh": 0}]
    doc["scenes"] = [{"nodes": [0]}]
    doc["scene"] = 0
    made = [(kind, len(b.tris))]
    if kind == "rifle":
        # Held by every soldier, mostly a few pixels long: half the triangles for the distance.
        far = Builder()
        gun(far, kind, far=True)
        attrs, indices = g.mesh_accessors(far, None)
        doc["meshes"].append({"name": kind + " (far)",
                              "primitives": [{"attributes": attrs, "indices": indices, "material": 0}]})
        doc["nodes"].append({"name": kind + " (far)", "mesh": 1})
        doc["nodes"][0]["extensions"] = {"MSFT_lod": {"ids": [1]}}
        doc["extensionsUsed"] = doc.get("extensionsUsed", []) + ["MSFT_lod"]
        made.append((kind + " (far)", len(far.tris)))
    g.write(path, doc)
    return made


CROWD_BUILDS = [
    ("walker", {"girth": 1.0}),
    ("walker_broad", {"girth": 1.16, "bald": True, "short_sleeves": True}),
    ("walker_skirt", {"girth": 0.94, "skirt": True, "long_hair": True}),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    made = []
    made += write_people(os.path.join(OUT, "hero.glb"),
                         [("hero", {"girth": 1.05, "coat": True, "scarf": True, "boots": True})], [("hero", HERO_ROW)])
    made += write_people(os.path.join(OUT, "enemy.glb"),
                         [("enemy", {"girth": 1.08, "helmet": True, "vest": True, "boots": True, "arm_bands": True})],
                         [("enemy", ENEMY_ROW)])
    made += write_people(os.path.join(OUT, "crowd.glb"), CROWD_BUILDS,
                         [("look%d" % i, i) for i in range(8)], rig="crowd")
    made += write_gun(os.path.join(OUT, "pistol.glb"), "pistol", GUN_ROW)
    made += write_gun(os.path.join(OUT, "rifle.glb"), "rifle", GUN_ROW)
    for name, count in made:
        print("%-14s %5d triangles" % (name, count))


if __name__ == "__main__":
    main()
