/*
 * Plans and writes the copy of sections between test definitions files. A file is cut into raw
 * lines, and a section is also read as a test, but only to learn its name, version and damage;
 * tests are written from the raw lines. The source is checked first, then the target is locked and
 * read, each section is decided on in turn, and the file is written once at the end. Until then
 * target sections are merely flagged, so a decision can be undone and section indexes stay fixed.
 */
#include "testdefs/test_sections_copy.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/ini_text.h"
#include "shell/text_lines.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_values.h"
#include "testdefs/tests_file_writer.h"

namespace lumora {

// A heading's section is pushed before its line is stored, so the heading is Lines[0] and loops
// over the content start at index 1.
RawSections SplitRawSections(std::string_view bytes) {
    RawSections file;
    int lineNumber = 0;
    platform::ForEachIniLine(bytes, [&](std::string_view line) {
        ++lineNumber;
        const std::string_view trimmed = platform::TrimIniBlanks(line);
        // The length test comes first because front() and back() need a non-empty view and size()
        // - 2 must not wrap round. "[]" passes with an empty name, which SectionRefusal turns away
        // in a source.
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
            RawSection section;
            section.Name = TrimText(platform::Cp1251ToUtf8(trimmed.substr(1, trimmed.size() - 2)));
            section.HeadingLine = lineNumber;
            file.Sections.push_back(std::move(section));
        }
        (file.Sections.empty() ? file.Preamble : file.Sections.back().Lines).emplace_back(line);
    });
    return file;
}

std::string JoinRawSections(const RawSections& file) {
    std::string out;
    for (const auto& line : file.Preamble) out += line + "\r\n";
    for (const auto& section : file.Sections)
        for (const auto& line : section.Lines) out += line + "\r\n";
    return out;
}

namespace {

std::string Where(const std::string& fileName, int line, const std::string& section) {
    return fileName + ", line " + std::to_string(line) + " (section [" + section + "])";
}

// The lines of a section as the reader holds them: "key=value" trimmed around both, blank and
// comment lines left out, other lines whole.
std::vector<std::string> ValueLines(const RawSection& section) {
    std::vector<std::string> lines;
    for (size_t i = 1; i < section.Lines.size(); ++i) {
        const std::string_view trimmed = platform::TrimIniBlanks(section.Lines[i]);
        if (trimmed.empty() || trimmed.front() == ';') continue;
        // Only the first "=" separates, so " a = b=c " becomes "a=b=c" with the value "b=c".
        const size_t eq = trimmed.find('=');
        if (eq == std::string_view::npos) {
            lines.emplace_back(trimmed);
            continue;
        }
        lines.push_back(std::string(platform::TrimIniBlanks(trimmed.substr(0, eq))) + "=" +
                        std::string(platform::TrimIniBlanks(trimmed.substr(eq + 1))));
    }
    return lines;
}

// What keeps a section from being taken before the reader looks at it: no name. A long name or a
// long line (a program text, a settings XML) the reader reads as any other; empty for a section
// it reads (keys it does not know it passes over).
std::string SectionRefusal(const RawSection& raw, const std::string& fileName) {
    const std::string& name = raw.Name;
    if (name.empty()) return Where(fileName, raw.HeadingLine, name) + ": the section has no name";
    return {};
}

// The test a section reads as, by the reader itself (without a key: the state is not wanted).
TEST_INFO ReadSectionAlone(const RawSection& section, const std::string& fileName, const TestsFileContext& context) {
    static const SignatureKey noKey;
    TEST_INFO test;
    ReadTestSectionInto(section.Name, ValueLines(section), fileName, context, noKey, test);
    return test;
}

}  // namespace

std::vector<CheckedSection> CheckSectionsForCopy(std::string_view bytes, const std::string& fileName,
                                                 const TestsFileContext& context, const std::vector<bool>& chosen) {
    if (bytes.size() > MaxTestsFileBytes)
        throw TestsFileError(fileName + ": the file is larger than " + std::to_string(MaxTestsFileBytes >> 20) +
                             " MB and is not a test definitions file");
    CheckTestsFileStructure(bytes, fileName);
    const RawSections file = SplitRawSections(bytes);

    std::vector<CheckedSection> checked;
    for (size_t index = 0; index < file.Sections.size(); ++index) {
        // The index counts every section of the file, report forms included, so chosen must follow
        // the same order. A section past the end of a short, non-empty chosen counts as not
        // chosen.
        if (!chosen.empty() && (index >= chosen.size() || !chosen[index])) continue;
        CheckedSection section;
        section.Raw = file.Sections[index];
        const RawSection& raw = section.Raw;
        const std::string& name = raw.Name;
        section.ReportForms = name == kReportFormsSection;
        section.Refusal = SectionRefusal(raw, fileName);
        if (section.Refusal.empty() && !section.ReportForms) {
            const TEST_INFO test = ReadSectionAlone(raw, fileName, context);
            if (!test.Damage.empty()) {
                std::string what = test.Damage;
                // The reader's text may already start with the file name; cutting that prefix, its
                // length plus 2 for ": ", keeps the name from appearing twice in the refusal.
                if (what.starts_with(fileName + ": ")) what.erase(0, fileName.size() + 2);
                section.Refusal = fileName + ", line " + std::to_string(raw.HeadingLine) + ": " + what;
            } else {
                section.TestName = test.Name_Test;
                section.Version = test.Version_Test;
                // Taken from the values the section holds, not from its heading, so two sections
                // with different headings can still be found to be the same test.
                section.Identity = TestSectionName(test);
            }
        }
        checked.push_back(std::move(section));
    }
    return checked;
}

namespace {

// Planning state for one target section, kept at the same index as its RawSection in
// file.Sections. Removed is only a mark; the lines stay in memory until the output is put
// together.
struct TargetSection {
    bool ReportForms = false;
    std::string Identity;
    bool Removed = false;
};

// The key of a section line ("key=value", trimmed; empty for a blank, comment or other line)
// and its value.
std::optional<std::pair<std::string_view, std::string_view>> KeyOfLine(std::string_view line) {
    // The returned views point into line, so they are valid only as long as that text is not
    // changed or destroyed.
    const std::string_view trimmed = platform::TrimIniBlanks(line);
    if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
    const size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = platform::TrimIniBlanks(trimmed.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return std::make_pair(key, platform::TrimIniBlanks(trimmed.substr(eq + 1)));
}

// The report-form settings of a source joined to the target's own, key by key: a form the target
// has no setting for is added at the end of its section, a form it has keeps the target's
// setting, and a setting of another value not taken is named in `leftOut`. True when a key was
// added.
bool MergeReportForms(const RawSection& source, RawSection& target, const std::string& targetName,
                      std::vector<std::string>& leftOut) {
    std::vector<std::string> added;
    std::vector<std::string_view> seen;
    const auto sameKey = [](std::string_view key) {
        return [key](std::string_view other) { return platform::EqualNoCase1251(key, other); };
    };
    for (size_t i = 1; i < source.Lines.size(); ++i) {
        const auto entry = KeyOfLine(source.Lines[i]);
        // A key twice in the source: its first line counts, as for the reader.
        if (!entry || std::any_of(seen.begin(), seen.end(), sameKey(entry->first))) continue;
        seen.push_back(entry->first);
        std::optional<std::string_view> own;
        for (size_t j = 1; j < target.Lines.size() && !own; ++j)
            if (const auto t = KeyOfLine(target.Lines[j]); t && sameKey(entry->first)(t->first)) own = t->second;
        if (!own) {
            added.push_back(std::string(entry->first) + "=" + std::string(entry->second));
            continue;
        }
        if (*own != entry->second)
            leftOut.push_back("[" + source.Name + "] " + platform::Cp1251ToUtf8(entry->first) + ": " + targetName +
                              " keeps its own setting");
    }
    if (added.empty()) return false;
    // Trailing blank lines stay behind the new ones. With a heading, "A=1" and one empty line, end
    // goes from 3 to 2 and the new lines go in at index 2. Stopping at 1 keeps the heading in
    // front.
    size_t end = target.Lines.size();
    while (end > 1 && platform::TrimIniBlanks(target.Lines[end - 1]).empty()) --end;
    target.Lines.insert(target.Lines.begin() + static_cast<std::ptrdiff_t>(end), added.begin(), added.end());
    return true;
}

// Headings are compared first, then the name and version read from the values. The second
// comparison is for tests only, since report forms have an empty Identity that means nothing.
bool SameTest(const CheckedSection& a, const std::string& bName, bool bReportForms, const std::string& bIdentity) {
    if (SameSectionName(a.Raw.Name, bName)) return true;
    return !a.ReportForms && !bReportForms && SameSectionName(a.Identity, bIdentity);
}

}  // namespace

SectionCopyResult CopyTestSections(const SectionCopyRequest& request, const TestsFileContext& context,
                                   const SectionCopyTexts& texts) {
    SectionCopyResult result;
    const std::filesystem::path& target = request.Target;
    const std::string targetName = target.string();
    auto refuse = [&](std::string message) {
        result.Refused = true;
        result.Message = std::move(message);
        if (!texts.NothingCopied_str.empty()) result.Message += "\r\n" + texts.NothingCopied_str;
        return result;
    };

    // Held from before the target is read until the function returns, including while AskExisting
    // waits for an answer. Releasing it earlier would let this copy, planned from old contents,
    // overwrite another writer's save.
    platform::FileLock lock(TestsFileLockPath(target));
    try {
        if (!lock.TryLockFor(std::chrono::seconds(5))) return refuse(FormatMessage(context.Messages.Busy_str, targetName));
    } catch (const platform::FileError& e) {
        return refuse(e.what());
    }

    std::optional<platform::FileSnapshot> snapshot;
    try {
        if (const auto stamp = platform::StatFile(target);
            stamp && static_cast<unsigned long long>(stamp->size) > MaxTestsFileBytes)
            return refuse(targetName + ": the file is larger than " + std::to_string(MaxTestsFileBytes >> 20) +
                          " MB and is not a test definitions file");
        snapshot = platform::ReadFileSnapshot(target);
    } catch (const platform::FileError& e) {
        return refuse(e.what());
    }
    RawSections file;
    std::vector<TargetSection> sections;
    if (!snapshot) {
        if (request.TargetMustExist) return refuse(targetName + ": the file does not exist");
    } else {
        try {
            CheckTestsFileStructure(snapshot->bytes, targetName);
        } catch (const TestsFileError& e) {
            return refuse(e.what());
        }
        if (!IsWritableTestsFile(target)) return refuse(targetName + " - " + texts.OnlyRead_str);
        file = SplitRawSections(snapshot->bytes);
        // Both vectors are filled in step, so one index names the same section in file.Sections
        // and in sections; the planning below relies on it.
        for (const RawSection& raw : file.Sections) {
            TargetSection s;
            s.ReportForms = raw.Name == kReportFormsSection;
            if (!s.ReportForms) s.Identity = TestSectionName(ReadSectionAlone(raw, targetName, context));
            sections.push_back(std::move(s));
        }
    }

    // The plan: which sections of the target go and which sections come. The manager counts
    // every section it lists; the group import counts tests, as the reader does, so report forms
    // on either side count for nothing.
    std::vector<const CheckedSection*> appended;
    const auto counted = [&](bool reportForms) { return request.Limit == CopyLimit::ListedSections || !reportForms; };
    // The count starts at 1 for the section asking to come in, and flagged target sections do not
    // count, so a one-for-one replacement does not raise the total. With the limit of 384, 383
    // counted sections make 384 with the new one: too many for ListedSections, still allowed for
    // Tests.
    const auto fits = [&](const CheckedSection& next) {
        if (!counted(next.ReportForms)) return true;
        int entries = 1;
        for (const CheckedSection* a : appended)
            if (counted(a->ReportForms)) ++entries;
        for (const auto& t : sections)
            if (!t.Removed && counted(t.ReportForms)) ++entries;
        return request.Limit == CopyLimit::ListedSections ? entries < MaxTests : entries <= MaxTests;
    };
    bool merged = false;
    for (const CheckedSection& s : request.Sections) {
        if (!s.Refusal.empty()) {
            result.LeftOut.push_back(s.Refusal);
            continue;
        }
        // Checked before anything is asked, so no question comes up about a section that will be
        // left out anyway. The earlier of the two is kept.
        const auto twice = std::find_if(appended.begin(), appended.end(), [&s](const CheckedSection* a) {
            return SameTest(s, a->Raw.Name, a->ReportForms, a->Identity);
        });
        if (twice != appended.end()) {
            result.LeftOut.push_back(FormatMessage(texts.SameTestTwice_str, (*twice)->Raw.Name, s.Raw.Name));
            continue;
        }
        std::vector<size_t> taken;
        // The target's report-form settings are the laboratory's own: unless the one asked
        // chooses to replace them, the source's join them key by key.
        if (s.ReportForms) {
            const auto own = std::find_if(sections.begin(), sections.end(),
                                          [](const TargetSection& t) { return t.ReportForms && !t.Removed; });
            if (own != sections.end()) {
                const auto i = static_cast<size_t>(own - sections.begin());
                // Without AskAboutReportForms or without a callback the answer is Skip, which here
                // means joining the settings, not dropping the section; Skipped is not raised.
                const ExistingSectionAnswer answer = request.AskAboutReportForms && request.AskExisting
                                                         ? request.AskExisting(s)
                                                         : ExistingSectionAnswer::Skip;
                if (answer == ExistingSectionAnswer::Stop) {
                    result.Stopped = true;
                    break;
                }
                if (answer == ExistingSectionAnswer::Skip) {
                    // The call must stand left of the ||: with merged first, a later merge would
                    // not run once an earlier one had added a key. It edits file.Sections[i]
                    // directly, and the change reaches the disk with the final write.
                    merged = MergeReportForms(s.Raw, file.Sections[i], targetName, result.Kept) || merged;
                    continue;
                }
                taken.push_back(i);
                sections[i].Removed = true;
            }
        }
        if (taken.empty()) {
            // Several sections can be taken at once. A source headed [A v1.0] whose values say A
            // v1.1 clashes with the target's [A v1.0] by heading and with a test A v1.1 elsewhere
            // in it by identity; one answer covers both, and replacing them adds 2 to Replaced for
            // one appended section.
            for (size_t i = 0; i < sections.size(); ++i)
                if (!sections[i].Removed &&
                    SameTest(s, file.Sections[i].Name, sections[i].ReportForms, sections[i].Identity))
                    taken.push_back(i);
        }
        if (!taken.empty() && !s.ReportForms) {
            const ExistingSectionAnswer answer = request.AskExisting ? request.AskExisting(s) : ExistingSectionAnswer::Skip;
            if (answer == ExistingSectionAnswer::Stop) {
                result.Stopped = true;
                break;
            }
            if (answer == ExistingSectionAnswer::Skip) {
                ++result.Skipped;
                continue;
            }
            // The marks must be set before fits runs, so that the room these sections give up is
            // counted.
            for (size_t i : taken) sections[i].Removed = true;
        }
        if (!fits(s)) {
            // The section and every one after it stay out; a target section it was to replace stays.
            for (size_t i : taken) sections[i].Removed = false;
            result.LimitReached = true;
            result.LeftOut.push_back(texts.Test_Limit_str + " " + std::to_string(MaxTests) + "\r\n[" + s.Raw.Name + "]");
            break;
        }
        result.Replaced += static_cast<int>(taken.size());
        appended.push_back(&s);
    }
    for (const auto* lines : {&result.LeftOut, &result.Kept})
        for (const auto& line : *lines) result.Message += (result.Message.empty() ? "" : "\r\n") + line;
    // With nothing to change, the file is not touched at all. If every section was skipped by an
    // answer, Message stays empty, for there is no failure to report.
    if (appended.empty() && result.Replaced == 0 && !merged) {
        if (!result.Message.empty() && !texts.NothingCopied_str.empty()) result.Message += "\r\n" + texts.NothingCopied_str;
        return result;
    }

    // The remaining target sections keep their order and the new ones follow at the end, so a
    // replacement does not take the old section's place.
    RawSections out;
    out.Preamble = file.Preamble;
    for (size_t i = 0; i < sections.size(); ++i)
        if (!sections[i].Removed) out.Sections.push_back(file.Sections[i]);
    for (const CheckedSection* a : appended) {
        // One empty line between the sections, as the writer leaves them.
        std::vector<std::string>& last = out.Sections.empty() ? out.Preamble : out.Sections.back().Lines;
        // This must come before the push_back below, which may move the sections and leave last
        // dangling. An empty Preamble gets no blank line, so a new file starts with its heading.
        if (!last.empty() && !platform::TrimIniBlanks(last.back()).empty()) last.emplace_back();
        // The source's trailing blank lines are reduced to exactly one: a heading, "x=1" and two
        // empty lines become the heading, "x=1" and one empty line. The heading itself is never
        // removed.
        RawSection section = a->Raw;
        while (section.Lines.size() > 1 && platform::TrimIniBlanks(section.Lines.back()).empty()) section.Lines.pop_back();
        section.Lines.emplace_back();
        out.Sections.push_back(std::move(section));
    }
    try {
        platform::WriteFileAtomically(target, JoinRawSections(out));
    } catch (const platform::FileError& e) {
        result.Failed = true;
        // The error text replaces the report gathered so far, and Appended stays 0 because it is
        // set only after a successful write.
        result.Message = e.what();
        return result;
    }
    result.Written = true;
    result.Appended = static_cast<int>(appended.size());
    return result;
}

SectionCopyResult CopyTestFileSections(const std::filesystem::path& source, const std::vector<bool>& chosen,
                                       SectionCopyRequest request, const TestsFileContext& context,
                                       const SectionCopyTexts& texts) {
    SectionCopyResult result;
    auto refuse = [&](std::string message) {
        result.Refused = true;
        result.Message = std::move(message);
        if (!texts.NothingCopied_str.empty()) result.Message += "\r\n" + texts.NothingCopied_str;
        return result;
    };
    try {
        // A file far too large is not read at all.
        if (const auto stamp = platform::StatFile(source);
            stamp && static_cast<unsigned long long>(stamp->size) > MaxTestsFileBytes)
            return refuse(source.string() + ": the file is larger than " + std::to_string(MaxTestsFileBytes >> 20) +
                          " MB and is not a test definitions file");
        const std::optional<platform::FileSnapshot> snapshot = platform::ReadFileSnapshot(source);
        if (!snapshot) return refuse(source.string() + ": the file does not exist");
        // Replaces any Sections the caller put into request; the parameter is a copy, so the
        // caller's own stays as it was. The checked sections own their lines and outlive the
        // snapshot.
        request.Sections = CheckSectionsForCopy(snapshot->bytes, source.string(), context, chosen);
    } catch (const std::runtime_error& e) {  // FileError or TestsFileError
        return refuse(e.what());
    }
    // The source is fully read and checked before the target's lock is taken, so a source that is
    // refused never holds up other writers.
    return CopyTestSections(request, context, texts);
}

}  // namespace lumora
