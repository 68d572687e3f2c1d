"""KDX charts from Python: three-dimensional high-low bar charts, drawn by the KDX library.

A chart comes from a chart file, from a dictionary in the chart file's format, or from data::

    import kdx
    chart = kdx.Chart.load("prices.csv")          # a chart file (.json) or a data file (.csv, .tsv)
    chart = kdx.Chart.from_dict({"widthMM": 120, "bars": [{"low": 10, "high": 40}]})
    chart = kdx.Chart.from_frame(frame)           # a pandas data frame, or a mapping of columns

and becomes a picture, the same bytes ``kdx render`` writes with the same options::

    png = chart.to_png(width=800)
    chart.save("prices.pdf", paper="a4")

Every field of the chart file is an attribute, by the file's name: ``chart.widthMM``,
``chart.mainTitle.text``, ``chart.axisV.title``, ``chart.bars[0].low``. In a notebook a chart
shows itself as its PNG.

Errors: ``kdx.ChartError`` when the library refuses to draw a chart (its message and its status
code), ``ValueError`` for a value or a file that cannot be, ``TypeError`` for an argument of the
wrong type, ``OSError`` for an output that cannot be written.

All charts of a process share one KDX task: calls from several threads take turns, and none
holds the interpreter while it draws.
"""

import collections.abc as _abc
import datetime as _datetime
import html as _html
import json as _json
import logging as _logging
import math as _math
import numbers as _numbers
import os as _os
import re as _re
import textwrap as _textwrap

from . import _kdx

_log = _logging.getLogger("kdx")

__all__ = ["Chart", "ChartError", "FORMATS"]
__version__ = _kdx.version


class ChartError(Exception):
    """The library refused to draw the chart.

    ``str(error)`` is the library's own message; ``status`` is the status code ``SHOWKDX``
    returned (2, 3, 4, 5 or 8).
    """

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status


_kdx._set_chart_error(ChartError)

#: The picture formats by name: their file extension, media type and the unit of width=.
FORMATS = {name: (extension, media, unit) for name, extension, media, unit in _kdx.formats()}
_OUTPUT_OPTIONS = {name: (value, help) for name, value, help in _kdx.output_options()}
_LOAD_OPTIONS = {name.replace("-", "_"): (name, value, help) for name, value, help in _kdx.import_options()}
# A frame's columns are cells already: there is no separator to choose.
_IMPORT_OPTIONS = {keyword: option for keyword, option in _LOAD_OPTIONS.items() if keyword != "separator"}
# Each record's fields as the chart file names them, with their kinds.
_FIELDS = {record: dict(_kdx.fields(record)) for record in ("header", "bar", "legend", "title", "axis")}


def _is_integer(value):
    return isinstance(value, _numbers.Integral) and not isinstance(value, bool)


# What a field of each kind takes, as the chart file does.
_KIND_TAKES = {
    "int": (_is_integer, "an integer"),
    "color": (lambda v: _is_integer(v) or isinstance(v, str), "a colour: '#RRGGBB', a colour name or 0x00BBGGRR"),
    "text": (lambda v: isinstance(v, str), "a string"),
    "brush": (lambda v: isinstance(v, _abc.Mapping), "a mapping of style, color and hatch"),
}


def _json_value(value):
    if _is_integer(value):
        return int(value)
    if isinstance(value, _abc.Mapping):
        return {str(k): _json_value(v) for k, v in value.items()}
    return value


def _options_text(method, given, table):
    """Keyword arguments as the front end's option texts; None is an option not given."""
    out = {}
    for keyword, value in given.items():
        if keyword not in table:
            raise TypeError(f"{method}() got an unexpected keyword argument '{keyword}'")
        if value is None:
            continue
        name, value_name = table[keyword]
        if value_name == "N":
            if not _is_integer(value):
                raise TypeError(f"{method}(): {keyword} must be an integer, not {type(value).__name__}")
            out[name] = str(int(value))
        elif value_name == "PERIOD" and _is_integer(value):
            out[name] = str(int(value))
        elif isinstance(value, str):
            out[name] = value
        else:
            raise TypeError(f"{method}(): {keyword} must be a string, not {type(value).__name__}")
    return out


_OUTPUT_TABLE = {name.replace("-", "_"): (name, value) for name, (value, _) in _OUTPUT_OPTIONS.items()}
_IMPORT_TABLE = {keyword: (name, value) for keyword, (name, value, _) in _IMPORT_OPTIONS.items()}
_LOAD_TABLE = {keyword: (name, value) for keyword, (name, value, _) in _LOAD_OPTIONS.items()}


class _Record:
    """One record of a chart (the header's title or axis, a bar, a legend entry): its fields
    as attributes, by the chart file's names."""

    __slots__ = ("_chart", "_record", "_index", "_inner", "_fields")

    def __init__(self, chart, record, index, inner, fields):
        object.__setattr__(self, "_chart", chart)
        object.__setattr__(self, "_record", record)
        object.__setattr__(self, "_index", index)
        object.__setattr__(self, "_inner", inner)
        object.__setattr__(self, "_fields", fields)

    def __getattr__(self, name):
        kind = self._fields.get(name)
        if kind is None:
            raise AttributeError(f"{self._what()} has no field '{name}'")
        if kind in ("title", "axis"):
            return _Record(self._chart, "header", -1, name, _FIELDS[kind])
        return self._chart._handle.get(self._record, self._index, self._inner, name)

    def __setattr__(self, name, value):
        kind = self._fields.get(name)
        if kind is None:
            raise AttributeError(f"{self._what()} has no field '{name}'")
        if kind in ("title", "axis"):
            inner = getattr(self, name)
            if isinstance(value, _Record):
                value = value.to_dict()
            if not isinstance(value, _abc.Mapping):
                raise TypeError(f"{name} takes a mapping of its fields, not {type(value).__name__}")
            for key, v in value.items():
                setattr(inner, key, v)
            return
        takes, what = _KIND_TAKES[kind]
        if not takes(value):
            raise TypeError(f"{name} takes {what}, not {type(value).__name__}")
        if kind == "brush":
            # A brush given in part keeps the rest of its own.
            value = {**self._chart._handle.get(self._record, self._index, self._inner, name), **value}
        self._chart._handle.set(self._record, self._index, self._inner, name, _json.dumps(_json_value(value)))

    def __dir__(self):
        return list(self._fields) + ["to_dict"]

    def _what(self):
        if self._inner:
            return self._inner
        return {"bar": f"bars[{self._index}]", "legend": f"legends[{self._index}]"}.get(self._record, "the chart")

    def to_dict(self):
        """The record's fields as the chart file writes them."""
        out = {}
        for name, kind in self._fields.items():
            value = getattr(self, name)
            out[name] = value.to_dict() if isinstance(value, _Record) else value
        return out

    def __repr__(self):
        return f"<kdx record {self._what()}: {self.to_dict()!r}>"


class _Records(_abc.Sequence):
    """The chart's bars or legend entries, each a record with its fields as attributes."""

    def __init__(self, chart, record):
        self._chart = chart
        self._record = record

    def __len__(self):
        bars, legends = self._chart._handle.counts()
        return bars if self._record == "bar" else legends

    def __getitem__(self, index):
        if isinstance(index, slice):
            return [self[i] for i in range(*index.indices(len(self)))]
        if not _is_integer(index):
            raise TypeError(f"indices must be integers or slices, not {type(index).__name__}")
        n = len(self)
        i = int(index) + n if index < 0 else int(index)
        if not 0 <= i < n:
            what = "bar" if self._record == "bar" else "legend"
            raise IndexError(f"{what} index {index} out of range: the chart has {n} {what}{'' if n == 1 else 's'}")
        return _Record(self._chart, self._record, i, "", _FIELDS[self._record])

    def __repr__(self):
        return f"<kdx {self._record}s: {len(self)}>"


def _option_doc(table):
    """The options' help as keyword arguments: the command's "--width" is "width" here."""
    lines = []
    for keyword, (name, value, help) in table.items():
        for other in table.values():
            help = help.replace(f"--{other[0]}", other[0].replace("-", "_"))
        lines.append(_textwrap.fill(f"{keyword}={value}: {help}", 96, initial_indent="    ", subsequent_indent="        "))
    return "\n".join(lines)


class Chart:
    """A KDX chart: its header, bars and legend entries, as a chart file holds them.

    Fields are attributes by the chart file's names (``widthMM``, ``mainTitle.text``,
    ``axisH.maximum``); ``bars`` and ``legends`` are sequences of records with fields of their
    own (``chart.bars[2].high = 80``). A value is checked as the chart file's reader checks
    it: ``ValueError`` for one out of bounds, ``TypeError`` for one of the wrong type.
    """

    __slots__ = ("_handle",)

    def __init__(self, *args, **kwargs):
        raise TypeError("make a chart with Chart.load, Chart.from_dict or Chart.from_frame")

    @classmethod
    def _wrap(cls, handle):
        chart = object.__new__(cls)
        object.__setattr__(chart, "_handle", handle)
        return chart

    @classmethod
    def load(cls, path, **options):
        """A chart from a chart file (.json) or a data file (.csv, .tsv), as ``kdx render``
        reads it; a file with another extension is told by its content, ``"-"`` is standard
        input. A data file takes the options of ``from_frame``, and ``separator``."""
        path = _os.fspath(path)
        if isinstance(path, bytes):
            path = _os.fsdecode(path)
        handle, report = _kdx.ChartHandle.load(path, _options_text("load", options, _LOAD_TABLE))
        for line in report:
            _log.info("%s", line)
        return cls._wrap(handle)

    @classmethod
    def from_dict(cls, chart):
        """A chart from a mapping in the chart file's format (what ``to_dict`` gives)."""
        if not isinstance(chart, _abc.Mapping):
            raise TypeError(f"from_dict() takes a mapping in the chart file's format, not {type(chart).__name__}")
        try:
            text = _json.dumps(chart, allow_nan=False, default=_json_default)
        except ValueError as e:
            raise ValueError(f"chart: {e}") from None
        return cls._wrap(_kdx.ChartHandle.parse(text, "chart"))

    @classmethod
    def from_frame(cls, frame, **options):
        """A chart from data: a pandas data frame (its named index too), a mapping of column
        names to sequences, or a sequence of (name, values) pairs.

        The columns go through the same data import as ``kdx import`` does with a CSV file:
        the same column names, rules, options and messages. Numbers are passed as their
        shortest round-trip text, dates and times as ISO 8601 and missing values as empty
        cells. What the import did ("1461 rows, one bar a month: 48 bars.", the columns not
        used) is logged at INFO on the logger "kdx".
        """
        header, columns = _columns_of(frame)
        rows = [list(row) for row in zip(*columns)]
        handle, report = _kdx.ChartHandle.from_table(header, rows, "frame",
                                                     _options_text("from_frame", options, _IMPORT_TABLE))
        for line in report:
            _log.info("%s", line)
        return cls._wrap(handle)

    def to_dict(self):
        """The chart in the chart file's format: what ``kdx import`` writes and ``from_dict`` reads."""
        return _json.loads(self._handle.to_json(False))

    def render(self, format="png", **options):
        """The picture as bytes in ``format`` (one of ``FORMATS``), exactly what ``kdx render``
        writes with the same options."""
        if format not in FORMATS:
            raise ValueError(f"unknown format '{format}'; use {', '.join(FORMATS)}")
        return self._handle.render(format, _options_text(f"to_{format}", options, _OUTPUT_TABLE))

    def save(self, path, format=None, **options):
        """Writes the chart to ``path``: a chart file for .json, otherwise the picture in the
        format its extension (or ``format``) names, with the output options of ``render``.
        The file is written whole or not at all; an existing file stays as it was on failure.
        Returns what was written, as ``kdx render`` says it."""
        path = _os.fspath(path)
        if isinstance(path, bytes):
            path = _os.fsdecode(path)
        if format is None and path.lower().endswith(".json"):
            if options:
                raise TypeError(f"save() of a chart file takes no output options, got {', '.join(options)}")
            self._handle.save_chart(path)
            return "chart file"
        if format is None:
            format = next((name for name, (ext, _, _) in FORMATS.items() if path.lower().endswith(ext)), None)
            if format is None:
                raise ValueError(f"cannot tell the format of {path} by its extension: use .json or "
                                 f"{', '.join(ext for ext, _, _ in FORMATS.values())}, or give format=")
        if format not in FORMATS:
            raise ValueError(f"unknown format '{format}'; use {', '.join(FORMATS)}")
        return self._handle.save(path, format, _options_text("save", options, _OUTPUT_TABLE))

    def locate(self, x, y, **options):
        """The index of the bar under pixel (x, y) of the PNG ``to_png(**options)`` draws, as
        ``kdx locate`` finds it; None where there is no bar."""
        for name, v in (("x", x), ("y", y)):
            if not _is_integer(v):
                raise TypeError(f"locate(): {name} must be an integer pixel, not {type(v).__name__}")
        index = self._handle.locate(int(x), int(y), _options_text("locate", options, _OUTPUT_TABLE))
        return None if index < 0 else index

    @property
    def bars(self):
        """The bars, each with the bar record's fields as attributes."""
        return _Records(self, "bar")

    @property
    def legends(self):
        """The legend entries, each with the legend record's fields as attributes."""
        return _Records(self, "legend")

    def _repr_png_(self):
        return self.to_png()

    def _repr_html_(self):
        """The interactive page, in a frame of its own: its styles, ids and script stay out of
        the notebook's page, and its script may not reach the notebook."""
        page = self.to_html().decode("utf-8")
        size = _re.search(r'<svg id="kdx-picture"[^>]*? width="([0-9]+)" height="([0-9]+)"', page)
        width, height = (int(size.group(1)), int(size.group(2))) if size else (640, 480)
        # Room beside the picture for the page's margins and below it for the bar's details.
        return (f'<iframe srcdoc="{_html.escape(page, quote=True)}" width="{width + 32}" height="{height + 100}" '
                f'style="border:0" scrolling="no" sandbox="allow-scripts"></iframe>')

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return _Record(self, "header", -1, "", _FIELDS["header"]).__getattr__(name)

    def __setattr__(self, name, value):
        _Record(self, "header", -1, "", _FIELDS["header"]).__setattr__(name, value)

    def __dir__(self):
        return sorted(set(object.__dir__(self)) | set(_FIELDS["header"]))

    def __repr__(self):
        bars, legends = self._handle.counts()
        title = self._handle.get("header", -1, "mainTitle", "text")
        return (f"<kdx.Chart {title!r}: {bars} bars, {legends} legend entries, "
                f"{self.widthMM} x {self.heightMM} mm>")


def _to(format):
    def to(self, **options):
        return self.render(format, **options)
    to.__name__ = to.__qualname__ = f"to_{format}"
    return to


_OUTPUT_HELP = {name.replace("-", "_"): (name, value, help) for name, (value, help) in _OUTPUT_OPTIONS.items()}
# A method for each format the front end draws: to_png, to_wmf, to_pdf, to_svg...
for _format in FORMATS:
    setattr(Chart, f"to_{_format}", _to(_format))
    getattr(Chart, f"to_{_format}").__doc__ = (
        f"The chart as {_format.upper()} bytes, exactly what ``kdx render`` writes to a {FORMATS[_format][0]}\n"
        f"file with the same options (width and height in {FORMATS[_format][2]}). Options:\n\n"
        + _option_doc(_OUTPUT_HELP))
Chart.render.__doc__ += "\n\nOptions:\n\n" + _option_doc(_OUTPUT_HELP)
Chart.from_frame.__func__.__doc__ += "\n\nOptions, as kdx import takes them:\n\n" + _option_doc(_IMPORT_OPTIONS)
Chart.load.__func__.__doc__ += "\n\nOptions for data files:\n\n" + _option_doc(_LOAD_OPTIONS)


def _json_default(value):
    if _is_integer(value):
        return int(value)
    raise TypeError(f"Object of type {type(value).__name__} is not JSON serializable")


def _missing(value):
    if value is None:
        return True
    try:
        return value != value  # NaN and NaT
    except (TypeError, ValueError):
        return False


def _midnight(value):
    return (value.hour, value.minute, value.second, value.microsecond, getattr(value, "nanosecond", 0)) == (0,) * 5


def _cells(values):
    """One column's values as text cells."""
    # A pandas column hands out its floats as Python floats, which float32 values do not fit.
    dtype = getattr(values, "dtype", None)
    if getattr(dtype, "kind", None) == "f" and hasattr(values, "to_numpy"):
        values = values.to_numpy()
    values = [_datetime_of(v) if type(v).__name__ == "datetime64" else v for v in values]
    present = [v for v in values if not _missing(v)]
    # A column of dates alone reads as dates, not as times at midnight.
    dates_only = bool(present) and all(
        isinstance(v, _datetime.datetime) and v.tzinfo is None and _midnight(v) for v in present)
    return ["" if _missing(v) else _cell(v, dates_only) for v in values]


def _datetime_of(value):
    """A numpy date or time as Python's date or datetime; None for NaT."""
    import numpy
    if numpy.isnat(value):
        return None
    unit = numpy.datetime_data(value.dtype)[0]
    if unit in ("Y", "M", "W", "D"):
        return value.astype("datetime64[D]").item()
    return value.astype("datetime64[us]").item()


def _cell(value, dates_only):
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return str(value).lower()
    if _is_integer(value):
        return str(int(value))
    if isinstance(value, float):
        return repr(float(value))
    if isinstance(value, _numbers.Real):
        # numpy's own floats print their shortest round trip at their own precision
        return str(value)
    if isinstance(value, _datetime.datetime):
        return value.date().isoformat() if dates_only else value.isoformat()
    if isinstance(value, _datetime.date):
        return value.isoformat()
    return str(value)


def _columns_of(frame):
    """Header and columns of a data frame, a mapping of columns or a sequence of (name, values)."""
    if hasattr(frame, "columns") and hasattr(frame, "index") and hasattr(frame, "reset_index"):
        if any(name is not None for name in frame.index.names):
            frame = frame.reset_index()
        pairs = [(name, frame[name]) for name in frame.columns]
    elif isinstance(frame, _abc.Mapping):
        pairs = list(frame.items())
    elif isinstance(frame, _abc.Iterable) and not isinstance(frame, (str, bytes)):
        pairs = list(frame)
        if not all(isinstance(p, (tuple, list)) and len(p) == 2 for p in pairs):
            raise TypeError("from_frame() takes a data frame, a mapping of columns or a sequence of (name, values)")
    else:
        raise TypeError(f"from_frame() takes a data frame, a mapping of columns or a sequence of (name, values), "
                        f"not {type(frame).__name__}")
    header, columns = [], []
    for name, values in pairs:
        if isinstance(values, (str, bytes)) or not isinstance(values, _abc.Iterable):
            raise TypeError(f"column '{name}' must be a sequence of values, not {type(values).__name__}")
        header.append(str(name))
        columns.append(_cells(values))
    lengths = {len(c) for c in columns}
    if len(lengths) > 1:
        counts = ", ".join(f"'{h}' {len(c)}" for h, c in zip(header, columns))
        raise ValueError(f"frame: the columns differ in length: {counts}")
    return header, columns
