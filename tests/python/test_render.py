# The module draws what kdx draws: the same bytes for every example, format and option, the
# same located bars, and the chart file's fields as attributes.
import html
import json
import os
import re
import struct

import pytest

import kdx
from conftest import EXAMPLE_INPUTS, kdx as run_kdx, rendered

# Each format with a few of its options, as keywords and as the command's flags alike.
OUTPUTS = [
    ("png", {}),
    ("png", {"width": 800}),
    ("png", {"width": 300, "height": 500}),
    ("png", {"dpi": 150}),
    ("wmf", {}),
    ("wmf", {"width": 90}),
    ("pdf", {}),
    ("pdf", {"paper": "a4-landscape"}),
    ("svg", {}),
    ("svg", {"width": 120, "paper": "letter"}),
    ("html", {}),
    ("html", {"width": 700}),
]
# Every other format the front end draws, with its defaults.
OUTPUTS += [(format, {}) for format in kdx.FORMATS if format not in {f for f, _ in OUTPUTS}]


@pytest.mark.parametrize("format,options", OUTPUTS, ids=lambda v: str(v))
def test_bytes_equal_kdx_render(example, format, options, tmp_path):
    chart = kdx.Chart.load(example)
    want = rendered(tmp_path, example, f".{format}", options)
    assert chart.render(format, **options) == want
    assert getattr(chart, f"to_{format}")(**options) == want


@pytest.mark.parametrize("format,options", OUTPUTS[::3], ids=lambda v: str(v))
def test_save_writes_what_kdx_render_writes(example, format, options, tmp_path):
    chart = kdx.Chart.load(example)
    out = tmp_path / f"saved.{format}"
    chart.save(out, **options)
    assert out.read_bytes() == rendered(tmp_path, example, f".{format}", options)


def test_a_refused_chart_leaves_the_old_file_whole_and_nothing_beside_it(tmp_path):
    out = tmp_path / "chart.png"
    out.write_bytes(b"the old picture")
    chart = kdx.Chart.load(EXAMPLE_INPUTS[0])
    chart.axisH.maximum = chart.axisH.minimum
    with pytest.raises(kdx.ChartError):
        chart.save(out)
    assert out.read_bytes() == b"the old picture"
    assert os.listdir(tmp_path) == ["chart.png"]


def test_save_as_chart_file_reads_back_as_the_same_chart(example, tmp_path):
    chart = kdx.Chart.load(example)
    chart.mainTitle.text = "Saved"
    out = tmp_path / "chart.json"
    chart.save(out)
    again = kdx.Chart.load(out)
    assert again.to_dict() == chart.to_dict()
    assert again.to_png() == chart.to_png()


@pytest.mark.parametrize("options", [{}, {"width": 900}], ids=str)
def test_locate_finds_what_kdx_locate_finds(example, options):
    chart = kdx.Chart.load(example)
    width, height = struct.unpack(">II", chart.to_png(**options)[16:24])
    flags = [f for name, value in options.items() for f in (f"--{name}", value)]
    # A grid over the picture and beyond its edges: hits on many bars, and misses.
    found = set()
    for x in range(-10, width + 10, width // 9):
        for y in range(-10, height + 10, height // 9):
            want = int(run_kdx("locate", example, x, y, *flags).stdout.split()[-1])
            got = chart.locate(x, y, **options)
            assert got == (None if want < 0 else want), (x, y)
            found.add(got)
    assert None in found and len(found) >= 2


def test_fields_read_as_the_chart_file_writes_them(example):
    chart = kdx.Chart.load(example)
    d = chart.to_dict()
    for name, value in d.items():
        if name in ("bars", "legends", "labels"):
            continue
        got = getattr(chart, name)
        assert (got.to_dict() if hasattr(got, "to_dict") else got) == value, name
    assert [b.to_dict() for b in chart.bars] == d["bars"]
    assert [entry.to_dict() for entry in chart.legends] == d["legends"]


def test_fields_written_one_by_one_make_the_same_chart(example):
    # Every field of the example set through attributes on a chart of defaults.
    want = kdx.Chart.load(example)
    d = want.to_dict()
    chart = kdx.Chart.from_dict({"bars": [{}] * len(d["bars"]), "legends": [{}] * len(d["legends"]),
                                 "labels": d.get("labels", {})})
    for name, value in d.items():
        if name not in ("bars", "legends", "labels"):
            setattr(chart, name, value)
    for records, key in ((chart.bars, "bars"), (chart.legends, "legends")):
        for record, values in zip(records, d[key]):
            for name, value in values.items():
                setattr(record, name, value)
    assert chart.to_dict() == d
    assert chart.to_png() == want.to_png()


def test_from_dict_of_to_dict_is_the_same_chart(example):
    chart = kdx.Chart.load(example)
    again = kdx.Chart.from_dict(chart.to_dict())
    assert again.to_dict() == chart.to_dict()
    assert again.to_pdf() == chart.to_pdf()


def test_from_dict_reads_the_file_as_load_does(tmp_path):
    path = EXAMPLE_INPUTS[0]
    with open(path, encoding="utf-8") as f:
        assert kdx.Chart.from_dict(json.load(f)).to_dict() == kdx.Chart.load(path).to_dict()


@pytest.mark.parametrize("path,value,want", [
    ("widthMM", 120, 120),
    ("chartBackColor", "red", "#FF0000"),
    ("chartBackColor", 0x00FF8040, "#4080FF"),
    ("mainTitle.text", "Prix en é", "Prix en é"),
    ("subTitle.text", "Coût: 5 €", "Coût: 5 €"),
    ("axisV.title", "", ""),
    ("axisH.maximum", -5, -5),
    ("bars[1].frontBrush", {"color": "#123456"}, {"style": 0, "color": "#123456", "hatch": 0}),
    ("bars[-1].description", "last", "last"),
    ("legends[0].text", "Series", "Series"),
], ids=lambda v: str(v))
def test_a_field_set_reads_back_as_the_file_would_hold_it(path, value, want):
    chart = kdx.Chart.from_dict({"bars": [{}, {}, {}], "legends": [{}]})
    record, name = _resolve(chart, path)
    setattr(record, name, value)
    assert getattr(record, name) == want
    # The other fields of a brush given in part stay as they were.
    if name == "frontBrush":
        assert chart.bars[0].frontBrush["color"] != "#123456"


def _resolve(chart, path):
    *parents, name = path.split(".")
    record = chart
    for part in parents:
        if "[" in part:
            key, index = part[:-1].split("[")
            record = getattr(record, key)[int(index)]
        else:
            record = getattr(record, part)
    return record, name


def test_the_chart_shows_itself_as_its_png_and_its_page_in_a_notebook():
    chart = kdx.Chart.load(EXAMPLE_INPUTS[0])
    assert chart._repr_png_() == chart.to_png()
    # The page in a frame whose script cannot reach the notebook's page.
    frame = re.fullmatch(r'<iframe srcdoc="([^"]*)" width="[0-9]+" height="[0-9]+" style="border:0" '
                         r'scrolling="no" sandbox="allow-scripts"></iframe>', chart._repr_html_())
    assert frame and html.unescape(frame.group(1)).encode("utf-8") == chart.to_html()


def test_a_saved_picture_has_the_hit_map_kdx_render_writes_beside_it(example, tmp_path):
    chart = kdx.Chart.load(example)
    chart.save(tmp_path / "chart.png", hit_map=str(tmp_path / "chart.json"))
    run_kdx("render", example, tmp_path / "want.png", "--hit-map", tmp_path / "want.json", "-q")
    assert (tmp_path / "chart.json").read_bytes() == (tmp_path / "want.json").read_bytes()
    assert (tmp_path / "chart.png").read_bytes() == (tmp_path / "want.png").read_bytes()


def test_records_are_sequences():
    chart = kdx.Chart.from_dict({"bars": [{"low": i} for i in range(4)]})
    assert len(chart.bars) == 4 and len(chart.legends) == 0
    assert [b.low for b in chart.bars[1:3]] == [1, 2]
    assert chart.bars[-1].low == 3
    with pytest.raises(IndexError):
        chart.bars[4]
    with pytest.raises(IndexError):
        chart.legends[0]
