/*
 * Checks signatures of test definition sections from the bottom up: hex decoding, the choice of
 * signed lines, the RSA check, the state of a section, loading of the key and its dates, and
 * finally a whole file. Keys and certificates are made during the run and written to a temporary
 * folder, because keys are loaded from files. The raw check returns 0 for a match and 1 for a
 * mismatch, whereas the file check reports "1" for valid, "0" for invalid and "-1" for unsigned,
 * so the two must not be mixed up.
 */
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include "signing_support.h"
#include "support/test_support.h"
#include "testdefs/signature.h"

namespace lumora {
namespace {

using test::SharedRsaKey;
using test::SignLines;

// Writes the certificate where Load can read it, replacing an earlier one in the same folder.
SignatureKey KeyOf(const test::TempDir& dir, const std::string& pem) {
    test::WriteFileBytes(dir / "pubkey.cer", pem);
    return SignatureKey::Load(dir / "pubkey.cer", false, nullptr);
}

TEST(Signature, HexDecoding) {
    EXPECT_EQ(HexToBytes("0A1BFF"), (std::vector<uint8_t>{0x0A, 0x1B, 0xFF}));
    EXPECT_EQ(HexToBytes("ABC"), (std::vector<uint8_t>{0xAB}));  // the odd digit is dropped
    // Lower-case letters count as their code minus 55: 'a' is 42.
    EXPECT_EQ(HexToBytes("0a"), (std::vector<uint8_t>{42}));
    EXPECT_TRUE(HexToBytes("").empty());
}

TEST(Signature, SignedTextLeavesOutHashVerificationAndExclusions) {
    const std::vector<std::string> lines = {"Name_Test=A", "hash=FIRST",  "Verification=x", "Name_Program=P",
                                            "no_sign=Name_Program;", "hash=SECOND", "Type_Pump=1"};
    // "Verification" drops out without being listed, while Name_Program drops out only because it
    // is passed as an exclusion. The no_sign line inside the section has no effect at this level.
    const SignedSection s = BuildSignedText(lines, {"name_program"});
    EXPECT_TRUE(s.HasHash);
    EXPECT_EQ(s.Hash, "FIRST");
    // The second "hash" and the "no_sign" line stay in; keys match without regard to case.
    EXPECT_EQ(s.Text, "Name_Test=A\r\nno_sign=Name_Program;\r\nhash=SECOND\r\nType_Pump=1\r\n");
    // HasHash tells a section without a signature line from one whose signed text is empty, as in
    // the next case.
    EXPECT_FALSE(BuildSignedText({"Name_Test=A"}, {}).HasHash);
    const SignedSection onlyHash = BuildSignedText({"hash=AB"}, {});
    EXPECT_TRUE(onlyHash.HasHash);
    EXPECT_EQ(onlyHash.Text, "");
}

TEST(Signature, NoSignListAndItsExtension) {
    EXPECT_EQ(SplitNoSign("A;B;"), (std::vector<std::string>{"A", "B"}));
    // Empty entries are dropped, so a doubled or final semicolon adds no blank name.
    EXPECT_EQ(SplitNoSign("A;;B"), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(SplitNoSign("Name_Program"), (std::vector<std::string>{"Name_Program"}));
    EXPECT_EQ(ExtendNoSign("Name_Program;"), "Name_Program;Type_Fluor;Timed_Channels;progName;reportSettings;");
    // Names already listed are not added again: only Timed_Channels and reportSettings are new
    // here, and the listed ones keep their order.
    EXPECT_EQ(ExtendNoSign("progName;Type_Fluor;"), "progName;Type_Fluor;Timed_Channels;reportSettings;");
    // Without the final ";" the first appended name is glued to the last listed one.
    EXPECT_EQ(SplitNoSign(ExtendNoSign("Name_Program"))[0], "Name_ProgramType_Fluor");
}

TEST(Signature, VerifiesAndRejectsChangedText) {
    test::TempDir dir;
    const SignatureKey key = KeyOf(dir, test::MakeCertificatePem(SharedRsaKey(), -1, 365));
    ASSERT_TRUE(key.Valid());
    const std::string text = "Name_Test=Тест\r\nType_Pump=1\r\n";
    // The signature covers the exact bytes, including the CR-LF after the last line.
    const std::string hash = test::SignHex(SharedRsaKey(), text);
    EXPECT_EQ(VerifySectionSignature(text, hash, key), 0);

    std::string changed = text;
    // "Name_Test=" fills positions 0 to 9, so this flips one bit in the first byte of the value.
    changed[10] ^= 1;
    EXPECT_EQ(VerifySectionSignature(changed, hash, key), 1);
    std::string lower = hash;
    // Lower-case letters decode to other values ('a' is 42, not 10), so the same signature in
    // lower case no longer matches.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(VerifySectionSignature(text, lower, key), 1);
    // Two digits less make the signature one byte short, 255 instead of the 256 of a 2048-bit key.
    EXPECT_EQ(VerifySectionSignature(text, hash.substr(0, hash.size() - 2), key), 1);
    EXPECT_EQ(VerifySectionSignature(text, hash + "7", key), 0);  // an odd last digit is ignored
    // Without a key the raw check reports a mismatch. Telling "no key" from "wrong signature" is
    // left to SectionSignatureState.
    EXPECT_EQ(VerifySectionSignature(text, hash, SignatureKey()), 1);
}

TEST(Signature, SectionStates) {
    test::TempDir dir;
    const SignatureKey key = KeyOf(dir, test::MakeCertificatePem(SharedRsaKey(), -1, 365));
    const std::vector<std::string> kept = {"Name_Test=A", "Type_Fluor=33", "progName=x"};
    std::vector<std::string> lines = kept;
    lines.push_back("hash=" + SignLines(SharedRsaKey(), kept));
    // The hash line is taken out before the check, so what remains is exactly the kept lines that
    // were signed.
    EXPECT_EQ(SectionSignatureState(lines, {}, key), SignVerified);
    // Excluding a line the signature covers breaks it.
    EXPECT_EQ(SectionSignatureState(lines, {"progName"}, key), SignInvalid);
    // A missing key makes even a correctly signed section unsigned, not invalid.
    EXPECT_EQ(SectionSignatureState(lines, {}, SignatureKey()), SignUnsigned);
    // A hash of blanks counts as no hash, whereas "00FF" below is a signature that fails.
    EXPECT_EQ(SectionSignatureState({"Name_Test=A", "hash=  "}, {}, key), SignUnsigned);
    EXPECT_EQ(SectionSignatureState({"Name_Test=A"}, {}, key), SignUnsigned);
    EXPECT_EQ(SectionSignatureState({"Name_Test=A", "hash=00FF"}, {}, key), SignInvalid);
}

TEST(Signature, KeyLoading) {
    test::TempDir dir;
    // A missing file, a text that is no certificate and a certificate with the wrong kind of key
    // all give a key that is not valid, and none of them throws.
    EXPECT_FALSE(SignatureKey::Load(dir / "pubkey.cer", false, nullptr).Valid());
    test::WriteFileBytes(dir / "pubkey.cer", "not a certificate");
    EXPECT_FALSE(SignatureKey::Load(dir / "pubkey.cer", false, nullptr).Valid());
    // This certificate is well formed, so only the elliptic-curve key in it can be the reason for
    // the refusal.
    const auto ec = test::MakeEcKey();
    test::WriteFileBytes(dir / "pubkey.cer", test::MakeCertificatePem(ec.get(), -1, 10));
    EXPECT_FALSE(SignatureKey::Load(dir / "pubkey.cer", false, nullptr).Valid());
}

// The BIO reads straight from the text without copying it, so it is freed before the text can go
// away. The parsed certificate stands on its own and is released by the returned pointer, which is
// null when parsing fails.
std::unique_ptr<X509, decltype(&X509_free)> ParseCert(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return {cert, &X509_free};
}

TEST(Signature, CertificateDates) {
    const auto valid = ParseCert(test::MakeCertificatePem(SharedRsaKey(), -1, 30));
    EXPECT_TRUE(CheckCertificateDates(valid.get()).InsideWindow);
    EXPECT_TRUE(CheckCertificateDates(valid.get()).Messages.empty());

    // Opens in ten days and closes in thirty, so only the opening date gives a message.
    const auto future = ParseCert(test::MakeCertificatePem(SharedRsaKey(), 10, 30));
    const CertificateDateCheck f = CheckCertificateDates(future.get());
    EXPECT_FALSE(f.InsideWindow);
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Messages[0], "Public key is valid from " + CertificateTimeText(X509_get0_notBefore(future.get())));

    const auto expired = ParseCert(test::MakeCertificatePem(SharedRsaKey(), -30, -1));
    const CertificateDateCheck e = CheckCertificateDates(expired.get());
    EXPECT_FALSE(e.InsideWindow);
    ASSERT_EQ(e.Messages.size(), 1u);
    EXPECT_EQ(e.Messages[0], "Public key is valid till " + CertificateTimeText(X509_get0_notAfter(expired.get())) +
                                 "and is expired now.");

    // Both boxes when the window closes before it opens.
    const auto both = ParseCert(test::MakeCertificatePem(SharedRsaKey(), 10, -10));
    // The opening date lies ten days ahead and the closing date ten days back. Each is tested on
    // its own, so neither message hides the other.
    EXPECT_EQ(CheckCertificateDates(both.get()).Messages.size(), 2u);
}

TEST(Signature, CertificateTimeText) {
    // This type stores a two-digit year, where 25 means 2025. The second type below stores four
    // digits, which certificates need for dates from 2050 on.
    ASN1_TIME* utc = ASN1_UTCTIME_new();
    ASSERT_TRUE(ASN1_TIME_set_string(utc, "250102030405Z"));
    EXPECT_EQ(CertificateTimeText(utc), "2025.01.02 03:04:05");
    ASN1_TIME* general = ASN1_GENERALIZEDTIME_new();
    ASSERT_TRUE(ASN1_TIME_set_string(general, "20610708091011Z"));
    EXPECT_EQ(CertificateTimeText(general), "2061.07.08 09:10:11");
    ASN1_TIME_free(utc);
    ASN1_TIME_free(general);
}

TEST(Signature, PerFileCheckUsesTheFileOwnExclusions) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "pubkey.cer", test::MakeCertificatePem(SharedRsaKey(), -1, 365));
    // Signed without the Name_Program line only: valid here, invalid in the table read,
    // which also leaves out Type_Fluor and the other three keys.
    const std::vector<std::string> kept = {"Name_Test=A", "no_sign=Name_Program;", "Type_Fluor=33"};
    // Three sections cover the three states: the first has no hash, the second is signed over the
    // kept lines, and the third has a hash that is no signature of its text.
    std::string file = "[#ReportForms]\r\nhla2=x\r\n\r\n[A v1]\r\nName_Test=A\r\nno_sign=Name_Program;\r\n"
                       "Name_Program=P\r\nType_Fluor=33\r\nhash=" +
                       SignLines(SharedRsaKey(), kept) + "\r\n\r\n[B v1]\r\nName_Test=B\r\nhash=12\r\n";
    test::WriteFileBytes(dir / "Test_INFO.ini", file);
    const FileSignatureCheck check = CheckFileSignatures(dir / "Test_INFO.ini", dir / "pubkey.cer");
    // The states follow the order of the sections in the file, and #ReportForms takes part
    // although it is not a test.
    EXPECT_EQ(check.States, (std::vector<std::string>{"-1", "1", "0"}));
    EXPECT_TRUE(check.Messages.empty());

    // A certificate not yet valid: the message, and no key for any section.
    test::WriteFileBytes(dir / "pubkey.cer", test::MakeCertificatePem(SharedRsaKey(), 5, 365));
    const FileSignatureCheck future = CheckFileSignatures(dir / "Test_INFO.ini", dir / "pubkey.cer");
    // Section A keeps its good signature but turns from "1" to "-1", because a certificate outside
    // its dates supplies no key.
    EXPECT_EQ(future.States, (std::vector<std::string>{"-1", "-1", "-1"}));
    ASSERT_EQ(future.Messages.size(), 1u);
    // Only the start of the message is compared, since the rest of the date depends on the day of
    // the run.
    EXPECT_EQ(future.Messages[0].rfind("Public key is valid from 20", 0), 0u);
}

}  // namespace
}  // namespace lumora
