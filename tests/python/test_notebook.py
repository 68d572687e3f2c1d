# The example notebook run through a kernel as a user's notebook runs: every cell without an
# error, and the pictures it shows are those the kdx command draws for the same charts.
import base64
import html
import json
import os
import re

import nbformat
import pytest
from nbclient import NotebookClient

from conftest import EXAMPLES, kdx as run_kdx, rendered

NOTEBOOK = EXAMPLES / "notebook.ipynb"


@pytest.fixture(scope="module")
def executed(tmp_path_factory):
    home = tmp_path_factory.mktemp("jupyter")
    # The kernel inherits the module's search path; Jupyter's and IPython's files stay in the test's folder.
    os.environ.update(JUPYTER_RUNTIME_DIR=str(home / "runtime"), JUPYTER_DATA_DIR=str(home / "data"),
                      IPYTHONDIR=str(home / "ipython"), MPLCONFIGDIR=str(home / "mpl"))
    nb = nbformat.read(NOTEBOOK, as_version=4)
    NotebookClient(nb, timeout=120, kernel_name="python3", resources={"metadata": {"path": str(EXAMPLES)}}).execute()
    pictures = home / "pictures"
    pictures.mkdir()
    return nb, pictures


def outputs_of(nb, source_start):
    cells = [c for c in nb.cells if c.cell_type == "code" and c.source.startswith(source_start)]
    assert len(cells) == 1, source_start
    return cells[0].outputs


def png_of(nb, source_start, keep):
    results = [o for o in outputs_of(nb, source_start) if o.output_type == "execute_result"]
    assert len(results) == 1 and "image/png" in results[0].data, results
    png = base64.b64decode(results[0].data["image/png"])
    keep.write_bytes(png)
    return png


def test_every_cell_runs(executed):
    nb, _ = executed
    errors = [o for c in nb.cells if c.cell_type == "code" for o in c.outputs if o.output_type == "error"]
    assert not errors, errors
    assert all(c.execution_count for c in nb.cells if c.cell_type == "code")


def test_a_loaded_chart_shows_what_kdx_render_draws(executed, tmp_path):
    nb, pictures = executed
    png = png_of(nb, 'chart = kdx.Chart.load("prices.csv")', pictures / "loaded.png")
    assert png == rendered(tmp_path, EXAMPLES / "prices.csv", ".png", {})


def test_a_chart_from_a_frame_shows_what_kdx_draws_for_the_same_data(executed, tmp_path):
    nb, pictures = executed
    png = png_of(nb, "chart = kdx.Chart.from_frame(frame)", pictures / "from_frame.png")
    # The notebook's frame as a CSV file, imported and given the same fields by the command's way in.
    csv = tmp_path / "prices.csv"
    text = (EXAMPLES / "prices.csv").read_text(encoding="utf-8").splitlines()
    header = text[0].split(",")
    high = header.index("high")
    rows = []
    for line in text[1:]:
        cells = line.split(",")
        cells[high] = repr(float(cells[high]) + 5)
        rows.append(",".join(cells))
    csv.write_text("\n".join([text[0], *rows]) + "\n", encoding="utf-8")
    chart_file = tmp_path / "prices.json"
    run_kdx("import", csv, "-o", chart_file, "-q")
    chart = json.loads(chart_file.read_text(encoding="utf-8"))
    chart["mainTitle"]["text"] = "Prices, five higher"
    chart["axisV"]["title"] = "Price"
    chart["bars"][1]["frontBrush"]["color"] = "#C00000"
    chart_file.write_text(json.dumps(chart), encoding="utf-8")
    assert png == rendered(tmp_path, chart_file, ".png", {})
    # Beside the PNG, the interactive page, in its frame, as kdx renders it.
    page = re.search(r'srcdoc="([^"]*)"', outputs_of(nb, "chart = kdx.Chart.from_frame(frame)")[0].data["text/html"])
    assert html.unescape(page.group(1)).encode("utf-8") == rendered(tmp_path, chart_file, ".html", {})
    located = [o for o in outputs_of(nb, "chart.locate(") if o.output_type == "execute_result"]
    # On the red bar, the second.
    assert located[0].data["text/plain"] == run_kdx("locate", chart_file, 160, 170).stdout.split()[-1] == "1"
