// Header sections: version, date, barcode, protocol number, operator, comments and program.
#include <algorithm>
#include <limits>

#include "resultfile/result_sections.h"
#include "shell/file_version.h"

namespace lumora::sections {

namespace {

std::string_view After(std::string_view line, std::size_t count) {
    return line.size() > count ? line.substr(count) : std::string_view{};
}

// Lines of a memo or list as the writers put them: every item split at its line breaks and
// trimmed, since the reader takes each body line trimmed.
std::vector<std::string> BodyLines(const std::vector<std::string>& items) {
    std::vector<std::string> lines;
    for (const auto& item : items) {
        const std::string joined = ReplaceLineBreaks(item, "\n");
        std::size_t start = 0;
        while (true) {
            const std::size_t end = joined.find('\n', start);
            lines.emplace_back(TrimView(std::string_view(joined).substr(start, end - start)));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return lines;
}

void WriteBody(ResultWriter& w, const std::vector<std::string>& items) {
    for (const auto& line : BodyLines(items)) {
        w.Char('\t');
        w.Text(line);
        w.Raw(" ");
        w.EndLine();
    }
}

// The program's melting points: an "XLEV " line whose sixth number is 2 adds the cycles of the
// next "XCYC " line of the file. The search position only moves forward, so a file of many
// such lines is still read in one pass.
struct XcycCache {
    std::size_t scannedTo = 0;
    std::size_t found = std::numeric_limits<std::size_t>::max();
};

}  // namespace

std::size_t ReadVersion(ReadContext& ctx, std::size_t i) {
    std::string_view rest = ctx.Line(i);
    std::string_view word;
    double version = 0.0;
    if (ScanWord(rest, word) && ScanDouble(rest, version)) {
        ctx.Header().FormatVersion = version;
        std::string_view text;
        ctx.Header().FormatBuild = ScanWord(rest, text) ? VersionToNumber(text) : 0;
    }
    return i + 1;
}

std::size_t ReadDate(ReadContext& ctx, std::size_t i) {
    if (!ctx.Template()) ctx.Header().Date = ReadContext::Text(TrimView(After(ctx.Line(i), 7)));
    return i + 1;
}

std::size_t ReadBarcode(ReadContext& ctx, std::size_t i) {
    if (!ctx.Template()) ctx.Header().Barcode = ReadContext::Text(WordAt(ctx.Line(i), 1));
    return i + 1;
}

std::size_t ReadNumberProtocol(ReadContext& ctx, std::size_t i) {
    // Also when only the protocol is taken: the number is the protocol's.
    ctx.Header().NumProtocol = ReadContext::Text(WordAt(ctx.Line(i), 2));
    return i + 1;
}

std::size_t ReadOperator(ReadContext& ctx, std::size_t i) {
    if (!ctx.Template()) ctx.Header().Operator = ReadContext::Text(TrimView(After(ctx.Line(i), 11)));
    return i + 1;
}

std::size_t ReadComments(ReadContext& ctx, std::size_t i) {
    // The body runs to the next line that begins with "$", however long it is; in template
    // mode it is passed over whole, so no comment line is taken for a heading.
    std::vector<std::string> comments;
    std::size_t j = i + 1;
    for (; j < ctx.Size() && !ctx.StartsWithDollar(j); ++j) comments.push_back(ReadContext::Text(TrimView(ctx.Line(j))));
    if (!ctx.Template()) ctx.Header().Comments = std::move(comments);
    return j;
}

std::size_t ReadProgram(ReadContext& ctx, std::size_t i) {
    ResultHeader& h = ctx.Header();
    h.Program.clear();
    XcycCache cache;
    std::size_t j = i + 1;
    for (; j < ctx.Size() && !ctx.StartsWithDollar(j); ++j) {
        const std::string_view line = TrimView(ctx.Line(j));
        h.Program.push_back(ReadContext::Text(line));
        if (line.find("XSAV ") != std::string_view::npos)
            h.ProgramName = ReadContext::Text(TrimView(After(line, 4)));
        if (line.find("XLEV ") != std::string_view::npos) {
            std::string_view rest = line;
            std::string_view word;
            int values[6] = {};
            int read = 0;
            if (ScanWord(rest, word))
                while (read < 6 && ScanInt(rest, values[read])) ++read;
            if (read == 6 && values[5] == 2) {
                if (cache.found == std::numeric_limits<std::size_t>::max() || cache.found <= j) {
                    cache.found = std::numeric_limits<std::size_t>::max();
                    for (std::size_t k = std::max(j + 1, cache.scannedTo); k < ctx.Size(); ++k) {
                        if (ctx.Line(k).find("XCYC ") != std::string_view::npos) {
                            cache.found = k;
                            break;
                        }
                        cache.scannedTo = k + 1;
                    }
                }
                if (cache.found != std::numeric_limits<std::size_t>::max()) {
                    std::string_view cyc = TrimView(ctx.Line(cache.found));
                    int cycles = 0;
                    if (ScanWord(cyc, word) && ScanInt(cyc, cycles) && cycles != 0) {
                        const long long sum = static_cast<long long>(h.McPointsCount) + cycles;
                        h.McPointsCount = static_cast<int>(
                            std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
                    }
                }
            }
        }
        if (ctx.Template() && line.find("XPRG ") != std::string_view::npos) {
            std::string_view rest = line;
            std::string_view word;
            int first = 0;
            int volume = 0;
            if (ScanWord(rest, word) && ScanInt(rest, first) && ScanInt(rest, volume)) h.TemplateVolume = volume;
        }
    }
    return j;
}

void WriteVersionSection(ResultWriter& w, const ResultFileSource& s) {
    w.Raw("$Version:$ ");
    w.Fixed(s.ProgramVersion, 2, 4);
    w.Raw(" ");
    w.Text(s.VersionText);
    w.EndLine();
}

void WriteHeaderSections(ResultWriter& w, const ResultFileSource& s) {
    const ResultHeader& h = s.Content->Header;
    const bool runStart = s.Kind == ResultWriterKind::RunStart;
    WriteVersionSection(w, s);
    w.Raw(runStart ? "$Data:$  " : "$Data:$ ");
    w.Text(TrimView(SingleLine(h.Date)));
    w.EndLine();
    w.Raw("$BarCode:$ ");
    w.Text(SingleLine(h.Barcode));
    w.EndLine();
    w.Raw(runStart ? "$Number protocol:$  " : "$Number protocol:$ ");
    w.Text(SingleLine(h.NumProtocol));
    w.EndLine();
    w.Raw("$Operator:$ ");
    w.Text(TrimView(SingleLine(h.Operator)));
    w.EndLine();
    w.Raw("$Comments:$ ");
    w.EndLine();
    WriteBody(w, h.Comments);
}

void WriteProgramSection(ResultWriter& w, const ResultFileSource& s) {
    w.Raw("$Program of amplification:$ ");
    w.EndLine();
    WriteBody(w, s.Content->Header.Program);
}

}  // namespace lumora::sections
