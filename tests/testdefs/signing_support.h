// Throw-away keys and certificates made at run time, and signatures over section texts, for
// the signature tests of the test definitions file.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct evp_pkey_st;

namespace lumora::test {

struct KeyDeleter {
    void operator()(evp_pkey_st* key) const;
};
using KeyPtr = std::unique_ptr<evp_pkey_st, KeyDeleter>;

// A 2048-bit RSA key, made once per process.
evp_pkey_st* SharedRsaKey();
// A P-256 key (not usable for the RSA signatures of test sections).
KeyPtr MakeEcKey();

// PEM text of a self-signed certificate for the key, valid from now + notBeforeDays to
// now + notAfterDays.
std::string MakeCertificatePem(evp_pkey_st* key, long notBeforeDays, long notAfterDays);

// RSA-SHA1 signature of the bytes as upper-case hex.
std::string SignHex(evp_pkey_st* key, std::string_view bytes);

// The signature a signing tool would make for a section: over the lines (trimmed, each with
// CR-LF) that remain after taking out "hash", "verification" and the excluded keys.
std::string SignLines(evp_pkey_st* key, const std::vector<std::string>& keptLines);

}  // namespace lumora::test
