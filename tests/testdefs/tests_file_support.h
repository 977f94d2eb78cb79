// A program folder with a test definitions file for the reader and writer tests.
#pragma once

#include <string>

#include "platform/codepage.h"
#include "support/test_support.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_reader.h"

namespace lumora::test {

// UTF-8 text with "\n" line ends as the file holds it: code page 1251, CR-LF.
inline std::string Crlf1251(const std::string& utf8) {
    std::string crlf;
    for (char c : utf8) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return platform::ToCp1251(crlf);
}

// A small qualitative test section ("\n" line ends), its extra lines before the closing
// empty line.
inline std::string TestSection(const std::string& name, const std::string& version = "v1.0",
                               const std::string& extra = {}) {
    return "[" + name + " " + version + "]\nName_Test=" + name + "\nVersion_Test=" + version +
           "\nType_Analysis=0\nText_Program=XPRG 0 35;XSAV P;\n" + extra + "\n";
}

struct TestsFolder {
    TempDir dir;
    TestsFileContext context;
    TestTable table;
    int32_t count = 1;

    TestsFolder() { Prepare(); }
    // The program folder made in the given folder instead of the system temp folder.
    explicit TestsFolder(const std::filesystem::path& parent) : dir(parent) { Prepare(); }
    std::filesystem::path File() const { return dir / "Test_INFO.ini"; }
    // UTF-8 text with "\n" line ends, stored as code page 1251 with CR-LF.
    void WriteText(const std::string& utf8) const { WriteFileBytes(File(), Crlf1251(utf8)); }
    TestsFileReadResult Read() { return ReadTestsFile(context, table, count); }

private:
    void Prepare() {
        context.ApplicationDir = dir.Path();
        context.RegistryStore = dir / "registry.txt";
        context.Texts.Variant_1_str = "Allele_1";
        context.Texts.Variant_2_str = "Allele_2";
        context.Texts.BiocenoseNames_str = "Total\r\nLactobacillus\r\n";
        context.Texts.BiocenoseComments_str = "Norm\r\nDysbiosis\r\n";
    }
};

}  // namespace lumora::test
