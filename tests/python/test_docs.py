# The page on the Python module runs as it stands: its examples, one after the other, in a
# folder with a copy of the examples.
import re
import shutil

from conftest import EXAMPLES, SOURCE

PAGE = SOURCE / "docs" / "python.md"


def test_the_examples_of_the_page_run(tmp_path, monkeypatch):
    shutil.copytree(EXAMPLES, tmp_path / "examples", ignore=shutil.ignore_patterns("host"))
    monkeypatch.chdir(tmp_path)
    blocks = re.findall(r"^```python\n(.*?)^```$", PAGE.read_text(encoding="utf-8"), re.M | re.S)
    assert len(blocks) >= 5
    names = {}
    for block in blocks:
        exec(compile(block, str(PAGE), "exec"), names)
    # What the page says the calls give.
    assert names["chart"].mainTitle.text == "Prices"
    assert names["week"].mainTitle.text == "A week"
    assert names["chart"].locate(2, 2) is None
    assert names["weeks"].legends[0].text == "Week 1"
    assert names["monthly"].mainTitle.text == "Two years by month" and len(names["monthly"].bars) == 24
    assert (tmp_path / "chart.png").read_bytes()[:4] == b"\x89PNG"
    assert (tmp_path / "chart.json").exists()
