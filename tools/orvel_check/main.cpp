// orvel-check: finds the mistakes in a work folder's dictionaries that make
// the plug-in's look-ups silently miss, looks one name up the way the
// plug-in does, and writes Shift-JIS copies of dictionaries saved as UTF-8 or
// UTF-16.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/shift_jis_utf8.h"
#include "plugin/code_pages.h"
#include "plugin/explain_code.h"
#include "plugin/plugin_settings.h"
#include "text/text.h"
#include "tools/orvel_check/convert.h"
#include "tools/orvel_check/dictionary_check.h"
#include "tools/orvel_check/look_up_report.h"
#include "tools/orvel_check/system.h"

namespace orvel::check {
namespace {

// Exit statuses, ordered by weight: a run that covers several files keeps the highest status it
// meets, so trouble (2) outweighs found errors (1), which outweigh clean (0).
constexpr int kClean = 0;
constexpr int kFound = 1;
constexpr int kTrouble = 2;

constexpr std::string_view kHelpEnglish =
    "usage: orvel-check [--lang en|ja] [WORKDIR | FILE]\n"
    "       orvel-check --lookup NAME [--publisher PUBLISHER] [WORKDIR]\n"
    "       orvel-check --convert [WORKDIR | FILE]\n"
    "       orvel-check --explain CODE [WORKDIR]\n"
    "\n"
    "Checks the dictionaries of a work folder (default: the current folder),\n"
    "AuthDB.dat, PubDB.dat and LabelsDB.dat, or the one FILE named, with the\n"
    "plug-in's own look-ups. One line per finding:\n"
    "\n"
    "  FILE:LINE: error|note [KIND] what is wrong and what the look-up does -- line: LINE\n"
    "\n"
    "Bytes that cannot be shown are written <CR>, <LF>, <TAB> or <xNN>. Notes are\n"
    "harmless (empty lines, lines without \"|\"); errors cost a look-up.\n"
    "\n"
    "  --lookup NAME      NAME (as the store's page gives it) in dictionary form,\n"
    "                     and what each dictionary returns for it\n"
    "  --publisher NAME   with --lookup: the label look-up for this publisher only,\n"
    "                     as the record's publisher field holds it\n"
    "  --convert          writes a Shift-JIS copy, FILE.sjis, of each dictionary\n"
    "                     saved as UTF-8 or UTF-16, after naming the characters that\n"
    "                     code page 932 cannot hold; never overwrites a file\n"
    "  --explain CODE     every non-empty column of CODE's line, one a line: number,\n"
    "                     name, value and where it came from (page rules and page\n"
    "                     lines, dictionary lines, settings defaults, the code);\n"
    "                     from the page cache that the orvel.ini beside this\n"
    "                     program names, never from the store\n"
    "  --lang en|ja       the language of the messages (default: English; on\n"
    "                     Windows, Japanese for a Japanese user)\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 nothing wrong (notes only); 1 errors found (--convert: a\n"
    "character could not be held; --explain: the code gives no line); 2 a usage\n"
    "error, a file that cannot be read or written, or (--explain) no page cache.\n"
    "\n"
    "On Windows, started from Explorer (a work folder or a dictionary dropped on\n"
    "its icon) it runs in a console of its own, and waits for Enter before it\n"
    "closes it.";

// Text keeps the literal's bytes as they are, so the Japanese strings are marked _sj and must
// already be Shift-JIS, since PrintLine takes Shift-JIS; Run prints one of the two help texts,
// chosen by the language.
constexpr std::string_view kHelpJapanese =
    "使い方: orvel-check [--lang en|ja] [作業フォルダ | ファイル]\n"
    "        orvel-check --lookup 名前 [--publisher 出版者] [作業フォルダ]\n"
    "        orvel-check --convert [作業フォルダ | ファイル]\n"
    "        orvel-check --explain コード [作業フォルダ]\n"
    "\n"
    "作業フォルダ（省略時は現在のフォルダ）の辞書 AuthDB.dat、PubDB.dat、LabelsDB.dat\n"
    "（またはファイルで指定した1つ）を、プラグインと同じ検索処理で調べます。\n"
    "見つかった問題を1行に1件表示します:\n"
    "\n"
    "  ファイル:行: error|note [種類] 問題と検索への影響 -- 行: その行\n"
    "\n"
    "表示できないバイトは <CR>、<LF>、<TAB>、<xNN> と書きます。note は無害な指摘\n"
    "（空行、「|」のない行）で、error は検索が外れる原因です。\n"
    "\n"
    "  --lookup 名前      名前（ページの表記のまま）の辞書形と、各辞書の検索結果を表示\n"
    "  --publisher 出版者 --lookup で、レーベルをこの出版者（出版者欄の表記）だけで検索\n"
    "  --convert          UTF-8 や UTF-16 で保存された辞書の Shift-JIS の複製\n"
    "                     （ファイル名.sjis）を書きます。コードページ932にない文字を\n"
    "                     先に表示します。既存のファイルは上書きしません\n"
    "  --explain コード   コードの行の空でない列を1行に1列ずつ、番号、名前、値、\n"
    "                     値の出どころ（ページの規則と行、辞書の行、設定の既定値、\n"
    "                     コード）で表示。このプログラムの隣の orvel.ini が指す\n"
    "                     ページキャッシュだけを読み、店には問い合わせません\n"
    "  --lang en|ja       メッセージの言語（Windows では日本語の利用者には日本語）\n"
    "  --help             この説明\n"
    "\n"
    "終了コード: 0 問題なし（note のみ）、1 error あり（--convert: 保持できない文字\n"
    "あり。--explain: コードの行がない）、2 使い方の誤り、読み書きできないファイル、\n"
    "または（--explain）ページキャッシュがない。\n"
    "\n"
    "Windows のエクスプローラーから（作業フォルダか辞書ファイルをアイコンに重ねて）\n"
    "起動すると専用の窓で動き、Enter キーが押されるまで窓を閉じません。"_sj;

// Filled by Parse. A repeated --lookup, --explain, --publisher or --lang overwrites the value
// before it, so the last one counts; an unset language means DefaultLanguage, chosen in Main.
struct Options {
  bool help = false;
  bool convert = false;
  std::optional<std::string> lookup;
  std::optional<std::string> explain;
  std::optional<std::string> publisher;
  std::optional<Language> language;
  std::optional<std::string> path;
};

// Messages of the program itself, in the chosen language.
class Say {
 public:
  explicit Say(Language language) : language_(language) {}

  // The Japanese alternative is wrapped without conversion, so callers pass Shift-JIS literals;
  // English strings are ASCII and need none.
  Text operator()(std::string_view english, std::string_view japanese) const {
    return Text(language_ == Language::kJapanese ? japanese : english);
  }

  // Returns kTrouble so that callers can end a run with `return say.Trouble(...)`, and every such
  // message gets the "orvel-check: " prefix on stderr.
  int Trouble(const Text& message) const {
    PrintLine(stderr, "orvel-check: " + message);
    return kTrouble;
  }

  int Usage(const Text& message) const {
    // A usage error is a Trouble message with the pointer to --help appended, so it also exits
    // with status 2.
    return Trouble(message + (*this)(" (see --help)", "（--help を参照）"_sj));
  }

 private:
  Language language_;
};

// What is wrong with a command line, worded once the language is known.
struct UsageProblem {
  // Parse records only a Kind, because the language can still change after the problem is met;
  // Describe words it later with the final Say.
  enum class Kind {
    kNeedsValue,
    kUnknownLanguage,
    kUnknownOption,
    kSecondPath,
    kLookUpWithConvert,
    kExplainWithOthers,
    kPublisherWithoutLookUp,
  };
  Kind kind;
  // Left empty for the kinds that name no option.
  std::string option = {};  // kNeedsValue, kUnknownOption: the option as given (UTF-8)
};

Text Describe(const UsageProblem& problem, const Say& say) {
  switch (problem.kind) {
    case UsageProblem::Kind::kNeedsValue:
      // Arguments arrive as UTF-8, so the option is converted to Shift-JIS before it is joined to
      // Shift-JIS message text.
      return ShiftJisFromUtf8(problem.option) + say(" needs a value", " には値が必要です"_sj);
    case UsageProblem::Kind::kUnknownLanguage:
      return say("--lang takes en or ja", "--lang に指定するのは en か ja です"_sj);
    case UsageProblem::Kind::kUnknownOption:
      return say("unknown option ", "不明なオプションです: "_sj) + ShiftJisFromUtf8(problem.option);
    case UsageProblem::Kind::kSecondPath:
      return say("one work folder or file only",
                 "作業フォルダかファイルは1つだけ指定してください"_sj);
    case UsageProblem::Kind::kLookUpWithConvert:
      return say("--lookup and --convert go alone",
                 "--lookup と --convert は同時に指定できません"_sj);
    case UsageProblem::Kind::kExplainWithOthers:
      return say("--explain goes alone", "--explain はほかのオプションと同時に指定できません"_sj);
    case UsageProblem::Kind::kPublisherWithoutLookUp:
      return say("--publisher goes with --lookup", "--publisher は --lookup と一緒に指定します"_sj);
  }
  return Text();
}

// Parses the arguments; the first problem when they are not usable. The
// arguments after a problem are still read, so that a --lang among them
// chooses the language that the problem is told in.
std::optional<UsageProblem> Parse(const std::vector<std::string>& arguments, Options* options) {
  // Only the first problem is kept, because fail ignores any later one, but parsing goes on to the
  // end.
  std::optional<UsageProblem> problem;
  auto fail = [&problem](UsageProblem found) {
    if (!problem) problem = std::move(found);
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // A copy, because the "--name=value" form is split in place: "--lang=ja" becomes argument
    // "--lang" with value "ja". Only arguments that start with "--" are split, so "-h=x" stays
    // whole.
    std::string argument = arguments[i];
    std::optional<std::string> value;
    if (argument.starts_with("--")) {
      const std::size_t equals = argument.find('=');
      if (equals != std::string::npos) {
        value = argument.substr(equals + 1);
        argument.resize(equals);
      }
    }
    // A value given after "=" wins. Otherwise the next argument is consumed by advancing i,
    // whatever it looks like, so "--lookup --convert" looks up the name "--convert".
    auto take_value = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < arguments.size()) return arguments[++i];
      return std::nullopt;
    };
    // "--help=x" and "--convert=x" were split at the "=" above, so they match here and their value
    // is dropped.
    if (argument == "--help" || argument == "-h") {
      options->help = true;
    } else if (argument == "--convert") {
      options->convert = true;
    } else if (argument == "--lookup" || argument == "--publisher" || argument == "--lang" ||
               argument == "--explain") {
      std::optional<std::string> taken = take_value();
      if (!taken) {
        fail({.kind = UsageProblem::Kind::kNeedsValue, .option = argument});
      } else if (argument == "--lookup") {
        options->lookup = *taken;
      } else if (argument == "--explain") {
        options->explain = *taken;
      } else if (argument == "--publisher") {
        options->publisher = *taken;
      } else if (*taken == "en") {
        options->language = Language::kEnglish;
      } else if (*taken == "ja") {
        options->language = Language::kJapanese;
      } else {
        fail({.kind = UsageProblem::Kind::kUnknownLanguage});
      }
    } else if (argument.starts_with("-") && argument != "-") {
      fail({.kind = UsageProblem::Kind::kUnknownOption, .option = argument});
    } else if (options->path) {
      fail({.kind = UsageProblem::Kind::kSecondPath});
    } else {
      options->path = argument;
    }
  }
  // The checks on combinations run after the loop, so the order of options on the command line
  // does not matter. They are reported only when no argument problem came first, because fail
  // keeps the first problem.
  if (options->lookup && options->convert) fail({.kind = UsageProblem::Kind::kLookUpWithConvert});
  // --lang and a work folder may still go with --explain. When --explain, --lookup and --convert
  // are all given, kLookUpWithConvert is the one reported.
  if (options->explain && (options->lookup || options->convert || options->publisher)) {
    fail({.kind = UsageProblem::Kind::kExplainWithOthers});
  }
  if (options->publisher && !options->lookup) {
    fail({.kind = UsageProblem::Kind::kPublisherWithoutLookUp});
  }
  // Options stays filled even when a problem is returned, so Main can still read the --lang given.
  return problem;
}

// One dictionary file to read: where it is and how it is named in output.
struct Target {
  DictionaryKind kind;
  // Read and written with the file functions of system.h, which take UTF-8 paths.
  std::string path;  // UTF-8
  // The same path converted to Shift-JIS, for messages and findings.
  Text shown;        // Shift-JIS
};

struct Targets {
  std::vector<Target> files;
  // Decides whether a missing file is a problem (Read) and whether the note about an empty folder
  // is printed (ForEachDictionary).
  bool named_file = false;  // one file given by name: it must exist
  Text folder;              // as shown, for the note about a folder without dictionaries
};

// No path or a folder gives all three dictionaries, in kDictionaryKinds order, missing or not; any
// other path must be a dictionary that KindOfFile recognises. Otherwise the message is put in
// *problem and std::nullopt is returned.
std::optional<Targets> FindTargets(const Options& options, const Say& say, Text* problem) {
  Targets targets;
  const std::string path = PathFromArgument(options.path.value_or(""));
  if (path.empty() || IsFolder(path)) {
    std::string prefix = path;
    // The separator is added only when the folder doesn't already end in one ('/' counts on every
    // platform). For example "work" becomes "work/AuthDB.dat" on POSIX, and no path gives the bare
    // "AuthDB.dat" in the current folder.
    if (!prefix.empty() && prefix.back() != '/' && prefix.back() != PathSeparator()) {
      prefix += PathSeparator();
    }
    targets.folder = path.empty() ? Text(".") : ShiftJisFromUtf8(path);
    for (DictionaryKind kind : kDictionaryKinds) {
      const std::string file = prefix + std::string(FileName(kind));
      targets.files.push_back(Target{kind, file, ShiftJisFromUtf8(file)});
    }
    return targets;
  }
  const std::optional<DictionaryKind> kind = KindOfFile(path);
  // The message tells an existing file with some other name apart from a path that names nothing.
  if (!kind) {
    *problem = Exists(path)
                   ? say("not a dictionary (AuthDB.dat, PubDB.dat or LabelsDB.dat): ",
                         "辞書ファイル（AuthDB.dat、PubDB.dat、LabelsDB.dat）ではありません: "_sj) +
                         ShiftJisFromUtf8(path)
                   : say("no such folder or file: ", "フォルダもファイルもありません: "_sj) +
                         ShiftJisFromUtf8(path);
    return std::nullopt;
  }
  targets.named_file = true;
  targets.files.push_back(Target{*kind, path, ShiftJisFromUtf8(path)});
  return targets;
}

// Reads a target; std::nullopt when it is missing or unreadable, with the
// exit status raised to kTrouble when that is a problem.
std::optional<std::string> Read(const Target& target, bool must_exist, const Say& say,
                                int* status) {
  std::string contents;
  switch (ReadFile(target.path, &contents)) {
    case ReadResult::kRead:
      return contents;
    case ReadResult::kMissing:
      // In folder mode a missing dictionary is passed over silently; only a named file must exist.
      if (must_exist) {
        *status = say.Trouble(say("no such file: ", "ファイルがありません: "_sj) + target.shown);
      }
      return std::nullopt;
    case ReadResult::kUnreadable:
      *status = say.Trouble(say("cannot read ", "読めません: "_sj) + target.shown);
      return std::nullopt;
  }
  return std::nullopt;
}

// Reads the targets in turn and hands each file's bytes to `use`, which
// gives the exit status for that file; the highest status is the run's. A
// missing file is passed over (a problem when it was named), and a folder
// without any of the dictionaries gets a note.
int ForEachDictionary(const Targets& targets, const Say& say,
                      const std::function<int(const Target&, const std::string&)>& use) {
  // Read raises status to kTrouble for an unreadable file and the loop carries on; std::max then
  // keeps that trouble whatever later files return.
  int status = kClean;
  bool any = false;
  for (const Target& target : targets.files) {
    std::optional<std::string> contents = Read(target, targets.named_file, say, &status);
    if (!contents) continue;
    any = true;
    status = std::max(status, use(target, *contents));
  }
  // The note only informs: it is printed when nothing was read in folder mode without read
  // trouble, and the status stays kClean.
  if (!any && !targets.named_file && status == kClean) {
    PrintLine(stderr, "orvel-check: " + targets.folder +
                          say(" holds none of AuthDB.dat, PubDB.dat and LabelsDB.dat",
                              " には AuthDB.dat、PubDB.dat、LabelsDB.dat のどれもありません"_sj));
  }
  return status;
}

int Check(const Targets& targets, Language language, const Say& say) {
  return ForEachDictionary(targets, say, [&](const Target& target, const std::string& contents) {
    const std::vector<Finding> findings =
        CheckDictionary(target.kind, target.shown, contents, language);
    for (const Finding& finding : findings) PrintLine(stdout, FormatFinding(finding, language));
    // Notes are printed but keep the status clean; only a finding that HasErrors counts makes it
    // kFound.
    return HasErrors(findings) ? kFound : kClean;
  });
}

int LookUp(const Options& options, const Targets& targets, Language language, const Say& say) {
  // The report needs all three dictionaries of a folder, so a single file is a usage error.
  if (targets.named_file) {
    return say.Usage(say("--lookup takes a work folder, not a file",
                         "--lookup に指定するのは作業フォルダです"_sj));
  }
  int status = kClean;
  DictionaryFiles files;
  for (const Target& target : targets.files) {
    // Nothing has to exist here: a missing dictionary stays std::nullopt in DictionaryFiles, and
    // LookUpReport is given that absence.
    std::optional<std::string> contents = Read(target, false, say, &status);
    switch (target.kind) {
      case DictionaryKind::kAuthor:
        files.author = std::move(contents);
        break;
      case DictionaryKind::kPublisher:
        files.publisher = std::move(contents);
        break;
      case DictionaryKind::kLabel:
        files.label = std::move(contents);
        break;
    }
  }
  // An unreadable dictionary has already been reported by Read, and the report is then skipped.
  if (status != kClean) return status;
  // The name and publisher arrive as UTF-8; the report works in Shift-JIS, the encoding of the
  // lines it returns.
  const Text name = ShiftJisFromUtf8(*options.lookup);
  std::optional<Text> publisher;
  if (options.publisher) publisher = ShiftJisFromUtf8(*options.publisher);
  for (const Text& line : LookUpReport(name, publisher, files, language)) {
    PrintLine(stdout, line);
  }
  return kClean;
}

// The explanation comes from the plug-in's own look-up over the pages kept
// for the code; the store is never asked.
int Explain(const Options& options, const Say& say) {
  // The raw argument is used, defaulting to the current folder; a dictionary file or a missing
  // path is a usage error.
  const std::string folder = options.path.value_or(".");
  if (!IsFolder(folder)) {
    return say.Usage(
        say("--explain takes a work folder: ", "--explain に指定するのは作業フォルダです: "_sj) +
        ShiftJisFromUtf8(folder));
  }
  Platform& platform = Platform::Default();
  const PluginSettings settings = LoadPluginSettings(platform);
  // PluginPath gives the path in the form the plug-in's platform takes (Shift-JIS on Windows); the
  // separator is then added so the folder ends in one, as with the dictionary paths in
  // FindTargets.
  Text work_folder = PluginPath(folder);
  if (!work_folder.ends_with(PathSeparator()) && !work_folder.ends_with('/')) {
    work_folder += PathSeparator();
  }
  const std::unique_ptr<CodePageSource> pages = OpenCodePageSource(platform, settings, work_folder);
  // Without a page source there is nothing to explain from, so this exits with status 2, as the
  // help states.
  if (pages == nullptr) {
    return say.Trouble(
        say("no page cache to read: --explain takes a code's pages from the page cache that the "
            "orvel.ini beside orvel-check names, and none is configured or there",
            "読めるページキャッシュがありません。--explain は orvel-check の隣の orvel.ini が指す"
            "ページキャッシュからコードのページを読みますが、設定されていないか見つかりません"_sj));
  }
  const Text code = ShiftJisFromUtf8(*options.explain);
  CodeExplanation explanation;
  try {
    explanation = ExplainCodeFromPages(platform, settings, work_folder, code, *pages);
  } catch (const std::exception& error) {
    // The exception's text is passed to the message as it is, and the run ends with status 2.
    return say.Trouble(Text(error.what()));
  }
  // An explanation prints its lines and exits clean; no pages and no line are both reported on
  // stderr with status 1.
  switch (explanation.result) {
    case CodeExplanation::Result::kExplained:
      for (const Text& line : explanation.lines) PrintLine(stdout, line);
      return kClean;
    case CodeExplanation::Result::kNoPages:
      PrintLine(stderr, "orvel-check: " + code +
                            say(": no pages of this code are kept in the page cache",
                                ": このコードのページはページキャッシュにありません"_sj));
      return kFound;
    case CodeExplanation::Result::kNoLine:
      PrintLine(stderr, "orvel-check: " + code +
                            say(": the kept pages give no line",
                                ": 保存されたページからは行ができません"_sj));
      return kFound;
  }
  // Reached only if the result holds a value outside the three cases.
  return kTrouble;
}

int Convert(const Targets& targets, Language language, const Say& say) {
  // One converter serves the whole run, since each SystemCodePage932 keeps conversion state of its
  // own and everything here runs on one thread.
  SystemCodePage932 code_page_932;
  return ForEachDictionary(targets, say, [&](const Target& target, const std::string& contents) {
    const DetectedEncoding encoding = DetectEncoding(contents);
    // A file already in Shift-JIS gets a message and no copy, and its status stays clean.
    if (encoding.encoding == Encoding::kShiftJis) {
      PrintLine(stdout, AlreadyShiftJisMessage(target.shown, language));
      return kClean;
    }
    // Characters that code page 932 cannot hold are collected in conversion.unheld and named one
    // per line. The copy is still written, but the file's status becomes kFound.
    const Conversion conversion = ConvertToShiftJis(
        contents, encoding, [&](char32_t code_point) { return code_page_932.Encode(code_point); });
    for (const UnheldCharacter& unheld : conversion.unheld) {
      PrintLine(stdout, UnheldMessage(target.shown, unheld, language));
    }
    // The copy sits beside the original, e.g. "LabelsDB.dat.sjis". WriteNewFile never replaces a
    // file, so a second run gives status 2 for that file until the earlier copy is removed.
    const std::string copy = target.path + ".sjis";
    const Text shown_copy = target.shown + ".sjis";
    switch (WriteNewFile(copy, conversion.bytes)) {
      case WriteResult::kWritten:
        PrintLine(stdout, WrittenMessage(target.shown, shown_copy, encoding, language));
        return conversion.unheld.empty() ? kClean : kFound;
      case WriteResult::kExists:
        return say.Trouble(CopyExistsMessage(shown_copy, language));
      case WriteResult::kFailed:
        return say.Trouble(CannotWriteMessage(shown_copy, language));
    }
    return kTrouble;
  });
}

// The run that the options ask for; its exit status.
int Run(const Options& options, const std::optional<UsageProblem>& parse_problem, Language language,
        const Say& say) {
  // A usage problem wins even over --help. --explain is handled before FindTargets, since it takes
  // a folder and no dictionaries.
  if (parse_problem) return say.Usage(Describe(*parse_problem, say));
  if (options.help) {
    PrintLine(stdout, language == Language::kJapanese ? Text(kHelpJapanese) : Text(kHelpEnglish));
    return kClean;
  }
  if (options.explain) return Explain(options, say);
  Text problem;
  const std::optional<Targets> targets = FindTargets(options, say, &problem);
  // FindTargets' message is reported as a usage error (status 2).
  if (!targets) return say.Usage(problem);
  if (options.lookup) return LookUp(options, *targets, language, say);
  if (options.convert) return Convert(*targets, language, say);
  return Check(*targets, language, say);
}

int Main(const std::vector<std::string>& arguments) {
  Options options;
  const std::optional<UsageProblem> parse_problem = Parse(arguments, &options);
  // The language is settled after the whole command line is parsed, so a --lang anywhere, even
  // after a bad option, chooses the wording of every message.
  const Language language = options.language.value_or(DefaultLanguage());
  const int status = Run(options, parse_problem, language, Say(language));
  // A console of its own closes as the program ends, before anyone has read it.
  if (WaitsForEnter(CurrentConsole())) {
    // Messages on stderr are flushed first so that they appear before the prompt, and stdout is
    // flushed so that the prompt shows before the wait blocks.
    std::fflush(stderr);
    PrintLine(stdout, ClosingPrompt(language));
    std::fflush(stdout);
    WaitForEnter();
  }
  return status;
}

}  // namespace
}  // namespace orvel::check

int main(int argc, char** argv) {
  // Arguments gives the command line after the program name, as UTF-8.
  return orvel::check::Main(orvel::check::Arguments(argc, argv));
}
