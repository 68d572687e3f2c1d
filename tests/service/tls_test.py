"""kdx serve over TLS: a real server on a free loopback port with a throwaway certificate, clients that check it."""
import os
import re
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import service_test
from serving import CHART, KDX, SMALL, Certificates, Server, body_of, comm, error_of, kdx, read, status_of


class Outputs(service_test.ServerCase):
    args = ("--workers", "2")
    tls = True

    def test_one_verified_connection_carries_requests_answered_as_kdx_render_writes(self):
        c = self.server.connection()
        try:
            ports = set()
            with tempfile.TemporaryDirectory() as tmp:
                for source, query, fmt, options in [(SMALL, "", "png", []),
                                                    (CHART, "?format=pdf&paper=a4", "pdf", ["--paper", "a4"]),
                                                    (CHART, "?format=png&width=640", "png", ["--width", "640"])]:
                    out = os.path.join(tmp, "want." + fmt)
                    kdx("render", "-q", source, out, *options)
                    c.request("POST", "/render" + query, read(source), {"Content-Type": "application/json"})
                    r = c.getresponse()
                    self.assertEqual(r.status, 200)
                    self.assertEqual(r.read(), read(out))
                    ports.add(c.sock.getsockname()[1])
            c.request("GET", "/healthz")
            self.assertEqual(c.getresponse().status, 200)
            ports.add(c.sock.getsockname()[1])
            self.assertEqual(len(ports), 1, "a new connection was made")
            self.assertEqual(c.sock.selected_alpn_protocol(), "http/1.1")
        finally:
            c.close()

    def test_plain_http_to_the_tls_port_is_told_to_use_https_and_the_server_goes_on(self):
        before = self.server.metric("kdx_tls_handshake_failures_total")
        s = socket.create_connection(("127.0.0.1", self.server.port), timeout=10)
        try:
            s.sendall(b"POST /render HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n"
                      % len(read(SMALL)) + read(SMALL))
            answer = b""
            while chunk := s.recv(65536):
                answer += chunk
        finally:
            s.close()
        self.assertEqual(status_of(answer), 400, answer[:300])
        self.assertIn("use https://", error_of(body_of(answer))["error"])
        self.assertEqual(self.server.render("", read(SMALL))[0], 200)
        self.assertEqual(self.server.metric("kdx_tls_handshake_failures_total"), before + 1)
        self.assertTrue(any(l.endswith('"TLS handshake" failed: plain HTTP') for l in self.server.lines))

    def test_tls_1_2_at_least_and_for_1_2_only_forward_secret_aead_suites(self):
        cases = [  # name, lowest and highest version the client offers, its 1.2 suites, whether it is served
            ("1.3", ssl.TLSVersion.TLSv1_3, ssl.TLSVersion.TLSv1_3, None, True),
            ("1.2 with GCM", ssl.TLSVersion.TLSv1_2, ssl.TLSVersion.TLSv1_2, "ECDHE-ECDSA-AES128-GCM-SHA256", True),
            ("1.2 with CBC", ssl.TLSVersion.TLSv1_2, ssl.TLSVersion.TLSv1_2, "ECDHE-ECDSA-AES128-SHA", False),
            ("1.1", ssl.TLSVersion.TLSv1, ssl.TLSVersion.TLSv1_1, "DEFAULT:@SECLEVEL=0", False),
        ]
        for name, lowest, highest, suites, served in cases:
            with self.subTest(name):
                context = Certificates.get().client()
                if suites:
                    context.set_ciphers(suites)
                context.minimum_version, context.maximum_version = lowest, highest
                try:
                    with context.wrap_socket(socket.create_connection(("127.0.0.1", self.server.port), timeout=10),
                                             server_hostname="127.0.0.1") as s:
                        s.sendall(b"GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                        self.assertEqual(status_of(s.recv(100)), 200)
                        self.assertTrue(served)
                except ssl.SSLError as e:
                    self.assertFalse(served, e)

    def test_the_key_is_in_the_service_alone_not_in_its_spawner_or_workers(self):
        text = subprocess.run(["openssl", "pkey", "-in", Certificates.get().key, "-text", "-noout"],
                              stdout=subprocess.PIPE, check=True, text=True).stdout
        scalar = bytes.fromhex(re.sub(r"[^0-9a-f]", "", re.search(r"priv:(.*?)pub:", text, re.S).group(1)))[-32:]

        def holds(pid):
            # In either byte order: OpenSSL keeps the number in little-endian words.
            with open("/proc/%d/maps" % pid) as maps, open("/proc/%d/mem" % pid, "rb", 0) as mem:
                for line in maps:
                    fields = line.split()
                    low, high = (int(x, 16) for x in fields[0].split("-"))
                    if fields[1][0] != "r" or high - low > 1 << 30:
                        continue
                    try:
                        mem.seek(low)
                        data = mem.read(high - low)
                    except OSError:
                        continue
                    if scalar in data or scalar[::-1] in data:
                        return True
            return False

        try:
            self.assertTrue(holds(self.server.process.pid))
        except PermissionError:
            self.skipTest("the service's memory cannot be read here")
        others = self.server.descendants()
        self.assertEqual(len(others), 3)  # the spawner and two workers
        for pid in others:
            self.assertFalse(holds(pid), comm(pid))


def client_hello(context):
    """The first bytes a client sends: its hello, as the test's own client makes it."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = context.wrap_bio(incoming, outgoing, server_hostname="127.0.0.1")
    try:
        tls.do_handshake()
    except ssl.SSLWantReadError:
        pass
    return outgoing.read()


class Slow(service_test.ServerCase):
    args = ("--workers", "2", "--request-timeout", "2500")
    tls = True

    def until_closed(self, first, then):
        """Sends `first` at once, then `then` a byte a second; the seconds until the server closed."""
        s = socket.create_connection(("127.0.0.1", self.server.port), timeout=15)
        start = time.time()
        s.sendall(first)
        s.settimeout(1.0)
        try:
            for i in range(12):
                try:
                    if not s.recv(65536):
                        break
                except socket.timeout:
                    if i < len(then):
                        s.send(then[i:i + 1])
        except OSError:
            pass
        finally:
            s.close()
        return time.time() - start

    def test_a_handshake_that_stalls_or_dribbles_is_cut_at_the_timeout_while_others_are_served(self):
        hello = client_hello(self.server.context)
        before = self.server.metric("kdx_tls_handshake_failures_total")
        cases = {"stalled": (hello[:len(hello) // 2], b""), "a byte a second": (b"", hello)}
        seconds = {}
        threads = [threading.Thread(target=lambda k=k: seconds.__setitem__(k, self.until_closed(*cases[k])))
                   for k in cases]
        for t in threads:
            t.start()
        time.sleep(0.5)
        start = time.time()
        self.assertEqual(self.server.render("", read(SMALL))[0], 200)
        self.assertLess(time.time() - start, 2.0)
        for t in threads:
            t.join()
        for k in cases:
            self.assertGreater(seconds[k], 2.0, k)
            self.assertLess(seconds[k], 6.0, k)
        self.assertEqual(self.server.metric("kdx_tls_handshake_failures_total"), before + 2)
        time.sleep(0.2)
        self.assertEqual(sum(l.endswith('"TLS handshake" failed: timed out') for l in self.server.lines), 2)


class Limits(service_test.Limits):
    tls = True


class Connections(service_test.Connections):
    # Time for a thousand handshakes one after another before the first request is sent.
    args = service_test.Connections.args + ("--request-timeout", "60000")
    tls = True


class Options(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.certificates = Certificates.get()
        cls.tmp = tempfile.mkdtemp(prefix="kdx-tls-options-")
        cls.token = os.path.join(cls.tmp, "token")
        with open(cls.token, "w") as f:
            f.write("s3cret-token\n")
        os.chmod(cls.token, 0o600)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def file(self, name, source, mode):
        path = os.path.join(self.tmp, name)
        shutil.copyfile(source, path)
        os.chmod(path, mode)
        return path

    def serve(self, *args):
        r = subprocess.run([KDX, "serve", "--workers", "1", *args], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        return r.returncode, r.stderr.decode()

    def test_each_usage_error_names_its_fault(self):
        c = self.certificates
        encrypted = os.path.join(self.tmp, "encrypted.key")
        subprocess.run(["openssl", "pkey", "-in", c.key, "-aes256", "-passout", "pass:secret", "-out", encrypted],
                       check=True)
        os.chmod(encrypted, 0o600)
        pair = ("--tls-cert", c.chain, "--tls-key", c.key)
        cases = [  # name, arguments, words in the message
            ("certificate alone", ("--tls-cert", c.chain), "give --tls-cert and --tls-key together; --tls-cert alone"),
            ("key alone", ("--tls-key", c.key), "give --tls-cert and --tls-key together; --tls-key alone"),
            ("no certificate file", ("--tls-cert", c.chain + ".none", "--tls-key", c.key),
             "cannot read the certificate file"),
            ("no key file", ("--tls-cert", c.chain, "--tls-key", c.key + ".none"), "cannot read the key file"),
            ("no certificate in the file", ("--tls-cert", c.key, "--tls-key", c.key), "holds no PEM certificate"),
            ("a key others may read", ("--tls-cert", c.chain, "--tls-key", self.file("shared.key", c.key, 0o644)),
             "may be read or written by others; chmod o-rwx"),
            ("a key with a passphrase", ("--tls-cert", c.chain, "--tls-key", encrypted),
             "holds no unencrypted PEM private key"),
            ("the key of no such certificate", ("--tls-cert", c.chain, "--tls-key", c.other_key),
             "is not the key of the certificate"),
            ("the proxy said to terminate TLS as well", ("--behind-proxy", *pair), "give one"),
            ("off loopback in plain HTTP", ("--listen", "0.0.0.0:0", "--token-file", self.token),
             "plain HTTP would carry the token in the clear; give --tls-cert and --tls-key, or --behind-proxy"),
            ("off loopback with TLS but no token", ("--listen", "[::]:0", *pair), "give --token-file"),
        ]
        for name, args, words in cases:
            with self.subTest(name):
                code, err = self.serve(*args if "--listen" in args else ("--listen", "127.0.0.1:0", *args))
                self.assertEqual(code, 2, err)
                self.assertIn(words, err)
                self.assertNotIn("listening", err)

    def test_off_loopback_tls_or_the_proxy_flag_with_the_token_is_admitted(self):
        # 192.0.2.1 is for documentation and no machine's: the bind fails, after the rules let it through.
        c = self.certificates
        for name, args in [("tls", ("--tls-cert", c.chain, "--tls-key", c.key)), ("proxy", ("--behind-proxy",))]:
            with self.subTest(name):
                code, err = self.serve("--listen", "192.0.2.1:0", "--token-file", self.token, *args)
                self.assertEqual(code, 1, err)
                self.assertIn("cannot listen on 192.0.2.1:0", err)

    def test_the_token_rule_over_tls(self):
        server = Server("--workers", "1", "--token-file", self.token, tls=True)
        try:
            for name, headers, want in [("none", {}, 401), ("wrong", {"Authorization": "Bearer s3cret-tokeN"}, 401),
                                        ("right", {"Authorization": "Bearer s3cret-token"}, 200)]:
                with self.subTest(name):
                    self.assertEqual(server.render("", read(SMALL), headers=headers)[0], want)
                    self.assertEqual(server.request("GET", "/metrics", headers=headers)[0], want)
            self.assertEqual(server.request("GET", "/healthz")[0], 200)
        finally:
            server.kill()


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[1:]])
