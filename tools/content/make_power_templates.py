#!/usr/bin/env python3
"""Writes the hazard templates the hero's powers make, into content/data/templates/:
snow_storm.json, fire_storm.json, spikes.json, hurricane.json and blast.json, and
the snow storm's casting ring, effect_ring.json.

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


def emitter(name, position, **fields):
    """A child that is only a particle emitter; fields as the registry names them."""
    return {"name": name, "position": [round(v, 3) for v in position],
            "components": [{"class": "ParticleEmitter", "fields": fields}]}


def fade(after, time, grow=0.0, destroy=False):
    f = {"fadeAfter": after, "fadeTime": time}
    if grow:
        f["growTime"] = grow
    if destroy:
        f["destroyAtEnd"] = True
    return {"class": "EffectFade", "fields": f}


# Every hazard's emitters stop this long before the hazard ends (longer than any of its
# particles lives), so the last have died and the meshes faded by the time it goes.
FADE = 4.0


def snow_storm():
    end = 20 - FADE
    children = [
        # A swirl of flakes falling out of a low cloud, turning about the storm's axis.
        emitter("Snowfall", [0, 4.6, 0], looping=False, duration=end, rate=150, lifetime=2.6, lifetimeRandom=0.3,
                shape="Box", boxSize=[6, 0.4, 6], direction=[0, -1, 0], startSpeed=1.6, speedRandom=0.3,
                spread=12, orbitalVelocity=70, startSize=0.22, sizeRandom=0.4, angularRandom=180,
                startColor=[1, 1, 1, 1], alphaOverLife=[0, 1, 1, 0], texture="Snowflake", maxParticles=500),
        emitter("Cloud", [0, 4.4, 0], looping=False, duration=end, rate=14, lifetime=3.2, shape="Sphere", radius=2.4,
                startSpeed=0.2, startSize=3.2, sizeRandom=0.3, rotationRandom=180, angularRandom=15,
                startColor=[0.86, 0.92, 1, 0.55], alphaOverLife=[0, 1, 0], texture="SmokePuff", sheetColumns=2,
                sheetRows=2, randomFrame=True, maxParticles=60),
        emitter("Frost Mist", [0, 0.3, 0], looping=False, duration=end, rate=22, lifetime=3, lifetimeRandom=0.3,
                shape="Ring", radius=2.6, radiusThickness=0.6, startSpeed=0.5, orbitalVelocity=45,
                startSize=2.4, sizeOverLife=[0.7, 1.5], rotationRandom=180, startColor=[0.78, 0.9, 1, 0.38],
                alphaOverLife=[0, 1, 0], texture="SmokePuff", sheetColumns=2, sheetRows=2, randomFrame=True,
                maxParticles=80),
        emitter("Glints", [0, 1.8, 0], looping=False, duration=end, rate=30, lifetime=0.9, shape="Sphere", radius=2.6,
                startSpeed=0.3, startSize=0.35, sizeRandom=0.5, rotationRandom=45,
                startColor=[0.7, 0.95, 1, 1], alphaOverLife=[0, 1, 0], texture="Shard", blend="Additive",
                maxParticles=40),
        emitter("Shatter", [0, 3.2, 0], looping=False, duration=1.2, startDelay=1.0, rate=0,
                bursts=[{"time": 0, "count": 40}], lifetime=1.4, lifetimeRandom=0.3, shape="Sphere", radius=0.6,
                startSpeed=5, speedRandom=0.4, gravity=[0, -9.8, 0], startSize=0.4, sizeRandom=0.4,
                angularVelocity=0, angularRandom=360, startColor=[0.75, 0.93, 1, 1], alphaOverLife=[1, 1, 0],
                texture="Shard", maxParticles=40),
    ]
    pieces = []
    for i, x, y, z, a in ring(6, 1.5, 3.2):
        name = "Ice %d" % i
        pieces.append("SnowStorm/" + name)
        # The first box is the trigger the storm switches on and a caught enemy
        # switches off; the second keeps the piece on the ground. Long and
        # leaning, the pieces read as crystal shards.
        children.append(shape(name, "Box", "IceMaterial", [x, y, z], [0.4, 1.1, 0.4], rotation=[25, math.degrees(a), 35],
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
        {"class": "SelfDestroy"},
        fade(end, FADE)], "children": children}


def fire_storm():
    end = 20 - FADE
    children = [shape("Scorch", "Cylinder", "ScorchMaterial", [0, 0.02, 0], [5.6, 0.01, 5.6])]
    # Five columns of flame round a hot core, each a narrow upward jet.
    for i, x, y, z, a in ring(5, 1.6, 0, 0.3):
        children.append(emitter("Flame %d" % i, [x, 0.1, z], looping=False, duration=end, rate=34, lifetime=0.9,
                                lifetimeRandom=0.35, shape="Cone", radius=0.45, angle=6, startSpeed=3.6,
                                speedRandom=0.25, gravity=[0, 1.5, 0], startSize=1.25, sizeRandom=0.3,
                                sizeOverLife=[0.7, 1, 0.35], rotationRandom=25, angularRandom=40,
                                colorOverLife=[[1, 0.95, 0.7, 1], [1, 0.6, 0.15, 1], [0.8, 0.2, 0.05, 1]],
                                alphaOverLife=[0, 1, 0.8, 0], texture="Flame", sheetColumns=2, sheetRows=2,
                                randomFrame=True, blend="Additive", maxParticles=60, seed=11 + i))
    children += [
        emitter("Core", [0, 0.1, 0], looping=False, duration=end, rate=40, lifetime=1.1, lifetimeRandom=0.3,
                shape="Cone", radius=0.9, angle=10, startSpeed=4.5, speedRandom=0.2, gravity=[0, 1.5, 0],
                startSize=1.8, sizeRandom=0.25, sizeOverLife=[0.6, 1, 0.3], rotationRandom=25,
                colorOverLife=[[1, 1, 0.85, 1], [1, 0.62, 0.18, 1], [0.7, 0.18, 0.04, 1]],
                alphaOverLife=[0, 1, 0.7, 0], texture="Flame", sheetColumns=2, sheetRows=2, randomFrame=True,
                blend="Additive", maxParticles=70),
        emitter("Embers", [0, 0.5, 0], looping=False, duration=end, rate=45, lifetime=1.8, lifetimeRandom=0.4,
                shape="Cone", radius=2.2, angle=25, startSpeed=3.5, speedRandom=0.5, gravity=[0, 1.2, 0], drag=0.4,
                orbitalVelocity=40, startSize=0.14, sizeRandom=0.4, startColor=[1, 0.75, 0.3, 1],
                startColorAlt=[1, 0.45, 0.1, 1], randomColor=True, alphaOverLife=[1, 1, 0], texture="Spark",
                blend="Additive", stretch=0.05, maxParticles=100),
        emitter("Smoke", [0, 3.2, 0], looping=False, duration=end, rate=12, lifetime=3.5, lifetimeRandom=0.3,
                shape="Sphere", radius=1.4, direction=[0, 1, 0], startSpeed=1.4, gravity=[0, 0.4, 0], drag=0.2,
                startSize=2.4, sizeOverLife=[0.8, 1.8], rotationRandom=180, angularRandom=20,
                startColor=[0.16, 0.14, 0.13, 0.6], alphaOverLife=[0, 1, 0], texture="SmokePuff", sheetColumns=2,
                sheetRows=2, randomFrame=True, maxParticles=60),
        {"name": "Glow", "position": [0, 1.6, 0], "components": [
            {"class": "Light", "fields": {"type": "Point", "color": [1, 0.55, 0.2], "intensity": 2.5, "range": 11}},
            {"class": "FlickerLight", "fields": {"baseIntensity": 2.5, "flicker": 0.45, "speed": 9}}]},
    ]
    return {"name": "FireStorm", "components": [
        trigger([6, 4, 6], [0, 2, 0]),
        {"class": "FireStorm"},
        {"class": "SelfDestroy"},
        fade(end, FADE)], "children": children}


def spikes():
    end = 15 - FADE
    children = [{"name": "Centre", "position": [0, 0, 0]},
                shape("Base", "Cylinder", "BlackholeMaterial", [0, 0.03, 0], [6, 0.03, 6]),
                shape("Cracks", "Cylinder", "CracksMaterial", [0, 0.065, 0], [6.4, 0.005, 6.4])]
    n = 0
    for radius, count in ((0.8, 5), (1.8, 9), (2.7, 13)):
        for i, x, y, z, a in ring(count, radius, 0, radius):
            tall = 1.5 - 0.25 * radius + 0.35 * ((n * 7) % 3)
            children.append(shape("Spike %d" % n, "Box", "SpikeMaterial", [x, tall * 0.45, z], [0.2, tall, 0.2],
                                  rotation=[16 * math.sin(a * 3), math.degrees(a) + 45, 16 * math.cos(a * 2)]))
            n += 1
    children += [
        # A dark swirl pulled in toward the centre, and the shards and dust of the burst.
        emitter("Swirl", [0, 0.25, 0], looping=False, duration=end, rate=70, lifetime=1.6, lifetimeRandom=0.3,
                shape="Ring", radius=3.0, radiusThickness=0.3, startSpeed=0.2, direction=[0, 1, 0],
                gravity=[0, 0.8, 0], orbitalVelocity=140, radialAcceleration=-1.2, startSize=0.6, sizeRandom=0.4,
                colorOverLife=[[0.55, 0.2, 0.9, 1], [0.3, 0.05, 0.5, 1]], alphaOverLife=[0, 0.9, 0],
                texture="SoftDisc", blend="Additive", maxParticles=140),
        emitter("Burst", [0, 0.2, 0], looping=False, duration=0.5, rate=0, bursts=[{"time": 0, "count": 50}],
                lifetime=1.1, lifetimeRandom=0.3, shape="Cone", radius=2.6, angle=35, startSpeed=6,
                speedRandom=0.4, gravity=[0, -12, 0], startSize=0.35, sizeRandom=0.4, angularRandom=360,
                startColor=[0.3, 0.12, 0.42, 1], alphaOverLife=[1, 1, 0], texture="Shard", maxParticles=50),
        emitter("Dust", [0, 0.2, 0], looping=False, duration=0.5, rate=0, bursts=[{"time": 0, "count": 18}],
                lifetime=1.8, lifetimeRandom=0.3, shape="Ring", radius=2.4, startSpeed=2.2, drag=1.5,
                gravity=[0, 0.5, 0], startSize=1.8, sizeOverLife=[0.6, 1.6], rotationRandom=180,
                startColor=[0.35, 0.3, 0.3, 0.55], alphaOverLife=[0, 1, 0], texture="SmokePuff", sheetColumns=2,
                sheetRows=2, randomFrame=True, maxParticles=18),
    ]
    return {"name": "Spikes", "components": [
        trigger([6, 2, 6], [0, 1, 0]),
        {"class": "Spikes", "fields": {"centerObject": "Spikes/Centre"}},
        {"class": "SelfDisable"},
        fade(end, FADE, grow=0.25)], "children": children}


def hurricane():
    end = 15 - FADE
    children = [
        {"name": "Centre", "position": [0, 0, 0]},
        # Dust lifted off a ring on the ground, spun fast and flung wider as it rises: a funnel that turns.
        emitter("Funnel", [0, 0.2, 0], looping=False, duration=end, rate=170, lifetime=2.4, lifetimeRandom=0.25,
                shape="Ring", radius=0.7, radiusThickness=0.5, startSpeed=0.6, gravity=[0, 3.6, 0],
                orbitalVelocity=230, radialAcceleration=0.6, startSize=0.8, sizeOverLife=[0.5, 1.4, 2.6],
                rotationRandom=180, angularRandom=60, startColor=[0.68, 0.63, 0.55, 0.5],
                alphaOverLife=[0, 1, 0.8, 0], texture="SmokePuff", sheetColumns=2, sheetRows=2, randomFrame=True,
                maxParticles=420),
        emitter("Debris", [0, 0.4, 0], looping=False, duration=end, rate=28, lifetime=2.2, shape="Ring", radius=1.6,
                startSpeed=0.8, gravity=[0, 3.0, 0], orbitalVelocity=260, radialAcceleration=0.6,
                startSize=0.32, sizeRandom=0.5, angularVelocity=0, angularRandom=400,
                startColor=[0.32, 0.25, 0.18, 1], startColorAlt=[0.5, 0.48, 0.44, 1], randomColor=True,
                alphaOverLife=[0, 1, 1, 0], texture="Shard", maxParticles=70),
        emitter("Ground Dust", [0, 0.2, 0], looping=False, duration=end, rate=26, lifetime=1.6, shape="Ring",
                radius=2.2, radiusThickness=0.5, startSpeed=1.6, drag=0.8, orbitalVelocity=120, startSize=1.8,
                sizeOverLife=[0.6, 1.6], rotationRandom=180, startColor=[0.6, 0.55, 0.48, 0.4],
                alphaOverLife=[0, 1, 0], texture="SmokePuff", sheetColumns=2, sheetRows=2, randomFrame=True,
                maxParticles=50),
    ]
    return {"name": "Hurricane", "components": [
        trigger([8, 8, 8], [0, 4, 0]),
        {"class": "Harricane", "fields": {"centerObject": "Hurricane/Centre"}},
        {"class": "SelfDisable"},
        fade(end, FADE)], "children": children}


def blast():
    children = [
        shape("Scorch", "Cylinder", "ScorchMaterial", [0, 0.02, 0], [7, 0.01, 7]),
        emitter("Flash", [0, 1.2, 0], looping=False, duration=0.3, rate=0, bursts=[{"time": 0, "count": 2}],
                lifetime=0.3, startSpeed=0, startSize=9, sizeOverLife=[0.6, 1.4], startColor=[1, 0.95, 0.8, 1],
                alphaOverLife=[1, 0], texture="SoftDisc", blend="Additive", maxParticles=2),
        emitter("Shockwave", [0, 0.3, 0], looping=False, duration=0.3, rate=0, bursts=[{"time": 0, "count": 110}],
                lifetime=0.75, shape="Ring", radius=0.6, radiusThickness=0, startSpeed=15, drag=2.2,
                startSize=1.3, sizeOverLife=[0.6, 1.4], startColor=[1, 0.85, 0.6, 1], alphaOverLife=[1, 0.6, 0],
                texture="SoftDisc", blend="Additive", maxParticles=110),
        emitter("Fireball", [0, 1.0, 0], looping=False, duration=0.3, rate=0,
                bursts=[{"time": 0, "count": 50}, {"time": 0.08, "count": 30}], lifetime=1.1, lifetimeRandom=0.4,
                shape="Sphere", radius=0.8, startSpeed=4.5, speedRandom=0.4, drag=2.2, gravity=[0, 2, 0],
                startSize=2.6, sizeRandom=0.3, sizeOverLife=[0.6, 1.3, 1.6], rotationRandom=180,
                angularRandom=60, colorOverLife=[[1, 1, 0.85, 1], [1, 0.55, 0.15, 1], [0.5, 0.12, 0.04, 1]],
                alphaOverLife=[1, 0.9, 0], texture="Flame", sheetColumns=2, sheetRows=2, randomFrame=True,
                blend="Additive", maxParticles=80),
        emitter("Sparks", [0, 1.0, 0], looping=False, duration=0.3, rate=0, bursts=[{"time": 0, "count": 90}],
                lifetime=1.2, lifetimeRandom=0.4, shape="Sphere", radius=0.3, startSpeed=13, speedRandom=0.4,
                gravity=[0, -9.8, 0], drag=0.6, startSize=0.18, startColor=[1, 0.85, 0.4, 1],
                alphaOverLife=[1, 1, 0], texture="Spark", blend="Additive", stretch=0.035, maxParticles=90),
        emitter("Smoke", [0, 1.4, 0], looping=False, duration=0.5, startDelay=0.15, rate=0,
                bursts=[{"time": 0, "count": 34}], lifetime=4.5, lifetimeRandom=0.35, shape="Sphere", radius=1.6,
                startSpeed=2.2, speedRandom=0.4, drag=1.2, gravity=[0, 0.7, 0], startSize=2.8,
                sizeOverLife=[0.7, 1.6, 2.2], rotationRandom=180, angularRandom=20,
                startColor=[0.2, 0.18, 0.17, 0.75], alphaOverLife=[0, 1, 0.6, 0], texture="SmokePuff",
                sheetColumns=2, sheetRows=2, randomFrame=True, maxParticles=34),
        {"name": "Glow", "position": [0, 1.5, 0], "components": [
            {"class": "Light", "fields": {"type": "Point", "color": [1, 0.6, 0.25], "intensity": 4, "range": 16}},
            {"class": "EffectFade", "fields": {"fadeAfter": 0.05, "fadeTime": 0.9}}]},
    ]
    return {"name": "Blast", "components": [
        trigger([10, 4, 10], [0, 2, 0]),
        {"class": "BlastParticles"},
        {"class": "SelfDestroy"},
        fade(20 - FADE, FADE)], "children": children}


def effect_ring():
    """The snow storm's casting ring: flat segments round the hero's feet with frost rising off them; it
    fades and is destroyed as the casting ends (made 0.5 s in, gone at 3.6 s)."""
    segments = []
    for i in range(16):
        a = 2 * math.pi * i / 16
        segments.append({"name": "Segment %d" % i, "position": [round(1.5 * math.sin(a), 2), 0.05,
                                                                 round(1.5 * math.cos(a), 2)],
                         "rotation": [0, round(math.degrees(a), 1), 0], "scale": [0.6, 0.05, 0.15],
                         "components": [{"class": "MeshFilter", "fields": {"sharedMesh": "Box"}},
                                        {"class": "MeshRenderer", "fields": {"sharedMaterials": ["RingMaterial"]}}]})
    frost = {"class": "ParticleEmitter", "fields": {
        "looping": False, "duration": 2.6, "rate": 60, "lifetime": 0.9, "lifetimeRandom": 0.3, "shape": "Ring",
        "radius": 1.5, "radiusThickness": 0, "direction": [0, 1, 0], "startSpeed": 0.3, "gravity": [0, 2.2, 0],
        "orbitalVelocity": 90, "startSize": 0.18, "sizeRandom": 0.4, "startColor": [0.55, 0.92, 1, 1],
        "alphaOverLife": [0, 1, 0], "texture": "Snowflake", "blend": "Additive", "maxParticles": 80}}
    return {"name": "EffectRing", "components": [frost, fade(2.6, 0.5, destroy=True)], "children": segments}


def main():
    for file, root in (("snow_storm", snow_storm()), ("fire_storm", fire_storm()), ("spikes", spikes()),
                       ("hurricane", hurricane()), ("blast", blast()), ("effect_ring", effect_ring())):
        path = os.path.join(OUT, file + ".json")
        with open(path, "w", encoding="utf-8") as f:
            f.write('{\n  "objects": [\n    ')
            f.write(json.dumps(root, separators=(", ", ": ")))
            f.write("\n  ]\n}\n")
        print("wrote %s" % os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
