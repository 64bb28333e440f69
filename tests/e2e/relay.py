"""A TCP relay on 127.0.0.1 in front of the sample store, for a store that
is far away (a delay each way: bench/batch_latency.py) or that goes away
(stop_accepting: a store that can no longer be reached)."""

import queue
import socket
import threading
import time


class Relay:
    """A TCP relay on 127.0.0.1 to the store: every chunk read from either
    side is written to the other `delay` seconds after it came, in order, so
    that the chunks of a long answer are not held one after another. Threads
    and time.sleep, not asyncio, whose timers round up to whole
    milliseconds: that would add to every hop. Counts connections and bytes
    each way."""

    def __init__(self, delay=0.0, upstream_port=None):
        self.delay = delay
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.upstream_port = upstream_port
        self.lock = threading.Lock()
        self.open = 0  # connections open now
        self.reset_counters()
        threading.Thread(target=self._accept, daemon=True).start()

    @property
    def host(self):
        return "127.0.0.1:%d" % self.port

    def reset_counters(self):
        self.connections = 0
        self.bytes = {"to store": 0, "from store": 0}
        self.peak_open = 0  # connections open at once, at most, since the reset

    def wait_until_closed(self, seconds=10):
        """Until the connections of an earlier run have ended."""
        deadline = time.monotonic() + seconds
        while self.open and time.monotonic() < deadline:
            time.sleep(0.01)

    def stop_accepting(self):
        """From now on a new connection is refused; those open go on. (Shut
        down first: that wakes the thread waiting in accept, which would
        otherwise hold the socket listening.)"""
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()

    def _accept(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return  # no longer accepting
            with self.lock:
                self.connections += 1
            threading.Thread(target=self._relay, args=(client,), daemon=True).start()

    def _relay(self, client):
        try:
            store = socket.create_connection(("127.0.0.1", self.upstream_port))
        except OSError:
            client.close()
            return
        with self.lock:
            self.open += 1
            self.peak_open = max(self.peak_open, self.open)
        for side in (client, store):
            side.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        directions = [threading.Thread(target=self._pipe, args=pipe, daemon=True)
                      for pipe in ((client, store, "to store"), (store, client, "from store"))]
        for direction in directions:
            direction.start()
        for direction in directions:
            direction.join()
        client.close()
        store.close()
        with self.lock:
            self.open -= 1

    def _pipe(self, source, destination, direction):
        chunks = queue.Queue()

        def deliver():
            while True:
                due, data = chunks.get()
                wait = due - time.monotonic()
                if wait > 0:
                    time.sleep(wait)
                try:
                    if not data:
                        destination.shutdown(socket.SHUT_WR)
                        return
                    destination.sendall(data)
                except OSError:
                    return

        delivering = threading.Thread(target=deliver, daemon=True)
        delivering.start()
        while True:
            try:
                data = source.recv(65536)
            except OSError:
                data = b""
            with self.lock:
                self.bytes[direction] += len(data)
            chunks.put((time.monotonic() + self.delay, data))
            if not data:
                break
        delivering.join()
