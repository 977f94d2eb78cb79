/*
 * Finds the texts of the interface language in an ini file and hands them out by message key, form
 * section or hint section. Each lookup goes through one process-wide cache, which takes the file's
 * stamp and loads the file again only when that stamp differs from the cached one. A load checks
 * the raw bytes for a damaged line before parsing, so a lookup meets either a whole profile or
 * none. Missing and damaged files both give empty results; CheckLanguageFile is what tells them
 * apart.
 */
#include "shell/language_file.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/file_io.h"
#include "platform/ini_profile.h"
#include "platform/paths.h"
#include "shell/main_state.h"
#include "shell/preferences.h"

namespace fs = std::filesystem;

namespace lumora {
namespace {

// One state of a language file on disk. Immutable once made, so lookups use it without
// holding the cache lock.
struct LoadedFile {
    std::optional<platform::FileStamp> stamp;  // nothing: nothing there
    std::unique_ptr<platform::ProfileFile> profile;  // null when missing or damaged
    std::optional<FileProblem> damage;
};

class LanguageFileCache {
public:
    static LanguageFileCache& Instance() {
        static LanguageFileCache cache;
        return cache;
    }

    // The result is never null, since every return of Load hands back an object. Callers keep the
    // shared pointer while they read, so a reload that replaces the slot does not destroy the
    // profile under them.
    std::shared_ptr<const LoadedFile> Get(const fs::path& file) {
        const std::optional<platform::FileStamp> stamp = platform::StatFile(file);
        const std::string& key = file.native();
        std::lock_guard lock(mutex_);
        auto& slot = files_[key];
        // Stamps compare as optionals, so absence is cached too: nothing equals nothing until the
        // file appears. The test on `slot` comes first because a path's first lookup creates a
        // null entry.
        if (slot && slot->stamp == stamp) return slot;
        slot = Load(file, stamp);
        return slot;
    }

    uint64_t Loads() const { return loads_.load(); }

private:
    std::shared_ptr<const LoadedFile> Load(const fs::path& file, const std::optional<platform::FileStamp>& stamp) {
        auto loaded = std::make_shared<LoadedFile>();
        loaded->stamp = stamp;
        std::error_code ec;
        if (!stamp || !fs::is_regular_file(file, ec)) return loaded;  // a folder is no file either
        // Counted before the read, so a read that fails counts as well; a missing file or a folder
        // does not.
        ++loads_;
        std::optional<platform::FileSnapshot> snapshot;
        try {
            snapshot = platform::ReadFileSnapshot(file);
        } catch (const std::exception& e) {
            // Without a stamp this state cannot match a file that is there, so a passing read
            // error does not stick.
            loaded->stamp.reset();  // tried again at the next lookup
            loaded->damage = FileProblem{file.string(), 0, std::string("the language file cannot be read: ") + e.what()};
            return loaded;
        }
        if (!snapshot) return loaded;  // removed since the stamp was taken: read as missing
        // The file may have changed after Get took its stamp; keeping that earlier one would make
        // the next lookup load the same bytes again.
        loaded->stamp = snapshot->stamp;  // the stamp of exactly these bytes
        if (auto fault = FindDamagedIniLine(snapshot->bytes)) {
            loaded->damage = FileProblem{file.string(), fault->line, fault->reason};
            return loaded;
        }
        loaded->profile = std::make_unique<platform::ProfileFile>(platform::IniEncoding::Cp1251);
        loaded->profile->Parse(snapshot->bytes);
        return loaded;
    }

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const LoadedFile>> files_;
    std::atomic<uint64_t> loads_{0};
};

// The raw pointer is valid only while a shared pointer to its LoadedFile lives, which is why the
// readers below hold `loaded` in a local.
const platform::ProfileFile* Profile(const std::shared_ptr<const LoadedFile>& loaded) {
    return loaded ? loaded->profile.get() : nullptr;
}

std::atomic<MessageLookupObserver>& LookupObserver() {
    static std::atomic<MessageLookupObserver> observer{nullptr};
    return observer;
}

// Byte length of the first n UTF-8 characters of the text (the whole text when shorter).
size_t Utf8Prefix(std::string_view text, size_t n) {
    // Each pass takes one lead byte and the continuation bytes (10xxxxxx) after it, so a cut never
    // splits a character: "яb" with n = 1 starts with D1 8F, i goes to 1 and then to 2, and 2 is
    // returned.
    size_t i = 0;
    while (n > 0 && i < text.size()) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        --n;
    }
    return i;
}

}  // namespace

std::string LanguageFileName(int idLang) {
    switch (idLang) {
        case 0: return "language_96_test.rus";
        case 1: return "language_96_test.eng";
        case 2: return "language_96_test.ua";
        default: return {};
    }
}

void SetLanguage(int idLang) {
    MainForm().LanguageFile = platform::JoinAppPath(Application_Dir, "\\" + LanguageFileName(idLang)).string();
}

std::string ExpandLanguageEscapes(std::string_view text) {
    static constexpr std::string_view kEscape = "\\r\\n";
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    // For the six characters a\r\nb, hit is 1 and pos becomes 5, so the result is a, CR, LF, b.
    // The output is never longer than the input, so the reserved size is enough.
    for (size_t hit; (hit = text.find(kEscape, pos)) != std::string_view::npos; pos = hit + kEscape.size()) {
        out.append(text.substr(pos, hit - pos));
        out.append("\r\n");
    }
    out.append(text.substr(pos));
    return out;
}

void SetMessageLookupObserver(MessageLookupObserver observer) { LookupObserver().store(observer); }

std::string GetMessageText(std::optional<std::string_view> formName, std::string_view key, const fs::path& file) {
    const std::string section = formName ? std::string(*formName) + "_msg" : std::string("Common_msg");
    if (const MessageLookupObserver observer = LookupObserver().load()) observer(section, key);
    const auto loaded = LanguageFileCache::Instance().Get(file);
    const platform::ProfileFile* profile = Profile(loaded);
    if (!profile) return {};
    const auto value = profile->Read(section, key);
    return value ? ExpandLanguageEscapes(*value) : std::string();
}

std::string GetMessageTextOf(std::optional<std::string_view> formName, std::string_view key, const fs::path& file,
                             std::string_view suffix) {
    fs::path companion = file;
    companion.replace_extension("." + std::string(suffix));
    return GetMessageText(formName, key, companion);
}

bool LanguageFileExists(const fs::path& file) { return Profile(LanguageFileCache::Instance().Get(file)) != nullptr; }

std::optional<FileProblem> CheckLanguageFile(const fs::path& file) {
    return LanguageFileCache::Instance().Get(file)->damage;
}

const std::vector<FormTextKind>& FormTextKinds() {
    using E = FormTextEffect;
    static const std::vector<FormTextKind> kinds = {
        {"lbl", "label", E::Caption},          {"sbn", "speed button", E::Caption},
        {"btn", "button", E::Caption},         {"cbx", "combo box", E::ComboItems},
        {"ckb", "check box", E::Caption},      {"rgp", "radio group", E::RadioItems},
        {"sgd", "string grid", E::GridFirstRow}, {"mnu", "menu item", E::Caption},
        {"tbs", "tab sheet", E::Caption},      {"btb", "bitmap button", E::Caption},
        {"pnl", "panel", E::Caption},          {"dlg", "file dialog", E::DialogTitle},
        {"gbx", "group box", E::Caption},      {"clb", "check list box", E::CheckListItems},
        {"stx", "static text", E::Caption},    {"rbn", "radio button", E::Caption},
        {"tlb", "tool button", E::Caption},
    };
    return kinds;
}

const FormTextKind* FindFormTextKind(std::string_view value) {
    // A value shorter than three characters is compared whole and matches no code. The pointer
    // returned leads into the static table, so a FormTextEntry can keep it.
    const std::string_view code = value.substr(0, Utf8Prefix(value, 3));
    for (const FormTextKind& kind : FormTextKinds()) {
        if (code == kind.code) return &kind;
    }
    return nullptr;
}

std::vector<FormTextEntry> ReadFormTexts(std::string_view formName, const fs::path& file) {
    const auto loaded = LanguageFileCache::Instance().Get(file);
    const platform::ProfileFile* profile = Profile(loaded);
    if (!profile) return {};
    std::vector<FormTextEntry> entries;
    for (const std::string& key : profile->SectionKeys(formName)) {
        const std::string value = profile->Read(formName, key).value_or(std::string());
        const std::string_view v = value;
        // The fourth character is dropped whatever it is: "lbl=Name" gives the kind "lbl" and the
        // text "Name", and "lbl" alone gives an empty text. An entry with an unknown code is kept,
        // with a null kind.
        entries.push_back({key, FindFormTextKind(v), ExpandLanguageEscapes(v.substr(Utf8Prefix(v, 4)))});
    }
    return entries;
}

std::vector<FormHintEntry> ReadFormHints(std::string_view formName, const fs::path& file) {
    const auto loaded = LanguageFileCache::Instance().Get(file);
    const platform::ProfileFile* profile = Profile(loaded);
    if (!profile) return {};
    const std::string section = std::string(formName) + "_HINT";
    std::vector<FormHintEntry> entries;
    for (const std::string& key : profile->SectionKeys(section)) {
        entries.push_back({key, ExpandLanguageEscapes(profile->Read(section, key).value_or(std::string()))});
    }
    return entries;
}

uint64_t LanguageFileLoadCount() { return LanguageFileCache::Instance().Loads(); }

}  // namespace lumora
