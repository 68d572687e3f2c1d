#!/usr/bin/env python3
"""The chart file's JSON Schema and the reader agree: every example and every file kdx writes is
valid and read; every file of a table of faults is refused by both.
Usage: schema_test.py KDX SOURCE_DIR. Exits 77 (skipped) without the jsonschema module."""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("SKIP: the Python module jsonschema is missing (tools/setup.sh installs python3-jsonschema)")
    sys.exit(77)

kdx, src = sys.argv[1], sys.argv[2]
schema = json.load(open(os.path.join(src, "docs", "chart.schema.json")))
jsonschema.Draft7Validator.check_schema(schema)
validator = jsonschema.Draft7Validator(schema)
work = tempfile.mkdtemp()
failures = []


def reader_accepts(text):
    path = os.path.join(work, "chart.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    run = subprocess.run([kdx, "print", path], capture_output=True, text=True)
    return run.returncode == 0, run.stderr.strip()


def schema_errors(text):
    return [e.message for e in validator.iter_errors(json.loads(text))]


def expect_good(name, text):
    errors = schema_errors(text)
    ok, message = reader_accepts(text)
    if errors:
        failures.append(f"{name}: the schema refuses it: {errors[0]}")
    if not ok:
        failures.append(f"{name}: the reader refuses it: {message}")


good = {os.path.relpath(p, src): open(p, encoding="utf-8").read()
        for p in sorted(glob.glob(os.path.join(src, "examples", "*.json")))}
if not good:
    failures.append("no chart files under examples/")
# The example of the format reference.
doc = open(os.path.join(src, "docs", "chart-file.md"), encoding="utf-8").read()
blocks = re.findall(r"```json\n(.*?)```", doc, re.S)
if not blocks:
    failures.append("docs/chart-file.md has no JSON example")
for i, block in enumerate(blocks):
    good[f"docs/chart-file.md example {i + 1}"] = block
# What kdx itself writes.
for args, name in ((["new", "-"], "kdx new"), (["new", "-", "--all"], "kdx new --all")):
    good[name] = subprocess.run([kdx, *args], capture_output=True, text=True, check=True).stdout
data = os.path.join(work, "week.csv")
with open(data, "w") as f:
    f.write("category,low,high,open,close,color,description\nMon,11.8,42.0,35.5,29.5,teal,start\nTue,42.4,85.3,,,#C33,\n")
good["kdx import"] = subprocess.run([kdx, "import", data, "-o", "-"], capture_output=True, text=True, check=True).stdout
good["names and labels"] = json.dumps({
    "$schema": "chart.schema.json", "chartBackColor": "White", "barBackColor": "#ccE", "legendBoxColor": 255,
    "axisH": {"lineColor": "0x00FF0000"},
    "bars": [{"frontBrush": {"style": "hatched", "hatch": "diagcross", "color": "navy"}, "sideBrush": {"style": 0}}],
    "labels": {"axisH": {"texts": {"0": "Mon", "-10": "Sun"}}, "axisV": {"decimals": -2}}})
good["code page and time axis"] = json.dumps({
    "mainTitle": {"text": "Caf\u00e9 \u20ac \u201cquoted\u201d \u0178"},
    "labels": {"axisH": {"time": {"start": "2020-01-01", "unitsPerMonth": 310, "format": "%b %Y"}},
               "axisV": {"decimals": 2, "exponent": -6}}})
dated = os.path.join(work, "dated.csv")
with open(dated, "w") as f:
    f.write("date,low,high\n2020-04-13,1,2\n2020-04-14T10:30:00,1,3\n")
good["kdx import of dates"] = subprocess.run([kdx, "import", dated, "-o", "-"], capture_output=True, text=True,
                                             check=True).stdout
for name, text in good.items():
    expect_good(name, text)

bad = [
    '{"widthMM": 40000}',
    '{"widthMM": "wide"}',
    '{"widthMM": null}',
    '{"titel": 1}',
    '{"axisH": {"titel": "x"}}',
    '{"hdc": 5}',
    '{"barCount": 3}',
    '{"positions": 0}',
    '{"labelCallback": 0}',
    '{"chartBackColor": "rouge"}',
    '{"chartBackColor": "#12345"}',
    '{"chartBackColor": "#GG0000"}',
    '{"chartBackColor": 16777216}',
    '{"chartBackColor": -1}',
    '{"chartBackColor": "0x01000000"}',
    '{"chartBackColor": [255, 0, 0]}',
    '{"bars": [{"low": "x"}]}',
    '{"bars": [{"frontBrush": {"hatch": 6}}]}',
    '{"bars": [{"frontBrush": {"style": "dotted"}}]}',
    '{"bars": [{"frontBrush": {"pattern": 1}}]}',
    '{"bars": [{"frontBrush": "red"}]}',
    '{"bars": [{"description": "' + "d" * 30 + '"}]}',
    '{"mainTitle": {"text": "' + "t" * 60 + '"}}',
    '{"mainTitle": {"font": 3}}',
    '{"fontName": "\u0109u"}',
    '{"fontName": "\u0081"}',
    '{"labels": {"axisH": {"time": {"start": "2020-13-01", "secondsPerUnit": 60}}}}',
    '{"labels": {"axisH": {"time": {"start": "2020-01-01"}}}}',
    '{"labels": {"axisV": {"exponent": 31}}}',
    '{"bars": {}}',
    '{"legends": [{"text": 5}]}',
    '{"legends": [{"fillBrush": {"color": "#12"}}]}',
    '[1, 2]',
    '{"labels": {"axisX": {}}}',
    '{"labels": {"axisV": {"decimals": 9}}}',
    '{"labels": {"axisV": {"unit": "kg"}}}',
    '{"labels": {"axisH": {"texts": {"1": "twenty characters xx"}}}}',
    '{"labels": {"axisH": {"texts": {"x": "a"}}}}',
    '{"labels": {"axisH": {"texts": {"1": 2}}}}',
    '{"bars": [' + ",".join(["{}"] * 482) + "]}",
]
for text in bad:
    name = text if len(text) < 70 else text[:60] + "..."
    errors = schema_errors(text)
    ok, _ = reader_accepts(text)
    if not errors:
        failures.append(f"{name}: the schema accepts it")
    if ok:
        failures.append(f"{name}: the reader accepts it")

for f in failures:
    print("FAIL:", f)
if failures:
    sys.exit(1)
print(f"schema and reader agree on {len(good)} good and {len(bad)} bad files")
