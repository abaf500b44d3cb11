#!/usr/bin/env python3
"""Finishes the browser build's folder once everything else is in it:

1. adds the web app manifest and the home-screen icons, drawn from the game's
   own models by the desktop build's velmora_web_icons (on a virtual display
   when there is none), their pixel data packed again at zlib's best;
2. keeps a NAME.gz beside every file that gzip makes clearly smaller, for the
   server to send to browsers that accept it (web/serve.py);
3. writes the service worker with the list of every file and the SHA-256 of
   its content, so that any changed file makes a new cache.

  scripts/web_finish_site.py SITE [DESKTOP_BUILD]   (default build-web/site build)
"""
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WEB = os.path.join(ROOT, "web")

# (file, size, share of the square the aircraft fills); the maskable one keeps
# the aircraft inside the middle 80% that every mask leaves.
ICONS = [
    ("icons/icon-192.png", 192, 0.9),
    ("icons/icon-512.png", 512, 0.9),
    ("icons/icon-maskable-512.png", 512, 0.55),
    ("icons/apple-touch-icon.png", 180, 0.8),
]
# Kept gzipped only when that saves at least this share: a PNG or an Ogg would
# only cost the browser an unpacking.
MIN_SAVING = 0.1
NOT_LISTED = ("sw.js",)  # the worker is checked by the browser itself, never cached


def draw_icons(site, desktop_build):
    tool = os.path.join(desktop_build, "tools", "web_icons", "velmora_web_icons")
    display = [] if os.environ.get("DISPLAY") else ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24"]
    os.makedirs(os.path.join(site, "icons"), exist_ok=True)
    for name, size, fill in ICONS:
        run = subprocess.run(display + [tool, "--size", str(size), "--fill", str(fill), "--out", os.path.join(site, name)],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            sys.exit("web_finish_site: %s could not be drawn:\n%s" % (name, run.stdout))
        repack_png(os.path.join(site, name))


def repack_png(path):
    """Packs a PNG's pixel data again at zlib's best level: the screenshot
    writer favours speed, and the icons are a good part of the download. The
    filtered rows, and so every pixel, stay as they are."""
    with open(path, "rb") as f:
        data = f.read()
    signature, chunks, at = data[:8], [], 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.append((kind, data[at + 8:at + 8 + length]))
        at += 12 + length
    pixels = zlib.compress(zlib.decompress(b"".join(c for k, c in chunks if k == b"IDAT")), 9)
    out = [signature]
    for kind, content in chunks:
        if kind == b"IDAT":
            if pixels is None:
                continue
            content, pixels = pixels, None
        out.append(struct.pack(">I4s", len(content), kind) + content +
                   struct.pack(">I", zlib.crc32(kind + content)))
    with open(path, "wb") as f:
        f.write(b"".join(out))


def site_files(site):
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), site).replace(os.sep, "/")
            if not path.endswith(".gz"):
                yield path


def compress(site, files):
    """Writes the .gz copies that pay; returns the bytes a gzip-accepting
    browser downloads for the whole site."""
    total = 0
    for path in files:
        full = os.path.join(site, path)
        with open(full, "rb") as f:
            raw = f.read()
        packed = gzip.compress(raw, compresslevel=9, mtime=0)
        if len(packed) <= len(raw) * (1 - MIN_SAVING):
            with open(full + ".gz", "wb") as f:
                f.write(packed)
            total += len(packed)
        else:
            total += len(raw)
    return total


def write_worker(site, files):
    hashes = {}
    for path in files:
        with open(os.path.join(site, path), "rb") as f:
            hashes[path] = hashlib.sha256(f.read()).hexdigest()
    listing = json.dumps(hashes, sort_keys=True)
    build = {"version": hashlib.sha256(listing.encode()).hexdigest()[:16], "files": hashes}
    with open(os.path.join(WEB, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    marker = 'const BUILD = {"version": "unbuilt", "files": {}};'
    if marker not in worker:
        sys.exit("web_finish_site: web/sw.js lost its BUILD line")
    worker = worker.replace(marker, "const BUILD = %s;" % json.dumps(build, sort_keys=True, indent=1))
    with open(os.path.join(site, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)
    return build["version"]


def main():
    site = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-web", "site")
    desktop_build = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build")
    for path in list(site_files(site)):  # copies from a finish before
        if os.path.exists(os.path.join(site, path + ".gz")):
            os.remove(os.path.join(site, path + ".gz"))
    shutil.copy(os.path.join(WEB, "manifest.webmanifest"), site)
    draw_icons(site, desktop_build)
    files = sorted(p for p in site_files(site) if p not in NOT_LISTED)
    version = write_worker(site, files)
    everything = files + ["sw.js"]
    raw = sum(os.path.getsize(os.path.join(site, p)) for p in everything)
    packed = compress(site, everything)
    print("web: finished %s: %d files, %.2f MB, %.2f MB gzipped, cache %s" %
          (os.path.relpath(site, ROOT), len(everything), raw / 1e6, packed / 1e6, version))


if __name__ == "__main__":
    main()
