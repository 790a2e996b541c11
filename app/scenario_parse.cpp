// Reading a script: lines into commands through the command table, and the
// words and numbers the rows' parsers share.

#include <charconv>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "app/scenario_commands.h"

#include "engine/core/text.h"

namespace app {

namespace scenario {

// Cuts a line at runs of spaces and tabs. The part numbered maxParts takes the whole remainder
// with its inner spacing, so split("tap Play  Button", 2) gives "tap" and "Play  Button". A blank
// line gives an empty vector, which parseScript uses to skip it. With maxParts 0 the size test
// never matches and the line is cut at every gap.
std::vector<std::string> split(std::string_view line, std::size_t maxParts) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        if (parts.size() + 1 == maxParts) {
            std::string_view rest = line.substr(i);
            // Only the remainder needs its tail trimmed, since ordinary parts end at the first
            // blank; '\r' goes too, though it does not separate words.
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
                rest.remove_suffix(1);
            parts.emplace_back(rest);
            break;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        parts.emplace_back(line.substr(start, i - start));
    }
    return parts;
}

// Reads the entire text as one finite number: "3x" and "" are refused. On failure `out` may
// already be overwritten ("3x" leaves 3), so callers must test the result first.
bool parseDouble(const std::string& text, double& out) {
    std::string_view t = text;
    // std::from_chars takes a minus sign but no plus, so a plus is dropped here to let "+2" read
    // as 2.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    // from_chars accepts "inf" and "nan" as numbers; isfinite turns them away.
    return ec == std::errc() && end == t.data() + t.size() && std::isfinite(out);
}

// Whole, non-negative numbers only. Unlike parseDouble it refuses a leading '+', and "-1" returns
// false although `out` then holds -1.
bool parseCount(const std::string& text, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

// The engine:: prefix matters: an unqualified call would find this function itself. The result
// owns its characters, so it may outlive the view passed in.
std::string trimmed(std::string_view text) { return std::string(engine::trimmed(text)); }

// Takes one word off the front of `rest`, leaving `rest` at the blank behind it: `"Big Door" open`
// gives Big Door and leaves ` open`. At the end of the text it still returns true with an empty
// word, and `quoted` is what tells that from a written "".
bool takeWord(std::string_view& rest, std::string& word, bool& quoted, std::string& error) {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    quoted = !rest.empty() && rest.front() == '"';
    if (quoted) {
        auto close = rest.find('"', 1);
        if (close == std::string_view::npos) {
            error = "unclosed quote in " + std::string(rest);
            return false;
        }
        word = std::string(rest.substr(1, close - 1));
        // The word is copied first because `close` counts from the opening quote, which this step
        // removes.
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') {
            error = "expected a space after the quoted name \"" + word + "\"";
            return false;
        }
        return true;
    }
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    word = std::string(rest.substr(0, end));
    rest.remove_prefix(end);
    return true;
}

// Splits at the last blank, so a name with spaces needs no quotes: `Big Door playing` gives "Big
// Door" and "playing". A single word lands in `last` and leaves `name` empty. Quotes are removed
// only from the name part.
void nameAndLastWord(const std::string& text, std::string& name, std::string& last) {
    std::string t = trimmed(text);
    auto space = t.find_last_of(" \t");
    name = space == std::string::npos ? "" : trimmed(std::string_view(t).substr(0, space));
    last = space == std::string::npos ? t : t.substr(space + 1);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
}

// Seven significant digits hide floating-point noise: 0.1 + 0.2 prints as 0.3. Larger values turn
// to exponent form, so 12345678 prints as 1.234568e+07.
std::string formatNumber(double v) {
    std::ostringstream s;
    s << std::setprecision(7) << v;
    return s.str();
}

std::string usage(const CommandRow& row) { return std::string("expected '") + row.grammar + "'"; }

namespace {

// The row a line names: a family's two-word name first (`expect log`), then a
// one-word command.
const CommandRow* rowFor(const std::string& word, const std::string& what) {
    // The two-word pass must come first, or `wait until ...` would match the plain "wait" row. For
    // `wait 5` the first pass finds nothing and the second finds "wait". Where two rows share a
    // name the earlier one is returned.
    const std::string both = word + " " + what;
    for (const CommandRow& row : commandTable())
        if (!what.empty() && both == row.name) return &row;
    for (const CommandRow& row : commandTable())
        if (word == row.name) return &row;
    return nullptr;
}

}  // namespace

}  // namespace scenario

// Parses line by line and stops at the first error. The result then holds that error and no
// commands, so a half-read script cannot be run. A script of blank lines and comments succeeds
// with an empty list.
ParsedScript parseScript(const std::string& source) {
    using namespace scenario;
    ParsedScript result;
    // Some editors start a UTF-8 file with a byte order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream in(source.starts_with(kByteOrderMark) ? source.substr(kByteOrderMark.size()) : source);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        result.commands.clear();
        return result;
    };
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so the number in an error matches the file as an
        // editor shows it.
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();  // scripts written on Windows
        std::string line = raw;
        // A '#' ends the line wherever it stands, even between quotes. c.text keeps the raw line,
        // comment included.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        auto words = split(line, 2);
        if (words.empty()) continue;
        Command c{};
        c.line = lineNo;
        c.text = raw;
        const std::string& word = words[0];
        const std::string rest = words.size() > 1 ? words[1] : "";
        // The second word is peeled off in case it belongs to a two-word command; `rest` stays
        // whole for commands where it is already an argument.
        auto sub = split(rest, 2);
        const std::string what = sub.empty() ? "" : sub[0];
        const CommandRow* row = rowFor(word, what);
        if (!row) {
            if (auto message = unknownInFamily(word, what)) return fail(*message);
            return fail("unknown command '" + word + "'");
        }
        // A space in the row's name decides where the arguments begin. `expect log Loaded level 2`
        // passes "Loaded level 2" to its parser, while `tap Play Button` passes "Play Button".
        const bool family = std::string_view(row->name).find(' ') != std::string_view::npos;
        const std::string after = family ? (sub.size() > 1 ? sub[1] : "") : rest;
        c.kind = row->kind;
        // A row without a parser takes no arguments, so `quit now` fails with the usage text.
        if (!row->parse) {
            if (!after.empty()) return fail(usage(*row));
        } else if (auto why = row->parse(*row, after, c)) {
            return fail(*why);
        }
        result.commands.push_back(std::move(c));
    }
    return result;
}

// Returns false only when the file cannot be opened, leaving `text` untouched. An empty file sets
// the failbit on `whole`, but str() still gives an empty string and the read counts as a success.
bool readScriptFile(const std::string& path, std::string& text) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream whole;
    whole << in.rdbuf();
    text = whole.str();
    return true;
}

// An unreadable file leaves `script` as it was; a parse error replaces it with a result that
// carries the error and no commands.
bool loadScriptFile(const std::string& path, ParsedScript& script, std::ostream& err) {
    std::string text;
    if (!readScriptFile(path, text)) {
        err << "vantoro: cannot read script " << path << "\n";
        return false;
    }
    script = parseScript(text);
    if (!script.error.empty()) {
        err << "vantoro: " << path << ": " << script.error << "\n";
        return false;
    }
    return true;
}

}  // namespace app
