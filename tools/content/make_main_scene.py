#!/usr/bin/env python3
"""Writes content/data/vantoro_scene.json, the main scene: the city, the hero,
the enemies, the mission manager and the canvas with the level list, the pause
page, the game-over page, the heads-up display, the mission's small pages and
the house-ad placements of the menu and the game-over page.

The enemy counts per level come from content/data/levels.json when it exists,
else 2 + level // 8. Run from anywhere: python3 tools/content/make_main_scene.py
"""

import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "content", "data")

CAMPAIGN_LEVELS = 100
DAILY_LEVELS = 50
MANAGER = "GameManager:M_GameManager"
MENU = "Canvas/MenuPage:MenuPage"
PAGE = "Canvas/GameOverPage:GameOver"
RATE = "Canvas/RatePage:RatePage"
POWERS_TARGET = "GameManager:HeroPowers"
LEVELS = "Canvas/MenuPage/Levels"

DISTRICTS = ["Harbour", "Old Town", "Rail Yard", "Market", "Foundry", "Canal", "Embassy Row", "Stadium",
             "Power Plant", "Chinatown", "Financial Mile", "Warehouse Belt", "Bridgehead", "University",
             "Airfield", "Slums", "Cathedral Square", "Radio Hill", "Shipyard", "Central Station"]
OPERATIONS = ["Sweep", "Breach", "Night Raid", "Hold the Line", "Extraction", "Ambush", "Cleanup",
              "Last Stand", "Blackout"]
DAILY_THEMES = ["Sniper Sunday", "Rush Hour", "Iron Rain", "Cold Front", "Street Fever", "Ghost Patrol",
                "Red Alert", "Silent Night", "Heatwave", "Storm Warning"]


def enemy_count(level, table):
    if table is not None and level < len(table):
        return table[level]
    return 2 + level // 8


def counts_from_levels_file():
    """The enemy count of each level in levels.json, or None when there is no usable table."""
    path = os.path.join(DATA, "levels.json")
    if not os.path.exists(path):
        return None
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    levels = doc.get("levels", doc) if isinstance(doc, dict) else doc
    if not isinstance(levels, list):
        sys.exit("levels.json: expected a list of levels (or {\"levels\": [...]})")
    counts = []
    for i, level in enumerate(levels):
        n = None
        if isinstance(level, dict):
            for key, value in level.items():
                if "enem" in key.lower():
                    if isinstance(value, list):
                        n = len(value)
                    elif isinstance(value, int):
                        n = value
                    break
        if n is None:
            sys.exit("levels.json: level %d names no enemy spawn list" % i)
        counts.append(n)
    return counts


# Anchors: where an object's rectangle hangs in its parent's (fractions), and the pivot it is placed by.
TOP = [0.5, 1]
BOTTOM = [0.5, 0]
TOP_RIGHT = [1, 1]
RIGHT = [1, 0.5]
BOTTOM_RIGHT = [1, 0]


def ui(name, *, components=None, children=None, active=True, at=None, size=None, anchor=None, pivot=None,
       stretch=None):
    """`anchor`: both anchors at that point of the parent; `stretch`: (anchorMin, anchorMax)."""
    rect = {"class": "RectTransform", "fields": {}}
    if anchor is not None:
        rect["fields"].update({"anchorMin": anchor, "anchorMax": anchor})
    if stretch is not None:
        rect["fields"].update({"anchorMin": stretch[0], "anchorMax": stretch[1]})
    if pivot is not None:
        rect["fields"]["pivot"] = pivot
    if at is not None:
        rect["fields"]["anchoredPosition"] = at
    if size is not None:
        rect["fields"]["sizeDelta"] = size
    o = {"name": name, "ui": True}
    if not active:
        o["active"] = False
    o["components"] = [rect] + (components or [])
    if children:
        o["children"] = children
    return o


def portrait(o, *, at=None, size=None, anchor=None, stretch=None, pivot=None, keep_position=False):
    """How `o` is laid out on a portrait screen (engine/ui/portrait_rect.h): what is not given
    stays as the landscape layout has it. The portrait canvas is PORTRAIT_WIDTH units across."""
    rect = o["components"][0]["fields"]
    fields = {"anchorMin": rect.get("anchorMin", [0.5, 0.5]), "anchorMax": rect.get("anchorMax", [0.5, 0.5]),
              "anchoredPosition": rect.get("anchoredPosition", [0, 0]), "sizeDelta": rect.get("sizeDelta", [100, 100]),
              "pivot": rect.get("pivot", [0.5, 0.5])}
    if anchor is not None:
        fields["anchorMin"] = fields["anchorMax"] = anchor
    if stretch is not None:
        fields["anchorMin"], fields["anchorMax"] = stretch
    if pivot is not None:
        fields["pivot"] = pivot
    if at is not None:
        fields["anchoredPosition"] = at
    if size is not None:
        fields["sizeDelta"] = size
    if keep_position:
        fields["usePosition"] = False
    o["components"].append({"class": "PortraitRect", "fields": fields})
    return o


PORTRAIT_WIDTH = 450


def label(name, text, *, at=None, size=None, font=18, active=True, anchor=None, align="Center"):
    return ui(name, at=at, size=size, active=active, anchor=anchor,
              components=[{"class": "Text", "fields": {"text": text, "fontSize": font, "alignment": align}}])


def icon(name, shape, *, at=None, size=(32, 32), colour=(1, 1, 1, 1), anchor=None):
    """A vector picture (engine/ui/icon.h)."""
    return ui(name, at=at, size=list(size), anchor=anchor,
              components=[{"class": "Icon", "fields": {"shape": shape, "color": list(colour)}}])


def aim_canvas():
    """The aiming overlay (kits/shooter/combat_feedback.h): the crosshair at the screen's centre, where the hero
    shoots, the hit marker, the damage flash and the marker toward the shooter, the low-health warning."""
    white, red = [1, 1, 1, 0.9], [0.9, 0.08, 0.05, 1]

    # Each white mark lies on a dark one a unit wider all round, so the crosshair reads on a white wall
    # and a bright sky as well as on the street.
    shade = [0.03, 0.03, 0.05, 0.6]

    def bar(name, size):
        return ui(name, size=[size[0] + 2, size[1] + 2], components=[{"class": "Image", "fields": {"color": shade}}],
                  children=[ui("Light", size=size, components=[{"class": "Image", "fields": {"color": white}}])])

    def edge(name, stretch, pivot, size):
        return ui(name, stretch=stretch, pivot=pivot, size=size,
                  components=[{"class": "Image", "fields": {"color": [0.85, 0.05, 0.03, 0.55]}}])
    edges = [edge("Top", [[0, 1], [1, 1]], [0.5, 1], [0, 70]), edge("Bottom", [[0, 0], [1, 0]], [0.5, 0], [0, 70]),
             edge("Left", [[0, 0], [0, 1]], [0, 0.5], [90, 0]), edge("Right", [[1, 0], [1, 1]], [1, 0.5], [90, 0])]
    return ui("AimCanvas", active=False, stretch=[[0, 0], [1, 1]], size=[0, 0], components=[
        {"class": "CombatFeedback", "fields": {
            "crosshair": "Canvas/AimCanvas/Crosshair", "hitMarker": "Canvas/AimCanvas/HitMarker",
            "damageFlash": "Canvas/AimCanvas/DamageFlash:CanvasGroup",
            "damageMarker": "Canvas/AimCanvas/DamageMarker",
            "lowHealth": "Canvas/AimCanvas/LowHealth:CanvasGroup"}}], children=[
        ui("Crosshair", size=[6, 6], components=[{"class": "Image", "fields": {"color": shade}}], children=[
            ui("Dot", size=[4, 4], components=[{"class": "Image", "fields": {"color": white}}]),
            bar("Top", [3, 12]), bar("Bottom", [3, 12]), bar("Left", [12, 3]), bar("Right", [12, 3])]),
        icon("HitMarker", "Close", size=(30, 30), colour=(1, 0.25, 0.2, 1)),
        ui("DamageFlash", active=False, stretch=[[0, 0], [1, 1]], size=[0, 0],
           components=[{"class": "CanvasGroup", "fields": {"alpha": 0}}], children=edges),
        ui("DamageMarker", active=False, size=[56, 56],
           components=[{"class": "Icon", "fields": {"shape": "Arrow", "color": list(red)}}]),
        ui("LowHealth", active=False, anchor=[0.5, 1], at=[0, -120], size=[360, 44],
           components=[{"class": "CanvasGroup"}],
           children=[icon("Icon", "Heart", at=[-130, 0], size=(34, 34), colour=red),
                     label("Text", "LOW HEALTH", size=[260, 44], font=26)]),
    ])


def button(name, text, target, operation, *, at=None, size=(220, 56), interactable=True, active=True, also=(),
           anchor=None, font=20):
    binding = {"target": target, "operation": operation}
    fields = {"onClick": [binding] + list(also)}
    if not interactable:
        fields["interactable"] = False
    return ui(name, at=at, size=list(size), active=active, anchor=anchor,
              components=[{"class": "Image", "fields": {"color": [0.15, 0.2, 0.3, 0.9]}},
                          {"class": "Button", "fields": fields},
                          {"class": "Text", "fields": {"text": text, "fontSize": font, "alignment": "Center"}}])


# The hero's powers on the display: (button, label, key, target, operation, cool-down, colour).
POWERS = [
    ("Storm", "Snow storm", "1", MANAGER, "SpecialEffect_snowStorm", 8, [0.35, 0.6, 0.85, 0.9]),
    ("FireStorm", "Fire storm", "2", POWERS_TARGET, "FireStormPower", 6, [0.8, 0.3, 0.08, 0.9]),
    ("Spikes", "Spikes", "3", POWERS_TARGET, "SpikesPower", 7, [0.4, 0.15, 0.5, 0.9]),
    ("Hurricane", "Hurricane", "4", POWERS_TARGET, "HurricanePower", 9, [0.45, 0.5, 0.55, 0.9]),
    ("Blast", "Blast", "5", POWERS_TARGET, "BlastPower", 5, [0.85, 0.65, 0.1, 0.9]),
]


# Upright, the centre of the lowest power button above the bottom edge: clear of the fire button's top (170).
PORTRAIT_POWERS_BOTTOM = 212


def power_button(index, name, text, key, target, operation, cooldown, colour):
    """A power on the display: the button runs it, PowerButton adds the key and the cool-down shade."""
    # A column down the right edge, under the health button. Upright, it stands on the bottom edge
    # above the fire button, so the thumb's trigger lies under no power.
    o = portrait(button(name, "%s  %s" % (key, text), target, operation, at=[-80, 40 - 72 * index], size=(150, 64),
                        anchor=RIGHT), anchor=BOTTOM_RIGHT, at=[-80, PORTRAIT_POWERS_BOTTOM + 72 * (4 - index)])
    o["components"][1]["fields"]["color"] = colour
    o["components"].append({"class": "PowerButton", "fields": {
        "powerName": text, "key": key, "cooldown": cooldown, "fill": "Canvas/HUD/%s/Cooldown:Image" % name}})
    o["children"] = [ui("Cooldown", size=[150, 64], components=[
        {"class": "Image", "fields": {"type": "Filled", "fillAmount": 0, "color": [0, 0, 0, 0.6]}}])]
    return o


# How pages stack (engine/ui/modal_page.h): the pause page under the game-over page under the daily
# popup under the rate dialog; the loading overlay (loading_scene.json, rank 50) covers them all.
PAUSE_RANK = 10
GAME_OVER_RANK = 20


def modal(rank, back=None):
    fields = {"rank": rank}
    if back:
        fields["backButton"] = back
    return {"class": "ModalPage", "fields": fields}


def back_button(o):
    """With no page up, the back key presses this button (the mission's pause)."""
    o["components"].append({"class": "BackButton"})
    return o


def switchable(o):
    """Lets a button hide the object (the level list goes when a mission starts)."""
    o["components"].append({"class": "ActiveSwitch"})
    return o


def house_ad(name, parent, kind, *, at, size=(180, 180), refresh=False):
    """A house-ad placement with its holder: the holder on NAME, the picture (the tap's
    button) on NAME/Ad and its companion frame on NAME/Frame, drawn behind the picture.
    Both start transparent; the placement makes them opaque when its image exists.
    `refresh`: an animator beats the holder's refreshAds once a second, for a page that
    is enabled before the images are built (the menu, under the loading overlay)."""
    path = parent + "/" + name
    placement = path + "/Ad:PortraiteAdPlacement_Tzr"
    clear = [1, 1, 1, 0]
    holder = [{"class": "AdPlaceHolder_Tzr", "fields": {"myAdPlacement": placement}}]
    if refresh:
        holder.append({"class": "Animator", "fields": {"runtimeAnimatorController": "HouseAdRefresh"}})
    return switchable(ui(name, at=at, size=list(size), components=holder, children=[
        ui("Frame", size=[size[0] + 8, size[1] + 8], components=[{"class": "Image", "fields": {"color": clear}}]),
        ui("Ad", size=list(size), components=[
            {"class": "Image", "fields": {"color": clear}},
            {"class": "Button", "fields": {"onClick": [{"target": placement, "operation": "onImageClick"}]}},
            {"class": "PortraiteAdPlacement_Tzr", "fields": {
                "Img": path + "/Ad:Image", "Img2": path + "/Frame:Image", "thisAdType": kind}}]),
    ]))


SETTINGS = "Canvas/SettingsPage:SettingsPage"
SETTINGS_RANK = 35
# (row, label, setting, value label field)
SETTING_ROWS = [
    ("Effects", "Effects volume", "effects", "effectsValue"),
    ("Music", "Music volume", "music", "musicValue"),
    ("Interface", "Interface volume", "interface", "interfaceValue"),
    ("Sensitivity", "Look sensitivity", "sensitivity", "sensitivityValue"),
    ("Invert", "Inverted look", "invert", "invertValue"),
    ("Quality", "Quality", "quality", "qualityValue"),
    ("Numbers", "Number language", "numbers", "numbersValue"),
]
BINDINGS = ("Keyboard: W A S D move, mouse or right drag look, Ctrl or click fire, Space jump, R reload, "
            "1 to 5 powers, Esc pause\n"
            "Gamepad: left stick move, right stick look, triggers fire, A jump, X reload, "
            "bumpers and pad powers, Start pause")


def settings_page():
    """The settings page (progression/settings_page.h): a row per setting with its value between a
    lower and a raise button, the bindings below; it takes the screen over the menu or the pause page."""
    rows = []
    fields = {}
    for i, (name, text, setting, field) in enumerate(SETTING_ROWS):
        y = 210 - 62 * i
        path = "Canvas/SettingsPage/Panel/%s" % name
        fields[field] = path + "/Value:Text"
        py = 270 - 66 * i
        rows.append(portrait(ui(name, at=[0, y], size=[660, 56], children=[
            portrait(label("Label", text, at=[-180, 0], size=[300, 52], font=22, align="Left"),
                     at=[-117, 0], size=[190, 56]),
            portrait(button("Lower", "\u2013", SETTINGS, "Lower", at=[70, 0], size=(64, 52), font=28),
                     at=[3, 0], size=[56, 52]),
            portrait(label("Value", "", at=[180, 0], size=[140, 52], font=22), at=[92, 0], size=[110, 52]),
            portrait(button("Raise", "+", SETTINGS, "Raise", at=[290, 0], size=(64, 52), font=28),
                     at=[180, 0], size=[56, 52]),
        ]), at=[0, py], size=[430, 60]))
        for b in rows[-1]["children"]:
            if b["name"] in ("Lower", "Raise"):
                b["components"][2]["fields"]["onClick"][0]["argument"] = setting
    panel = portrait(ui("Panel", size=[740, 680], components=[
        {"class": "Image", "fields": {"color": [0.09, 0.11, 0.17, 0.98]}}], children=[
        portrait(label("Title", "Settings", at=[0, 290], size=[400, 60], font=34), at=[-40, 350], size=[300, 60]),
        portrait(dict(button("Close", "", SETTINGS, "Close", at=[320, 290], size=(60, 60)),
                      children=[icon("Icon", "Close", size=(30, 30))]), at=[180, 350]),
    ] + rows + [portrait(label("Bindings", BINDINGS, at=[0, -270], size=[680, 100], font=16),
                         at=[0, -280], size=[420, 180])]), size=[446, 790])
    return ui("SettingsPage", active=False, stretch=[[0, 0], [1, 1]], size=[0, 0], components=[
        dict({"class": "SettingsPage", "fields": fields}),
        modal(SETTINGS_RANK, back="Canvas/SettingsPage/Panel/Close:Button")], children=[panel])


def strip_title(level):
    if level < CAMPAIGN_LEVELS:
        district = DISTRICTS[level % len(DISTRICTS)]
        operation = OPERATIONS[(level // len(DISTRICTS) + level) % len(OPERATIONS)]
        return "Mission %d: %s %s" % (level + 1, district, operation)
    day = level - CAMPAIGN_LEVELS
    return "Daily %d: %s" % (day + 1, DAILY_THEMES[day % len(DAILY_THEMES)])


STRIP_PITCH = 90
# The level list's window: this far from the canvas's top (the heading) and bottom (the training hint).
LIST_TOP = 100
LIST_BOTTOM = 130


def strip(level):
    name = "Strip %d" % level
    path = LEVELS + "/" + name
    # Hung from the top of the list, one pitch apart.
    return portrait(ui(name, anchor=TOP, at=[0, -STRIP_PITCH * level - STRIP_PITCH / 2], size=[640, 80], components=[
        {"class": "Image", "fields": {"color": [0.14, 0.16, 0.21, 1]}},
        {"class": "CanvasGroup", "fields": {"alpha": 0.5}},
        {"class": "MissionStrip", "fields": {
            "playButton": path + "/Play",
            "MissionThemeText": path + "/Title",
            "forAlpha": path + ":CanvasGroup",
            "watchVideoButton": path + "/WatchVideo"}},
    ], children=[
        portrait(label("Title", strip_title(level), at=[-150, 0], size=[300, 64], font=20, align="Left"),
                 at=[-118, 0], size=[180, 76]),
        # Locked strips' play buttons are authored off, so only a level that starts hides the list.
        portrait(button("Play", "Play", path + ":MissionStrip", "PlayButtonClick", at=[120, 0], size=(120, 56),
               interactable=False, also=[{"target": "Canvas/MenuPage/Levels:ActiveSwitch", "operation": "Hide"},
                                          {"target": "Canvas/MenuPage/LevelView:ActiveSwitch", "operation": "Hide"},
                                          {"target": "Canvas/MenuPage/Heading:ActiveSwitch", "operation": "Hide"},
                                          {"target": "Canvas/MenuPage/RateUs:ActiveSwitch", "operation": "Hide"},
                                          {"target": "Canvas/MenuPage/Settings:ActiveSwitch", "operation": "Hide"},
                                          {"target": "Canvas/MenuPage/HouseAdLeft:ActiveSwitch", "operation": "Hide"},
                                          {"target": "Canvas/MenuPage/HouseAdRight:ActiveSwitch", "operation": "Hide"}]),
                 at=[22, 0], size=(96, 60)),
        portrait(dict(button("WatchVideo", "Watch video to unlock", path + ":MissionStrip", "watchVideo",
                             at=[250, 0], size=(140, 64), font=16),
                      children=[portrait(icon("Lock", "Lock", at=[-82, 0], size=(28, 28), colour=(1, 0.85, 0.3, 1)),
                                         at=[-52, 24], size=(20, 20))]),
                 at=[143, 0], size=(134, 72)),
    ]), size=[430, 80], keep_position=True)


# A soft round shadow under each character (the hero and every enemy), laid on the ground at its feet.
CHARACTER_SHADOW = {"class": "BlobShadow", "fields": {"size": [1.0, 1.0], "offset": [0, 0.03, 0], "strength": 0.55}}


# The stand: on the street ahead of where the hero starts, so the bursts show over the road between the
# buildings (from inside a block the facades hid all but a few sparks).
FIREWORKS_AT = [0, 0, 40]


def fireworks():
    """Twenty rockets the equipment window's button lights one at a time while the fireworks stand (they
    stand 20 s from when key B brings them out). Each rocket rises from the ground with a trail of sparks and
    bursts into a ball of coloured sparks at the top of its climb."""
    colours = [([1, 0.3, 0.25, 1], [1, 0.75, 0.3, 1]), ([0.3, 0.7, 1, 1], [0.8, 0.95, 1, 1]),
               ([0.4, 1, 0.45, 1], [1, 1, 0.5, 1]), ([1, 0.4, 0.9, 1], [0.6, 0.4, 1, 1]),
               ([1, 0.85, 0.3, 1], [1, 1, 1, 1])]
    sparks = []
    for i in range(20):
        a = 2 * math.pi * i / 20
        height = 12 + 2 * (i % 4)
        climb = 1.1 + 0.1 * (i % 3)
        first, second = colours[i % len(colours)]
        rocket = {"class": "ParticleEmitter", "fields": {
            "looping": False, "duration": climb, "rate": 0, "bursts": [{"time": 0, "count": 1}],
            "lifetime": climb, "startSpeed": round(height / climb, 2), "startSize": 0.45,
            "startColor": [1, 0.9, 0.7, 1], "texture": "Spark", "blend": "Additive", "stretch": 0.03,
            "maxParticles": 1}}
        trail = {"class": "ParticleEmitter", "fields": {
            "looping": False, "duration": climb, "rate": 70, "lifetime": 0.6, "lifetimeRandom": 0.4,
            "startSpeed": round(height / climb, 2), "speedRandom": 0.05, "drag": 4, "gravity": [0, -3, 0],
            "spread": 4, "startSize": 0.16, "startColor": [1, 0.75, 0.4, 1], "alphaOverLife": [1, 0],
            "texture": "Spark", "blend": "Additive", "maxParticles": 60}}
        burst = {"name": "Burst", "position": [0, height, 0], "components": [{"class": "ParticleEmitter", "fields": {
            "looping": False, "duration": 0.2, "startDelay": climb, "rate": 0,
            "bursts": [{"time": 0, "count": 160}], "lifetime": 1.7, "lifetimeRandom": 0.35, "shape": "Sphere",
            "radius": 0.2, "startSpeed": 11, "speedRandom": 0.15, "drag": 1.3, "gravity": [0, -2.5, 0],
            "startSize": 0.55, "startColor": first, "startColorAlt": second, "randomColor": True,
            "alphaOverLife": [1, 1, 0.7, 0], "texture": "Spark", "blend": "Additive", "stretch": 0.045,
            "maxParticles": 160, "seed": 100 + i}}]}
        sparks.append({"name": "Spark %d" % i, "active": False,
                       "position": [round(3 * math.cos(a), 2), 0.2, round(3 * math.sin(a), 2)],
                       "components": [rocket, trail], "children": [burst]})
    return {"name": "Fireworks", "active": False, "position": FIREWORKS_AT, "components": [
        {"class": "SelfDestroy", "fields": {"blastthings": ["Fireworks/Spark %d" % i for i in range(20)]}}],
        "children": sparks}


def main():
    table = counts_from_levels_file()
    # Every level the list offers has its spawn points, the daily missions too.
    levels = CAMPAIGN_LEVELS + DAILY_LEVELS
    counts = [enemy_count(level, table) for level in range(levels)]
    most = max(counts)
    strips = CAMPAIGN_LEVELS + DAILY_LEVELS

    enemies = []
    for i in range(most):
        # Where each enemy stands until a level places it: a row along the main street.
        enemies.append({"template": "enemy", "name": "EnemyAI %d" % i, "position": [-30 + 4 * i, 0, 40],
                        "components": [{"class": "EnemyController",
                                        "fields": {"enemyMaterialObject": "Enemies/EnemyAI %d/Body" % i}},
                                       CHARACTER_SHADOW]})

    manager = {
        "snowStormEffect": "snow_storm",
        "IceMaterial": "IceMaterial",
        "BlackholeMaterial": "BlackholeMaterial",
        "fireMaterial": "fireMaterial",
        "GameOverPage": PAGE,
        "_EnemySpawnPoints": [{"SpwanPoint": ["City/SpawnPoints/L%d/E%d" % (level, i) for i in range(counts[level])]}
                              for level in range(levels)],
        "PlayerSpawnPoints": ["City/SpawnPoints/Hero/%d" % level for level in range(levels)],
        "effectRing": "effect_ring",
        "normalAnimator": "HumanoidStandard",
        "powerANimator": "HumanoidCasting",
        "FullPlayer": "FullPlayer",
        "enemyRagdoll": ["Enemies/EnemyAI %d" % i for i in range(most)],
        "trainingPage": "Canvas/TrainingPage",
        "fastwalk": [],
    }

    # The canvas spans the screen, so children anchored to its corners sit at the screen's;
    # it is laid out at 1280 x 720 and scaled to fit any window, portrait ones too.
    # Landscape as 1280 x 720 fits; an upright phone by its width, PORTRAIT_WIDTH units across.
    canvas = ui("Canvas", components=[{"class": "CanvasScaler", "fields": {
        "referenceResolution": [1280, 720], "screenMatchMode": "ByOrientation", "portraitWidth": PORTRAIT_WIDTH}}],
                children=[
        ui("MenuPage", stretch=[[0, 0], [1, 1]], size=[0, 0], components=[{"class": "MenuPage", "fields": {
            "fadeImage": "Canvas/FadeImage",
            "AllLevels": [LEVELS + "/Strip %d:MissionStrip" % i for i in range(strips)],
            "pausePage": "Canvas/PausePage"}}],
           children=[switchable(portrait(label("Heading", "Choose a mission", anchor=TOP, at=[0, -60],
                                               size=[600, 60], font=32), size=[420, 60])),
                     # Top right, clear of the heading and the house ads; the mission's stats take the top left.
                     # Upright, the two go to the bottom corners, under the list.
                     switchable(portrait(button("RateUs", "Rate us", RATE, "Open", anchor=TOP_RIGHT, at=[-100, -50],
                                                size=(140, 56)), anchor=[1, 0], at=[-85, 40])),
                     switchable(portrait(dict(button("Settings", "", SETTINGS, "Open", anchor=TOP_RIGHT,
                                                     at=[-222, -50], size=(64, 56)),
                                              children=[icon("Icon", "Gear", size=(36, 36))]),
                                         anchor=[0, 0], at=[50, 40])),
                     # The list scrolls behind a window from under the heading to above the training hint
                     # (taller on a portrait screen); the strips hang from the top of `Levels`, which
                     # scrolls and clips itself to the window.
                     switchable(portrait(ui("LevelView", stretch=[BOTTOM, TOP], at=[0, LIST_BOTTOM / 2 - LIST_TOP / 2],
                                   size=[660, -LIST_TOP - LIST_BOTTOM],
                                   components=[{"class": "Image", "fields": {"color": [0.07, 0.08, 0.11, 1]}}]),
                                         size=[440, -LIST_TOP - LIST_BOTTOM])),
                     switchable(portrait(ui("Levels", anchor=TOP, pivot=TOP, at=[0, -LIST_TOP],
                                   size=[660, STRIP_PITCH * strips], components=[
                                       {"class": "ScrollRect", "fields": {"viewport": "Canvas/MenuPage/LevelView",
                                                                          "scrollSensitivity": STRIP_PITCH,
                                                                          "step": STRIP_PITCH}},
                                       {"class": "LevelListScroll"}],
                                   children=[strip(i) for i in range(strips)]),
                                         size=[440, STRIP_PITCH * strips], keep_position=True)),
                     # Beside the level list: image 1 on the left, image 2 on the right.
                     house_ad("HouseAdLeft", "Canvas/MenuPage", "Left", at=[-500, 40], refresh=True),
                     house_ad("HouseAdRight", "Canvas/MenuPage", "Right", at=[500, 40], refresh=True)]),
        # Shown by every mission start (however it was asked for), hidden in the menu; the display follows it.
        ui("FadeImage", active=False, size=[4000, 4000], components=[
            {"class": "Image", "fields": {"color": [0, 0, 0, 0.2]}},
            {"class": "ShowWhileActive", "fields": {"target": "Canvas/HUD"}},
            {"class": "ShowWhileActive", "fields": {"target": "Minimap Camera"}},
            {"class": "ShowWhileActive", "fields": {"target": "Canvas/AimCanvas"}},
            # The menu's dialogs do not stay over a mission.
            {"class": "HideWhenShown", "fields": {"targets": ["Canvas/DailyMissionsPopup", "Canvas/RatePage"]}}]),
        # Under the level list.
        portrait(label("TrainingPage", "Move with W A S D or the joystick, aim with the mouse, tap to shoot.",
                       anchor=BOTTOM, at=[0, 70], size=[700, 40]), at=[0, 100], size=[420, 50]),
        # The crosshair; with the mission, not over the menu's strips.
        aim_canvas(),
        # Hidden in the menu: it comes with the fade image as a mission starts.
        {"template": "hud", "name": "HUD", "ui": True, "active": False,
         "components": [{"class": "HeroDeathHook"}], "children": [
            dict(back_button(button("Pause", "", MENU, "PauseButtonClick", anchor=TOP_RIGHT, at=[-80, -60],
                                    size=(64, 64))), children=[icon("Icon", "Pause", size=(40, 40))]),
            portrait(button("HealthBoost", "Health", MANAGER, "HealthIncrease", anchor=RIGHT, at=[-80, 120],
                            size=(150, 64)), anchor=BOTTOM_RIGHT, at=[-80, PORTRAIT_POWERS_BOTTOM + 72 * 5]),
            # The thumb's trigger, left of the power column: held, it shoots as the left control key does.
            # Upright, in the bottom-right corner under the power column.
            portrait(ui("Fire", anchor=BOTTOM_RIGHT, at=[-270, 130], size=[150, 150], components=[
                {"class": "Image", "fields": {"color": [0.75, 0.16, 0.12, 0.55]}},
                {"class": "FireButton"},
                {"class": "Text", "fields": {"text": "FIRE", "fontSize": 26, "alignment": "Center"}}]), at=[-90, 100],
                     size=[140, 140]),
        ] + [power_button(i, *power) for i, power in enumerate(POWERS)]},
        # Bottom middle, between the joystick and the power column.
        # Upright, above the stick and left of the powers.
        portrait(ui("EquipmentWindow", active=False, anchor=BOTTOM, at=[0, 70], size=[260, 120], children=[
            portrait(label("Title", "Equipment", at=[0, 40], size=[240, 30]), size=[170, 30]),
            # Lights one spark of the city's fireworks while they stand (key B brings them out).
            portrait(button("Fireworks", "Fireworks", "Fireworks:SelfDestroy", "blast", at=[0, -20],
                            size=(160, 48)), size=(160, 52))]), at=[-40, 330], size=[180, 120]),
        portrait(ui("PausePage", active=False, size=[500, 400], components=[
            {"class": "Image", "fields": {"color": [0.08, 0.09, 0.13, 0.97]}},
            modal(PAUSE_RANK, back="Canvas/PausePage/Resume:Button")], children=[
            label("Title", "Paused", at=[0, 120], size=[400, 60], font=32),
            button("Resume", "Resume", MENU, "ResumeButtonClick", at=[0, 20]),
            button("MainMenu", "Main menu", MENU, "mainmenuInPausePage", at=[0, -60]),
            button("Settings", "Settings", SETTINGS, "Open", at=[0, -140])]), size=[430, 400]),
        portrait(ui("GameOverPage", active=False, size=[600, 420], components=[
            {"class": "Image", "fields": {"color": [0.08, 0.09, 0.13, 0.97]}},
            {"class": "GameOver", "fields": {
                "TitleText": "Canvas/GameOverPage/Title",
                "rewards": "Canvas/GameOverPage/Rewards",
                "KilledCount": "Canvas/GameOverPage/KilledCount",
                "aimCanvas": "Canvas/AimCanvas"}},
            # After GameOver, so a rating level's page asks for its video first (which waits for the rating).
            {"class": "RatePrompt", "fields": {"title": "Canvas/GameOverPage/Title"}},
            # No way back into the mission: the back key leaves the page as it is.
            modal(GAME_OVER_RANK)], children=[
            portrait(label("Title", "", at=[0, 140], size=[500, 60], font=36), size=[410, 60]),
            # Each number with what it counts.
            portrait(icon("CoinsIcon", "Coins", at=[-230, 60], size=(32, 32), colour=(1, 0.8, 0.2, 1)), at=[-185, 60]),
            portrait(label("RewardsCaption", "Coins earned", at=[-70, 60], size=[260, 40], font=24, align="Left"),
                     at=[-45, 60], size=[240, 40]),
            portrait(label("Rewards", "0", at=[170, 60], size=[140, 40], font=24, align="Right"), at=[145, 60],
                     size=[110, 40]),
            portrait(icon("KillsIcon", "Skull", at=[-230, 10], size=(32, 32), colour=(0.9, 0.9, 0.9, 1)), at=[-185, 10]),
            portrait(label("KilledCaption", "Enemies defeated", at=[-70, 10], size=[260, 40], font=24, align="Left"),
                     at=[-45, 10], size=[240, 40]),
            portrait(label("KilledCount", "0", at=[170, 10], size=[140, 40], font=24, align="Right"), at=[145, 10],
                     size=[110, 40]),
            # One button for both outcomes: it goes back to the level list.
            button("Next", "Continue", PAGE, "NextButtonClick", at=[0, -120]),
            button("RateUs", "Rate us", RATE, "Open", at=[0, -186], size=(160, 52)),
            # Beside the panel; a new draw of the two pictures at every opening.
            portrait(house_ad("HouseAd", "Canvas/GameOverPage", "Random", at=[-420, 0], size=(160, 160)),
                     at=[0, -320])]), size=[440, 420]),
        # Both start active: the popup checks the day as it is created, the rate page hides itself then.
        {"template": "daily_popup", "name": "DailyMissionsPopup"},
        {"template": "rate_page", "name": "RatePage"},
        settings_page(),
    ])
    # Escape, and the phone's back button, go to the page on top (or pause the mission).
    canvas["components"].append({"class": "BackKeyRouter"})

    canvas["components"][0]["fields"].update({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})

    scene = {"name": "Vantoro_scene", "objects": [
        {"name": "Main Camera", "position": [0, 12, -18], "rotation": [30, 0, 0],
         # The camera hands itself to the hero's motor as it starts ("forward" is the camera's).
         "components": [{"class": "Camera", "fields": {"fieldOfView": 60}},
                        {"class": "ThirdPersonCamera", "fields": {"target": "FullPlayer", "shoulder": -0.8}},
                        # A clear afternoon: blue overhead, hazy toward the horizon the far streets fade into.
                        {"class": "Sky", "fields": {"zenith": [0.22, 0.42, 0.78], "horizon": [0.76, 0.82, 0.88],
                                                    "ground": [0.45, 0.46, 0.47], "sunColor": [1, 0.92, 0.75],
                                                    "sunSize": 1.8, "fogStart": 55, "fogEnd": 260,
                                                    "ambientSky": [0.40, 0.46, 0.58],
                                                    "ambientGround": [0.30, 0.27, 0.24]}}]},
        # The sun, warm, and a cool fill from the sky on the other side so shaded faces keep their shape.
        {"name": "Directional Light", "rotation": [50, -30, 0],
         "components": [{"class": "Light", "fields": {"type": "Directional", "intensity": 1.05,
                                                       "color": [1, 0.9, 0.76]}}]},
        {"name": "Fill Light", "rotation": [30, 150, 0],
         "components": [{"class": "Light", "fields": {"type": "Directional", "intensity": 0.32,
                                                       "color": [0.55, 0.68, 0.95]}}]},
        {"template": "city", "name": "City"},
        # The city seen from above at the top of the screen, between the display and the powers;
        # like the display it comes with the mission (the fade image shows it), so it leaves the menu alone.
        {"name": "Minimap Camera", "active": False, "position": [0, 50, 0], "rotation": [90, 0, 0], "components": [
            {"class": "Camera", "fields": {"orthographic": True, "orthographicSize": 40, "depth": 1,
                                           "rect": {"x": 0.41, "y": 0.73, "width": 0.18, "height": 0.25}}},
            {"class": "minimap", "fields": {"player": "FullPlayer"}}]},
        # The car the player may drive with the joystick's axes; key C brings it out beside the hero,
        # who gets in (the camera follows the car), and puts it away again, the hero getting out.
        {"template": "car", "name": "DrivableCar", "active": False, "position": [0, 0.85, 14],
         "components": [{"class": "CarControl"}, {"class": "DriveSeat"}]},
        fireworks(),
        # Keys that bring things out and put them away: C the drivable car, B the fireworks, M the minimap.
        {"name": "CityToggles", "components": [
            {"class": "GameObjectByButton", "fields": {"key": "C", "target": "DrivableCar"}},
            {"class": "GameObjectByButton", "fields": {"key": "B", "target": "Fireworks"}},
            {"class": "GameObjectByButton", "fields": {"key": "M", "target": "Minimap Camera"}}]},
        {"template": "hero", "name": "FullPlayer", "components": [{"class": "PlayerController", "fields": {
            "playerFrontPosition": "FullPlayer/PlayerFrontPosition",
            "shooterPoint": "FullPlayer/ShooterPoint",
            "ringPosition": "FullPlayer/RingPosition"}}, CHARACTER_SHADOW]},
        {"name": "Enemies", "children": enemies},
        {"name": "GameManager", "components": [
            {"class": "M_GameManager", "fields": manager},
            {"class": "HeroPowers", "fields": {"fireStormEffect": "fire_storm", "spikesEffect": "spikes",
                                               "hurricaneEffect": "hurricane", "blastEffect": "blast"}},
            {"class": "GunSelection", "fields": {"equipmentWindow": "Canvas/EquipmentWindow"}},
            # The player's stored look settings, from the first frame of the scene.
            {"class": "ApplyUserSettings"}]},
        canvas,
    ]}

    out = os.path.join(DATA, "vantoro_scene.json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump(scene, f, separators=(",", ":"), ensure_ascii=False)
        f.write("\n")
    print("wrote %s: %d strips, %d levels, %d enemies (%s)" %
          (os.path.relpath(out, ROOT), strips, levels, most, "levels.json" if table else "built-in counts"))


if __name__ == "__main__":
    main()
