#!/usr/bin/env python3
"""The hit map's JSON Schema and kdx agree: every map kdx writes, for every example and format,
is valid; every map of a table of faults is refused by both the schema and kdx locate --hit-map.
Usage: hit_map_schema_test.py KDX SOURCE_DIR. Exits 77 (skipped) without the jsonschema module."""
import json
import os
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("SKIP: the Python module jsonschema is missing (tools/setup.sh installs python3-jsonschema)")
    sys.exit(77)

kdx, src = sys.argv[1], sys.argv[2]
schema = json.load(open(os.path.join(src, "docs", "hit-map.schema.json")))
jsonschema.Draft7Validator.check_schema(schema)
validator = jsonschema.Draft7Validator(schema)
work = tempfile.mkdtemp(prefix="kdx_hitmap_")
failures = []

examples = sorted(f for f in os.listdir(os.path.join(src, "examples")) if f.endswith(".json"))
written = 0
for example in examples:
    for fmt, extra in (("png", []), ("html", []), ("svg", []), ("svg", ["--paper", "a4"]), ("pdf", []), ("wmf", [])):
        out = os.path.join(work, "picture." + fmt)
        hit_map = os.path.join(work, "picture.json")
        done = subprocess.run([kdx, "render", os.path.join(src, "examples", example), out, "--hit-map", hit_map, *extra],
                              capture_output=True, text=True)
        if done.returncode != 0:
            failures.append("%s to %s: %s" % (example, fmt, done.stderr.strip()))
            continue
        document = json.load(open(hit_map))
        errors = [e.message for e in validator.iter_errors(document)]
        if errors:
            failures.append("%s to %s: the map kdx wrote is not valid: %s" % (example, fmt, errors[:3]))
        if document.get("format") != fmt:
            failures.append("%s to %s: the map says format %r" % (example, fmt, document.get("format")))
        written += 1

polygon = {"bar": 0, "shape": "polygon", "points": [[0, 0], [10, 0], [10, 10], [0, 10]]}
faults = [
    ("not an object", []),
    ("another version", {"kdxHitMap": 2, "entries": []}),
    ("no entries", {"kdxHitMap": 1}),
    ("a shape of its own", {"kdxHitMap": 1, "entries": [dict(polygon, shape="star")]}),
    ("five points", {"kdxHitMap": 1, "entries": [dict(polygon, points=[[0, 0]] * 5)]}),
    ("a polygon without points", {"kdxHitMap": 1, "entries": [{"bar": 0, "shape": "polygon"}]}),
    ("a rectangle without its box", {"kdxHitMap": 1, "entries": [{"bar": 0, "shape": "rectangle"}]}),
    ("a coordinate beyond 16 bits", {"kdxHitMap": 1, "entries": [dict(polygon, points=[[0, 40000]])]}),
    ("a point of three numbers", {"kdxHitMap": 1, "entries": [dict(polygon, points=[[0, 0, 0]])]}),
    ("a bar that is text", {"kdxHitMap": 1, "entries": [dict(polygon, bar="3")]}),
    ("more entries than a drawing makes", {"kdxHitMap": 1, "entries": [polygon] * 2401}),
]
for name, document in faults:
    path = os.path.join(work, "fault.json")
    with open(path, "w") as f:
        json.dump(document, f)
    if validator.is_valid(document):
        failures.append("%s: the schema accepts it" % name)
    done = subprocess.run([kdx, "locate", "--hit-map", path, "5", "5"], capture_output=True, text=True)
    if done.returncode == 0 or "fault.json" not in done.stderr:
        failures.append("%s: kdx locate --hit-map did not refuse it naming the file (%d, %r)"
                        % (name, done.returncode, done.stderr.strip()))

# A good map by hand: the rectangle drawn last wins over the polygon beneath it.
good = {"kdxHitMap": 1, "entries": [polygon, {"bar": 7, "shape": "rectangle", "box": [5, 5, 20, 20]}]}
path = os.path.join(work, "good.json")
with open(path, "w") as f:
    json.dump(good, f)
for x, y, want in ((2, 2, 0), (6, 6, 7), (19, 19, 7), (20, 20, -1), (30, 2, -1)):
    done = subprocess.run([kdx, "locate", "--hit-map", path, str(x), str(y)], capture_output=True, text=True)
    if done.stdout.strip() != str(want):
        failures.append("(%d, %d) of a map by hand: %r, not %d" % (x, y, done.stdout.strip(), want))

for f in failures:
    print("FAIL: " + f)
print("%d maps written and checked, %d faults refused" % (written, len(faults)))
sys.exit(1 if failures else 0)
