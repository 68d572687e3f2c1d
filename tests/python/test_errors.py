# Faults as Python exceptions: the library's refusals as kdx.ChartError with its message and
# status, values that cannot be as ValueError, arguments of the wrong type as TypeError, outputs
# that cannot be written as OSError; the exact texts of the front end.
import os

import pytest

import kdx
from conftest import EXAMPLES

ONE_BAR = {"bars": [{"low": 10, "high": 40, "open": 20, "close": 30}]}


@pytest.mark.parametrize("change,status,message", [
    ({"axisH": {"maximum": 0, "minimum": 0}}, 3, "Invalid X axis Begin,Left or Right values"),
    ({"axisV": {"maximum": 5, "minimum": 5}}, 3, "Invalid Y axis Begin,Left or Right values"),
    ({"marginLeft": 140, "marginRight": 140}, 3, "X margins too large"),
    ({"bars": [{"low": 50, "high": 10}]}, 8, "High Value Must be Larger than Low Value, Bar# 1"),
    ({"bars": [{"low": 10, "high": 50, "open": 60}]}, 8, "Open Value Must be between Low and High Values, Bar# 1"),
], ids=["x axis", "y axis", "margins", "low above high", "open outside"])
@pytest.mark.parametrize("format", ["png", "wmf", "pdf", "svg"])
def test_a_chart_the_library_refuses_is_a_chart_error_with_its_status(change, status, message, format):
    chart = kdx.Chart.from_dict({**ONE_BAR, **change})
    with pytest.raises(kdx.ChartError) as caught:
        chart.render(format)
    assert caught.value.status == status
    assert str(caught.value) == f"the chart cannot be drawn: {message} (SHOWKDX status {status}); nothing written"


def test_more_bars_than_a_chart_draws_is_refused_before_the_library_is_asked():
    bar = ONE_BAR["bars"][0]
    chart = kdx.Chart.from_dict({"bars": [bar] * 201})
    with pytest.raises(kdx.ChartError, match=r"^the chart has 201 bars, more than the 200 a chart can draw$") as caught:
        chart.to_png()
    assert caught.value.status == 0


@pytest.mark.parametrize("call,error,message", [
    (lambda c: c.to_png(width="800"), TypeError, r"^to_png\(\): width must be an integer, not str$"),
    (lambda c: c.to_png(width=800.0), TypeError, r"^to_png\(\): width must be an integer, not float$"),
    (lambda c: c.to_png(width=True), TypeError, r"^to_png\(\): width must be an integer, not bool$"),
    (lambda c: c.to_pdf(paper=4), TypeError, r"^to_pdf\(\): paper must be a string, not int$"),
    (lambda c: c.to_png(colour=1), TypeError, r"^to_png\(\) got an unexpected keyword argument 'colour'$"),
    (lambda c: c.to_png(width=5), ValueError, r"^width of a PNG picture is in pixels, 16\.\.8000, not 5$"),
    (lambda c: c.to_png(dpi=100, width=200), ValueError, r"^give dpi, or width and height, not both$"),
    (lambda c: c.to_png(paper="a4"), ValueError, r"^paper is for PDF and SVG pages; a PNG picture has no paper$"),
    (lambda c: c.to_png(hit_map="map.json"), ValueError, r"^hit_map writes a file beside a picture written to a file$"),
    (lambda c: c.to_wmf(dpi=300), ValueError, r"^dpi is for PNG and HTML pictures; a WMF file is sized in millimetres with width$"),
    (lambda c: c.to_pdf(paper="a9"), ValueError, r"^unknown paper 'a9' for paper; use a3, a4, a5, letter, legal"),
    (lambda c: c.render("gif"), ValueError, r"^unknown format 'gif'; use png, wmf, pdf, svg, html$"),
    (lambda c: c.locate(1.5, 2), TypeError, r"^locate\(\): x must be an integer pixel, not float$"),
    (lambda c: c.save("chart.gif"), ValueError, r"^cannot tell the format of chart.gif by its extension"),
    (lambda c: c.save("chart.json", width=100), TypeError, r"takes no output options, got width$"),
], ids=lambda v: getattr(v, "__name__", str(v)))
def test_bad_arguments(call, error, message):
    chart = kdx.Chart.from_dict(ONE_BAR)
    with pytest.raises(error, match=message):
        call(chart)


@pytest.mark.parametrize("field,value,error,message", [
    ("widthMM", 40000, ValueError, r"^chart: key 'widthMM': 40000 is outside -32768\.\.32767$"),
    ("widthMM", 1.5, TypeError, r"^widthMM takes an integer, not float$"),
    ("widthMM", "150", TypeError, r"^widthMM takes an integer, not str$"),
    ("widthMM", True, TypeError, r"^widthMM takes an integer, not bool$"),
    ("chartBackColor", "mauve", ValueError, r"^chart: key 'chartBackColor': \"mauve\" is not a colour"),
    ("chartBackColor", 0x1000000, ValueError, r"^chart: key 'chartBackColor': 16777216 is outside 0\.\.16777215$"),
    ("chartBackColor", [255, 0, 0], TypeError, r"^chartBackColor takes a colour"),
    ("mainTitle", "Prices", TypeError, r"^mainTitle takes a mapping of its fields, not str$"),
    ("frobnicate", 1, AttributeError, r"^the chart has no field 'frobnicate'$"),
    ("bars", [], AttributeError, r"^the chart has no field 'bars'$"),
    ("barCount", 3, AttributeError, r"^the chart has no field 'barCount'$"),
], ids=lambda v: str(v))
def test_bad_header_values(field, value, error, message):
    chart = kdx.Chart.from_dict(ONE_BAR)
    before = chart.to_dict()
    with pytest.raises(error, match=message):
        setattr(chart, field, value)
    assert chart.to_dict() == before


@pytest.mark.parametrize("set,error,message", [
    (lambda c: setattr(c.bars[0], "high", 99999), ValueError, r"^chart: key 'bars\[0\]\.high': 99999 is outside"),
    (lambda c: setattr(c.bars[0], "frontBrush", {"style": "dotted"}), ValueError,
     r"^chart: key 'bars\[0\]\.frontBrush\.style': \"dotted\" is none of solid, hollow, hatched$"),
    (lambda c: setattr(c.bars[0], "frontBrush", {"shade": 1}), ValueError,
     r"^chart: key 'bars\[0\]\.frontBrush\.shade': no such field$"),
    (lambda c: setattr(c.bars[0], "description", 7), TypeError, r"^description takes a string, not int$"),
    (lambda c: setattr(c.mainTitle, "text", "x" * 60), ValueError,
     r"^chart: key 'mainTitle\.text': text of 60 characters is longer than 59$"),
    (lambda c: setattr(c.mainTitle, "text", "a\0b"), ValueError, r"^chart: key 'mainTitle\.text': a text cannot hold NUL$"),
    (lambda c: setattr(c.mainTitle, "text", "Ωmega"), ValueError,
     r"^chart: key 'mainTitle\.text': 'Ω' \(U\+03A9\) is not in the Windows-1252 code page$"),
    (lambda c: setattr(c.axisV, "nosuch", 1), AttributeError, r"^axisV has no field 'nosuch'$"),
    (lambda c: c.bars[0].nosuch, AttributeError, r"^bars\[0\] has no field 'nosuch'$"),
    (lambda c: c.bars[1], IndexError, r"^bar index 1 out of range: the chart has 1 bar$"),
    (lambda c: c.bars["0"], TypeError, r"^indices must be integers or slices, not str$"),
], ids=lambda v: getattr(v, "__name__", str(v)))
def test_bad_record_values(set, error, message):
    chart = kdx.Chart.from_dict(ONE_BAR)
    before = chart.to_dict()
    with pytest.raises(error, match=message):
        set(chart)
    assert chart.to_dict() == before


@pytest.mark.parametrize("make,error,message", [
    (lambda: kdx.Chart.load("/nonexistent/chart.json"), ValueError,
     r"^cannot open chart file /nonexistent/chart.json: No such file or directory$"),
    (lambda: kdx.Chart.load(EXAMPLES / "twenty_bars.png"), ValueError, r"is a picture \(\.png\), not a chart or data file$"),
    (lambda: kdx.Chart.load(42), TypeError, r"expected str, bytes or os.PathLike object, not int"),
    (lambda: kdx.Chart.from_dict([1, 2]), TypeError, r"^from_dict\(\) takes a mapping in the chart file's format, not list$"),
    (lambda: kdx.Chart.from_dict({"nosuch": 1}), ValueError, r"^chart: key 'nosuch': no such field$"),
    (lambda: kdx.Chart.from_dict({"widthMM": 1.5}), ValueError, r"^chart: key 'widthMM': expected an integer, got the number 1\.5$"),
    (lambda: kdx.Chart.from_dict({"bars": [{"low": float("nan")}]}), ValueError, r"^chart: Out of range float values"),
    (lambda: kdx.Chart.from_dict({"bars": [{"low": object()}]}), TypeError, r"is not JSON serializable$"),
    (lambda: kdx.Chart(), TypeError, r"^make a chart with Chart.load, Chart.from_dict or Chart.from_frame$"),
], ids=lambda v: getattr(v, "__name__", str(v)))
def test_bad_inputs(make, error, message):
    with pytest.raises(error, match=message):
        make()


def test_an_output_that_cannot_be_written_is_an_os_error_with_its_cause(tmp_path):
    chart = kdx.Chart.from_dict(ONE_BAR)
    with pytest.raises(OSError, match=r": No such file or directory$"):
        chart.save(tmp_path / "missing" / "chart.png")
    (tmp_path / "folder.png").mkdir()
    with pytest.raises(OSError, match=r"^cannot write .*folder.png: not a regular file$"):
        chart.save(tmp_path / "folder.png")
    with pytest.raises(OSError, match=r": No such file or directory$"):
        chart.save(tmp_path / "missing" / "chart.json")
    assert os.listdir(tmp_path) == ["folder.png"]
