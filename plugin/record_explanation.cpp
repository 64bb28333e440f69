/*
 * Collects, for each record field, the sources that produced its value. The look-up calls
 * StepBegins and StepEnds in nested pairs, with LookedUp calls between them. RecordExplainer keeps
 * a stack of frames, each holding a snapshot of the fields from its step's start. When a step
 * ends, the snapshot is compared with Base()'s fields. ExplainRecord then pairs each non-empty
 * output column with its field's sources, and ExplanationLines and SourceWords turn them into
 * tab-separated text. Exceptions are caught, so explaining never stops the look-up.
 */
#include "plugin/record_explanation.h"

#include <algorithm>
#include <string>

#include "common/output_line.h"
#include "text/text_helpers.h"

namespace orvel {

namespace {

// Whether a step itself is a source of what it changes; a look-up step is
// one through the dictionary line it found.
bool IsSourceStep(StepKind kind) {
  switch (kind) {
    // A look-up step is left out so that the dictionary line it found gets the credit instead.
    case StepKind::kPublisherLookUp:
    case StepKind::kAuthorLookUp:
    case StepKind::kLabelLookUp:
      return false;
    default:
      return true;
  }
}

FieldSource SourceOf(const RecordStep& step) {
  return {.step = step.kind,
          .rule = step.rule,
          .name = Text(step.name),
          .first_line = step.first_line,
          .last_line = step.last_line};
}

// Lines of a dictionary text end with CR LF, as an editor counts them.
std::size_t LineNumberAt(std::string_view text, std::size_t position) {
  std::size_t line = 1;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos && at < position;
       at = text.find("\r\n", at + 2)) {
    ++line;
  }
  return line;
}

void AddOnce(std::vector<FieldSource>& sources, const FieldSource& source) {
  // A linear search keeps each source where it first appeared, so the order of action is kept, and
  // a repeat adds nothing.
  if (std::find(sources.begin(), sources.end(), source) == sources.end()) {
    sources.push_back(source);
  }
}

Text Lines(const FieldSource& source) {
  if (source.last_line <= source.first_line) return "line " + std::to_string(source.first_line);
  return "lines " + std::to_string(source.first_line) + "-" + std::to_string(source.last_line);
}

}  // namespace

void RecordExplainer::StepBegins(const RecordStep& step) {
  try {
    Frame frame{.step = step};
    // Copies every field. If that throws, the catch still pushes a frame, so each StepEnds has a
    // frame to pop.
    frame.before = Base().fields;
    frames_.push_back(std::move(frame));
  } catch (...) {
    // An explanation that runs out of memory leaves this step unexplained.
    frames_.push_back(Frame{.step = step});
  }
}

// The fields the step changed get the steps around it that are sources
// (a rule around a contributor's look-up), the step itself and the
// dictionary lines it found; the steps around it take the change as seen.
void RecordExplainer::StepEnds() {
  // A StepEnds with no open step does nothing.
  if (frames_.empty()) return;
  try {
    // The frame is popped first, so that frames_ holds only the enclosing steps.
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    for (int f = 0; f < TBase::kFieldCount; ++f) {
      const Text& now = Base().fields[f];
      // Only fields that differ from this step's starting snapshot are credited.
      if (now == frame.before[f]) continue;
      std::vector<FieldSource>& sources = sources_[f];
      if (now.empty()) {
        // An emptied field loses every earlier source, so a later value starts a fresh list.
        sources.clear();
      } else {
        for (const Frame& outer : frames_) {
          if (IsSourceStep(outer.step.kind)) AddOnce(sources, SourceOf(outer.step));
        }
        if (IsSourceStep(frame.step.kind)) AddOnce(sources, SourceOf(frame.step));
        for (const FieldSource& found : frame.found) AddOnce(sources, found);
      }
      // Enclosing frames take the new value as their baseline, so they do not count this change
      // again when they end.
      for (Frame& outer : frames_) outer.before[f] = now;
    }
  } catch (...) {
  }
}

void RecordExplainer::LookedUp(const DictionaryLookUp& look_up) {
  // A look-up that found nothing, or one made outside any step, leaves no source.
  if (look_up.found == kNotFound || frames_.empty()) return;
  try {
    // The line is credited to the innermost step, and it reaches fields only when that step ends.
    frames_.back().found.push_back(
        {.file = look_up.file, .line = LineNumberAt(look_up.text, look_up.found)});
  } catch (...) {
  }
}

std::vector<ExplainedColumn> ExplainRecord(const RecordExplainer& explainer) {
  std::vector<ExplainedColumn> columns;
  // Columns count from 1; a column with an empty item is skipped.
  for (int number = 1; number <= kOutputColumnCount; ++number) {
    const OutputColumn& column = OutputColumnAt(number);
    Text value = OutputItem(number);
    if (value.empty()) continue;
    columns.push_back({.number = number,
                       .name = column.name,
                       .value = std::move(value),
                       .sources = explainer.SourcesOf(static_cast<int>(*column.field))});
  }
  return columns;
}

Text SourceWords(const FieldSource& source) {
  // A dictionary line is named by its file and line, whatever its step kind.
  if (source.file) return Text(FileNameOf(*source.file)) + " line " + std::to_string(source.line);
  switch (source.step) {
    case StepKind::kCode:
      return "the code itself";
    case StepKind::kCombinedCode:
      return "the combined code cut up";
    case StepKind::kSearchResult:
      return "the search page's first result";
    case StepKind::kPageRule:
      return "page rule " + std::to_string(source.rule) + " (" + source.name + "), " +
             Lines(source);
    case StepKind::kFinishNotes:
      return "notes finished (ideographic spaces as spaces, trimmed)";
    case StepKind::kPrivateStep:
      return "the private step (Temp.html.orvel_private)";
    case StepKind::kVolumeDigits:
      return "reduced to its digits";
    case StepKind::kSettingsDefault:
      return "settings default " + source.name + " (Setting.ini, section Entry)";
    case StepKind::kOutputForm:
      return "half-width form of the output";
    case StepKind::kPublisherLookUp:
    case StepKind::kAuthorLookUp:
    case StepKind::kLabelLookUp:
      // IsSourceStep keeps look-up steps out of the sources, so they only fall through to empty
      // text.
      break;
  }
  return Text();
}

TextList ExplanationLines(const std::vector<ExplainedColumn>& columns) {
  TextList lines;
  for (const ExplainedColumn& column : columns) {
    Text sources;
    for (const FieldSource& source : column.sources) {
      // Sources are joined with "; " in the order they acted.
      if (!sources.empty()) sources += "; ";
      sources += SourceWords(source);
    }
    // Only the value's tabs become spaces, so the four tab-separated parts stay apart.
    lines.push_back(std::to_string(column.number) + "\t" + Text(column.name) + "\t" +
                    ReplaceAll(column.value, "\t", " ") + "\t" + sources);
  }
  return lines;
}

}  // namespace orvel
