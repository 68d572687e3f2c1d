#!/usr/bin/env python3
"""kdx's HTML pages in a real browser, headless Chromium driven through Selenium: the page
opened from its file; the pointer on the centre of a sample of bars, each tooltip's bar and
values against `kdx locate` and the chart's records; a click on each, the index shown against
`kdx locate`; Tab and the arrow keys through the bars with a visible focus; the main title found
in the page's text; a screenshot against the PNG of the same chart. Also `kdx locate --hit-map`
against `kdx locate` on random points of every example.
Usage: browser_test.py KDX SOURCE_DIR. Exits 77 (skipped) only when the browser cannot start."""
import json
import os
import random
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image
from selenium import webdriver
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.keys import Keys

kdx, src = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="kdx_browser_")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def run(*words):
    done = subprocess.run([kdx, *words], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit("kdx %s failed: %s" % (" ".join(words), done.stderr.strip()))
    return done.stdout.strip()


def locate(chart, x, y, size=()):
    return int(run("locate", chart, str(x), str(y), *size))


# The charts: the examples, a chart made from data (its values with decimals, its positions
# named), and the 200-bar benchmark chart.
charts = sorted(os.path.join(src, "examples", f) for f in os.listdir(os.path.join(src, "examples")) if f.endswith(".json"))
prices = os.path.join(work, "prices.json")
run("import", os.path.join(src, "examples", "prices.csv"), "-o", prices)
charts += [prices, os.path.join(src, "bench", "kdx_bars200.json")]


# --- kdx locate --hit-map against kdx locate, without a browser ------------------------------
def hit_map_points(chart, picture, rng, count):
    """Random points over the picture, half of them on faces of the map (a miss is easy)."""
    hit_map = json.load(open(picture + ".json"))
    points = [(rng.randrange(hit_map["width"]), rng.randrange(hit_map["height"])) for _ in range(count // 2)]
    entries = hit_map["entries"]
    for _ in range(count - len(points)):
        if not entries:
            break
        e = rng.choice(entries)
        xs = [p[0] for p in e["points"]]
        ys = [p[1] for p in e["points"]]
        points.append((rng.randint(min(xs), max(xs)), rng.randint(min(ys), max(ys))))
    return hit_map, points


rng = random.Random(23)
for chart in charts:
    name = os.path.basename(chart)
    for size in ([], ["--width", "600"]):
        picture = os.path.join(work, "located.png")
        run("render", chart, picture, "--hit-map", picture + ".json", *size)
        hit_map, points = hit_map_points(chart, picture, rng, 40)
        # An HTML page of the same options has the PNG's pixels: the same map.
        page = os.path.join(work, "located.html")
        run("render", chart, page, "--hit-map", page + ".json", *size)
        page_map = json.load(open(page + ".json"))
        check({k: v for k, v in page_map.items() if k != "format"} == {k: v for k, v in hit_map.items() if k != "format"},
              "%s %s: the HTML page's map is not the PNG's" % (name, size))
        differ = []
        hits = 0
        for x, y in points:
            want = int(run("locate", chart, str(x), str(y), *size))
            got = int(run("locate", "--hit-map", picture + ".json", str(x), str(y)))
            hits += want >= 0
            if got != want:
                differ.append((x, y, want, got))
        check(not differ, "%s %s: kdx locate --hit-map differs from kdx locate at %s" % (name, size, differ[:5]))
        check(hits > 0 or not hit_map["entries"], "%s %s: no random point found a bar" % (name, size))
print("locate --hit-map: %d charts, two sizes each, 40 points a picture" % len(charts))


# --- the page in a browser --------------------------------------------------------------------
def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                     "--force-device-scale-factor=1", "--window-size=1100,900", "--disable-dev-shm-usage"):
        options.add_argument(argument)
    try:
        return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    except WebDriverException as e:
        # Installed but unable to start here (no shared memory, no namespaces...): the one skip.
        print("SKIP: headless Chromium cannot start here: %s" % str(e).strip().splitlines()[0])
        sys.exit(77)


def scaled(value, decimals):
    """The record's value in the data's units, as the labels put it (frontend/labels.h)."""
    if decimals <= 0:
        return str(value) + ("0" * -decimals if value else "")
    digits = str(abs(value)).rjust(decimals + 1, "0")
    return ("-" if value < 0 else "") + digits[:-decimals] + "." + digits[-decimals:]


def expected_values(record, bar):
    """What the page must say of a bar, from the chart file's records and labels."""
    b = record["bars"][bar]
    labels = record.get("labels", {})
    value_axis, position_axis = ("axisV", "axisH") if record.get("barAxis", 0) == 0 else ("axisH", "axisV")
    vd = labels.get(value_axis, {}).get("decimals", 0)
    pd = labels.get(position_axis, {}).get("decimals", 0)
    # Its centre when its width is in the position axis's units, named by a division label at the
    # centre or by the slot of evenly spaced labels it stands in (categories).
    width = b.get("width", 0)
    position = b.get("position", 0) + (-width // 2 if width < 0 else 0)
    texts = {int(k): v for k, v in labels.get(position_axis, {}).get("texts", {}).items()}
    keys = sorted(texts)
    steps = {b - a for a, b in zip(keys, keys[1:])}
    text = texts.get(position)
    if text is None and len(steps) == 1 and min(steps) > 0:
        below = [k for k in keys if k <= position]
        if below and position < below[-1] + min(steps):
            text = texts[below[-1]]
    text = text or scaled(position, pd)
    words = "position %s, low %s, high %s" % (text, scaled(b.get("low", 0), vd), scaled(b.get("high", 0), vd))
    if b.get("openLength", 2) > 0:
        words += ", open " + scaled(b.get("open", 0), vd)
    if b.get("closeLength", 2) > 0:
        words += ", close " + scaled(b.get("close", 0), vd)
    if b.get("description"):
        words += ": " + b["description"]
    return words


def detail(image, tolerance=24):
    """The pixels at an edge: some neighbour differs by more than the tolerance."""
    a = image.astype(np.int32)
    h, w, _ = a.shape
    padded = np.pad(a, ((1, 1), (1, 1), (0, 0)), mode="edge")
    edge = np.zeros((h, w), dtype=bool)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            edge |= np.abs(padded[1 + dy:1 + dy + h, 1 + dx:1 + dx + w] - a).max(axis=2) > tolerance
    return edge


def blend_match(a, b, tolerance=24):
    """Which of a's pixels b matches within one pixel: its colour there, or a blend of two of its
    colours there (an antialiased edge)."""
    a = a.astype(np.int32)
    b = b.astype(np.int32)
    h, w, _ = a.shape
    padded = np.pad(b, ((1, 1), (1, 1), (0, 0)), mode="edge")
    around = [padded[1 + dy:1 + dy + h, 1 + dx:1 + dx + w] for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
    matched = np.zeros((h, w), dtype=bool)
    for i, p in enumerate(around):
        matched |= np.abs(a - p).max(axis=2) <= tolerance
        for q in around[i + 1:]:
            d = q - p
            den = (d * d).sum(axis=2)
            t = np.where(den > 0, ((a - p) * d).sum(axis=2) / np.maximum(den, 1), 0).clip(0, 1)
            matched |= np.abs(a - (p + t[..., None] * d)).max(axis=2) <= tolerance
    return matched


def centre(element):
    box = element.rect
    return int(box["x"] + box["width"] / 2), int(box["y"] + box["height"] / 2)


def point_at(driver, x, y, click=False):
    actions = ActionBuilder(driver)
    actions.pointer_action.move_to_location(x, y)
    if click:
        actions.pointer_action.click()
    actions.perform()


def active_id(driver):
    return driver.execute_script("return document.activeElement && document.activeElement.id")


# Each chart at its own size; one also on a wider canvas, the chart centred on it.
browser_charts = [(c, []) for c in charts if os.path.basename(c) in
                  ("twenty_bars.json", "lying_bars.json", "prices.json", "kdx_bars200.json")]
browser_charts.append((os.path.join(src, "examples", "twenty_bars.json"), ["--width", "640"]))
driver = start_browser()
try:
    for chart, size in browser_charts:
        name = os.path.basename(chart) + "".join(size)
        record = json.load(open(chart))
        page = os.path.join(work, name + ".html")
        png = os.path.join(work, name + ".png")
        run("render", chart, page, *size)
        run("render", chart, png, *size)
        driver.get("file://" + page)
        driver.execute_script("return document.fonts.ready")
        picture = driver.find_element("id", "kdx-picture")
        width, height = int(picture.rect["width"]), int(picture.rect["height"])

        # The picture as the PNG draws it, before anything is pointed at.
        shot = os.path.join(work, name + ".shot.png")
        driver.save_screenshot(shot)
        seen = np.array(Image.open(shot).convert("RGB"))[:height, :width]
        drawn = np.array(Image.open(png).convert("RGB"))
        check(seen.shape == drawn.shape, "%s: the page shows %s pixels, the PNG has %s" % (name, seen.shape, drawn.shape))
        if seen.shape == drawn.shape:
            forward, back = blend_match(seen, drawn), blend_match(drawn, seen)
            print("%s: screenshot against the PNG within one pixel: %.4f, PNG against the screenshot %.4f"
                  % (name, forward.mean(), back.mean()))
            check(min(forward.mean(), back.mean()) >= 0.95,
                  "%s: the screenshot is not the PNG (%.4f, %.4f)" % (name, forward.mean(), back.mean()))
            # Large plain areas match whatever happens at the edges: the edges on their own, where
            # a picture two pixels off scores below 0.86.
            edges = forward[detail(seen)].mean(), back[detail(drawn)].mean()
            print("%s:   at the edges: %.4f and %.4f" % (name, edges[0], edges[1]))
            check(min(edges) >= 0.9, "%s: the screenshot's edges are not the PNG's (%.4f, %.4f)" % ((name,) + edges))

        # The embedded faces draw the texts, not fonts the machine happens to have.
        loaded = driver.execute_script(
            "var n = 0; document.fonts.forEach(function (f) { if (f.status === 'loaded' && /^kdx/.test(f.family)) n++; });"
            "return n")
        check(loaded > 0, "%s: no embedded face was loaded" % name)

        # The main title is text the browser finds, and selects inside the picture's <text>.
        title = record.get("mainTitle", {}).get("text", "")
        if title:
            found = driver.execute_script(
                "window.getSelection().removeAllRanges();"
                "if (!window.find(arguments[0], true)) return null;"
                "var node = window.getSelection().anchorNode;"
                "var e = node && (node.nodeType === 1 ? node : node.parentElement);"
                "return e && e.closest('text') ? e.closest('text').textContent : '';", title)
            check(found == title, "%s: the main title %r was not found as text (%r)" % (name, title, found))
            driver.execute_script("window.getSelection().removeAllRanges()")

        # Each bar of a sample: pointed at, its tooltip; clicked, its index; both as kdx locate says.
        bars = driver.find_elements("css selector", ".kdx-bar")
        check(len(bars) > 0, "%s: no bar elements" % name)
        sample = bars if len(bars) <= 12 else [bars[i * (len(bars) - 1) // 11] for i in range(12)]
        on_a_bar = 0
        for element in sample:
            x, y = centre(element)
            want = locate(chart, x, y, size)
            point_at(driver, x, y)
            tip = driver.find_element("id", "kdx-tip")
            shown = int(tip.get_attribute("data-bar"))
            check(shown == want, "%s: at (%d, %d) the tooltip names bar %d, kdx locate %d" % (name, x, y, shown, want))
            if want >= 0:
                on_a_bar += 1
                lines = tip.text.split("\n")
                check(lines[0] == "Bar %d" % want, "%s: tooltip heading %r for bar %d" % (name, lines[0], want))
                values = expected_values(record, want)
                check(lines[1:] == [values], "%s: bar %d's tooltip says %r, the records %r" % (name, want, lines[1:], values))
                label = driver.find_element("id", "kdx-bar-%d" % want).get_attribute("aria-label")
                check(label == "Bar %d: %s" % (want, values), "%s: bar %d's aria-label is %r" % (name, want, label))
            point_at(driver, x, y, click=True)
            index = int(driver.find_element("id", "kdx-index").text)
            check(index == want, "%s: a click at (%d, %d) shows %d, kdx locate %d" % (name, x, y, index, want))
        check(on_a_bar >= len(sample) // 2, "%s: only %d of %d bar centres lie on a bar" % (name, on_a_bar, len(sample)))
        # Outside every bar: nothing under the pointer, nothing selected.
        point_at(driver, 1, 1, click=True)
        check(driver.find_element("id", "kdx-index").text == str(locate(chart, 1, 1, size)), "%s: a click on no bar" % name)

        # Tab into the bars, in their order, and the arrow keys along them, the focus visible.
        driver.execute_script("document.activeElement && document.activeElement.blur(); window.scrollTo(0, 0)")
        order = [e.get_attribute("id") for e in bars]
        keys = ActionChains(driver)
        keys.send_keys(Keys.TAB).perform()
        walked = [active_id(driver)]
        for _ in range(min(3, len(order) - 1)):
            ActionChains(driver).send_keys(Keys.TAB).perform()
            walked.append(active_id(driver))
        check(walked == order[:len(walked)], "%s: Tab went %s, the bars are %s" % (name, walked, order[:len(walked)]))
        ActionChains(driver).send_keys(Keys.ARROW_LEFT).perform()
        check(active_id(driver) == order[len(walked) - 2] if len(walked) > 1 else True, "%s: ArrowLeft" % name)
        ActionChains(driver).send_keys(Keys.ARROW_RIGHT).perform()
        focused = active_id(driver)
        check(focused == order[len(walked) - 1], "%s: ArrowRight went to %s" % (name, focused))
        stroke = driver.execute_script(
            "var s = getComputedStyle(document.activeElement.querySelector('path')); return [s.stroke, s.strokeWidth]")
        check(stroke[0] != "none" and stroke[1] != "0px", "%s: the focused bar shows no focus (%s)" % (name, stroke))
        tip = driver.find_element("id", "kdx-tip")
        focused_bar = int(focused.rsplit("-", 1)[1])
        check(tip.is_displayed() and int(tip.get_attribute("data-bar")) == focused_bar,
              "%s: the focused bar's tooltip is not shown" % name)
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        check(driver.find_element("id", "kdx-index").text == str(focused_bar), "%s: Enter did not select" % name)

        # Readers get a title, a description and a table of every bar's values.
        rows = driver.execute_script("return document.querySelectorAll('#kdx-values tbody tr').length")
        check(rows == len(record.get("bars", [])), "%s: the table has %d rows" % (name, rows))
        desc = driver.execute_script("return document.getElementById('kdx-desc').textContent")
        check(("%d bar" % len(record.get("bars", []))) in desc, "%s: the description %r" % (name, desc))
        print("%s: %d bars on the page, %d sampled, %d centres on a bar" % (name, len(bars), len(sample), on_a_bar))
finally:
    driver.quit()

if failures:
    print("%d failures" % len(failures))
    sys.exit(1)
print("all checks passed")
