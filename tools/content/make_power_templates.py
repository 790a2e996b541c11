#!/usr/bin/env python3
"""Writes the hazard templates the hero's powers make, into content/data/templates/:
snow_storm.json, fire_storm.json, spikes.json, hurricane.json and blast.json.

Each root stands on the ground where the hero's front position is (the
template is moved there as made) and is a trigger box with its hazard
behaviour and the behaviour that ends it (SelfDestroy: 20 s, SelfDisable:
15 s). Children are only looks, except the whirl centres and the snow storm's
ice pieces. Same bytes on every run: python3 tools/content/make_power_templates.py
"""

import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "content", "data", "templates")


def shape(name, mesh, material, position, scale, rotation=None, components=(), active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["position"] = [round(v, 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(v, 3) for v in rotation]
    o["scale"] = [round(v, 3) for v in scale]
    o["components"] = [{"class": "MeshFilter", "fields": {"sharedMesh": mesh}},
                       {"class": "MeshRenderer", "fields": {"sharedMaterials": [material]}}] + list(components)
    return o


def trigger(size, centre):
    return {"class": "BoxCollider", "fields": {"isTrigger": True, "size": size, "center": centre}}


def ring(count, radius, height, turn=0.0):
    for i in range(count):
        a = 2 * math.pi * i / count + turn
        yield i, math.cos(a) * radius, height, math.sin(a) * radius, a


def snow_storm():
    children = [
        shape("Cloud", "Sphere", "SnowMaterial", [0, 3.8, 0], [5, 1, 5]),
        shape("Funnel", "Cylinder", "IceMaterial", [0, 2, 0], [1.6, 1.8, 1.6]),
    ]
    for i in range(10):
        a = i * 0.6
        children.append(shape("Flake %d" % i, "Sphere", "SnowMaterial",
                              [math.cos(a) * (1.2 + 0.06 * i), 0.6 + 0.35 * i, math.sin(a) * (1.2 + 0.06 * i)],
                              [0.25, 0.25, 0.25]))
    pieces = []
    for i, x, y, z, a in ring(6, 1.5, 3.2):
        name = "Ice %d" % i
        pieces.append("SnowStorm/" + name)
        # The first box is the trigger the storm switches on and a caught enemy
        # switches off; the second keeps the piece on the ground.
        children.append(shape(name, "Box", "IceMaterial", [x, y, z], [0.6, 0.6, 0.6], rotation=[15, math.degrees(a), 25],
                              active=False, components=[
                                  {"class": "BoxCollider", "fields": {"isTrigger": True, "enabled": False,
                                                                      "size": [2, 2, 2]}},
                                  {"class": "BoxCollider", "fields": {"size": [1, 1, 1]}},
                                  {"class": "IceBergs"},
                                  {"class": "ForceOnStart", "fields": {
                                      "force": [round(math.cos(a) * 110, 2), 60, round(math.sin(a) * 110, 2)]}}]))
    return {"name": "SnowStorm", "components": [
        trigger([6, 4, 6], [0, 2, 0]),
        {"class": "IceBergs"},
        {"class": "EffectController", "fields": {"icebergs": pieces}},
        {"class": "SelfDestroy"}], "children": children}


def fire_storm():
    flames = []
    for i, x, y, z, a in ring(8, 1.8, 1.0):
        flames.append(shape("Flame %d" % i, "Cylinder", "FlameMaterial", [x, 0.6 + 0.3 * (i % 3), z],
                            [0.6, 0.6 + 0.25 * (i % 3), 0.6]))
    flames.append(shape("Core", "Cylinder", "fireMaterial", [0, 1.2, 0], [1.4, 1.2, 1.4]))
    flames.append(shape("Crown", "Sphere", "FlameMaterial", [0, 2.9, 0], [2.2, 1.4, 2.2]))
    embers = [shape("Ember %d" % i, "Sphere", "EmberMaterial", [x, 0.5 + 0.45 * i, z], [0.3, 0.3, 0.3])
              for i, x, y, z, a in ring(7, 2.4, 0, 0.4)]
    return {"name": "FireStorm", "components": [
        trigger([6, 4, 6], [0, 2, 0]),
        {"class": "FireStorm"},
        {"class": "SelfDestroy"}], "children": [
        {"name": "Flames", "components": [{"class": "RotateObject"}], "children": flames},
        {"name": "Embers", "components": [{"class": "RotateObject"}], "children": embers}]}


def spikes():
    children = [{"name": "Centre", "position": [0, 0, 0]},
                shape("Base", "Cylinder", "BlackholeMaterial", [0, 0.03, 0], [6, 0.03, 6])]
    n = 0
    for radius, count in ((0.8, 5), (1.8, 9), (2.7, 13)):
        for i, x, y, z, a in ring(count, radius, 0, radius):
            children.append(shape("Spike %d" % n, "Box", "SpikeMaterial", [x, 0.6, z], [0.22, 1.2, 0.22],
                                  rotation=[12 * math.sin(a * 3), math.degrees(a) + 45, 12 * math.cos(a * 2)]))
            n += 1
    return {"name": "Spikes", "components": [
        trigger([6, 2, 6], [0, 1, 0]),
        {"class": "Spikes", "fields": {"centerObject": "Spikes/Centre"}},
        {"class": "SelfDisable"}], "children": children}


def hurricane():
    funnel = []
    for i in range(7):
        r = 1.0 + 0.85 * i
        funnel.append(shape("Ring %d" % i, "Cylinder", "WindMaterial", [0.25 * math.sin(i), 0.5 + 1.05 * i, 0],
                            [r, 0.45, r]))
    debris = [shape("Debris %d" % i, "Box", "PropMaterial", [x, 1 + 0.9 * i, z], [0.35, 0.35, 0.35],
                    rotation=[30 * i, 50 * i, 0]) for i, x, y, z, a in ring(6, 2.2, 0, 0.3)]
    return {"name": "Hurricane", "components": [
        trigger([8, 8, 8], [0, 4, 0]),
        {"class": "Harricane", "fields": {"centerObject": "Hurricane/Centre"}},
        {"class": "SelfDisable"}], "children": [
        {"name": "Centre", "position": [0, 0, 0]},
        {"name": "Funnel", "components": [{"class": "RotateObject"}], "children": funnel + debris}]}


def blast():
    children = [shape("Core", "Sphere", "BlastMaterial", [0, 1.2, 0], [2, 2, 2]),
                shape("Shell", "Sphere", "BlastShellMaterial", [0, 1.2, 0], [6, 4, 6])]
    for i, x, y, z, a in ring(12, 3.2, 0):
        children.append(shape("Spark %d" % i, "Sphere", "EmberMaterial", [x, 0.4 + 0.25 * (i % 4), z],
                              [0.35, 0.35, 0.35]))
    return {"name": "Blast", "components": [
        trigger([10, 4, 10], [0, 2, 0]),
        {"class": "BlastParticles"},
        {"class": "SelfDestroy"}], "children": children}


def main():
    for file, root in (("snow_storm", snow_storm()), ("fire_storm", fire_storm()), ("spikes", spikes()),
                       ("hurricane", hurricane()), ("blast", blast())):
        path = os.path.join(OUT, file + ".json")
        with open(path, "w", encoding="utf-8") as f:
            f.write('{\n  "objects": [\n    ')
            f.write(json.dumps(root, separators=(", ", ": ")))
            f.write("\n  ]\n}\n")
        print("wrote %s" % os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
