# Several Python threads at once: every call takes its turn at the one KDX task of the process,
# and none holds the interpreter while it is in the front end.
import subprocess
import sys
import threading

import kdx
from conftest import EXAMPLE_INPUTS

def pictures(chart):
    return chart.to_png(), chart.to_png(width=700), chart.to_wmf(), chart.to_pdf(), chart.to_svg(), chart.to_html()


def run_threads(work, n):
    errors = []

    def guarded(i):
        try:
            work(i)
        except BaseException as e:  # noqa: B036 - reported to the test below
            errors.append(e)

    threads = [threading.Thread(target=guarded, args=(i,)) for i in range(n)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    assert not any(t.is_alive() for t in threads), "a thread never finished"
    assert not errors, errors


def test_threads_drawing_at_once_draw_what_one_thread_draws():
    charts = [kdx.Chart.load(p) for p in EXAMPLE_INPUTS]
    want = [pictures(c) for c in charts]

    def work(i):
        for round in range(4):
            k = (i + round) % len(charts)
            for kind, got, expected in zip(("png", "png 700", "wmf", "pdf", "svg", "html"), pictures(charts[k]), want[k]):
                assert got == expected, f"{EXAMPLE_INPUTS[k].name} as {kind} in thread {i}, round {round}"

    run_threads(work, 8)


def test_threads_changing_their_own_charts_see_their_own_changes():
    source = kdx.Chart.load(EXAMPLE_INPUTS[-1]).to_dict()

    def work(i):
        chart = kdx.Chart.from_dict(source)
        high = chart.bars[0].high
        for round in range(20):
            chart.mainTitle.text = f"thread {i} round {round}"
            chart.bars[0].high = high + i + round
            png = chart.to_png()
            assert chart.mainTitle.text == f"thread {i} round {round}"
            assert chart.bars[0].high == high + i + round
            again = kdx.Chart.from_dict(chart.to_dict())
            assert again.to_png() == png

    run_threads(work, 8)


def test_charts_made_and_dropped_while_others_draw():
    big = kdx.Chart.load(EXAMPLE_INPUTS[-2])
    want = big.to_png(dpi=300)

    def work(i):
        for round in range(10):
            if i % 2:
                assert big.to_png(dpi=300) == want
            else:
                # Each chart's blocks go back to the layer in this thread, at once.
                for _ in range(20):
                    kdx.Chart.from_dict({"bars": [{"low": 1, "high": 2}] * 50}).to_dict()

    run_threads(work, 6)


# A child whose loader waits in the front end for standard input, which the test holds back.
CHILD = r"""
import sys, threading, time
import kdx
chart = kdx.Chart.load(sys.argv[1])
loaded = {}
loader = threading.Thread(target=lambda: loaded.setdefault("chart", kdx.Chart.load("-")))
loader.start()
time.sleep(0.3)
print("the interpreter runs while the loader waits", flush=True)
drawer = threading.Thread(target=chart.to_png)
drawer.start()
drawer.join(1.0)
print("the drawing waits for the loader" if drawer.is_alive() else "drawn beside the loader", flush=True)
loader.join()
drawer.join()
print(f"loaded {len(loaded['chart'].bars)} bars", flush=True)
"""


def test_a_call_waiting_in_the_front_end_holds_the_front_end_but_not_the_interpreter():
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(EXAMPLE_INPUTS[0])], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, text=True)
    try:
        # Were the interpreter held, the child's main thread could not say this.
        assert child.stdout.readline().strip() == "the interpreter runs while the loader waits"
        assert child.stdout.readline().strip() == "the drawing waits for the loader"
        child.stdin.write('{"bars": [{"low": 1, "high": 5}, {"low": 2, "high": 6}]}')
        child.stdin.close()
        assert child.stdout.readline().strip() == "loaded 2 bars"
        assert child.wait(60) == 0
    finally:
        child.kill()
