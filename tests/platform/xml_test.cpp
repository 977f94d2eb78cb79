/*
 * Builds small XML documents in memory, writes them to bytes, parses them back and runs them
 * through XSLT stylesheets. The parsing tests feed raw text to XmlDocument::Parse, with
 * XmlReadOptions setting the size limit or the encoding. The transform tests write a stylesheet
 * into a temporary directory and pass its path with the document to TransformXml. Input that
 * cannot be used is expected to surface as XmlError, and several tests look into its message as
 * well as its type.
 */
#include "platform/xml.h"

#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/xslt.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

TEST(Xml, DocumentsAreWrittenInTheirEncodingWithReferencesForWhatItLacks) {
    XmlDocument doc = XmlDocument::Create("report");
    XmlElement sample = doc.Root().Add("sample");
    sample.SetAttribute("name", "Проба & <1>");
    sample.Add("note", "≤ 5 \"копий\"");
    // The ≤ sign (U+2264, decimal 8804) does not exist in windows-1251, so it must come out as the
    // reference &#8804; while the Cyrillic letters stay single bytes.
    const std::string bytes = doc.Serialize("windows-1251", false);
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n", 0), 0u) << bytes;
    // The literals here are UTF-8, so the expected text goes through ToCp1251 before the byte
    // search. Markup characters are escaped in the attribute, but the quotes in the element text
    // below stay plain.
    EXPECT_NE(bytes.find(ToCp1251("name=\"Проба &amp; &lt;1&gt;\"")), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(ToCp1251("<note>&#8804; 5 \"копий\"</note>")), std::string::npos) << bytes;
    // Read back, the texts are as they were.
    const XmlDocument back = XmlDocument::Parse(bytes);
    EXPECT_EQ(back.DeclaredEncoding(), "windows-1251");
    EXPECT_EQ(back.Root().Find("sample").Attribute("name"), "Проба & <1>");
    EXPECT_EQ(back.Root().Find("sample").Find("note").Text(), "≤ 5 \"копий\"");
    EXPECT_FALSE(back.Root().Find("sample").Attribute("absent"));
}

TEST(Xml, ChildBySetNameIsMadeOnce) {
    XmlDocument doc = XmlDocument::Create("r");
    doc.Root().Child("a").SetText("1");
    doc.Root().Add("b");
    // Child finds the existing "a" even though "b" was added since, and SetText replaces its text.
    // A second "a" would make three elements, and appended text would read "12".
    doc.Root().Child("a").SetText("2");
    ASSERT_EQ(doc.Root().Elements().size(), 2u);
    EXPECT_EQ(doc.Root().Elements()[0].Text(), "2");
}

TEST(Xml, OutsideTextIsReadWithoutEntitiesOrNetwork) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "secret.txt", "SECRET");
    const std::string xxe = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + (dir / "secret.txt").string() +
                            "\">]><r>&x;</r>";
    std::string text;
    // Both outcomes pass: a refused parse leaves the text empty, and an accepted one may leave the
    // entity unexpanded. The test fails if the file's content reaches the text.
    try {
        text = XmlDocument::Parse(xxe).Root().Text();
    } catch (const XmlError&) {
    }
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
}

TEST(Xml, BadTextIsRefusedWithItsLine) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // The unclosed b is met on the second line. Empty input must still report a line. The third
    // text is 104 bytes, over the limit of 50 set below, so it is refused for its size although
    // its XML is well formed.
    const Case cases[] = {
        {"<a>\n<b></a>", "line 2"},
        {"", "line"},
        {std::string(100, ' ') + "<a/>", "larger than"},
    };
    for (const Case& c : cases) {
        XmlReadOptions options;
        options.MaxBytes = 50;
        try {
            XmlDocument::Parse(c.text, options);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const XmlError& error) {
            EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
        }
    }
}

TEST(Xml, AnEncodingCanBeForcedOnTextAlreadyConverted) {
    // A file's text read into the program as UTF-8 still declares the file's code page.
    const std::string text = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><r a=\"Ёж\"/>";
    XmlReadOptions options;
    // The forced encoding wins over the declaration. Otherwise the four UTF-8 bytes of "Ёж" would
    // be read as four windows-1251 characters.
    options.Encoding = "UTF-8";
    EXPECT_EQ(XmlDocument::Parse(text, options).Root().Attribute("a"), "Ёж");
}

TEST(Xslt, TheResultIsWrittenInTheEncodingTheStylesheetDeclares) {
    test::TempDir dir;
    XmlDocument doc = XmlDocument::Create("package");
    doc.Root().Add("cell").SetAttribute("name", "Проба 1");
    // Both calls write the same s.xsl, so the second transform must read the file again and not
    // reuse the first stylesheet.
    const auto style = [&](const std::string& output) {
        test::WriteFileBytes(dir / "s.xsl",
                             "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">" + output +
                                 "<xsl:template match=\"/\"><out><xsl:value-of select=\"package/cell/@name\"/></out>"
                                 "</xsl:template></xsl:stylesheet>");
        return dir / "s.xsl";
    };
    XslOutput koi = TransformXml(doc, style("<xsl:output encoding=\"KOI8-R\"/>"));
    EXPECT_EQ(koi.Encoding, "KOI8-R");
    EXPECT_NE(koi.Bytes.find("encoding=\"KOI8-R\""), std::string::npos);
    // These are the KOI8-R bytes of "Проба". The space after \xc1 also ends the hex escape, which
    // would otherwise take in the digit 1.
    EXPECT_NE(koi.Bytes.find("<out>\xf0\xd2\xcf\xc2\xc1 1</out>"), std::string::npos) << koi.Bytes;
    // Without an xsl:output element the result falls back to windows-1251.
    XslOutput plain = TransformXml(doc, style(""));
    EXPECT_EQ(plain.Encoding, "windows-1251");
    EXPECT_NE(plain.Bytes.find(ToCp1251("<out>Проба 1</out>")), std::string::npos);
}

TEST(Xslt, StylesheetsMayNotWriteFiles) {
    test::TempDir dir;
    XmlDocument doc = XmlDocument::Create("package");
    const auto target = dir / "written.txt";
    test::WriteFileBytes(dir / "w.xsl",
                         "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                         "xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">"
                         "<xsl:template match=\"/\"><exsl:document href=\"" + target.string() +
                             "\"><x/></exsl:document></xsl:template></xsl:stylesheet>");
    // The exception alone would not prove that nothing was written first, so the target is looked
    // for as well.
    EXPECT_THROW(TransformXml(doc, dir / "w.xsl"), XmlError);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_THROW(TransformXml(doc, dir / "absent.xsl"), XmlError);
    test::WriteFileBytes(dir / "bad.xsl", "<xsl:stylesheet");
    EXPECT_THROW(TransformXml(doc, dir / "bad.xsl"), XmlError);
}

// An xsl:import (or xsl:include) that is refused fails the compile with the import named and why.
TEST(Xslt, ARefusedImportIsNamedWithWhy) {
    test::TempDir dir;
    XmlDocument doc = XmlDocument::Create("package");
    struct Case {
        std::string href;
        std::string why;
    };
    // The first import names a file that is never created. The second must be turned down for its
    // scheme, with no connection error in place of the reason.
    const std::vector<Case> cases = {
        {(dir / "missing.xsl").string(), "No such file or directory"},
        {"http://127.0.0.1:1/x.xsl", "network access is refused"},
    };
    for (const Case& c : cases) {
        test::WriteFileBytes(dir / "s.xsl", "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                            "<xsl:import href=\"" + c.href + "\"/></xsl:stylesheet>");
        try {
            TransformXml(doc, dir / "s.xsl");
            ADD_FAILURE() << c.href << ": compiled";
        } catch (const XmlError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find((dir / "s.xsl").string() + " cannot be compiled: the imported stylesheet " + c.href +
                                " is refused: "),
                      std::string::npos)
                << what;
            EXPECT_NE(what.find(c.why), std::string::npos) << what;
            // The message may not hold a line that ends in a bare "error".
            EXPECT_EQ(what.find("error\n"), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace lumora::platform

