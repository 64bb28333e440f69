"""The Linux build through a proxy: libcurl takes the usual variables
(https_proxy, no_proxy), so a run through a tunnelling proxy of this module's
own gives the same lines, and no_proxy sends it past the proxy. The Windows
build uses the system's proxy settings instead and does not run this module
under Wine."""

import contextlib
import socket
import threading
import unittest

from harness import StoreTestCase, closed_port, run_korvane

DOWNLOAD_FAILED = "ダウンロード失敗"
BOOK_A = "9784000000017"
BOOK_B = "9784000000109"
# Whatever the machine's own settings say, only the row's count.
PROXY_VARIABLES = ("http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                   "ALL_PROXY", "no_proxy", "NO_PROXY")


class TunnellingProxy:
    """An HTTP proxy on 127.0.0.1 that knows only CONNECT: it opens the
    tunnel asked for and copies bytes both ways. `tunnels` lists the
    host:port of each tunnel opened."""

    def __enter__(self):
        self.tunnels = []
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()
        return self

    def __exit__(self, *exception):
        self.listener.close()
        return False

    def _accept(self):
        with contextlib.suppress(OSError):
            while True:
                client, _ = self.listener.accept()
                threading.Thread(target=self._tunnel, args=(client,), daemon=True).start()

    def _tunnel(self, client):
        with client:
            head = b""
            while b"\r\n\r\n" not in head:
                data = client.recv(4096)
                if not data:
                    return
                head += data
            method, target, _ = head.split(b"\r\n", 1)[0].decode("latin-1").split(" ", 2)
            if method != "CONNECT":
                client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
                return
            host, _, port = target.rpartition(":")
            try:
                upstream = socket.create_connection((host, int(port)), timeout=10)
            except OSError:
                client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
                return
            self.tunnels.append(target)
            with upstream:
                client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
                back = threading.Thread(target=copy, args=(upstream, client), daemon=True)
                back.start()
                copy(client, upstream)
                back.join(30)


def copy(source, destination):
    with contextlib.suppress(OSError):
        while True:
            data = source.recv(65536)
            if not data:
                break
            destination.sendall(data)
    with contextlib.suppress(OSError):
        destination.shutdown(socket.SHUT_WR)


class ProxyTest(StoreTestCase):
    def run_through(self, proxy_port, no_proxy=None):
        environment = dict.fromkeys(PROXY_VARIABLES)
        environment["https_proxy"] = "http://127.0.0.1:%d" % proxy_port
        if no_proxy is not None:
            environment["no_proxy"] = no_proxy
        run = run_korvane([BOOK_A, BOOK_B], self.work, store=self.store, extra_env=environment)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def test_https_proxy_and_no_proxy(self):
        # (case, no_proxy, tunnels opened)
        cases = [
            ("through the proxy, one tunnel for the run", None, [self.store.host]),
            ("no_proxy names the store", "127.0.0.1", []),
            ("no_proxy names another host", "books.example", [self.store.host]),
        ]
        for case, no_proxy, tunnels in cases:
            with self.subTest(case=case), TunnellingProxy() as proxy:
                self.store.reset()
                run = self.run_through(proxy.port, no_proxy)
                self.assertEqual(run.messages, [])
                self.assertEqual(run.output.count(b"\r\n"), 2)
                self.assertEqual(self.store.stats()["requests"], 4)
                self.assertEqual(proxy.tunnels, tunnels)

    def test_a_proxy_that_is_not_there(self):
        run = self.run_through(closed_port())
        self.assertEqual(run.messages, [DOWNLOAD_FAILED] * 2)
        self.assertEqual(run.output, b"")
        self.assertEqual(self.store.stats()["requests"], 0)


if __name__ == "__main__":
    unittest.main()
