/*
 * Makes RSA and elliptic-curve keys, self-signed certificates and SHA-1 signatures through
 * OpenSSL, so that tests need no stored key files. A test passes the same key to the certificate
 * and to the signing function, and the two then belong together. Failures to make the RSA key or
 * to sign are thrown as runtime_error.
 */
#include "signing_support.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace lumora::test {

void KeyDeleter::operator()(evp_pkey_st* key) const { EVP_PKEY_free(key); }

evp_pkey_st* SharedRsaKey() {
    // Made on the first call, since generating a key is slow, and freed at process end. Callers
    // only borrow the pointer.
    static KeyPtr key(EVP_RSA_gen(2048));
    if (!key) throw std::runtime_error("cannot make an RSA key");
    return key.get();
}

KeyPtr MakeEcKey() { return KeyPtr(EVP_EC_gen("P-256")); }

std::string MakeCertificatePem(evp_pkey_st* key, long notBeforeDays, long notAfterDays) {
    X509* cert = X509_new();
    // Versions count from zero, so 2 means X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // One day is 86400 seconds, and a negative count lies in the past: -1 sets the start to
    // yesterday.
    X509_gmtime_adj(X509_getm_notBefore(cert), notBeforeDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert), notAfterDays * 86400L);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Test signer"), -1, -1, 0);
    // The issuer equals the subject and the key signs itself, which makes the certificate
    // self-signed.
    X509_set_issuer_name(cert, name);
    if (X509_sign(cert, key, EVP_sha256()) == 0) {
        X509_free(cert);
        throw std::runtime_error("cannot sign the certificate");
    }
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data pointer leads into the BIO's own memory, so the text is copied before the BIO is
    // freed.
    std::string pem(data, static_cast<size_t>(size));
    BIO_free(bio);
    X509_free(cert);
    return pem;
}

std::string SignHex(evp_pkey_st* key, std::string_view bytes) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t length = 0;
    // The signing call without a buffer only asks for the greatest length. The later call writes
    // the signature and sets its real length, which the hex loop uses.
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key) != 1 ||
        EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != 1) {
        EVP_MD_CTX_free(ctx);
        throw std::runtime_error("cannot sign");
    }
    std::vector<unsigned char> signature(length);
    EVP_DigestSign(ctx, signature.data(), &length, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EVP_MD_CTX_free(ctx);
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        // The high half comes first, so byte 0x1B becomes "1B".
        hex += digits[signature[i] >> 4];
        hex += digits[signature[i] & 15];
    }
    return hex;
}

std::string SignLines(evp_pkey_st* key, const std::vector<std::string>& keptLines) {
    std::string text;
    for (const auto& line : keptLines) text += line + "\r\n";
    return SignHex(key, text);
}

}  // namespace lumora::test
