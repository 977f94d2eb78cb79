// A program folder with a test definitions file for the reader and writer tests.
#pragma once

#include <string>

#include "platform/codepage.h"
#include "support/test_support.h"
#include "testdefs/tests_file_context.h"
#include "testdefs/tests_file_reader.h"

namespace lumora::test {

struct TestsFolder {
    TempDir dir;
    TestsFileContext context;
    TestTable table;
    int32_t count = 1;

    TestsFolder() {
        context.ApplicationDir = dir.Path();
        context.RegistryStore = dir / "registry.txt";
        context.Texts.Variant_1_str = "Allele_1";
        context.Texts.Variant_2_str = "Allele_2";
        context.Texts.BiocenoseNames_str = "Total\r\nLactobacillus\r\n";
        context.Texts.BiocenoseComments_str = "Norm\r\nDysbiosis\r\n";
    }
    std::filesystem::path File() const { return dir / "Test_INFO.ini"; }
    // UTF-8 text with "\n" line ends, stored as code page 1251 with CR-LF.
    void WriteText(const std::string& utf8) const {
        std::string crlf;
        for (char c : utf8) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        WriteFileBytes(File(), platform::ToCp1251(crlf));
    }
    TestsFileReadResult Read() { return ReadTestsFile(context, table, count); }
};

}  // namespace lumora::test
