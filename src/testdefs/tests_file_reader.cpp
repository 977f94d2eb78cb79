/*
 * Reads the test definitions file into the test table. ReadTestsFile finds the path, takes the
 * bytes together with their stamp, loads the signature key and has ParseTestsFile fill a separate
 * result, which replaces the table and the context's read state only when the whole parse
 * succeeded. ParseTestsFile checks size and structure, sorts the sections by name and passes each
 * test section to ReadTestSectionInto, which turns an error inside one section into a marked
 * entry. Errors of the file as a whole end the read and leave the earlier tests in place.
 */
#include "testdefs/tests_file_reader.h"

#include <algorithm>
#include <utility>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/ini_numbers.h"
#include "platform/ini_text.h"
#include "platform/mem_ini.h"
#include "shell/text_lines.h"
#include "testdefs/tests_file_reader_kinds.h"
#include "testdefs/tests_file_values.h"

namespace lumora {

namespace {

constexpr std::string_view ReportFormsSection = "#ReportForms";

// Fills one table entry from the raw 1251 lines of its section. The steps depend on their order:
// the exclusions of no_sign are needed to build the signed text, and the signed text decides which
// version is read. A TestsFileError may leave the entry partly filled; ReadTestSectionInto then
// marks it as damaged.
void ReadTestSection(const std::string& sectionName, const std::vector<std::string>& rawLines,
                     const TestsFileContext& context, const SignatureKey& key, TEST_INFO& t) {
    const IniSectionView s(rawLines);
    t.Defined = true;

    // 1. Name. One taken from the heading is trimmed as a value of the file is: written as
    // Name_Test, a control character at its end would not read back, and a save would rename
    // the test.
    t.Name_Test = s.Has("Name_Test") ? s.Text("Name_Test", "")
                                     : UnescapeLineBreaks(std::string(platform::TrimIniBlanks(FirstWord(sectionName))));

    // 2. Signature.
    std::vector<std::string> exclusions;
    if (const std::string_view* noSign = s.Raw("no_sign")) {
        // The extended list is the one stored in the entry as well as the one used for the
        // signature, so the two agree.
        const std::string extended = ExtendNoSign(*noSign);
        t.no_sign = platform::Cp1251ToUtf8(extended);
        exclusions = SplitNoSign(extended);
    }
    std::string version = s.Text("Version_Test", "");
    // Only the presence of "hash" makes a section signed; a no_sign list without it still ends in
    // SignUnsigned.
    if (s.Has("hash")) {
        const SignedSection signedSection = BuildSignedText(rawLines, exclusions);
        t.hash = platform::Cp1251ToUtf8(signedSection.Hash);
        t.Sign_State = SignedSectionState(signedSection, key);
        // Version_Test comes from the lines the signature covers: a section that excludes
        // it from its signature reads the default.
        version.clear();
        // The first signed line with the key wins, and the key is compared without regard to case.
        // Lines without "=" are passed over.
        for (std::string_view line : signedSection.Lines) {
            const size_t eq = line.find('=');
            if (eq != std::string_view::npos && platform::EqualNoCase1251(line.substr(0, eq), "Version_Test")) {
                version = UnescapeLineBreaks(platform::Cp1251ToUtf8(line.substr(eq + 1)));
                break;
            }
        }
    } else {
        t.Sign_State = SignUnsigned;
        t.hash.clear();
    }

    // 3. Common keys.
    t.Version_Test = TrimText(version).empty() ? "v1.0" : version;
    t.name_rus = s.Text("name_rus", "");
    t.name_eng = s.Text("name_eng", "");
    t.packages = s.Text("packages", "");
    t.shell_version = s.Text("shell_version", "");
    t.lib_name = s.Text("lib_name", "");
    t.lib_version = s.Text("lib_version", "");
    t.valid_till = s.Text("valid_till", "");
    t.progName = s.Text("progName", "");
    t.reportSettings = s.Text("reportSettings", "");
    // Set for each test read, whatever the section says under this key.
    t.Change_Test = true;
    t.Multi_Test = s.Bool("Multi_Test", false);
    t.Manual_Test = s.Text("Manual_Test", "");
    if (t.Manual_Test == "...") t.Manual_Test.clear();
    // Only the low byte is kept, so 256 reads as 0 and 257 as 1.
    t.type_standart = static_cast<uint8_t>(s.Integer("type_standart", 0) & 0xFF);
    t.ExportReport = s.Bool("ExportReport", true);

    // 4. Multi-test.
    if (t.Multi_Test) {
        // A multi-test runs no program of its own, so any Name_Program or Text_Program in the
        // section is ignored. The return below skips the coefficients, channels, tubes and kind
        // keys, which keep the values the entry came with.
        t.Name_Program = "...";
        t.Text_Program.clear();
        t.Multi_Text = SemicolonsToLines(s.Text("Multi_Text", ""));
        t.Type_MultiTest = s.Integer("Type_MultiTest", 0);
        if (ApplyMultiTestKind(t, t.Type_MultiTest)) DeriveDyeNames(t, *context.Dyes);
        return;
    }

    // 5. Program and its reaction volume.
    t.Name_Program = s.Text("Name_Program", "...");
    t.Text_Program = s.Text("Text_Program", "");
    // -1 means that the program text gives no volume. For "XPRG 5 30" the third word makes it 30;
    // the second word must be an integer too, or the volume stays -1.
    int volume = -1;
    if (t.Text_Program.starts_with("XPRG")) {
        const auto words = SplitWords(t.Text_Program);
        if (words.size() >= 3 && ScanIntItem(words[1], ListItem::Integer))
            volume = ScanIntItem(words[2], ListItem::Integer).value_or(-1);
    }

    // 6, 7. Correction coefficients.
    t.Coeff_HCV = s.Has("Coeff_HCV") ? ParseDecimal(*s.Raw("Coeff_HCV"), true).value_or(1.0) : 1.0;
    // Cleared first, so that a section without the key ends with zeros.
    t.Coeff_CpBorder.fill(0.0);
    if (const std::string_view* raw = s.Raw("Coeff_CpBorder")) {
        std::string text(*raw);
        // A decimal comma is accepted: "0,5" is read as 0.5. A comma therefore cannot separate two
        // numbers of this list.
        std::replace(text.begin(), text.end(), ',', '.');
        ReadDoubleList(text, t.Coeff_CpBorder, {});
    }

    // 8. Melting fields start neutral.
    SetNeutralMeltingValues(t);

    // 9. Kind and channels.
    t.Type_Analysis = s.Integer("Type_Analysis", 0);
    t.Method_Analysis = s.Integer("Method_Analysis", 1);
    t.Type_Fluor = s.Integer("Type_Fluor", DefaultTypeFluor);
    t.Index_Fluor = s.Integer("Index_Fluor", DefaultIndexFluor);
    // The legacy value is replaced on reading, so the rest of the program sees only the current
    // default.
    if (t.Index_Fluor == LegacyIndexFluor) t.Index_Fluor = DefaultIndexFluor;
    // An absent key gives the default, while a key whose value is no integer gives
    // BadTimedChannels, which keeps the two cases apart.
    if (const std::string_view* raw = s.Raw("Timed_Channels"))
        t.Timed_Channels = platform::ParseIniInteger(*raw).value_or(BadTimedChannels);
    else
        t.Timed_Channels = DefaultTimedChannels;
    DeriveDyeNames(t, *context.Dyes);

    // 10. Tubes and volume.
    t.Type_Pump = s.Integer("Type_Pump", DefaultTypePump);
    t.Volume_Pump = s.Integer("Volume_Pump", DefaultVolumePump);
    // The program's volume overrides Volume_Pump only from 1 to 499, so -1 leaves the key's value
    // alone. This has to follow the reading of the key, which would otherwise overwrite it.
    if (volume >= 1 && volume < 500) t.Volume_Pump = volume;

    // 11. Analysis parameters.
    std::array<int32_t, 9> p{};
    const std::string_view* pref = s.Raw("Preference");
    // Without the key the default text goes through the same parser, so both cases fill the nine
    // numbers in one way.
    ReadIntList(pref ? *pref : std::string_view(DefaultPreferenceText), ListItem::Integer, p, 0);
    // The sixth and seventh numbers are flags, where anything but 0 is true; the others are taken
    // as integers.
    t.Preference = {p[0], p[1], p[2], p[3], p[4], p[5] != 0, p[6] != 0, p[7], p[8]};

    // 12. Keys of the kind.
    ReadKindKeys(s, sectionName, context.Texts, t);
}

// Holds the name in both encodings: the 1251 form is made once for the comparisons of the sort,
// the UTF-8 form serves look-ups and messages.
struct SectionName {
    std::string Utf8;
    std::string Cp1251;
    size_t FileIndex;
};

}  // namespace

// Returns false when the section was damaged; the entry is then still to be counted, as it carries
// the section's text for the next save. Only TestsFileError is handled here, other exceptions go
// on to the caller.
bool ReadTestSectionInto(const std::string& sectionName, const std::vector<std::string>& rawLines,
                         const std::string& fileName, const TestsFileContext& context, const SignatureKey& key,
                         TEST_INFO& entry) {
    try {
        ReadTestSection(sectionName, rawLines, context, key, entry);
        return true;
    } catch (const TestsFileError& e) {
        // One section that cannot be taken in does not cost the other tests: it keeps its
        // place, marked, and goes back into the file as it stands.
        entry.Damage = fileName + ": " + e.what();
        entry.DamagedSection = sectionName;
        entry.DamagedLines.clear();
        // The lines are kept in UTF-8, the encoding TestsFileImage holds its lines in until Encode
        // converts them.
        for (const auto& line : rawLines) entry.DamagedLines.push_back(platform::Cp1251ToUtf8(line));
        return false;
    }
}

// A text file never holds a zero byte (a file cut short by a crash often ends in zeros), and
// a heading that opens with "[" closes with "]" (a cut heading would otherwise glue the next
// lines to the section before it).
void CheckTestsFileStructure(std::string_view bytes, const std::string& fileName) {
    // The name of the last heading seen; it serves only to tell the user where an error lies.
    std::string section;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < bytes.size()) {
        // CR, LF and CR-LF each end a line, and empty lines are counted, so the reported number is
        // the one an editor shows.
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(pos, end - pos);
        ++lineNumber;
        const std::string where = fileName + ", line " + std::to_string(lineNumber) +
                                  (section.empty() ? std::string() : " (section [" + section + "])");
        // Checked on the untrimmed line, so that zeros at its ends are found as well.
        if (line.find('\0') != std::string_view::npos)
            throw TestsFileError(where + ": the file holds binary data (it may have been cut short)");
        const std::string trimmed = TrimText(line);
        if (!trimmed.empty() && trimmed.front() == '[') {
            if (trimmed.back() != ']') throw TestsFileError(where + ": the section heading is not closed with \"]\"");
            // A lone "[" has already failed the test for "]", so the text has at least two
            // characters here and size() - 2 cannot wrap around.
            section = platform::Cp1251ToUtf8(std::string_view(trimmed).substr(1, trimmed.size() - 2));
        }
        pos = end;
        // CR followed by LF is skipped as one line end; taken separately they would count each
        // line twice.
        if (pos < bytes.size() && bytes[pos] == '\r') {
            ++pos;
            if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
        } else if (pos < bytes.size()) {
            ++pos;
        }
    }
}

// Throws TestsFileError for faults of the whole file, while damaged, repeated or surplus sections
// only add warnings to the result. It changes neither the context nor the program's table.
ParsedTestsFile ParseTestsFile(std::string_view bytes, const std::string& fileName, const TestsFileContext& context,
                               const SignatureKey& key) {
    // The size is tested before any other work; the shift by 20 turns bytes into megabytes for the
    // message.
    if (bytes.size() > MaxTestsFileBytes)
        throw TestsFileError(fileName + ": the file is larger than " + std::to_string(MaxTestsFileBytes >> 20) +
                             " MB and is not a test definitions file");
    CheckTestsFileStructure(bytes, fileName);

    platform::MemIniFile ini(platform::IniEncoding::Cp1251);
    ini.Parse(bytes);

    ParsedTestsFile result;
    std::vector<SectionName> names;
    {
        const std::vector<std::string> sections = ini.Sections();
        names.reserve(sections.size());
        for (size_t i = 0; i < sections.size(); ++i) names.push_back({sections[i], platform::ToCp1251(sections[i]), i});
    }
    // Sorting puts equal names next to each other, which the comparison with the previous name
    // below relies on. It must be stable: among equal names the first in the file stays first and
    // is the one used. The table thus follows the order of names, not of the file.
    std::stable_sort(names.begin(), names.end(), [](const SectionName& a, const SectionName& b) {
        return platform::CompareNoCase1251(a.Cp1251, b.Cp1251) < 0;
    });

    bool reportFormsRead = false;
    for (size_t i = 0; i < names.size(); ++i) {
        const SectionName& name = names[i];
        // The INI engine finds only the first section of a name: a second one would read
        // as a silent copy of the first, so it is left out and the user told.
        if (i > 0 && platform::CompareNoCase1251(names[i - 1].Cp1251, name.Cp1251) == 0) {
            result.Warnings.push_back(fileName + ": a second section [" + name.Utf8 +
                                      "] was ignored; only the first section of that name is used");
            continue;
        }
        const std::vector<std::string> lines = ini.SectionLinesRaw(name.Utf8);
        if (name.Utf8 == ReportFormsSection) {
            if (reportFormsRead) continue;
            reportFormsRead = true;
            const IniSectionView view(lines);
            for (const auto& line : view.Lines()) {
                // The value is looked up by key, so a form name that occurs twice gives two
                // entries with the same value.
                const std::string_view* value = view.Raw(line.Key);
                result.ReportForms.push_back({platform::Cp1251ToUtf8(line.Key),
                                              value ? UnescapeLineBreaks(platform::Cp1251ToUtf8(*value)) : ""});
            }
            // The report forms take no place in the table and do not count towards MaxTests.
            continue;
        }
        // The table is full, so the section is only counted. Because of the sort, the sections
        // left out are the last by name, not the last in the file.
        if (result.Count >= MaxTests) {
            ++result.IgnoredTestSections;
            continue;
        }
        TEST_INFO& entry = result.Table[result.Count];
        if (!ReadTestSectionInto(name.Utf8, lines, fileName, context, key, entry))
            result.Warnings.push_back(FormatMessage(context.Messages.DamagedTest_str, entry.Damage));
        // Counted for a damaged section too, so that it keeps its slot and a later section does
        // not overwrite it.
        ++result.Count;
    }
    if (result.IgnoredTestSections > 0)
        result.Warnings.push_back(FormatMessage(context.Messages.TooManyTests_str, fileName,
                                                std::to_string(result.IgnoredTestSections)));
    return result;
}

namespace {

// The bytes of the file and its stamp, taken so that the stamp belongs to the bytes: a file
// replaced while it was read is read again.
struct FileSnapshot {
    // Empty together with Stamp when the file does not exist; otherwise both are set.
    std::optional<std::string> Bytes;
    std::optional<platform::FileStamp> Stamp;
};

FileSnapshot ReadSnapshot(const std::filesystem::path& file) {
    FileSnapshot snap;
    // The stamp is taken before and after the read, and equal stamps mean that the bytes belong to
    // it. After three reads with a change in between, the last bytes are returned with the stamp
    // taken before them.
    for (int attempt = 0; attempt < 3; ++attempt) {
        snap.Stamp = platform::StatFile(file);
        if (!snap.Stamp) {
            // Drops the bytes of an earlier attempt if the file vanished between two tries.
            snap.Bytes.reset();
            return snap;
        }
        // Tested on the stamp, before the bytes are loaded into memory; ParseTestsFile tests the
        // bytes themselves again.
        if (static_cast<unsigned long long>(snap.Stamp->size) > MaxTestsFileBytes)
            throw TestsFileError(file.string() + ": the file is larger than " + std::to_string(MaxTestsFileBytes >> 20) +
                                 " MB and is not a test definitions file");
        snap.Bytes = platform::ReadFileBytes(file);
        // If the file has disappeared by now the second stamp is empty and differs, so the next
        // attempt finds it missing.
        if (platform::StatFile(file) == snap.Stamp) return snap;
    }
    return snap;
}

}  // namespace

// Reports failures of the file access and of the parse through Failed and Error in the result. In
// both cases table, count and context are still those of the read before.
TestsFileReadResult ReadTestsFile(TestsFileContext& context, TestTable& table, int32_t& count) {
    TestsFileReadResult result;
    const std::filesystem::path path = TestsFileTarget(context);
    FileSnapshot snap;
    try {
        snap = ReadSnapshot(path);
    } catch (const std::runtime_error& e) {  // FileError or TestsFileError
        result.Failed = true;
        result.Error = e.what();
        return result;
    }

    // A missing file is a successful read of no tests, not a failure.
    if (!snap.Stamp) {
        TestTable fresh;
        fresh[0] = MakeExampleTest(context.Texts, context.GlobalPreference, *context.Dyes);
        table.Swap(fresh);
        // The example sits in slot 0 while the count is 0, so code that goes by the count sees no
        // tests.
        count = 0;
        context.ReportFormList.clear();
        context.TestsFilePath = path;
        context.HasRead = true;
        // An empty stamp with HasRead set records that the file did not exist at the time of the
        // read.
        context.ReadStamp.reset();
        context.IgnoredTestSections = 0;
        result.FileMissing = true;
        return result;
    }

    // The table read verifies with the key whatever the certificate's dates; only the per-file
    // check of the test file manager applies them.
    const SignatureKey key = SignatureKey::Load(CertificateFile(context), false, nullptr);
    ParsedTestsFile parsed;
    try {
        // Bytes has a value here, since ReadSnapshot returns a stamp only along with the bytes it
        // read.
        parsed = ParseTestsFile(*snap.Bytes, path.string(), context, key);
    } catch (const TestsFileError& e) {
        result.Failed = true;
        result.Error = e.what();
        return result;
    }
    // Everything is replaced only after the parse has returned, so the table, its count and the
    // stamp describe the same file contents.
    table.Swap(parsed.Table);
    count = parsed.Count;
    context.ReportFormList = std::move(parsed.ReportForms);
    context.TestsFilePath = path;
    context.HasRead = true;
    context.ReadStamp = snap.Stamp;
    // Kept beyond this call so that a later step can tell that the table holds only part of the
    // file's tests.
    context.IgnoredTestSections = parsed.IgnoredTestSections;
    for (auto& w : parsed.Warnings) result.Warnings.push_back(std::move(w));
    return result;
}

// Reads into the program's own table and count; the other overload lets a caller supply separate
// ones.
TestsFileReadResult ReadTestsFile(TestsFileContext& context) { return ReadTestsFile(context, Test_Table, Count_Test); }

}  // namespace lumora
