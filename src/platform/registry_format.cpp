/*
 * Turns a tree of registry keys into line-based text and reads that text back. Writing walks the
 * tree depth first and emits a [\path] header followed by one line per value. Reading goes line by
 * line: a header finds or creates a key, and value lines go to the key chosen last, so a value
 * needs a header before it. Both directions use the same escapes and the same int: and hex:
 * prefixes, so a change on one side needs its match on the other. The first line that breaks the
 * format ends the reading with an exception.
 */
#include "platform/registry_format.h"

#include <charconv>
#include <cstdint>
#include <set>

#include "platform/codepage.h"

namespace lumora::platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Line breaks are escaped so that a text stays on one line, which the line-by-line reader needs.
// Other control bytes and 0x7F become \x and two hex digits: byte 0x1B gives \x1b. Bytes from 0x80
// up pass unchanged, which keeps UTF-8 sequences whole.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20, so
        // the range test uses the unsigned value.
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\x";
                    out += kHexDigits[c >> 4];
                    out += kHexDigits[c & 0x0F];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

void AppendValue(std::string& out, const RegValue& value) {
    switch (value.kind) {
        case RegValueKind::Text: AppendQuoted(out, value.text); break;
        case RegValueKind::Integer: out += "int:" + std::to_string(value.integer); break;
        case RegValueKind::Binary:
            out += "hex:";
            for (size_t i = 0; i < value.binary.size(); ++i) {
                if (i > 0) out += ',';
                out += kHexDigits[value.binary[i] >> 4];
                out += kHexDigits[value.binary[i] & 0x0F];
            }
            break;
    }
}

// A key gets its own header when it holds values or is a leaf; the headers of its
// subkeys bring the others back.
void AppendKey(std::string& out, const RegNode& node, std::vector<std::string>& path) {
    // The root has an empty path and gets its header, [\], just when it holds values; an empty
    // tree writes no header.
    if (!node.values.empty() || (node.subkeys.empty() && !path.empty())) {
        out += "\n[" + JoinKeyPath(path) + "]\n";
        for (const auto& [name, value] : node.values) {
            AppendQuoted(out, name);
            out += '=';
            AppendValue(out, value);
            out += '\n';
        }
    }
    for (const RegNode& child : node.subkeys) {
        // One path vector serves the whole walk. Without the pop, later siblings would be written
        // under the wrong parent.
        path.push_back(child.name);
        AppendKey(out, child, path);
        path.pop_back();
    }
}

class Parser {
public:
    // The bytes and the file path are referenced, not copied, so both must outlive the parser.
    Parser(std::string_view bytes, const std::filesystem::path& file) : bytes_(bytes), file_(file) {}

    RegNode Run() {
        RegNode root;
        size_t pos = 0;
        while (pos < bytes_.size()) {
            size_t end = bytes_.find('\n', pos);
            if (end == std::string_view::npos) end = bytes_.size();
            std::string_view line = bytes_.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo_;
            Line(root, line);
            // Without a final line break, end equals the size and pos lands one past it, which
            // ends the loop. A break at the very end adds no extra line.
            pos = end + 1;
        }
        return root;
    }

private:
    std::string_view bytes_;
    const std::filesystem::path& file_;
    int lineNo_ = 0;
    // Points into the tree being built. Adding a key can move nodes inside their vectors, so the
    // pointer holds only until the next MakeKey; Header sets it again right after that call.
    RegNode* key_ = nullptr;
    std::set<std::string> headers_;  // folded paths seen

    [[noreturn]] void Fail(const std::string& what) const {
        throw RegistryError("Registry store file " + file_.string() + ", line " + std::to_string(lineNo_) + ": " +
                            what);
    }

    void Line(RegNode& root, std::string_view line) {
        if (lineNo_ == 1) {
            if (line != RegistryStoreSignature) Fail("not a registry store (no \"" + std::string(RegistryStoreSignature) + "\")");
            return;
        }
        // The blank test must come first because front() needs a non-empty line. Leading blanks
        // are not skipped, so an indented header or value is refused below.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == ';') return;
        if (line.front() == '[') {
            Header(root, line);
        } else if (line.front() == '"') {
            Value(line);
        } else {
            Fail("a line must be a [key], a \"value\"=..., a ; comment or empty");
        }
    }

    void Header(RegNode& root, std::string_view line) {
        // The shortest header is [\], which names the root. The size test comes first so that
        // line[1] exists.
        if (line.size() < 3 || line.back() != ']' || line[1] != '\\') Fail("a key header must be [\\path]");
        const std::string_view path = line.substr(1, line.size() - 2);
        std::vector<std::string> names;
        try {
            names = SplitKeyPath(path);
        } catch (const RegistryError&) {
            // Thrown anew through Fail so that the message names the file and line, which
            // SplitKeyPath does not know.
            Fail("control character in a key name");
        }
        // The path is rebuilt from its names before folding, so [\A\B] and [\a\\b\] count as the
        // same key. A key created merely as the parent of an earlier header is not in the set and
        // may still get its own header.
        if (!headers_.insert(FoldCaseUtf8(JoinKeyPath(names))).second) Fail("key " + std::string(path) + " appears twice");
        key_ = &MakeKey(root, names);
    }

    // Reads a quoted text starting at pos (on the opening quote); pos ends after the close.
    std::string Quoted(std::string_view line, size_t& pos) const {
        std::string text;
        ++pos;
        while (pos < line.size()) {
            const char ch = line[pos++];
            if (ch == '"') return text;
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') Fail("control character in a quoted text");
            if (ch != '\\') {
                text += ch;
                continue;
            }
            // A lone backslash at the end of the line is reported as an unclosed text.
            if (pos >= line.size()) break;
            const char esc = line[pos++];
            switch (esc) {
                case '\\': text += '\\'; break;
                case '"': text += '"'; break;
                case 'r': text += '\r'; break;
                case 'n': text += '\n'; break;
                case 't': text += '\t'; break;
                case 'x': {
                    unsigned value = 0;
                    // from_chars stops at the first character that is no digit, so its end pointer
                    // tells whether both were hex: \x4G stops after the 4 and is refused.
                    if (pos + 2 > line.size() ||
                        std::from_chars(line.data() + pos, line.data() + pos + 2, value, 16).ptr != line.data() + pos + 2) {
                        Fail("\\x must be followed by two hexadecimal digits");
                    }
                    text += static_cast<char>(value);
                    pos += 2;
                    break;
                }
                default: Fail(std::string("unknown escape \\") + esc);
            }
        }
        Fail("a quoted text is not closed");
    }

    void Value(std::string_view line) {
        if (!key_) Fail("a value before the first key header");
        size_t pos = 0;
        const std::string name = Quoted(line, pos);
        if (pos >= line.size() || line[pos] != '=') Fail("'=' expected after the value name");
        ++pos;
        const std::string_view rest = line.substr(pos);
        RegValue value;
        if (rest.starts_with('"')) {
            size_t textPos = pos;
            value.text = Quoted(line, textPos);
            if (textPos != line.size()) Fail("text after the closing quote");
        } else if (rest.starts_with("int:")) {
            value.kind = RegValueKind::Integer;
            const std::string_view digits = rest.substr(4);
            int32_t number = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
            // An out-of-range number sets ec and leftover characters leave end short: 2147483648
            // and 12a are refused, -5 is accepted.
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
                Fail("int: must be followed by a 32-bit decimal number");
            }
            value.integer = number;
        } else if (rest.starts_with("hex:")) {
            value.kind = RegValueKind::Binary;
            Bytes(rest.substr(4), value.binary);
        } else {
            Fail("a value must be \"text\", int:<number> or hex:<bytes>");
        }
        // FindValue ignores case, so Name and NAME clash. Calling SetValue here would quietly
        // replace the first value instead.
        if (key_->FindValue(name)) Fail("value \"" + name + "\" appears twice in its key");
        key_->values.emplace_back(name, std::move(value));
    }

    // Each turn takes two digits and, unless at the end, one comma. For 0a,ff pos goes 0, 2, 3, 5;
    // a comma as the last character is refused. Empty input gives an empty value.
    void Bytes(std::string_view hex, std::vector<uint8_t>& out) const {
        size_t pos = 0;
        while (pos < hex.size()) {
            unsigned byte = 0;
            if (pos + 2 > hex.size() || std::from_chars(hex.data() + pos, hex.data() + pos + 2, byte, 16).ptr != hex.data() + pos + 2) {
                Fail("hex: must be followed by two-digit bytes separated by ','");
            }
            out.push_back(static_cast<uint8_t>(byte));
            pos += 2;
            if (pos < hex.size() && (hex[pos] != ',' || pos + 1 == hex.size())) Fail("hex: bytes must be separated by ','");
            if (pos < hex.size()) ++pos;
        }
    }
};

}  // namespace

std::string SerializeRegistry(const RegNode& root) {
    std::string out(RegistryStoreSignature);
    out += "\n; Written by the Lumora PCR programs. Values: \"name\"=\"text\", \"name\"=int:<32-bit>, "
           "\"name\"=hex:<bytes>.\n";
    std::vector<std::string> path;
    AppendKey(out, root, path);
    return out;
}

RegNode ParseRegistry(std::string_view bytes, const std::filesystem::path& file) {
    return Parser(bytes, file).Run();
}

}  // namespace lumora::platform
