/*
 * Turns memo text into lines of styled runs, measures them and wraps them to a width.
 * ParseMemoText hands the text to a one-use HtmlReader, which gathers characters in a pending
 * buffer and writes them out as a run when the style or the line changes. WrapLine takes one such
 * line and asks a TextMeasurer for the width of each word, so line breaks depend on the measurer
 * passed in. RunFont gives the font a run is measured with, and EstimatingMeasurer applies it
 * before adding up its character widths.
 */
#include "platform/report/memo_text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/utf8.h"

namespace lumora::report {

namespace {

// The style in force at one point of the text; HtmlReader saves copies of it to restore at closing
// tags.
struct RunStyle {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int Script = 0;
    Color TextColor = kBlack;
};

// Works byte by byte and keeps the length, so a position found in the result also holds in the
// original; Tag relies on this. The cast to unsigned char is needed because tolower is undefined
// for negative values.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A colour of a font tag: "#RRGGBB", "RRGGBB" or one of the few names the reports use.
bool ReadTagColor(std::string_view value, Color& color) {
    std::string v = Lower(value);
    // The "#" goes before both tests, so "#red" is accepted as well as "red".
    if (!v.empty() && v.front() == '#') v.erase(0, 1);
    static const std::pair<const char*, std::uint32_t> names[] = {
        {"black", 0x000000}, {"red", 0xFF0000}, {"green", 0x008000}, {"blue", 0x0000FF}, {"white", 0xFFFFFF},
        {"gray", 0x808080}, {"grey", 0x808080}, {"navy", 0x000080}, {"maroon", 0x800000}};
    for (const auto& [name, rgb] : names)
        if (v == name) {
            color = Rgb(rgb);
            return true;
        }
    // Exactly six hex digits are required, so strtoul below can neither stop early nor overflow.
    // On false the caller's color is left untouched.
    if (v.size() != 6 || !std::all_of(v.begin(), v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    color = Rgb(static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 16)));
    return true;
}

// Reads a text in one pass. Text waits in pending_ until Flush stores it under the current style,
// so Flush must run before style_ changes or a line is added. A reader serves one Read, which
// moves its lines out.
class HtmlReader {
public:
    HtmlReader(const Font& font, bool html) : html_(html) {
        style_.Bold = font.Bold;
        style_.Italic = font.Italic;
        style_.Underline = font.Underline;
        style_.TextColor = font.TextColor;
        // There is a line from the start, so Flush can use lines_.back() and an empty text gives
        // one empty line.
        lines_.emplace_back();
    }

    std::vector<TextLine> Read(std::string_view text) {
        // No step in the loop header: each branch moves i on by what it consumed.
        for (std::size_t i = 0; i < text.size();) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                Flush();
                lines_.emplace_back();
                // CR-LF counts as one break, so "a\r\nb" gives two lines, while "a\n\nb" gives
                // three with an empty one between.
                i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            } else if (html_ && c == '<') {
                const std::size_t end = text.find('>', i);
                // A "<" with no ">" after it is plain text; only this one character is taken, and
                // reading goes on behind it.
                if (end == std::string_view::npos) {
                    pending_ += c;
                    ++i;
                    continue;
                }
                Tag(text.substr(i + 1, end - i - 1));
                i = end + 1;
            } else if (html_ && c == '&') {
                i += Entity(text.substr(i));
            } else {
                pending_ += c;
                ++i;
            }
        }
        Flush();
        return std::move(lines_);
    }

private:
    void Flush() {
        if (pending_.empty()) return;
        TextLine& line = lines_.back();
        TextRun run{std::move(pending_), style_.Bold, style_.Italic, style_.Underline, style_.Script, style_.TextColor};
        // A moved-from string has an unspecified value, so it is cleared before new text is added.
        pending_.clear();
        // Neighbours of equal style become one run: "<b>a</b><b>b</b>" gives a single bold run
        // "ab".
        if (!line.empty()) {
            TextRun& last = line.back();
            if (last.Bold == run.Bold && last.Italic == run.Italic && last.Underline == run.Underline &&
                last.Script == run.Script && last.TextColor == run.TextColor) {
                last.Text += run.Text;
                return;
            }
        }
        line.push_back(std::move(run));
    }

    // Takes what stood between "<" and ">". Unknown tags go back into the pending text; known ones
    // change the line or the style.
    void Tag(std::string_view body) {
        std::string tag = Lower(body);
        const bool closing = !tag.empty() && tag.front() == '/';
        if (closing) tag.erase(0, 1);
        // The name ends at the first blank, so "font color=red" gives "font". Without a blank,
        // find_first_of returns npos and substr takes the whole tag.
        const std::size_t space = tag.find_first_of(" \t");
        const std::string name = tag.substr(0, space);
        const bool known = name == "b" || name == "i" || name == "u" || name == "sup" || name == "sub" || name == "br" ||
                           name == "br/" || name == "font";
        if (!known) {
            // Not a tag the reports use: the text stays as it was written.
            pending_ += '<';
            pending_ += body;
            pending_ += '>';
            return;
        }
        // The text read so far belongs to the old style and line, so it is stored before either
        // changes.
        Flush();
        if (name == "br" || name == "br/") {
            lines_.emplace_back();
            return;
        }
        // Restores the style saved by the latest opening tag still on the stack; with an empty
        // stack the style stays as it is.
        if (closing) {
            if (!stack_.empty()) {
                style_ = stack_.back();
                stack_.pop_back();
            }
            return;
        }
        // Saved for each opening tag, even a font tag that sets no colour, so that its closing tag
        // has an entry to take back.
        stack_.push_back(style_);
        if (name == "b") style_.Bold = true;
        else if (name == "i") style_.Italic = true;
        else if (name == "u") style_.Underline = true;
        else if (name == "sup") style_.Script = 1;
        else if (name == "sub") style_.Script = -1;
        else if (name == "font") {
            const std::string original(body);
            std::size_t pos = Lower(original).find("color");
            if (pos != std::string::npos) pos = original.find('=', pos);
            if (pos != std::string::npos) {
                // Blanks and quotes before the value are skipped, and the value ends at the next
                // quote or blank: color="#FF0000" yields #FF0000, and color=red yields red.
                std::size_t start = pos + 1;
                while (start < original.size() && (original[start] == ' ' || original[start] == '"' || original[start] == '\''))
                    ++start;
                std::size_t stop = start;
                while (stop < original.size() && original[stop] != '"' && original[stop] != '\'' && original[stop] != ' ')
                    ++stop;
                // Starts as the current colour and is used only if the value can be read, so an
                // unknown colour changes nothing.
                Color color = style_.TextColor;
                if (ReadTagColor(std::string_view(original).substr(start, stop - start), color)) style_.TextColor = color;
            }
        }
    }

    // Expects text to begin at "&" and returns how many bytes were used. Replacements are not read
    // again: "&amp;lt;" uses five bytes for "&" and the rest follows as plain "lt;".
    std::size_t Entity(std::string_view text) {
        static const std::pair<const char*, const char*> entities[] = {
            {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}, {"&apos;", "'"}};
        for (const auto& [name, value] : entities) {
            const std::string_view n(name);
            if (text.substr(0, n.size()) == n) {
                pending_ += value;
                return n.size();
            }
        }
        // An unknown entity is kept as written: the "&" is taken alone and the rest is read as
        // ordinary text.
        pending_ += '&';
        return 1;
    }

    bool html_;
    RunStyle style_;
    // The styles to return to, the innermost open tag last.
    std::vector<RunStyle> stack_;
    std::string pending_;
    std::vector<TextLine> lines_;
};

// Byte offsets of the characters of a text (the last entry is the text's size).
std::vector<std::size_t> CharStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size();) {
        starts.push_back(i);
        // Steps by whole characters, so "aж" gives 0, 1 and 3.
        i += platform::DecodeUtf8(text, i).length;
    }
    starts.push_back(text.size());
    return starts;
}

}  // namespace

Font RunFont(const Font& base, const TextRun& run) {
    Font f = base;
    f.Bold = run.Bold;
    f.Italic = run.Italic;
    f.Underline = run.Underline;
    f.TextColor = run.TextColor;
    // Raised and lowered runs are both set at 0.7 of the base height: 10 becomes 7.
    if (run.Script != 0) f.Height = base.Height * 0.7;
    return f;
}

std::vector<TextLine> ParseMemoText(std::string_view text, const Font& font, bool html) {
    return HtmlReader(font, html).Read(text);
}

std::string PlainText(const TextLine& line) {
    std::string out;
    for (const TextRun& run : line) out += run.Text;
    return out;
}

std::string PlainText(const std::vector<TextLine>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += PlainText(lines[i]);
    }
    return out;
}

double TextMeasurer::LineWidth(const Font& font, const TextLine& line) const {
    double width = 0.0;
    for (const TextRun& run : line) width += RunWidth(font, run);
    return width;
}

double EstimatingMeasurer::RunWidth(const Font& font, const TextRun& run) const {
    const Font f = RunFont(font, run);
    double em = 0.0;
    for (std::size_t i = 0; i < run.Text.size();) {
        const platform::Utf8Char ch = platform::DecodeUtf8(run.Text, i);
        const char32_t c = ch.code;
        // The narrow and wide letters must be tested before the A-Z and А-Я ranges, or "W" would
        // count 0.66 instead of 0.85.
        if (c == U' ' || c == U'.' || c == U',' || c == U':' || c == U';' || c == U'i' || c == U'l' || c == U'!' ||
            c == U'|' || c == U'\'')
            em += 0.28;
        else if (c == U'm' || c == U'w' || c == U'M' || c == U'W' || c == U'Ш' || c == U'Щ' || c == U'Ж' || c == U'ш' ||
                 c == U'щ' || c == U'ж' || c == U'Ю' || c == U'ю' || c == U'Ы' || c == U'ы')
            em += 0.85;
        else if (c >= U'A' && c <= U'Z')
            em += 0.66;
        else if (c >= U'А' && c <= U'Я')
            em += 0.68;
        else
            em += 0.55;
        i += ch.length;
    }
    return em * f.Height * (f.Bold ? 1.07 : 1.0);
}

double EstimatingMeasurer::LineHeight(const Font& font) const { return font.Height * 1.15; }

std::vector<TextLine> WrapLine(const TextLine& line, const Font& font, double width, const TextMeasurer& measure) {
    std::vector<TextLine> out(1);
    double used = 0.0;
    // Words are cut at blanks; each word keeps the style of its run.
    for (const TextRun& run : line) {
        std::size_t pos = 0;
        while (pos < run.Text.size()) {
            std::size_t blank = run.Text.find(' ', pos);
            // A word takes the one blank after it along, so no blank is lost while words stay on
            // the same line.
            const std::size_t end = blank == std::string::npos ? run.Text.size() : blank + 1;
            TextRun word = run;
            word.Text = run.Text.substr(pos, end - pos);
            pos = end;
            double w = measure.RunWidth(font, word);
            // Whether a word fits is judged without its blank, since that blank is dropped if the
            // line ends there.
            TextRun trimmed = word;
            while (!trimmed.Text.empty() && trimmed.Text.back() == ' ') trimmed.Text.pop_back();
            const double wTrimmed = measure.RunWidth(font, trimmed);
            // With used at 0 no break is made, which avoids an empty line before a first word that
            // is too wide.
            if (used > 0.0 && used + wTrimmed > width) {
                // Trailing blanks of the finished line are dropped.
                TextLine& last = out.back();
                while (!last.empty() && !last.back().Text.empty() && last.back().Text.back() == ' ') {
                    last.back().Text.pop_back();
                    if (last.back().Text.empty()) last.pop_back();
                }
                out.emplace_back();
                used = 0.0;
            }
            if (wTrimmed > width && used == 0.0) {
                // A word wider than the line: as many characters as fit, the rest on new lines.
                const std::vector<std::size_t> starts = CharStarts(word.Text);
                std::size_t from = 0;
                while (from + 1 < starts.size()) {
                    // At least one character is taken even if it is wider than the line; otherwise
                    // the loop would not advance.
                    std::size_t to = from + 1;
                    while (to + 1 < starts.size()) {
                        TextRun part = word;
                        part.Text = word.Text.substr(starts[from], starts[to + 1] - starts[from]);
                        if (measure.RunWidth(font, part) > width) break;
                        ++to;
                    }
                    TextRun part = word;
                    part.Text = word.Text.substr(starts[from], starts[to] - starts[from]);
                    w = measure.RunWidth(font, part);
                    out.back().push_back(std::move(part));
                    from = to;
                    // The last piece leaves its line open, with its width in used, so the next
                    // word may follow it.
                    if (from + 1 < starts.size()) {
                        out.emplace_back();
                        used = 0.0;
                    } else {
                        used = w;
                    }
                }
                continue;
            }
            TextLine& current = out.back();
            if (!current.empty() && current.back().Bold == word.Bold && current.back().Italic == word.Italic &&
                current.back().Underline == word.Underline && current.back().Script == word.Script &&
                current.back().TextColor == word.TextColor)
                current.back().Text += word.Text;
            else
                current.push_back(word);
            used += w;
        }
    }
    // The last line loses its trailing blanks too, and a line of blanks alone ends up without
    // runs.
    TextLine& last = out.back();
    while (!last.empty() && !last.back().Text.empty() && last.back().Text.back() == ' ') {
        last.back().Text.pop_back();
        if (last.back().Text.empty()) last.pop_back();
    }
    return out;
}

}  // namespace lumora::report
