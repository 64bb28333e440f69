"""The end-to-end harness: the sample store as a context manager, and
korvane.exe run against it with the plug-in's settings pointed at it.

KORVANE names korvane.exe (CTest sets it); without it the debug build's is
used. The plug-in is the liborvel.so next to it. A runner for another
platform (tests/wine) gives the harness a HarnessConfig with `configure`.
"""

import dataclasses
import http.client
import json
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
import typing
import unittest
import urllib.parse

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVER = os.path.join(REPOSITORY, "tests", "sample_store", "server.py")
# The sample dictionaries, made from their sources by the scripts beside them.
SAMPLE_WORK = os.path.join(REPOSITORY, "tests", "sample_store", "work")
SAMPLE_DICTIONARIES = ("AuthDB.dat", "LabelsDB.dat", "PubDB.dat")
PYTHON = sys.executable  # the store and the fixture scripts need only the standard library

# A run uses the host's own folder and whatever Setting.ini is there.
KEEP_HOST_FOLDER = object()

# The plug-in next to korvane.exe: the Linux build's or the Windows build's.
PLUGIN_FILES = ("liborvel.so", "orvel.dll")


@dataclasses.dataclass
class HarnessConfig:
    """What the harness needs to know of the platform it runs korvane.exe on.
    The default is the Linux build's. Harness functions read it when they are
    called, so a module that imported them before `configure` follows it too."""
    # korvane.exe; None: $KORVANE, or else the debug build's.
    korvane: typing.Optional[str] = None
    # What the plug-in puts between the work folder and a file's name.
    separator: str = "/"
    # Starts korvane.exe; takes subprocess.run's arguments.
    run_program: typing.Callable = subprocess.run
    # Called with each SampleStore once it answers.
    store_started: typing.Optional[typing.Callable] = None
    # The store's pages when a test names none; None: the store's own.
    store_root: typing.Optional[str] = None
    # Called after each run with the test's id, the output file's bytes
    # (None when there is none) and the messages (UTF-8 bytes), both with the
    # store's address and the run's folders named instead (see `normalised`).
    record_run: typing.Optional[typing.Callable] = None
    # Whether a module may give itself a /tmp of its own: not when the
    # programs it runs talk through sockets in the shared one.
    private_tmp: bool = True
    # Variables every run gets, before a run's own (a test may set them for
    # its own runs, as the tests with several codes in flight do).
    environment: dict = dataclasses.field(default_factory=dict)


_config = HarnessConfig()


def configure(config):
    """Makes `config` the harness's configuration; returns the one before."""
    global _config
    previous, _config = _config, config
    return previous


def configuration():
    return _config


def work_file(work_dir, name=""):
    """A path as the plug-in forms it from the work folder it was given."""
    return work_dir + _config.separator + name


def korvane_path():
    path = _config.korvane or os.environ.get("KORVANE") or os.path.join(
        REPOSITORY, "build", "debug", "bin", "korvane.exe")
    if not os.path.isfile(path):
        raise RuntimeError("korvane.exe not found at %s (build first, or set KORVANE)" % path)
    return path


def closed_port():
    """A port on 127.0.0.1 where nothing listens (connections are refused)."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class SampleStore:
    """Starts tests/sample_store/server.py, waits until it answers, and
    stops it on exit. `host` is "127.0.0.1:PORT", `ca_file` its certificate.
    `faults` maps a path (or path?query) to fault fields, set at start;
    `public_host`, when given, is the address its pages link to."""

    def __init__(self, root=None, faults=None, image_host="images.books.example",
                 lifetime=300, start_timeout=15, public_host=None):
        self.root = root
        self.faults = faults
        self.public_host = public_host
        self.image_host = image_host
        self.lifetime = lifetime
        self.start_timeout = start_timeout
        self.process = None
        self.port = None

    @property
    def host(self):
        return "127.0.0.1:%d" % self.port

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="e2e-store-")
        self.ca_file = os.path.join(self.folder, "ca.pem")
        port_file = os.path.join(self.folder, "port")
        self.log_file = os.path.join(self.folder, "store.log")
        command = [PYTHON, SERVER, "--ca-out", self.ca_file, "--port-file", port_file,
                   "--lifetime", str(self.lifetime), "--image-host", self.image_host]
        root = self.root if self.root is not None else _config.store_root
        if root is not None:
            command += ["--root", root]
        if self.public_host is not None:
            command += ["--public-host", self.public_host]
        if self.faults:
            faults_file = os.path.join(self.folder, "faults.json")
            with open(faults_file, "w", encoding="utf-8") as file:
                json.dump(self.faults, file)
            command += ["--faults", faults_file]
        with open(self.log_file, "wb") as log:
            self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=subprocess.STDOUT)
        try:
            self._wait_until_answering(port_file)
            if _config.store_started is not None:
                _config.store_started(self)
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _wait_until_answering(self, port_file):
        deadline = time.monotonic() + self.start_timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("the sample store exited with %d:\n%s"
                                   % (self.process.returncode, self.store_log()))
            if self.port is None and os.path.exists(port_file):
                with open(port_file, encoding="ascii") as file:
                    self.port = int(file.read())
            if self.port is not None:
                try:
                    self.stats()
                    return
                except (OSError, http.client.HTTPException):
                    pass
            time.sleep(0.05)
        raise RuntimeError("the sample store did not answer within %ss:\n%s"
                           % (self.start_timeout, self.store_log()))

    def __exit__(self, *exception):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def store_log(self):
        try:
            with open(self.log_file, encoding="utf-8", errors="replace") as file:
                return file.read()
        except OSError:
            return ""

    def tls_context(self):
        return ssl.create_default_context(cafile=self.ca_file)

    def connect(self, timeout=5):
        """An HTTPS connection to the store, for tests of the store itself."""
        return http.client.HTTPSConnection("127.0.0.1", self.port, timeout=timeout,
                                           context=self.tls_context())

    def control(self, command, **fields):
        connection = self.connect()
        try:
            query = urllib.parse.urlencode({k: v for k, v in fields.items() if v is not None})
            connection.request("GET", "/__control/%s?%s" % (command, query))
            response = connection.getresponse()
            answer = json.loads(response.read())
            if response.status != 200:
                raise RuntimeError("store control %s: %s" % (command, answer))
            return answer
        finally:
            connection.close()

    def set_fault(self, path, mode, **fields):
        """mode: an HTTP status ("404", "500", with retry_after=), hang, drop,
        redirect (url=, status=), large (size=), slow (delay=, chunk=),
        identity (the page uncompressed), badgzip, bomb (size=); times=N
        limits it to the next N requests."""
        self.control("fault", path=path, mode=mode, **fields)

    def clear_fault(self, path):
        self.control("clear", path=path)

    def reset(self):
        """Back to the faults given at start and the default options; the
        counters and the request log start again."""
        self.control("reset")

    def set_options(self, compress=None, keep_alive=None):
        """How the store compresses when asked ("gzip", "deflate", or False
        for never), and whether it keeps connections open; until the next
        reset."""
        flag = {None: None, True: "1", False: "0"}
        self.control("options", compress=flag.get(compress, compress),
                     keep_alive=flag[keep_alive])

    def stats(self):
        """{"connections", "peak_answering" (the most requests answered at once),
        "requests", "handshake_failures", "log": [{"connection",
        "method", "target", "path", "status", "fault", "time", "user_agent",
        "accept_encoding", "encoding", "bytes", "seconds"}, ...]}; "time" is the
        store's monotonic clock when the request came, "bytes" the body's bytes
        sent, "seconds" the time spent answering."""
        return self.control("stats")

    def targets(self):
        """The request targets the store has seen, in order."""
        return [entry["target"] for entry in self.stats()["log"]]


class StoreTestCase(unittest.TestCase):
    """Tests against one sample store of the class's own (`store`), each
    test with its counters and faults reset and a fresh folder (`folder`)
    holding its work folder (`work`), which starts with the sample
    dictionaries named in DICTIONARIES."""

    DICTIONARIES = ()

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.store = cls.start_store()

    @classmethod
    def start_store(cls, **options):
        """The class's store, stopped when the class is done; `options` go to
        SampleStore."""
        store = SampleStore(**options).__enter__()
        cls.addClassCleanup(store.__exit__, None, None, None)
        return store

    def setUp(self):
        super().setUp()
        self.store.reset()
        self.folder = tempfile.mkdtemp(prefix="e2e-work-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.work = os.path.join(self.folder, "work")
        os.mkdir(self.work)
        self.copy_dictionaries(self.DICTIONARIES)

    def copy_dictionaries(self, names):
        for name in names:
            shutil.copy(os.path.join(SAMPLE_WORK, name), self.work)


@dataclasses.dataclass
class KorvaneRun:
    returncode: int
    stdout: str
    stderr: str
    messages: list  # the message boxes shown, as UTF-8 texts
    output: bytes  # the output file's bytes (Shift-JIS), None when there is none
    elapsed: float

    @property
    def output_text(self):
        return None if self.output is None else self.output.decode("cp932")


def read_messages(path):
    """The message log: one message a line; a message's own line breaks are
    CR LF, the line after each message a lone LF."""
    try:
        with open(path, "rb") as file:
            text = file.read().decode("utf-8")
    except FileNotFoundError:
        return []
    if text.endswith("\n"):
        text = text[:-1]
    return re.split(r"(?<!\r)\n", text) if text else []


def run_korvane(codes, work_dir, store=None, extra_env=None, args=(), timeout=60,
                out=None, setting_ini=KEEP_HOST_FOLDER):
    """Runs korvane.exe on `codes` (a list of texts joined with CR LF, or the
    bytes of the code list) in `work_dir`, with the ORVEL_* settings pointed at
    `store`. `extra_env` adds or (with None) removes variables; `out` is the
    output path (default: books.csv in the work folder). `setting_ini`: left
    out, the host runs from its build folder; None or bytes, it runs from a
    private copy of its folder with no Setting.ini or with these bytes."""
    scratch = tempfile.mkdtemp(prefix="e2e-run-")
    try:
        korvane = korvane_path()
        if setting_ini is not KEEP_HOST_FOLDER:
            korvane = private_host_copy(korvane, os.path.join(scratch, "bin"), setting_ini)
        codes_file = os.path.join(scratch, "codes.txt")
        with open(codes_file, "wb") as file:
            file.write(codes if isinstance(codes, bytes) else "\r\n".join(codes).encode("cp932"))
        message_log = os.path.join(scratch, "messages.log")

        environment = korvane_environment(store, message_log, extra_env)

        command = [korvane, "--work", work_dir]
        if out is not None:
            command += ["--out", out]
        command += list(args) + [codes_file]
        started = time.monotonic()
        finished = _config.run_program(command, env=environment, stdin=subprocess.DEVNULL,
                                       capture_output=True, timeout=timeout)
        elapsed = time.monotonic() - started

        output_path = out if out is not None else os.path.join(work_dir, "books.csv")
        try:
            with open(output_path, "rb") as file:
                output = file.read()
        except (FileNotFoundError, NotADirectoryError):
            output = None
        messages = read_messages(message_log)
        if _config.record_run is not None:
            folders = [work_dir] + ([os.path.dirname(out)] if out is not None else [])
            _config.record_run(
                running_test_id(),
                None if output is None else normalised(output, store, folders),
                [normalised(message.encode("utf-8"), store, folders) for message in messages])
        stderr = finished.stderr.decode("utf-8", "replace")
        check_no_sanitizer_report(stderr)
        return KorvaneRun(finished.returncode,
                          finished.stdout.decode("utf-8", "replace"),
                          stderr, messages, output, elapsed)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def check_no_sanitizer_report(stderr):
    """Fails on a thread sanitizer's report in korvane.exe's standard error
    (text or bytes). Its exit status says so as well, but not every test reads
    the status; the other sanitizers of the test builds end the program."""
    marker = "WARNING: ThreadSanitizer:"
    text = stderr.decode("utf-8", "replace") if isinstance(stderr, bytes) else stderr
    if marker in text:
        raise AssertionError("korvane.exe's run had a data race report:\n" + text)


def korvane_environment(store, message_log, extra_env=None):
    """The environment of a run: no ORVEL_* variable of the caller's, the
    plug-in pointed at `store`, short time-outs, message boxes into
    `message_log`; `extra_env` adds or (with None) removes variables."""
    environment = {k: v for k, v in os.environ.items() if not k.startswith("ORVEL_")}
    if store is not None:
        environment.update(ORVEL_STORE_HOST=store.host, ORVEL_IMAGE_HOST=store.image_host,
                           ORVEL_CA_FILE=store.ca_file)
    environment.update(ORVEL_CONNECT_TIMEOUT_S="5", ORVEL_TIMEOUT_S="10",
                       ORVEL_MESSAGE_LOG=message_log)
    environment.update(_config.environment)
    for name, value in (extra_env or {}).items():
        if value is None:
            environment.pop(name, None)
        else:
            environment[name] = value
    return environment


def on_linux():
    """Whether the harness runs the Linux build (not the Windows one under
    Wine), for the tests of terminals and signals."""
    return _config.separator == "/"


def normalised(data, store, folders):
    """The bytes of a run with what differs between any two runs named
    instead: the store's address as {{STORE}}; the work folder (the first
    of `folders`) as {{WORK}} and the output's as {{OUT}}, each with the
    separator the plug-in puts after it written as "/"."""
    if store is not None:
        data = data.replace(store.host.encode(), b"{{STORE}}")
    names = [b"{{WORK}}", b"{{OUT}}"]
    # The longest first: the output may lie inside the work folder, or the
    # work folder inside the output's.
    named = sorted(zip(folders, names), key=lambda pair: -len(pair[0]))
    for folder, name in named:
        if os.path.dirname(folder) == folder:
            continue  # the root: every path holds it
        folder = folder.encode()
        for separator in (b"/", b"\\"):
            data = data.replace(folder + separator, name + b"/")
        data = data.replace(folder, name)
    return data


def running_test_id():
    """The id of the test that is running: the test case on this thread's
    stack, or on the main thread's when a test runs korvane.exe from a thread
    of its own."""
    frames = [sys._getframe()]
    if threading.current_thread() is not threading.main_thread():
        frames.append(sys._current_frames().get(threading.main_thread().ident))
    for frame in frames:
        while frame is not None:
            test = frame.f_locals.get("self")
            if isinstance(test, unittest.TestCase):
                return test.id()
            frame = frame.f_back
    return "?"


def private_host_copy(korvane, folder, setting_ini):
    """korvane.exe and the plug-in (of either build) copied to `folder`, with
    Setting.ini (bytes, or a text written in Shift-JIS) or without one."""
    os.makedirs(folder)
    source = os.path.dirname(korvane)
    for name in (os.path.basename(korvane),) + PLUGIN_FILES:
        if os.path.exists(os.path.join(source, name)):
            shutil.copy2(os.path.join(source, name), os.path.join(folder, name))
    if setting_ini is not None:
        data = setting_ini if isinstance(setting_ini, bytes) else setting_ini.encode("cp932")
        with open(os.path.join(folder, "Setting.ini"), "wb") as file:
            file.write(data)
    return os.path.join(folder, os.path.basename(korvane))
