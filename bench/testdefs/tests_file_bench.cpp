// Reading and verifying a test definitions file of 384 signed tests, and writing it with
// the read-back that every write ends with.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <stdexcept>

#include "platform/codepage.h"
#include "platform/mem_ini.h"
#include "signing_support.h"
#include "testdefs/signature.h"
#include "testdefs/test_kinds.h"
#include "testdefs/tests_file_reader.h"
#include "testdefs/tests_file_writer.h"

namespace {

using namespace lumora;

// Tests of the common kinds in turn: quantitative with five standards, melting
// polymorphism, a tube package, biocenosis.
void FillTable(TestTable& table) {
    // Taken by i % 4, so tests 0, 4, 8 and so on are quantitative; 384 tests give 96 of each kind.
    const int32_t kinds[] = {TestKind::Quantitative, TestKind::SnpMelting, TestKind::QualityPackage,
                             TestKind::Biocenose};
    for (int i = 0; i < MaxTests; ++i) {
        TEST_INFO& t = table[i];
        t.Name_Test = "Тест_" + std::to_string(1000 + i);
        t.Version_Test = "v1.0";
        t.name_rus = "Тест номер " + std::to_string(i);
        t.name_eng = "Test number " + std::to_string(i);
        t.Manual_Test = "Add 10 µl of sample\r\nMix";
        t.Name_Program = "PROG_" + std::to_string(i);
        t.Text_Program = "XPRG 0 25;XLEV 9500 300 0 0 0 0;XCYC 1;XLEV 9500 10 0 0 0 0;XLEV 6000 30 0 0 0 1;"
                         "XCYC 45;XHLD;XSAV PROG;";
        t.Type_Analysis = kinds[i % 4];
        t.Method_Analysis = 1;
        t.Type_Fluor = 0x21;
        t.Index_Fluor = DefaultIndexFluor;
        DeriveDyeNames(t);
        t.Timed_Channels = DefaultTimedChannels;
        t.Type_Pump = 0x0222050F;
        t.Volume_Pump = 25;
        t.Preference = DefaultPreference();
        t.ExportReport = true;
        // Every test gets the five standards, whatever its kind, with concentrations 1000, 2000,
        // 3000, 4000 and 5000 in the first row.
        for (int j = 0; j < 5; ++j) {
            t.Name_Standart[static_cast<size_t>(j)] = "St" + std::to_string(j + 1);
            t.Conc_Standart[0][static_cast<size_t>(j)] = 1e3 * (j + 1);
        }
        t.Quality.Tube_Names = "Chl;Myc;Ure;IC\r\nHSV1;HSV2;CMV;IC\r\n";
        t.Names_Comments = "Normal\r\nModerate\r\nSevere";
        t.Biocenose.Biocenose_Colors.fill(0xFF);
        t.Biocenose.coef_validity = 2.4;
        t.Temperature_Mutation.fill(-1.0);
        t.MCurve_dt = 1.5;
        t.MCurve_df = 5.0;
        t.Diff_dt = 1.5;
        // SignedFile splits this list and hands it to BuildSignedText, so it has to be in place
        // before the test is signed.
        t.no_sign = "Name_Program;Type_Fluor;Timed_Channels;progName;reportSettings;";
    }
}

// Prepares the signed definitions file that the benchmarks share. The table goes through several
// passes: fill, build and parse back, build again without signatures, sign each section of that
// text, and build once more with the signatures in. The folder carries the process number, so
// parallel runs do not share one, and the destructor removes it.
struct SignedFile {
    std::filesystem::path folder;
    std::string bytes;
    TestsFileContext context;

    SignedFile() {
        folder = std::filesystem::temp_directory_path() / ("lumora-bench-testdefs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        context.ApplicationDir = folder;
        context.RegistryStore = folder / "registry.txt";
        // The certificate is made from the same key that signs the tests below, so their
        // signatures can be verified against it. The temporary stream closes with the statement,
        // leaving the file complete.
        std::ofstream(folder / "pubkey.cer", std::ios::binary) << test::MakeCertificatePem(test::SharedRsaKey(), -1, 365);

        TestTable filled;
        FillTable(filled);
        bool lossy = false;
        // The table as the file gives it back (the reader sets the tube kinds of the
        // package kinds), so that writing it again changes no signed line.
        const SignatureKey noKey;
        // An empty key is enough for this pass, since no test has a signature yet.
        TestTable table = ParseTestsFile(BuildTestsFileBytes(filled, MaxTests, {}, context, lossy), "bench", context,
                                         noKey)
                              .Table;
        // Signatures cover section lines as they stand in the file, so the text has to be built
        // before anything can be signed.
        const std::string unsignedBytes = BuildTestsFileBytes(table, MaxTests, {}, context, lossy);
        platform::MemIniFile ini;
        ini.Parse(unsignedBytes);
        for (int i = 0; i < MaxTests; ++i) {
            // The section lines are raw file bytes in code page 1251, so the no_sign list is
            // converted to the same encoding before it is used with them.
            const SignedSection s = BuildSignedText(ini.SectionLinesRaw(TestSectionName(table[i])),
                                                    SplitNoSign(platform::ToCp1251(table[i].no_sign)));
            table[i].hash = test::SignHex(test::SharedRsaKey(), s.Text);
        }
        // The signatures were stored only in the table so far; this second build carries them into
        // the file's bytes. Nothing else in the table has changed since the text was signed.
        bytes = BuildTestsFileBytes(table, MaxTests, {}, context, lossy);
        std::ofstream(folder / "Test_INFO.ini", std::ios::binary) << bytes;
    }
    ~SignedFile() { std::filesystem::remove_all(folder); }
};

// Built on the first call and kept until the program ends. The benchmarks call this before their
// loops, so making the 384 signatures is not timed.
SignedFile& File() {
    static SignedFile file;
    return file;
}

// Guards against timing a file that was rejected or only partly read: 383 verified tests fail on
// the count, and 384 tests with one unverified fail on its state.
void Check(const TestTable& table, int32_t count) {
    bool verified = count == MaxTests;
    for (int i = 0; i < count; ++i) verified = verified && table[i].Sign_State == SignVerified;
    if (!verified)
        throw std::runtime_error("the benchmark's file did not read back verified");
}

void BM_ReadAndVerify384SignedTests(benchmark::State& state) {
    SignedFile& file = File();
    TestTable table;
    int32_t count = 0;
    for (auto _ : state) {
        const TestsFileReadResult r = ReadTestsFile(file.context, table, count);
        benchmark::DoNotOptimize(r.Failed);
    }
    // Looks at the result of the last read only, outside the timing.
    Check(table, count);
    state.counters["bytes"] = static_cast<double>(file.bytes.size());
}
BENCHMARK(BM_ReadAndVerify384SignedTests)->Unit(benchmark::kMillisecond);

void BM_WriteAndReadBack384SignedTests(benchmark::State& state) {
    SignedFile& file = File();
    TestTable table;
    int32_t count = 0;
    // An untimed read supplies the table and count to write, with the signature states already
    // set.
    ReadTestsFile(file.context, table, count);
    for (auto _ : state) {
        // Each iteration replaces the shared file with the same tests, so the other benchmarks can
        // still read it afterwards.
        const TestsFileWriteResult w = WriteTestsFile(file.context, table, count);
        if (!w.Written) throw std::runtime_error(w.Message);
    }
    Check(table, count);
}
BENCHMARK(BM_WriteAndReadBack384SignedTests)->Unit(benchmark::kMillisecond);

void BM_BuildImage384Tests(benchmark::State& state) {
    SignedFile& file = File();
    TestTable table;
    int32_t count = 0;
    ReadTestsFile(file.context, table, count);
    for (auto _ : state) {
        bool lossy = false;
        // Builds the bytes in memory only; no file is written or read back here.
        benchmark::DoNotOptimize(BuildTestsFileBytes(table, count, {}, file.context, lossy));
    }
}
BENCHMARK(BM_BuildImage384Tests)->Unit(benchmark::kMillisecond);

}  // namespace
