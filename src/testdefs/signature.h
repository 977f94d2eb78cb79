// Detached signatures of test sections: the signed text of a section, the RSA-SHA1 check
// against the public key of the certificate "pubkey.cer", the certificate's validity window
// and the per-file check of the test file manager. The program only verifies; it never signs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct evp_pkey_st;
struct x509_st;
struct asn1_string_st;

namespace lumora {

// Signature states of a test (Sign_State).
inline constexpr int SignUnsigned = -1;
inline constexpr int SignInvalid = 0;
inline constexpr int SignVerified = 1;

// The certificate's public key, held for one read or one per-file check.
class SignatureKey {
public:
    SignatureKey();
    ~SignatureKey();
    SignatureKey(SignatureKey&&) noexcept;
    SignatureKey& operator=(SignatureKey&&) noexcept;
    SignatureKey(const SignatureKey&) = delete;
    SignatureKey& operator=(const SignatureKey&) = delete;

    // Reads the first PEM certificate of the file. No key (Valid() false) when the file
    // cannot be opened, holds no readable certificate, or its key is not an RSA key.
    // With checkDates the certificate must also lie inside its validity window; the
    // messages for a window missed are appended to `messages`.
    static SignatureKey Load(const std::filesystem::path& certificateFile, bool checkDates,
                             std::vector<std::string>* messages);

    bool Valid() const { return key_ != nullptr; }
    evp_pkey_st* Get() const { return key_; }

private:
    evp_pkey_st* key_ = nullptr;
};

// 0 when the hexadecimal signature verifies for the text with RSASSA-PKCS1-v1_5 over SHA-1,
// 1 otherwise (wrong signature, wrong length, no key, any failure of the check).
int VerifySectionSignature(std::string_view text, std::string_view signatureHex, const SignatureKey& key);

// n / 2 bytes of n hex digits: "0".."9" give 0..9, any other character its code minus 55
// ("A".."F" give 10..15, lower-case letters give wrong bytes); a last digit without partner
// is dropped.
std::vector<uint8_t> HexToBytes(std::string_view hex);

// Result of the validity-window test: whether the current time lies inside it, and the
// messages for the user ("Public key is valid from ...", "Public key is valid till ...").
struct CertificateDateCheck {
    bool InsideWindow = true;
    std::vector<std::string> Messages;
};
CertificateDateCheck CheckCertificateDates(const x509_st* certificate);

// Display form of a certificate time: "20YY.MM.DD hh:mm:ss" from the stored digits, without
// time-zone conversion (a four-digit year is shown as stored).
std::string CertificateTimeText(const asn1_string_st* time);

// The four keys the table read always excludes from a section that has a "no_sign" key:
// each of them not already in the text (substring test) is appended with its ";".
std::string ExtendNoSign(std::string_view noSign);

// Items of a "no_sign" text: the texts between ";" characters (a last item without ";"
// counts; empty items are none).
std::vector<std::string> SplitNoSign(std::string_view noSign);

// The signed text of a section, from its lines as the file holds them (code page bytes,
// each "key=value" trimmed): without the first "hash" line, the first "verification" line
// and the first line of each excluded key, every other line followed by CR-LF.
struct SignedSection {
    bool HasHash = false;
    std::string Hash;  // raw value of the first "hash" line
    std::string Text;
    std::vector<std::string_view> Lines;  // the lines left in, views into the raw lines
};
SignedSection BuildSignedText(const std::vector<std::string>& rawLines, const std::vector<std::string>& exclusions);

// Signature state of a section: -1 without "hash", with a blank "hash" or without a key;
// else 1 when the signature verifies and 0 when it does not.
int SectionSignatureState(const std::vector<std::string>& rawLines, const std::vector<std::string>& exclusions,
                          const SignatureKey& key);
int SignedSectionState(const SignedSection& section, const SignatureKey& key);

// Per-file check of the test file manager: the certificate is loaded with the date test,
// then every section of the file (report forms included, no limit on their number) gets
// its state as "-1", "0" or "1", in file order, with the file's own "no_sign" lists.
struct FileSignatureCheck {
    std::vector<std::string> States;
    std::vector<std::string> Messages;  // certificate dates
    std::string Error;                  // the file could not be read
};
FileSignatureCheck CheckFileSignatures(const std::filesystem::path& testsFile,
                                       const std::filesystem::path& certificateFile);

}  // namespace lumora
