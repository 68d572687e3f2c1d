"""kdx serve end to end: a real server on a free loopback port, real clients."""
import json
import re
import os
import selectors
import signal
import socket
import ssl
import stat
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import serving

from serving import (CHART, DATA, KDX, SMALL, Server, body_of, cpu_ticks, error_of, kdx, raw_exchange, read,
                     status_of)

def without_surface_ids(svg):
    """cairo numbers its surfaces across a process, so a worker's second SVG names them otherwise
    than a fresh kdx render does; everything else is the same bytes."""
    return re.sub(rb"surface\d+", b"surface", svg)


def receive(s):
    """What a non-blocking socket holds: bytes, b"" at the end, None for nothing yet."""
    try:
        return s.recv(65536)
    except (BlockingIOError, ssl.SSLWantReadError):
        return None


# A picture large enough that drawing it takes a worker a while.
BIG = "?format=png&width=8000&height=8000"


class ServerCase(unittest.TestCase):
    args = ()
    tls = False

    @classmethod
    def setUpClass(cls):
        cls.server = Server(*cls.args, tls=cls.tls)

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        assert not cls.server.group_alive(), "processes left: %s" % cls.server.group_alive()


class Outputs(ServerCase):
    args = ("--workers", "3")

    def test_each_format_is_what_kdx_render_writes(self):
        cases = [  # name, input, content type, query, kdx render's options
            ("png", CHART, "application/json", "?format=png", []),
            ("png by default", SMALL, "application/json", "", []),
            ("png width", CHART, "application/json", "?format=png&width=640", ["--width", "640"]),
            ("png dpi", SMALL, "application/json", "?format=png&dpi=150", ["--dpi", "150"]),
            ("wmf", CHART, "application/json", "?format=wmf&width=120", ["--width", "120"]),
            ("pdf paper", CHART, "application/json", "?format=pdf&paper=a4-landscape", ["--paper", "a4-landscape"]),
            ("svg", SMALL, "application/json", "?format=svg&width=100", ["--width", "100"]),
            ("html", CHART, "application/json", "?format=html&width=700", ["--width", "700"]),
            # A body has no file name: data draw as kdx render draws them from standard input.
            ("csv to png", DATA, "text/csv; charset=utf-8", "?format=png&height=300", ["--height", "300"]),
            ("csv to pdf", DATA, "text/csv", "?format=pdf", []),
            ("csv with import options", DATA, "text/csv", "?format=png&title=Prices&y-title=Euro&last=4",
             ["--title", "Prices", "--y-title", "Euro", "--last", "4"]),
        ]
        media = {"png": "image/png", "wmf": "image/wmf", "pdf": "application/pdf", "svg": "image/svg+xml",
                 "html": "text/html"}
        with tempfile.TemporaryDirectory() as tmp:
            for name, source, ctype, query, options in cases:
                with self.subTest(name):
                    fmt = query.split("format=")[1].split("&")[0] if "format=" in query else "png"
                    out = os.path.join(tmp, "want." + fmt)
                    if source == DATA:
                        kdx("render", "-q", "-", out, *options, stdin=source)
                    else:
                        kdx("render", "-q", source, out, *options)
                    status, got_type, body = self.server.render(query, read(source), ctype)
                    self.assertEqual(status, 200, body[:300])
                    self.assertEqual(got_type, media[fmt])
                    if fmt in ("svg", "html"):
                        self.assertEqual(without_surface_ids(body), without_surface_ids(read(out)))
                    else:
                        self.assertEqual(body, read(out))

    def test_locate_is_what_kdx_locate_gives(self):
        for x, y, options in [(200, 150, []), (5, 5, []), (300, 220, ["--width", "800"]), (90, 120, ["--dpi", "120"])]:
            with self.subTest(x=x, y=y, options=options):
                want = int(kdx("locate", CHART, str(x), str(y), *options))
                query = "?x=%d&y=%d" % (x, y) + "".join("&%s=%s" % (options[i][2:], options[i + 1])
                                                      for i in range(0, len(options), 2))
                status, ctype, body = self.server.request("POST", "/locate" + query, read(CHART),
                                                          {"Content-Type": "application/json"})
                self.assertEqual((status, ctype), (200, "application/json"), body)
                self.assertEqual(json.loads(body), {"bar": want})
        hits = [int(kdx("locate", CHART, str(x), "200")) for x in range(40, 600, 40)]
        self.assertTrue(any(h >= 0 for h in hits) and -1 in hits, hits)

    def test_each_refusal_has_its_status_and_reason(self):
        chart = read(SMALL)
        cases = [  # name, method, path, body, headers, status, words in the message
            ("chart the library refuses", "POST", "/render", b'{"bars": [{"low": 50, "high": 10}]}',
             {"Content-Type": "application/json"}, 400, "High Value"),
            ("not json", "POST", "/render", b"{", {"Content-Type": "application/json"}, 400, "request's chart"),
            ("bad data", "POST", "/render", b"low,high\nx,1\n", {"Content-Type": "text/csv"}, 400, "request's data"),
            ("unknown format", "POST", "/render?format=gif", chart, {"Content-Type": "application/json"}, 400,
             "unknown format 'gif'"),
            ("option out of bounds", "POST", "/render?width=9", chart, {"Content-Type": "application/json"}, 400,
             "width"),
            ("option for another format", "POST", "/render?format=png&paper=a4", chart,
             {"Content-Type": "application/json"}, 400, "--paper"),
            ("import option the data cannot take", "POST", "/render?low=nothing", read(DATA),
             {"Content-Type": "text/csv"}, 400, "nothing"),
            ("import option for a chart file", "POST", "/render?title=T", chart, {"Content-Type": "application/json"},
             400, "import option"),
            ("an option naming a file", "POST", "/render?hit-map=/tmp/map.json", chart,
             {"Content-Type": "application/json"}, 400, "names a file"),
            ("unknown parameter", "POST", "/render?file=/etc/passwd", chart, {"Content-Type": "application/json"}, 400,
             "unknown query parameter 'file'"),
            ("parameter twice", "POST", "/render?width=100&width=200", chart, {"Content-Type": "application/json"},
             400, "twice"),
            ("locate without y", "POST", "/locate?x=3", chart, {"Content-Type": "application/json"}, 400, "x and y"),
            ("locate off 16 bits", "POST", "/locate?x=40000&y=1", chart, {"Content-Type": "application/json"}, 400,
             "-32768..32767"),
            ("unknown path", "GET", "/render/../etc", None, {}, 404, "no such path"),
            ("get of render", "GET", "/render", None, {}, 405, "POST"),
            ("post of metrics", "POST", "/metrics", b"", {"Content-Type": "application/json"}, 405, "GET"),
            ("no content type", "POST", "/render", chart, {"Content-Type": ""}, 415, "no Content-Type"),
            ("other content type", "POST", "/render", chart, {"Content-Type": "image/png"}, 415, "image/png"),
            ("body over the limit", "POST", "/render", b"x" * 100, {"Content-Type": "application/json",
                                                                     "Content-Length": "999999999999"}, 413, "limit"),
        ]
        for name, method, path, body, headers, want, words in cases:
            with self.subTest(name):
                if name == "body over the limit":
                    request = ("POST /render HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                               "Content-Length: 999999999999\r\n\r\n").encode() + body
                    status, answer = raw_exchange(self.server, request)
                    body = body_of(answer)
                else:
                    status, _, body = self.server.request(method, path, body, headers)
                self.assertEqual(status, want, body)
                j = error_of(body)
                self.assertEqual(j["status"], want)
                self.assertIn(words, j["error"])
                if name == "chart the library refuses":
                    self.assertEqual(j["code"], 8)
                else:
                    self.assertNotIn("code", j)

    def test_a_refused_body_is_never_read_as_requests(self):
        smuggled = b"GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n"
        for path in ["/healthz", "/metrics", "/nowhere"]:
            with self.subTest(path):
                request = (b"POST %s HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                           b"Content-Length: %d\r\n\r\n" % (path.encode(), len(smuggled))) + smuggled
                status, answer = raw_exchange(self.server, request)
                self.assertIn(status, (404, 405), answer[:300])
                self.assertEqual(answer.count(b"HTTP/1.1 "), 1, answer[:600])

    def test_health_metrics_and_the_access_log(self):
        status, _, body = self.server.request("GET", "/healthz")
        self.assertEqual((status, json.loads(body)["status"], json.loads(body)["workers"]), (200, "ok", 3))
        before = self.server.metric('kdx_requests_total{path="/render",format="svg",status="200"}') or 0
        self.server.render("?format=svg&mark=1", read(SMALL))
        self.server.render("?format=svg", read(SMALL))
        _, ctype, text = self.server.request("GET", "/metrics")
        self.assertTrue(ctype.startswith("text/plain"))
        text = text.decode()
        self.assertEqual(self.server.metric('kdx_requests_total{path="/render",format="svg",status="200"}'), before + 1)
        for name in ["kdx_request_duration_seconds_bucket{le=\"+Inf\"}", "kdx_worker_restarts_total",
                     "kdx_queue_length", "kdx_workers"]:
            self.assertIn("\n" + name + " ", text)
        self.assertEqual(text.count("kdx_worker_resident_bytes{pid="), 3)
        time.sleep(0.2)
        lines = [l for l in self.server.lines if '"POST /render?format=svg' in l]
        self.assertTrue(any(l.split('"')[2].split()[0] == "400" for l in lines), lines)
        self.assertTrue(any(l.split('"')[2].split()[0] == "200" for l in lines), lines)


class Limits(ServerCase):
    args = ("--workers", "2", "--max-body", "200000", "--request-timeout", "2500")

    def test_a_chunked_body_over_the_limit_is_413(self):
        chunk = b"x" * 65536
        request = b"POST /render HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
        request += b"".join(b"%x\r\n" % len(chunk) + chunk + b"\r\n" for _ in range(4)) + b"0\r\n\r\n"
        status, answer = raw_exchange(self.server, request)
        self.assertEqual(status, 413, answer[:300])
        self.assertIn("over the limit of 200000", error_of(body_of(answer))["error"])

    def test_a_chunked_body_within_the_limit_is_drawn(self):
        chart = read(SMALL)
        request = (b"POST /render?format=png HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                   b"Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n%x\r\n" % len(chart) + chart + b"\r\n0\r\n\r\n")
        status, answer = raw_exchange(self.server, request)
        self.assertEqual(status, 200, answer[:300])
        self.assertEqual(body_of(answer), self.server.render("", chart)[2])

    def slow(self, head, body_bytes):
        """Sends `head` then a byte a second of the body; the status, the answer and the seconds it took."""
        s = self.server.connect(timeout=15)
        start = time.time()
        s.sendall(head)
        answer = b""
        s.settimeout(1.0)
        for i in range(12):
            try:
                chunk = s.recv(65536)
                if not chunk:
                    break
                answer += chunk
                continue
            except socket.timeout:
                pass
            try:
                if i < len(body_bytes):
                    s.send(body_bytes[i:i + 1])
            except OSError:
                break
        s.close()
        return status_of(answer), answer, time.time() - start

    def test_a_client_sending_a_byte_a_second_is_answered_408_while_others_are_served(self):
        done = {}
        chart = read(SMALL)
        heads = {
            "body": (b"POST /render HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n"
                     % len(chart), chart),
            "headers": (b"", b"POST /render HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"),
        }
        threads = [threading.Thread(target=lambda k=k: done.__setitem__(k, self.slow(*heads[k]))) for k in heads]
        for t in threads:
            t.start()
        time.sleep(0.5)
        start = time.time()
        status, _, body = self.server.render("", chart)
        self.assertEqual(status, 200)
        self.assertLess(time.time() - start, 2.0)
        for t in threads:
            t.join()
        for k in heads:
            status, answer, seconds = done[k]
            self.assertEqual(status, 408, (k, answer[:300]))
            self.assertIn("did not arrive within 2500 ms", error_of(body_of(answer))["error"])
            self.assertGreater(seconds, 2.0)
            self.assertLess(seconds, 6.0)

    def test_a_client_leaving_mid_answer_harms_nobody(self):
        big = self.server.render(BIG)[2]
        self.assertGreater(len(big), 512 << 10)
        body = read(CHART)
        for _ in range(3):
            s = socket.socket()
            # A small window, so the answer is still being written when the client goes.
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.settimeout(30)
            s.connect(("127.0.0.1", self.server.port))
            s = self.server.wrap(s)
            s.sendall(b"POST /render%s HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      b"Content-Length: %d\r\n\r\n" % (BIG.encode(), len(body)) + body)
            self.assertTrue(s.recv(100).startswith(b"HTTP/1.1 200"))
            # A reset, as a client that dies does.
            s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            s.close()
        for _ in range(3):
            self.assertEqual(self.server.render(BIG)[2], big)
        self.assertEqual(self.server.metric("kdx_worker_restarts_total"), 0)
        self.assertEqual(self.server.metric("kdx_workers_idle"), 2)


class Queue(ServerCase):
    args = ("--workers", "1", "--queue", "1")

    def test_a_full_queue_is_503(self):
        results = []
        threads = [threading.Thread(target=lambda: results.append(self.server.render(BIG)[0])) for _ in range(6)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertTrue(set(results) <= {200, 503}, results)
        self.assertGreaterEqual(results.count(200), 2, results)
        self.assertGreaterEqual(results.count(503), 1, results)
        status, _, body = self.server.render("", read(SMALL))
        self.assertEqual(status, 200)


class Connections(ServerCase):
    args = ("--queue", "1000")

    def test_a_thousand_connections_at_once_are_all_answered(self):
        import resource
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))
        chart = read(SMALL)
        want = self.server.render("", chart)[2]
        request = (b"POST /render HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nConnection: close\r\n"
                   b"Content-Length: %d\r\n\r\n" % len(chart) + chart)
        sel = selectors.DefaultSelector()
        answers = {}
        for i in range(1000):
            s = self.server.connect(timeout=30)
            answers[s] = b""
        # Every connection is open before the first request is sent.
        for s in answers:
            s.sendall(request)
            s.setblocking(False)
            sel.register(s, selectors.EVENT_READ)
        deadline = time.time() + 120
        open_ = len(answers)
        while open_ and time.time() < deadline:
            for key, _ in sel.select(timeout=1):
                s = key.fileobj
                # Through TLS a readable socket may hold only part of a record: nothing to read yet.
                while (chunk := receive(s)):
                    answers[s] += chunk
                if chunk == b"":
                    sel.unregister(s)
                    s.close()
                    open_ -= 1
        self.assertEqual(open_, 0)
        statuses = [status_of(a) for a in answers.values()]
        self.assertEqual(statuses.count(200), 1000, sorted(set(map(str, statuses))))
        self.assertTrue(all(body_of(a) == want for a in answers.values()))


class Workers(ServerCase):
    args = ("--workers", "1")

    def test_a_worker_killed_mid_request_fails_that_request_only_and_comes_back(self):
        for attempt in range(5):
            (worker,) = self.server.workers(1)
            result = []
            t = threading.Thread(target=lambda: result.append(self.server.render(BIG)))
            start = cpu_ticks(worker)
            t.start()
            deadline = time.time() + 10
            while cpu_ticks(worker) == start and time.time() < deadline:
                time.sleep(0.002)
            os.kill(worker, signal.SIGKILL)
            t.join()
            if result[0][0] != 200:
                break
        status, _, body = result[0]
        self.assertEqual(status, 500, body)
        self.assertIn("ended before answering", error_of(body)["error"])
        for _ in range(3):
            self.assertEqual(self.server.render("", read(SMALL))[0], 200)
        (fresh,) = self.server.workers(1)
        self.assertNotEqual(fresh, worker)
        self.assertGreaterEqual(self.server.metric("kdx_worker_restarts_total"), 1)


class TimeLimit(ServerCase):
    args = ("--workers", "2", "--time-limit", "20")

    def test_a_chart_past_the_time_limit_is_503_and_its_worker_replaced(self):
        before = set(self.server.workers(2))
        status, _, body = self.server.render(BIG)
        self.assertEqual(status, 503, body)
        self.assertIn("time limit of 20 ms", error_of(body)["error"])
        deadline = time.time() + 5
        while self.server.metric("kdx_worker_restarts_total") != 1 and time.time() < deadline:
            time.sleep(0.05)
        self.assertEqual(self.server.metric("kdx_worker_restarts_total"), 1)
        after = set(self.server.workers(2))
        self.assertEqual(len(after), 2)
        self.assertEqual(len(after - before), 1)
        self.assertEqual(self.server.request("POST", "/locate?x=1&y=1", read(SMALL),
                                             {"Content-Type": "application/json"})[0], 200)


class Stopping(unittest.TestCase):
    def test_sigterm_answers_the_requests_in_flight_and_refuses_new_ones(self):
        server = Server("--workers", "1")
        try:
            want = server.render(BIG)[2]
            results = []
            threads = [threading.Thread(target=lambda: results.append(server.render(BIG))) for _ in range(6)]
            for t in threads:
                t.start()
            # In flight: one drawn, five waiting for the worker.
            deadline = time.time() + 10
            while server.metric("kdx_queue_length") != 5 and time.time() < deadline:
                time.sleep(0.005)
            self.assertEqual(server.metric("kdx_queue_length"), 5)
            server.process.send_signal(signal.SIGTERM)
            refused = False
            deadline = time.time() + 5
            while not refused and time.time() < deadline:
                try:
                    socket.create_connection(("127.0.0.1", server.port), timeout=1).close()
                    time.sleep(0.01)
                except ConnectionRefusedError:
                    refused = True
                except OSError:
                    # A connection that landed as the socket closed is reset: try again.
                    time.sleep(0.01)
            for t in threads:
                t.join()
            self.assertTrue(refused)
            self.assertEqual([r[0] for r in results], [200] * 6)
            self.assertTrue(all(r[2] == want for r in results))
            self.assertEqual(server.process.wait(10), 0)
            time.sleep(0.2)
            self.assertEqual(server.group_alive(), [])
            self.assertIn("kdx serve: stopped", server.lines)
        finally:
            server.kill()


    def test_a_dead_spawner_stops_the_service_with_a_failure(self):
        server = Server("--workers", "2")
        try:
            self.assertEqual(server.render("", read(SMALL))[0], 200)
            (spawner,) = [p for p in server.descendants() if serving.comm(p) == "kdx-spawner"]
            os.kill(spawner, signal.SIGKILL)
            self.assertEqual(server.process.wait(10), 1)
            time.sleep(0.2)
            self.assertEqual(server.group_alive(), [])
            self.assertIn("kdx serve: the spawner of workers ended; stopping", server.lines)
        finally:
            server.kill()


class Token(unittest.TestCase):
    def refused(self, *args):
        r = subprocess.run([KDX, "serve", *args], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=30)
        return r.returncode, r.stderr.decode()

    def test_the_token_rule(self):
        with tempfile.TemporaryDirectory() as tmp:
            token = os.path.join(tmp, "token")
            with open(token, "w") as f:
                f.write("s3cret-token\n")
            os.chmod(token, 0o644)
            code, err = self.refused("--listen", "127.0.0.1:0", "--token-file", token)
            self.assertEqual(code, 2)
            self.assertIn("may be read or written by others", err)
            # Refused before anything listens: no server is started off loopback here.
            for address in ["0.0.0.0:0", "[::]:0", "192.0.2.1:0"]:
                code, err = self.refused("--listen", address)
                self.assertEqual(code, 2, address)
                self.assertIn("give --token-file", err)
            code, err = self.refused("--listen", "localhost:0")
            self.assertEqual(code, 2)
            self.assertIn("address", err)
            os.chmod(token, 0o600)
            server = Server("--workers", "1", "--token-file", token)
            try:
                chart = read(SMALL)
                for name, headers, want in [
                    ("none", {}, 401),
                    ("wrong", {"Authorization": "Bearer s3cret-tokeN"}, 401),
                    ("longer", {"Authorization": "Bearer s3cret-token2"}, 401),
                    ("basic", {"Authorization": "Basic s3cret-token"}, 401),
                    ("right", {"Authorization": "Bearer s3cret-token"}, 200),
                ]:
                    with self.subTest(name):
                        status, _, body = server.render("", chart, headers=headers)
                        self.assertEqual(status, want, body)
                        status, _, _ = server.request("GET", "/metrics", headers=headers)
                        self.assertEqual(status, want)
                self.assertEqual(server.request("GET", "/healthz")[0], 200)
            finally:
                server.kill()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
