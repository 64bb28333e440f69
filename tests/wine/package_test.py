"""The release package, made from this build by packaging/make_package.py
(as tools/make_release.sh makes it), unpacked and used as a person would.

    package_test.py --windows-bin DIR --linux-bin DIR --programs DIR
                    --prefix DIR --version VERSION --strip STRIP
                    --objdump OBJDUMP --work DIR [PackageTest.TEST ...]

VERSION and STRIP are the build's, as the target release_package gives them.

- test_contents: the zip's name carries the plug-in's version; it holds one
  folder with exactly the documented files, the names readable as Japanese
  Windows reads them; orvel.dll is the stripped 32-bit plug-in with its two
  exports; the texts are in their encodings with CR LF; the guides name
  every key of orvel.ini.
- test_ini_defaults: orvel.ini read under Wine with GetPrivateProfileStringA
  (ini_defaults_check.exe) holds exactly the documented defaults.
- test_look_up: the unpacked folder with the Windows korvane.exe beside the
  plug-in, its orvel.ini pointed at the sample store (no setting in the
  environment), looks up the demo codes under Wine; the output file and the
  messages are byte for byte the Linux build's.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile
import zlib

import app_folder
import check_exports
import harness
import wine

sys.path.insert(0, os.path.join(app_folder.REPOSITORY, "packaging"))
import make_package  # noqa: E402

OPTIONS = None

JAPANESE_GUIDE = "はじめにお読みください.txt"
ENGLISH_GUIDE = "README-en.txt"

def unicode_path(extra):
    """The name in Info-ZIP's Unicode path field and the CRC it was made
    for, or None."""
    position = 0
    while position + 4 <= len(extra):
        kind, size = struct.unpack_from("<HH", extra, position)
        if kind == 0x7075:
            _, crc = struct.unpack_from("<BI", extra, position + 4)
            return extra[position + 9:position + 4 + size].decode("utf-8"), crc
        position += 4 + size
    return None


def unpack(zip_path, folder):
    """Unpacks the zip into `folder` (made afresh), naming each file as a
    Japanese Windows does (Shift-JIS names, no UTF-8 flag); checks that the
    Unicode path field says the same. The names, in order."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    names = []
    with zipfile.ZipFile(zip_path) as archive:
        for info in archive.infolist():
            if info.flag_bits & 0x800:
                raise AssertionError("%r carries the UTF-8 flag" % info.filename)
            raw = info.filename.encode("cp437")  # as zipfile read it
            name = raw.decode("cp932")
            unicode = unicode_path(info.extra)
            if unicode is not None and unicode != (name, zlib.crc32(raw)):
                raise AssertionError("%s: the Unicode path field says %r" % (name, unicode))
            if not name.isascii() and unicode is None:
                raise AssertionError("%s has no Unicode path field" % name)
            names.append(name)
            target = os.path.join(folder, *name.split("/"))
            if name.endswith("/"):
                os.makedirs(target, exist_ok=True)
            else:
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as file:
                    file.write(archive.read(info))
    return names


class PackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.version = OPTIONS.version
        cls.work = os.path.abspath(OPTIONS.work)
        shutil.rmtree(cls.work, ignore_errors=True)
        made = subprocess.run(
            [sys.executable, os.path.join(app_folder.REPOSITORY, "packaging", "make_package.py"),
             "--bin", OPTIONS.windows_bin, "--version", OPTIONS.version,
             "--strip", OPTIONS.strip,
             "--out-dir", os.path.join(cls.work, "dist")],
            capture_output=True, text=True, check=True)
        cls.zip_path = made.stdout.strip()
        cls.names = unpack(cls.zip_path, os.path.join(cls.work, "unpacked"))
        cls.folder = os.path.join(cls.work, "unpacked", "orvel-%s" % cls.version)

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as file:
            return file.read()

    def test_contents(self):
        self.assertEqual(os.path.basename(self.zip_path), "orvel-%s-win32.zip" % self.version)
        expected = ["orvel.dll", "orvel.ini", JAPANESE_GUIDE, ENGLISH_GUIDE]
        if os.path.isfile(os.path.join(OPTIONS.windows_bin, "orvel-check.exe")):
            expected.append("orvel-check.exe")
        for name in make_package.LICENCE_NAMES:
            if os.path.isfile(os.path.join(app_folder.REPOSITORY, name)):
                expected.append(make_package.packaged_licence_name(name))
        top = "orvel-%s/" % self.version
        self.assertEqual(self.names[0], top)
        self.assertEqual(sorted(self.names[1:]), sorted(top + name for name in expected))

        plugin = os.path.join(self.folder, "orvel.dll")
        self.assertEqual(wine.machine_of(plugin), "i386")
        sections = subprocess.run([OPTIONS.objdump, "-h", plugin], capture_output=True,
                                  text=True, check=True).stdout
        self.assertNotIn(".debug", sections)
        symbols = subprocess.run([OPTIONS.objdump, "-t", plugin], capture_output=True,
                                 text=True, check=True).stdout
        self.assertNotRegex(symbols, r"(?m)^\[\s*\d+\]", "orvel.dll keeps its symbol table")
        exports, _ = check_exports.tables(OPTIONS.objdump, plugin)
        self.assertEqual(exports, {"funcGetInfo", "DownlaodFunc"})

        ini = self.read("orvel.ini")
        guide = self.read(JAPANESE_GUIDE)
        english = self.read(ENGLISH_GUIDE)
        self.assertTrue(english.startswith(b"\xEF\xBB\xBF"))
        texts = {"orvel.ini": ini.decode("cp932"), JAPANESE_GUIDE: guide.decode("cp932"),
                 ENGLISH_GUIDE: english[3:].decode("utf-8")}
        for name, data in (("orvel.ini", ini), (JAPANESE_GUIDE, guide), (ENGLISH_GUIDE, english)):
            self.assertNotRegex(data, rb"(?<!\r)\n|\r(?!\n)", "%s: a line end that is not CR LF"
                                % name)
            self.assertTrue(data.endswith(b"\r\n"), name)
            self.assertNotRegex(texts[name], r"\{VERSION\}|\{\{", "%s: a placeholder left" % name)
        for name in (JAPANESE_GUIDE, ENGLISH_GUIDE):
            self.assertIn("Orvel " + self.version, texts[name].splitlines()[0])
        # Every key that orvel.ini holds is explained in both guides.
        keys = re.findall(r"^(\w+)=", texts["orvel.ini"], re.MULTILINE)
        self.assertGreaterEqual(len(keys), 10)
        for name in (JAPANESE_GUIDE, ENGLISH_GUIDE):
            for key in keys:
                self.assertIn(key, texts[name], "%s does not name %s" % (name, key))

    def test_ini_defaults(self):
        empty = os.path.join(self.work, "no-ini")
        os.makedirs(empty, exist_ok=True)
        checked = subprocess.run(
            wine.command(os.path.join(OPTIONS.programs, "ini_defaults_check.exe"),
                         app_folder.windows_path(self.folder), app_folder.windows_path(empty)),
            env=app_folder.environment(OPTIONS.prefix), capture_output=True, timeout=120)
        report = checked.stdout.decode("cp932", "replace")
        print(report)
        self.assertEqual(checked.returncode, 0, report)

    def test_look_up(self):
        codes = app_folder.demo_codes()
        # The package as a person unpacks it, next to the host.
        installed = os.path.join(self.work, "installed")
        shutil.rmtree(installed, ignore_errors=True)
        shutil.copytree(self.folder, installed)
        shutil.copy2(os.path.join(OPTIONS.windows_bin, "korvane.exe"), installed)
        with harness.SampleStore() as store:
            app_folder.point_ini_at_store(installed, store)
            app_folder.trust_store(OPTIONS.prefix, OPTIONS.programs, store)
            work = app_folder.work_folder(os.path.join(self.work, "work-windows"))
            messages = os.path.join(self.work, "messages.log")
            if os.path.exists(messages):
                os.remove(messages)
            codes_file = app_folder.write_codes(os.path.join(self.work, "codes.txt"), codes)
            ran = subprocess.run(
                wine.command(os.path.join(installed, "korvane.exe"), "--work", work, "--quiet",
                             codes_file),
                env=app_folder.environment(OPTIONS.prefix, message_log=messages),
                stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
            stdout = ran.stdout.decode("utf-8", "replace")
            self.assertEqual(ran.returncode, 0, stdout + ran.stderr.decode("utf-8", "replace"))
            self.assertIn("version %s," % self.version, stdout)
            self.assertIn(store.host, stdout)  # the description names orvel.ini's store
            output = app_folder.read_output(work)

            linux_work = app_folder.work_folder(os.path.join(self.work, "work-linux"))
            linux_output, linux_messages = app_folder.linux_run(OPTIONS.linux_bin, codes,
                                                                linux_work, store)
        self.assertIsNotNone(linux_output)
        self.assertGreater(linux_output.count(b"\r\n"), 10)
        self.assertEqual(output, linux_output)
        self.assertEqual(harness.read_messages(messages), linux_messages)


if __name__ == "__main__":
    sys.exit(wine.test_script_main(sys.modules[__name__],
                                   ("--version", "--strip", "--objdump", "--work"),
                                   ["PackageTest"]))
