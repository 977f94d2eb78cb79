/*
 * Works out the signature state of test sections. CheckFileSignatures loads the certificate's key
 * once, then takes each section's raw lines and "no_sign" items through SectionSignatureState,
 * which builds the signed text and checks it against the "hash" value. The built text has to match
 * the signed bytes exactly, so line order, removed lines and line ends all matter. A key that
 * could not be loaded does not stop the run: the sections then count as unsigned.
 */
#include "testdefs/signature.h"

#include <openssl/asn1.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <utility>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/mem_ini.h"
#include "shell/text_lines.h"

namespace lumora {

SignatureKey::SignatureKey() = default;

SignatureKey::~SignatureKey() {
    if (key_) EVP_PKEY_free(key_);
}

// The source is left with a null key, so exactly one object releases it.
SignatureKey::SignatureKey(SignatureKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}

SignatureKey& SignatureKey::operator=(SignatureKey&& other) noexcept {
    if (this != &other) {
        // The key held so far is released before it is replaced; without the self-move test above,
        // the object would free its own key and lose it.
        if (key_) EVP_PKEY_free(key_);
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

namespace {

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

SignatureKey SignatureKey::Load(const std::filesystem::path& certificateFile, bool checkDates,
                                std::vector<std::string>* messages) {
    SignatureKey result;
    const auto bytes = platform::TryReadFileBytes(certificateFile);
    if (!bytes || bytes->empty()) return result;
    // A memory BIO reads straight from `bytes` without copying, so `bytes` must stay alive until
    // the certificate is parsed.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(bytes->data(), static_cast<int>(bytes->size())));
    if (!bio) return result;
    std::unique_ptr<X509, X509Free> cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!cert) return result;
    if (checkDates) {
        CertificateDateCheck dates = CheckCertificateDates(cert.get());
        // Messages are handed over before the window test can return, so the caller learns why
        // there is no key. A null `messages` drops them.
        if (messages)
            for (auto& m : dates.Messages) messages->push_back(std::move(m));
        if (!dates.InsideWindow) return result;
    }
    // X509_get_pubkey hands out a reference of its own: the key survives the release of the
    // certificate, and a key that is turned down must be freed here.
    EVP_PKEY* key = X509_get_pubkey(cert.get());
    if (!key) return result;
    if (EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        return result;
    }
    result.key_ = key;
    return result;
}

std::vector<uint8_t> HexToBytes(std::string_view hex) {
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2);
    // 48 is the code of "0"; 55 is the code of "A" less 10. For "1F" the digits are 1 and 70 - 55
    // = 15, which makes the byte 1 * 16 + 15 = 31.
    auto digit = [](char c) {
        const int code = static_cast<unsigned char>(c);
        return c >= '0' && c <= '9' ? code - 48 : code - 55;
    };
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    return out;
}

int VerifySectionSignature(std::string_view text, std::string_view signatureHex, const SignatureKey& key) {
    if (!key.Valid()) return 1;
    const std::vector<uint8_t> signature = HexToBytes(signatureHex);
    // An RSA signature is as long as the key's modulus: a 2048-bit key needs 256 bytes, that is
    // 512 hex digits. Other lengths fail before any cryptography runs.
    if (signature.empty() || static_cast<int>(signature.size()) != EVP_PKEY_get_size(key.Get())) return 1;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx) return 1;
    // Set by EVP_DigestVerifyInit and owned by `ctx`, so it must not be freed separately.
    EVP_PKEY_CTX* pctx = nullptr;
    if (EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sha1(), nullptr, key.Get()) != 1) return 1;
    if (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) return 1;
    const int rc = EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                                    reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // A mismatch gives 0 and other failures may give negative values, so only exactly 1 counts as
    // verified. The return value is the reverse: 0 means success.
    return rc == 1 ? 0 : 1;
}

std::string CertificateTimeText(const asn1_string_st* time) {
    if (!time) return {};
    const std::string digits(reinterpret_cast<const char*>(ASN1_STRING_get0_data(time)),
                             static_cast<size_t>(ASN1_STRING_length(time)));
    // Four-digit years (GeneralizedTime, dates from 2050 on) are shown as stored; the
    // two-digit form gets the century "20".
    const bool longYear = ASN1_STRING_type(time) == V_ASN1_GENERALIZEDTIME;
    const size_t yearLength = longYear ? 4 : 2;
    // Ten digits must follow the year, two each for month, day, hour, minute and second. That
    // takes at least 12 characters with a short year and 14 with a long one; shorter text is
    // returned unchanged.
    if (digits.size() < yearLength + 10) return digits;
    const std::string year = longYear ? digits.substr(0, 4) : "20" + digits.substr(0, 2);
    const std::string_view d(digits.data() + yearLength, 10);
    return year + "." + std::string(d.substr(0, 2)) + "." + std::string(d.substr(2, 2)) + " " +
           std::string(d.substr(4, 2)) + ":" + std::string(d.substr(6, 2)) + ":" + std::string(d.substr(8, 2));
}

CertificateDateCheck CheckCertificateDates(const x509_st* certificate) {
    CertificateDateCheck result;
    // Without a certificate the result keeps its defaults: inside the window, no messages.
    if (!certificate) return result;
    const ASN1_TIME* notBefore = X509_get0_notBefore(certificate);
    const ASN1_TIME* notAfter = X509_get0_notAfter(certificate);
    // X509_cmp_current_time gives 0 when the time cannot be compared: inside the window.
    if (notBefore && X509_cmp_current_time(notBefore) > 0) {
        result.Messages.push_back("Public key is valid from " + CertificateTimeText(notBefore));
        result.InsideWindow = false;
    }
    if (notAfter && X509_cmp_current_time(notAfter) < 0) {
        result.Messages.push_back("Public key is valid till " + CertificateTimeText(notAfter) + "and is expired now.");
        result.InsideWindow = false;
    }
    return result;
}

std::string ExtendNoSign(std::string_view noSign) {
    std::string out(noSign);
    // Missing names are added in this order, so "progName;" becomes
    // "progName;Type_Fluor;Timed_Channels;reportSettings;".
    for (const char* name : {"Type_Fluor", "Timed_Channels", "progName", "reportSettings"})
        if (out.find(name) == std::string::npos) out += std::string(name) + ";";
    return out;
}

std::vector<std::string> SplitNoSign(std::string_view noSign) {
    std::vector<std::string> items;
    size_t start = 0;
    // "<=" lets a text ending in ";" make one last pass with an empty item, which is skipped.
    // Items are not trimmed, so "a;; b" gives "a" and " b".
    while (start <= noSign.size()) {
        const size_t end = noSign.find(';', start);
        const std::string_view item = noSign.substr(start, end == std::string_view::npos ? noSign.npos : end - start);
        if (!item.empty()) items.emplace_back(item);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return items;
}

namespace {

// Key of a raw line: the text before its first "="; a line without "=" has no key.
bool LineHasKey(std::string_view line, std::string_view key) {
    // Only the first "=" separates, so a value may contain more of them. The key is compared
    // without regard to case but with its blanks.
    const size_t eq = line.find('=');
    return eq != std::string_view::npos && platform::EqualNoCase1251(line.substr(0, eq), key);
}

void RemoveFirstLineOfKey(std::vector<std::string_view>& lines, std::string_view key) {
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (LineHasKey(*it, key)) {
            // Erasing invalidates the iterator, so the search ends here. A later line with the
            // same key stays in the signed text.
            lines.erase(it);
            return;
        }
}

// The cast to unsigned keeps code page bytes from 0x80 up, such as Cyrillic letters, from counting
// as blanks where char is signed.
std::string_view WithoutLeadingBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 0x20) ++i;
    return s.substr(i);
}

}  // namespace

SignedSection BuildSignedText(const std::vector<std::string>& rawLines, const std::vector<std::string>& exclusions) {
    SignedSection result;
    // Views avoid copying the lines, but the result's Lines point into `rawLines`, which must
    // outlive them. Hash and Text are copies.
    std::vector<std::string_view> lines(rawLines.begin(), rawLines.end());
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (LineHasKey(*it, "hash")) {
            result.HasHash = true;
            result.Hash = std::string(it->substr(it->find('=') + 1));
            lines.erase(it);
            break;
        }
    // Without a "hash" line Text and Lines stay empty, as there is nothing to check.
    if (!result.HasHash) return result;
    RemoveFirstLineOfKey(lines, "verification");
    // A name listed twice removes the first two lines of that key; a name without a line changes
    // nothing.
    for (const auto& name : exclusions) RemoveFirstLineOfKey(lines, name);
    size_t size = 0;
    // The 2 is for CR-LF. The sum is an upper bound, since leading blanks are cut when the text is
    // built.
    for (auto l : lines) size += l.size() + 2;
    result.Text.reserve(size);
    for (auto l : lines) {
        result.Text += WithoutLeadingBlanks(l);
        result.Text += "\r\n";
    }
    // Moved only after the text is built from them; these views still have their leading blanks.
    result.Lines = std::move(lines);
    return result;
}

int SignedSectionState(const SignedSection& section, const SignatureKey& key) {
    if (!section.HasHash || TrimText(section.Hash).empty() || !key.Valid()) return SignUnsigned;
    // A hash that is present but has the wrong length, or whose check fails for another reason,
    // counts as invalid, not as unsigned.
    return VerifySectionSignature(section.Text, section.Hash, key) == 0 ? SignVerified : SignInvalid;
}

int SectionSignatureState(const std::vector<std::string>& rawLines, const std::vector<std::string>& exclusions,
                          const SignatureKey& key) {
    return SignedSectionState(BuildSignedText(rawLines, exclusions), key);
}

namespace {

// Raw value of the first line of the key, or nothing.
const std::string* FindRawValue(const std::vector<std::string>& rawLines, std::string_view key, std::string& out) {
    for (const auto& line : rawLines)
        if (LineHasKey(line, key)) {
            // The caller gets a pointer to its own `out`, so an empty value can be told from a
            // missing key, which gives null.
            out = line.substr(line.find('=') + 1);
            return &out;
        }
    return nullptr;
}

}  // namespace

FileSignatureCheck CheckFileSignatures(const std::filesystem::path& testsFile,
                                       const std::filesystem::path& certificateFile) {
    FileSignatureCheck result;
    const SignatureKey key = SignatureKey::Load(certificateFile, true, &result.Messages);
    platform::MemIniFile ini(platform::IniEncoding::Cp1251);
    try {
        ini.LoadFile(testsFile);
    } catch (const platform::FileError& e) {
        // Certificate messages gathered so far are returned along with the error, while States
        // stays empty.
        result.Error = e.what();
        return result;
    }
    for (const auto& section : ini.Sections()) {
        // The signature covers the lines as stored, so the raw lines are used for the signed text
        // and for finding "no_sign" alike.
        const std::vector<std::string> lines = ini.SectionLinesRaw(section);
        std::string noSign;
        const std::vector<std::string> exclusions =
            FindRawValue(lines, "no_sign", noSign) ? SplitNoSign(noSign) : std::vector<std::string>{};
        result.States.push_back(std::to_string(SectionSignatureState(lines, exclusions, key)));
    }
    return result;
}

}  // namespace lumora
