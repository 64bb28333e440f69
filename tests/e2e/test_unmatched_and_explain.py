"""The person's loop over the sample store: the names its dictionaries
lack (the Unmatched file), those lines pasted into the dictionaries and
found by the next run with orvel-check finding nothing new, and why a
field holds what it holds (korvane.exe --explain)."""

import os
import subprocess
import tempfile
import unittest

import harness
from book_lines import columns
from harness import StoreTestCase, run_korvane
from outcome_log import read_outcome_log

PROGRAM = os.path.abspath(os.environ.get("ORVEL_CHECK") or os.path.join(
    harness.REPOSITORY, "build", "debug", "bin", "orvel-check"))
DEMO_CODES = os.path.join(harness.REPOSITORY, "tests", "sample_store", "demo_codes.txt")
UNMATCHED = "unmatched.txt"

# The Unmatched file of the demo's codes against the sample dictionaries,
# line by line (Shift-JIS, CR LF in the file).
FIRST_LINE = ("# Orvel: 辞書に無かった名前です。見出しの下の行を、見出しの名前の辞書の末尾に"
              "写してください。値は自由に直せます。")
DEMO_AUTHORS = [
    "|沢渡ﾐﾅ|沢渡 ミナ|||",
    "|古川ｿｳ|古川 ソウ|||",
    "|宮坂朔|宮坂 朔|||",
    "|七瀬ゆかり|七瀬 ゆかり|||",
    "|ﾚﾅﾎﾙﾑ|レナ・ホルム|||",
    "|千早玲[訳]|千早 玲 [訳]|||",
    "|榊透子|榊 透子|||",
    "|柚木ﾊﾙ[解説]|柚木 ハル [解説]|||",
    "|葛城ﾐｵ|葛城 ミオ|||",
    "|浅野陽写真|浅野 陽 写真|||",
    "|真柴ｹﾝ|真柴 ケン|||",
    "|灰谷ﾛｸ|灰谷 ロク|||",
    "|月森灯|月森 灯|||",
    "|青柳澄[翻訳]|青柳 澄 [翻訳]|||",
    "|白石湊[解説]|白石 湊 [解説]|||",
    "|KOU|KOU|||",
    "|夜空すばる|夜空 すばる|||",
    "|桐生朔[監修他]|桐生 朔 [監修他]|||",
    "|DJ\\YENその他|DJ\\YENその他|||",  # "\" is the byte 5C, a yen sign in Shift-JIS
    "|夏目凪|夏目 凪|||",
    "|ながいながいなまえのさっか|ながいながい なまえの さっか|||",
    "|岬ゆう|岬 ゆう|||",
]
DEMO_PUBLISHERS = [
    "|909876|白砂書院",  # 9784909876133: six digits by range
    "|436|ブルー&グリーン出版",  # 9784436011588: three digits
]
DEMO_LABELS = [
    "|月白コミックス|限定版|限定版",
    "|青嵐書房|文庫版|文庫版",
    "|ミナトレコード|Blu-ray|Blu-ray",
    "|ブルー&グリーン出版|改訂版|改訂版",
    "|港町書房|港町ｺﾐｯｸｽ|港町コミックス",
    "|北星社|新訳版|新訳版",
    "|夜想舎|短編ｱﾝｿﾛｼﾞ-|短編アンソロジー",
    "|潮騒ピクチャーズ|Blu-ray|Blu-ray",
]
NONE_LEFT_OUT = "# 書けなかった行（値かキーに縦線か改行があるか、ほかの行に隠れるもの）: 0"
SECTIONS = ("AuthDB.dat", "PubDB.dat", "LabelsDB.dat")


def unmatched_file(authors, publishers, labels):
    """The file's text, decoded."""
    lines = [FIRST_LINE, "# AuthDB.dat", *authors, "# PubDB.dat", *publishers,
             "# LabelsDB.dat", *labels, NONE_LEFT_OUT]
    return "".join(line + "\r\n" for line in lines)


def demo_codes():
    with open(DEMO_CODES, encoding="ascii") as file:
        return file.read().split()


def sections(text):
    """{dictionary: [its lines]} of an Unmatched file's text."""
    found, current = {name: [] for name in SECTIONS}, None
    for line in text.split("\r\n"):
        if line.startswith("# "):
            current = line[2:] if line[2:] in found else None
        elif line and current is not None:
            found[current].append(line)
    return found


def check(folder):
    """orvel-check on a work folder: its exit status and its lines."""
    result = subprocess.run([PROGRAM], cwd=folder, capture_output=True, timeout=60)
    return result.returncode, result.stdout.decode("utf-8").splitlines()


class UnmatchedTest(StoreTestCase):
    DICTIONARIES = harness.SAMPLE_DICTIONARIES

    def run_demo(self, log=None):
        """A run of the demo's codes writing the Unmatched file; its lines
        and the file's text, decoded."""
        env = {"ORVEL_UNMATCHED": UNMATCHED}
        args = ["--log", log] if log else []
        run = run_korvane(demo_codes(), self.work, store=self.store, extra_env=env, args=args,
                          setting_ini=None)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.messages, [])
        with open(os.path.join(self.work, UNMATCHED), "rb") as file:
            return run.output.split(b"\r\n")[:-1], file.read().decode("cp932")

    def paste(self, lines_of, edit=lambda dictionary, number, line: line):
        """Appends each section's lines to its dictionary, `edit` making
        each line what the person writes."""
        for dictionary, lines in lines_of.items():
            with open(os.path.join(self.work, dictionary), "ab") as file:
                for number, line in enumerate(lines, 1):
                    file.write((edit(dictionary, number, line) + "\r\n").encode("cp932"))

    def test_the_names_the_sample_dictionaries_lack(self):
        log = os.path.join(self.folder, "run.tsv")
        _, text = self.run_demo(log)
        self.assertEqual(text, unmatched_file(DEMO_AUTHORS, DEMO_PUBLISHERS, DEMO_LABELS))
        keys = {code["Entry"]: code["Unmatched keys"] for code in read_outcome_log(log).codes}
        self.assertEqual(keys["9784909876133"],
                         "PubDB.dat |909876|; AuthDB.dat |ﾚﾅﾎﾙﾑ|; AuthDB.dat |千早玲[訳]|")
        self.assertEqual(keys["9784778312190"], "AuthDB.dat |灰谷ﾛｸ|")
        self.assertEqual(keys["9784778312054"], "")  # no line, no keys

    def test_the_file_is_rewritten_and_off_unless_asked_for(self):
        with open(os.path.join(self.work, UNMATCHED), "wb") as file:
            file.write(b"the last run's\r\n")
        run = run_korvane(demo_codes()[:1], self.work, store=self.store, setting_ini=None)
        with open(os.path.join(self.work, UNMATCHED), "rb") as file:
            self.assertEqual(file.read(), b"the last run's\r\n")
        lines, text = self.run_demo()
        self.assertEqual(lines[0], run.output.split(b"\r\n")[0])
        self.assertEqual(text, unmatched_file(DEMO_AUTHORS, DEMO_PUBLISHERS, DEMO_LABELS))

    def test_pasted_lines_are_found_and_the_checker_finds_nothing_new(self):
        self.assertEqual(check(self.work), (0, []))
        lines, text = self.run_demo()
        self.paste(sections(text))
        self.assertEqual(check(self.work), (0, []))
        pasted_lines, pasted_text = self.run_demo()
        self.assertEqual(pasted_text, unmatched_file([], [], []))
        # The lines give the names as the store wrote them: nothing changes.
        self.assertEqual(pasted_lines, lines)

    def test_the_dictionaries_values_reach_the_fields(self):
        _, text = self.run_demo()
        found = sections(text)

        def value(dictionary, number):
            return {"AuthDB.dat": "著者%d", "PubDB.dat": "出版者%d",
                    "LabelsDB.dat": "レーベル%d"}[dictionary] % number

        # The label lines hold the publisher the record held: their values
        # are written first, with the publishers' lines as they came.
        def edit(dictionary, number, line):
            if dictionary == "AuthDB.dat":
                key = line.split("|")[1]
                return "|%s|%s|||" % (key, value(dictionary, number))
            if dictionary == "LabelsDB.dat":
                return line[:line.rindex("|") + 1] + value(dictionary, number)
            return line

        self.paste(found, edit)
        self.assertEqual(check(self.work), (0, []))
        lines, text = self.run_demo()
        self.assertEqual(text, unmatched_file([], [], []))
        contributors = {name for line in lines for column in (5, 7, 9)
                        for name in columns(line)[column].split("$$")}
        labels = {columns(line)[13] for line in lines}
        for number in range(1, len(found["AuthDB.dat"]) + 1):
            self.assertIn(value("AuthDB.dat", number), contributors)
        for number in range(1, len(found["LabelsDB.dat"]) + 1):
            self.assertIn(value("LabelsDB.dat", number), labels)

        # The publishers' own names: their books' label keys change with
        # them, and the next file names those.
        with open(os.path.join(self.work, "PubDB.dat"), "rb") as file:
            publishers = file.read().decode("cp932").split("\r\n")
        for number, line in enumerate(found["PubDB.dat"], 1):
            key = line[:line.index("|", 1) + 1]
            publishers[publishers.index(line)] = key + value("PubDB.dat", number)
        with open(os.path.join(self.work, "PubDB.dat"), "wb") as file:
            file.write("\r\n".join(publishers).encode("cp932"))
        self.assertEqual(check(self.work), (0, []))
        lines, text = self.run_demo()
        self.assertEqual({columns(line)[12] for line in lines} & {"出版者1", "出版者2"},
                         {"出版者1", "出版者2"})
        self.assertEqual(sections(text)["LabelsDB.dat"], ["|出版者2|改訂版|改訂版"])

    def test_a_heading_line_pasted_too_is_harmless(self):
        _, text = self.run_demo()
        with open(os.path.join(self.work, "AuthDB.dat"), "ab") as file:
            file.write("# AuthDB.dat\r\n".encode("cp932"))
        status, found = check(self.work)
        self.assertEqual(status, 0)
        self.assertEqual([line.split(" -- ")[0] for line in found],
                         ["AuthDB.dat:7: note [no-separator] no \"|\" in this line: it holds "
                          "no entry (harmless)"])


# Where a column's value came from, as --explain says it: (code, column) to
# the column's name, value and sources.
EXPLAINED = [
    dict(code="9784778312053", column=1, name="code", value="9784778312053",
         sources="the code itself"),
    # A name the author dictionary changed, inside the rule that read it.
    dict(code="9784999000012", column=6, name="first contributor", value="霧島 蒼",
         sources="page rule 2 (description section), lines 16-22; AuthDB.dat line 1"),
    dict(code="9784999000012", column=7, name="first contributor second text",
         value="ｷﾘｼﾏ ｱｵ",
         sources="page rule 2 (description section), lines 16-22; AuthDB.dat line 1; "
                 "half-width form of the output"),
    # Two rules set the label (the subtitle, then the label line), and the
    # label dictionary changed it.
    dict(code="9784310120849", column=14, name="label", value="ポケットソレイユ文庫",
         sources="page rule 1 (title heading), line 15; page rule 4 (label), line 21; "
                 "LabelsDB.dat line 1"),
    dict(code="9784310120849", column=13, name="publisher", value="能登表現社",
         sources="PubDB.dat line 2"),
    dict(code="9784909876133", column=13, name="publisher", value="白砂書院",
         sources="page rule 2 (description section), lines 17-19"),
    # Two notes rules, each with the next line it read.
    dict(code="4912345678904", column=37, name="notes",
         value="メーカー品番：MNTR-2309$$収録時間：本編118分＋特典映像42分",
         sources="page rule 10 (content information), lines 28-29; page rule 11 (running "
                 "time), lines 30-31; notes finished (ideographic spaces as spaces, trimmed)"),
    dict(code="4912345678904", column=36, name="page count", value="2",
         sources="page rule 6 (disc count), lines 21-22"),
    dict(code="9784999000012", column=21, name="purchase status", value="購入",
         sources="settings default PurachaseSet (Setting.ini, section Entry)"),
    dict(code="9784999000012", column=25, name="second tax setting", value="0",
         sources="settings default TaxSet (Setting.ini, section Entry)"),
    dict(code="9784999000012", column=17, name="item link",
         value="https://{{STORE}}/item/contributors-comic?l-id=search-c-item-text-01",
         sources="the search page's first result"),
]


def run_explain(store, work, code):
    """korvane.exe --explain CODE, with no Setting.ini beside it: its exit
    status, standard output and standard error (UTF-8 on both builds)."""
    scratch = tempfile.mkdtemp(prefix="explain-run-", dir=os.path.dirname(work))
    korvane = harness.private_host_copy(harness.korvane_path(), os.path.join(scratch, "bin"),
                                        None)
    env = harness.korvane_environment(store, os.path.join(scratch, "messages.log"))
    finished = harness.configuration().run_program(
        [korvane, "--work", work, "--explain", code], env=env, stdin=subprocess.DEVNULL,
        capture_output=True, timeout=60)
    return (finished.returncode, finished.stdout.decode("utf-8"),
            finished.stderr.decode("utf-8", "replace"))


class ExplainTest(StoreTestCase):
    DICTIONARIES = harness.SAMPLE_DICTIONARIES

    def explained(self, code):
        """{column number: (name, value, sources)} of --explain CODE."""
        status, stdout, stderr = run_explain(self.store, self.work, code)
        self.assertEqual(status, 0, stderr)
        rows = {}
        for line in stdout.splitlines():
            number, name, value, sources = line.split("\t")
            rows[int(number)] = (name, value, sources)
        return rows

    def test_where_each_value_came_from(self):
        explained = {}
        for row in EXPLAINED:
            if row["code"] not in explained:
                explained[row["code"]] = self.explained(row["code"])
            with self.subTest(code=row["code"], column=row["column"]):
                self.assertEqual(
                    explained[row["code"]].get(row["column"]),
                    (row["name"], row["value"].replace("{{STORE}}", self.store.host),
                     row["sources"]))

    def test_every_non_empty_column_of_the_line_and_nothing_else(self):
        code = "9784999000029"
        explained = self.explained(code)
        run = run_korvane([code], self.work, store=self.store, setting_ini=None)
        line = columns(run.output.split(b"\r\n")[0])
        self.assertEqual(sorted(explained), [n + 1 for n, value in enumerate(line) if value])
        for number, (_, value, sources) in explained.items():
            self.assertEqual(value, line[number - 1])
            self.assertTrue(sources, number)

    def test_the_readme_shows_a_real_explanation(self):
        with open(os.path.join(harness.REPOSITORY, "README.md"), encoding="utf-8") as file:
            readme = file.read()
        command = "$ korvane.exe --work work --explain "
        block = readme[readme.index(command):]
        block = block[:block.index("```")].splitlines()
        code = block[0][len(command):]
        status, stdout, stderr = run_explain(self.store, self.work, code)
        self.assertEqual(status, 0, stderr)
        self.assertEqual(stdout.replace(self.store.host, "127.0.0.1:8443").splitlines(),
                         block[1:])

    def test_a_code_without_a_line_explains_nothing(self):
        status, stdout, stderr = run_explain(self.store, self.work, "9784000000024")
        self.assertEqual((status, stdout), (1, ""))
        self.assertIn("9784000000024 gave no line", stderr)
        self.assertFalse(os.path.exists(os.path.join(self.work, "books.csv")))


    # orvel-check --explain reads the page cache that a run kept, and
    # explains the code as korvane.exe --explain does from the store.
    def test_orvel_check_explains_from_the_page_cache(self):
        code = "9784999000012"
        cache = {"ORVEL_CACHE_DIR": "cache"}
        run = run_korvane([code], self.work, store=self.store, extra_env=cache)
        self.assertEqual(run.output.count(b"\r\n"), 1, run.stderr)
        self.assertTrue(os.listdir(os.path.join(self.work, "cache")))
        status, expected, stderr = run_explain(self.store, self.work, code)
        self.assertEqual(status, 0, stderr)
        self.store.reset()
        checker = subprocess.run(
            [PROGRAM, "--explain", code, self.work], capture_output=True, timeout=60,
            env=harness.korvane_environment(self.store, os.path.join(self.folder, "m.log"),
                                            cache))
        self.assertEqual(checker.returncode, 0, checker.stderr)
        self.assertEqual(checker.stdout.decode("utf-8"), expected)
        self.assertEqual(self.store.targets(), [])  # the store is never asked


class CheckerExplainTest(unittest.TestCase):
    def test_without_a_page_cache_it_says_so(self):
        result = subprocess.run([PROGRAM, "--explain", "9784999000012", harness.SAMPLE_WORK],
                                capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, b"")
        self.assertIn(b"no page cache to read", result.stderr)


if __name__ == "__main__":
    unittest.main()
