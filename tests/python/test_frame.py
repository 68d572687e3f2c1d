# Charts from columns go through the data import exactly as the same data in a CSV file does.
import datetime
import json

import numpy
import pandas
import pytest

import kdx
from conftest import EXAMPLES, SOURCE, kdx as run_kdx, rendered

DATA_FILES = [EXAMPLES / "prices.csv", SOURCE / "bench" / "bars20.csv", SOURCE / "bench" / "bars200.csv"]


def imported(tmp_path, csv, *flags):
    """The chart file kdx import writes for a CSV file."""
    out = tmp_path / "imported.json"
    run_kdx("import", csv, "-o", out, "-q", *flags)
    return json.loads(out.read_text(encoding="utf-8"))


# A data file's chart is titled by the file's name, which a frame does not have: both are given one.
TITLE = "Same data"


@pytest.mark.parametrize("csv", DATA_FILES, ids=lambda p: p.name)
def test_a_frame_read_from_a_csv_file_makes_the_chart_of_the_file(csv, tmp_path):
    chart = kdx.Chart.from_frame(pandas.read_csv(csv), title=TITLE)
    assert chart.to_dict() == imported(tmp_path, csv, "--title", TITLE)
    assert chart.to_png() == rendered(tmp_path, csv, ".png", {"title": TITLE})


def test_computed_values_make_the_chart_of_the_csv_file_pandas_writes(tmp_path):
    # Values with long binary tails and of several magnitudes, as computations give them.
    n = numpy.arange(12)
    low = n * 0.1 + 0.2 - 3.0
    frame = pandas.DataFrame({"position": n * 3, "low": low, "high": low + 1 / 3 + n,
                              "close": numpy.float32(low + 0.25), "label": [f"n{i}" for i in n]})
    csv = tmp_path / "computed.csv"
    frame.to_csv(csv, index=False)
    chart = kdx.Chart.from_frame(frame, title=TITLE)
    assert chart.to_dict() == imported(tmp_path, csv, "--title", TITLE)


def test_every_shape_of_columns_makes_the_same_chart():
    frame = pandas.read_csv(EXAMPLES / "prices.csv")
    want = kdx.Chart.from_frame(frame).to_dict()
    columns = {name: list(frame[name]) for name in frame.columns}
    assert kdx.Chart.from_frame(columns).to_dict() == want
    assert kdx.Chart.from_frame(list(columns.items())).to_dict() == want
    # A named index is a column too.
    assert kdx.Chart.from_frame(frame.set_index("category")).to_dict() == want
    # Columns in another order find the same roles.
    assert kdx.Chart.from_frame(frame[frame.columns[::-1]]).to_dict() == want


@pytest.mark.parametrize("values,want", [
    (pandas.to_datetime(["2024-01-05", "2024-02-29"]), ["2024-01-05", "2024-02-29"]),
    (pandas.to_datetime(["2024-01-05 10:30", "2024-02-29"]), ["2024-01-05T10:30:00", "2024-02-29T00:00:00"]),
    ([datetime.date(1999, 12, 31), None], ["1999-12-31", ""]),
    (numpy.array(["2024-01-05", "NaT"], dtype="datetime64[D]"), ["2024-01-05", ""]),
    (numpy.array(["2024-01-05T10:30:15.25", "2024-01-06"], dtype="datetime64[ns]"),
     ["2024-01-05T10:30:15.250000", "2024-01-06T00:00:00"]),
    ([0.1 + 0.2, float("nan")], ["0.30000000000000004", ""]),
    ([numpy.float32(0.1), numpy.int64(7)], ["0.1", "7"]),
    (pandas.Series(numpy.float32([0.1, -2.55])), ["0.1", "-2.55"]),
], ids=["dates", "times", "date objects", "numpy dates", "numpy times", "floats", "numpy scalars", "float32 column"])
def test_cells_are_iso_dates_and_shortest_numbers(values, want):
    chart = kdx.Chart.from_frame({"low": [1, 2], "high": [3, 4], "description": values})
    assert [b.description for b in chart.bars] == want


def test_a_bad_cell_is_named_by_row_and_column_as_in_a_file():
    with pytest.raises(ValueError, match=r"^frame: row 3, column 'low': 'x' is not a decimal number$"):
        kdx.Chart.from_frame({"category": ["a", "b"], "low": [1.5, "x"], "high": [2, 3]})


@pytest.mark.parametrize("frame,error,message", [
    ({"low": [1, 2], "high": [3]}, ValueError, r"^frame: the columns differ in length: 'low' 2, 'high' 1$"),
    ("low,high\n1,2\n", TypeError, r"not str$"),
    ({"low": "12", "high": [3]}, TypeError, r"^column 'low' must be a sequence of values, not str$"),
    ([("low", [1]), ("high",)], TypeError, r"sequence of \(name, values\)$"),
    (42, TypeError, r"not int$"),
], ids=["lengths", "text", "text column", "pair", "number"])
def test_what_is_not_columns_is_refused(frame, error, message):
    with pytest.raises(error, match=message):
        kdx.Chart.from_frame(frame)


def test_an_unknown_keyword_is_refused():
    with pytest.raises(TypeError, match=r"unexpected keyword argument 'colour'"):
        kdx.Chart.from_frame({"low": [1], "high": [2]}, colour="red")


def daily_prices(days, newest_first=True):
    """A daily price series with extra columns, as price files come."""
    start = datetime.date(2019, 1, 1)
    rng = numpy.random.default_rng(7)
    close = 100 + numpy.cumsum(rng.normal(0, 1, days))
    open_ = close + rng.normal(0, 0.5, days)
    frame = pandas.DataFrame({
        "Date": [start + datetime.timedelta(days=i) for i in range(days)],
        "Open": open_.round(2), "High": (numpy.maximum(open_, close) + 1).round(2),
        "Low": (numpy.minimum(open_, close) - 1).round(2), "Close": close.round(2),
        "Volume": rng.integers(1000, 9000, days)})
    return frame.iloc[::-1].reset_index(drop=True) if newest_first else frame


def weather(days):
    start = datetime.date(2012, 1, 1)
    t = numpy.arange(days)
    return pandas.DataFrame({"date": [start + datetime.timedelta(days=int(i)) for i in t],
                             "temp_max": (15 + 10 * numpy.sin(t / 58.0)).round(1),
                             "temp_min": (5 + 10 * numpy.sin(t / 58.0)).round(1),
                             "wind": (t % 7).astype(float)})


@pytest.mark.parametrize("make,options,flags", [
    (lambda: daily_prices(65), {}, []),
    (lambda: daily_prices(65), {"rise_color": "off", "title": "Prices"}, ["--rise-color", "off", "--title", "Prices"]),
    (lambda: daily_prices(1000), {"every": "month"}, ["--every", "month"]),
    (lambda: daily_prices(1000), {"last": 100, "y_title": "USD"}, ["--last", "100", "--y-title", "USD"]),
    (lambda: daily_prices(1000), {"rows": "10:120", "every": 5}, ["--rows", "10:120", "--every", "5"]),
    (lambda: weather(1461), {"low": "temp_min", "high": "temp_max"}, ["--low", "temp_min", "--high", "temp_max"]),
    (lambda: weather(300), {"x": "date", "low": "temp_min", "high": "temp_max", "every": "week",
                            "x_title": "Week", "subtitle": ""},
     ["--x", "date", "--low", "temp_min", "--high", "temp_max", "--every", "week", "--x-title", "Week", "--subtitle", ""]),
], ids=["prices", "one colour", "by month", "last rows", "groups of rows", "weather", "by week"])
def test_options_make_the_chart_kdx_import_makes_with_the_same_flags(make, options, flags, tmp_path):
    frame = make()
    csv = tmp_path / "data.csv"
    frame.to_csv(csv, index=False)
    if "title" not in options:
        options, flags = {**options, "title": TITLE}, [*flags, "--title", TITLE]
    assert kdx.Chart.from_frame(frame, **options).to_dict() == imported(tmp_path, csv, *flags)
    # The file itself loaded with the same options draws as kdx render draws it.
    out = tmp_path / "rendered.png"
    run_kdx("render", csv, out, "-q", *flags)
    assert kdx.Chart.load(csv, **options).to_png() == out.read_bytes()


def test_a_date_index_is_the_date_column():
    frame = daily_prices(65)
    assert kdx.Chart.from_frame(frame.set_index("Date")).to_dict() == kdx.Chart.from_frame(frame).to_dict()


def test_what_the_import_did_is_logged(caplog, tmp_path):
    frame = daily_prices(1000)
    with caplog.at_level("INFO", logger="kdx"):
        kdx.Chart.from_frame(frame, every="month")
    said = ["1000 rows, one bar a month: 33 bars.", "Columns not used: Volume."]
    assert [r.getMessage() for r in caplog.records] == said
    caplog.clear()
    frame.to_csv(tmp_path / "prices.tsv", sep="\t", index=False)
    with caplog.at_level("INFO", logger="kdx"):
        kdx.Chart.load(tmp_path / "prices.tsv", every="month")
        kdx.Chart.load(EXAMPLES / "twenty_bars.json")
    assert [r.getMessage() for r in caplog.records] == said


@pytest.mark.parametrize("options,error,message", [
    ({"every": "fortnight"}, ValueError, r"^every: 'fortnight' is none of day, week, month, quarter, year or a count of rows$"),
    ({"last": "100"}, TypeError, r"^from_frame\(\): last must be an integer, not str$"),
    ({"rise_color": "mauve"}, ValueError, r"^rise_color: 'mauve' is not a colour"),
    ({"low": "nosuch"}, ValueError, r"nosuch"),
    ({"separator": ";"}, TypeError, r"unexpected keyword argument 'separator'"),
    ({"colour": "red"}, TypeError, r"unexpected keyword argument 'colour'"),
], ids=lambda v: str(v))
def test_bad_options_are_refused_with_their_keyword(options, error, message, tmp_path):
    with pytest.raises(error, match=message):
        kdx.Chart.from_frame(daily_prices(65), **options)
    if "separator" in options:
        return
    csv = tmp_path / "prices.csv"
    daily_prices(65).to_csv(csv, index=False)
    with pytest.raises(error, match=message.replace("from_frame", "load")):
        kdx.Chart.load(csv, **options)


def test_a_file_takes_its_separator():
    csv = EXAMPLES / "prices.csv"
    with pytest.raises(ValueError, match=r"separator: ';;' is not comma, tab, semicolon or one character$"):
        kdx.Chart.load(csv, separator=";;")
    assert kdx.Chart.load(csv, separator="comma").to_dict() == kdx.Chart.load(csv).to_dict()
