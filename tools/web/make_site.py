#!/usr/bin/env python3
"""Finishes the page's folder after each build: python3 make_site.py SITE_DIR SW_TEMPLATE

Writes SITE_DIR/manifest.webmanifest (what a phone installs: name, icons,
colours, full screen, landscape) and SITE_DIR/sw.js, the offline copy's worker,
from SW_TEMPLATE with this build's version (a hash of every file it caches)
and file list. The icons (SITE_DIR/icons, tools/content/make_icons.py) must
be there already."""

import hashlib
import json
import os
import sys

# What the offline copy holds: the page, its script and wasm (the game's data is inside
# them), the manifest and icons, and the scripts served beside the page.
FIXED = ["index.html", "index.js", "index.wasm", "manifest.webmanifest"]


def manifest(icons):
    entries = []
    for name in icons:
        size = name.split("-")[1].split(".")[0]
        entries.append({"src": "icons/" + name, "sizes": "%sx%s" % (size, size), "type": "image/png",
                        "purpose": "maskable" if name.startswith("maskable") else "any"})
    return {
        "name": "Vantoro",
        "short_name": "Vantoro",
        "description": "A hero with guns and elemental powers clears missions in a city of enemies.",
        "id": "./",
        "start_url": "./",
        "scope": "./",
        "display": "fullscreen",
        "orientation": "landscape",
        "theme_color": "#101624",
        "background_color": "#101624",
        "categories": ["games"],
        "icons": entries,
    }


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    site, template = argv[1], argv[2]
    icon_dir = os.path.join(site, "icons")
    icons = sorted(f for f in os.listdir(icon_dir) if f.endswith(".png")) if os.path.isdir(icon_dir) else []
    if not icons:
        print("make_site.py: no icons in " + icon_dir, file=sys.stderr)
        return 1
    with open(os.path.join(site, "manifest.webmanifest"), "w") as f:
        json.dump(manifest(icons), f, indent=1)
        f.write("\n")
    scripts_dir = os.path.join(site, "scripts")
    scripts = sorted("scripts/" + f for f in os.listdir(scripts_dir)) if os.path.isdir(scripts_dir) else []
    files = FIXED + ["icons/" + i for i in icons] + scripts
    digest = hashlib.sha256()
    for name in files:
        path = os.path.join(site, name)
        if not os.path.isfile(path):
            print("make_site.py: the page has no " + name, file=sys.stderr)
            return 1
        digest.update(name.encode() + b"\0")
        with open(path, "rb") as f:
            digest.update(f.read())
    with open(template) as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker)
    print("make_site.py: offline copy " + digest.hexdigest()[:16] + " of %d files" % (len(files) + 1))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
