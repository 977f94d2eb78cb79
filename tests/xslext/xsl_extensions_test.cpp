// The extension functions called by real stylesheets through libxslt, checked on the output
// text byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>

#include "xslext/number_text.h"
#include "xslext/xsl_extensions.h"
#include "xslext/xsl_runner.h"
#include "platform/codepage.h"
#include "support/test_support.h"

namespace lumora::pellarix {
namespace {

// SetUpTestSuite registers the functions for this namespace and Eval builds its stylesheets with
// it. RegistrationForOneTransformOnly uses another one, because this one stays registered for the
// whole suite.
constexpr const char* kUri = "urn:lumora:test:xsl-extensions";

// The groups differ on purpose: s mixes letter case, p has two nodes where one is expected, m has
// a non-number among numbers, neg has no positive value, and mix has a trailing point, a bare
// minus and an empty node. The text in bad consists of number characters but is not a number.
const char* kDoc =
    "<d>"
    "<n>Name: Ivan; Age: 30</n>"
    "<s><i>b</i><i>A</i><i>c</i></s>"
    "<p><i>x</i><i>y</i></p>"
    "<m><v>3</v><v>abc</v><v>-2,5</v></m>"
    "<neg><v>-3</v><v>-5</v></neg>"
    "<mix><v>1.5</v><v>12,25</v><v>7.</v><v>-</v><v></v></mix>"
    "<bad><v>1,2,3</v></bad>"
    "<a><b><c>deep</c></b></a>"
    "<num>100</num><txt>abc</txt><blank> </blank>"
    "<cyr><i>ёж</i><i>Яблоко</i><i>арбуз</i><i>Zeta</i><i>Ёлка</i></cyr>"
    "<color rgb=\"FF0000\" cpp=\"true\"/>"
    "</d>";

// Points the user's collation at `name`: "C", or a locale compiled once per test process
// from the system's locale sources into a temporary folder of its own (no system change),
// kept until the process ends.
void UseCollation(const std::string& name) {
    // LC_ALL overrides LC_COLLATE, so it has to go first or the setting at the end would have no
    // effect.
    unsetenv("LC_ALL");
    if (name != "C") {
        static const test::TempDir locales;
        // The initializer of a static runs once, so localedef is called at the first request for a
        // compiled locale and its folder is reused afterwards.
        static const std::string folder = [] {
            const std::string dir = locales.Path().string();
            const std::string command = "localedef -i ru_RU -f UTF-8 '" + dir + "/ru_RU.UTF-8' >/dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << "localedef (package locales) could not make ru_RU.UTF-8";
            return dir;
        }();
        // glibc looks for compiled locales in the folder named by LOCPATH.
        setenv("LOCPATH", folder.c_str(), 1);
    }
    setenv("LC_COLLATE", name.c_str(), 1);
}

// The functions are registered once for the suite, while the number locale and the collation are
// process-wide and are set again before each test. A test may therefore change either without
// restoring it; a collation left behind by one test is replaced by the next SetUp.
class XslExtensions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(RegisterXslExtensions(kUri)); }
    void SetUp() override {
        SetNumberLocale({".", "", ""});
        UseCollation("C");
    }
    void TearDown() override { SetNumberLocale({".", "", ""}); }

    // It is static so that it can be handed to ExpectOutputs as a plain function pointer. Default
    // arguments are not part of a pointer's type, which is why ExpectOutputs passes kDoc itself.
    static test::TransformOutcome Eval(const std::string& select, const std::string& xml = kDoc) {
        return test::RunTransform(test::ValueOfStylesheet(select, kUri), xml);
    }
};

struct Case {
    const char* select;
    const char* expected;  // the output between the brackets
};

// The brackets come from the stylesheet and make empty results and outer blanks visible in the
// comparison. Failures are recorded without stopping, so one wrong case does not hide the rest.
void ExpectOutputs(const std::vector<Case>& cases, test::TransformOutcome (*eval)(const std::string&, const std::string&)) {
    for (const Case& c : cases) {
        const test::TransformOutcome r = eval(c.select, kDoc);
        EXPECT_TRUE(r.ok) << c.select << "\n" << r.errors;
        EXPECT_EQ(r.output, std::string("[") + c.expected + "]") << c.select;
    }
}

// A node-set argument gives its text only when it holds a single node; two nodes or none give
// empty text. ContainString then returns empty text too, not "false".
TEST_F(XslExtensions, TextFunctions) {
    // LowerCase and UpperCase change ASCII letters only, unlike the marker search of Extract,
    // which folds other alphabets as well. An empty separator makes SubstringBefore and
    // SubstringAfter return the whole text. ReplaceString works from the left without overlap: in
    // 'aaa' the first two letters become "b" and the last one stays, giving "ba".
    ExpectOutputs(
        {
            {"x:Extract(/d/n, 'name:', ';')", " Ivan"},
            {"x:Extract(string(/d/n), 'AGE: ', '')", "30"},
            {"x:Extract(/d/n, 'x', ';')", ""},
            {"x:SubstringBefore('a-b-c', '-')", "a"},
            {"x:SubstringAfter('a-b-c', '-')", "b-c"},
            {"x:SubstringBefore('abc', 'x')", ""},
            {"x:SubstringBefore('-abc', '-')", ""},
            {"x:SubstringBefore('abc', '')", "abc"},
            {"x:SubstringAfter('abc', '')", "abc"},
            {"x:SubstringAfter('abc', 'x')", ""},
            {"x:LowerCase('ÄBC')", "Äbc"},
            {"x:UpperCase('abc жЖ ä')", "ABC жЖ ä"},
            {"x:LowerCase(/d/p/i)", ""},  // two nodes give no text
            {"x:LowerCase(/d/nothing)", ""},
            {"x:UpperCase(/d/num)", "100"},
            {"x:Trim(/d/blank)", ""},
            {"x:Trim('  a b \t')", "a b"},
            {"x:ContainString('abc', 'bc')", "true"},
            {"x:ContainString('abc', 'B')", "false"},
            {"x:ContainString('abc', '')", "false"},
            {"x:ContainString(/d/p/i, 'x')", ""},
            {"x:ReplaceString('aaa', 'aa', 'b')", "ba"},
            {"x:ReplaceString('abc', '', 'x')", "abc"},
            {"x:ReplaceString('Иванов И.', 'И.', 'Иван')", "Иванов Иван"},
            {"x:RemoveHangingDelimeter('a,b,,', ',')", "a,b"},
            {"x:RemoveHangingDelimeter(' x; ', ';')", "x"},
            {"x:RemoveHangingDelimeter('a, b, , ', ',')", "a, b, "},
            {"x:RemoveHangingDelimeter(' a, ', '')", "a,"},
        },
        Eval);
}

TEST_F(XslExtensions, ConditionsAndConstants) {
    // A node set counts as true when it has a node, whatever the number or content. Strings must
    // read as a Boolean; '0' and the empty string are false. The count() cases show that a node
    // set is handed back as nodes and not turned into text. The number 0 is a value to IfEmpty,
    // not an empty one.
    ExpectOutputs(
        {
            {"x:Iif(/d/nothing, 'r1', 'r2')", "r2"},
            {"x:Iif(/d/p/i, 'r1', 'r2')", "r1"},
            {"x:Iif('true', 'r1', 'r2')", "r1"},
            {"x:Iif('0', 'r1', 'r2')", "r2"},
            {"x:Iif('', 'r1', 'r2')", "r2"},
            {"x:Iif(1 = 1, 'r1', 'r2')", "r1"},
            {"count(x:Iif(true(), /d/s/i, 'r2'))", "3"},  // the argument comes back unchanged
            {"x:IfEmpty('', 'n/a')", "n/a"},
            {"x:IfEmpty('v', 'n/a')", "v"},
            {"x:IfEmpty(/d/nothing, 'n/a')", "n/a"},
            {"count(x:IfEmpty(/d/p/i, 'n/a'))", "2"},
            {"x:IfEmpty(0, 'n/a')", "0"},
            {"x:True()", "true"},
            {"x:False()", "false"},
            {"x:Iif(x:False(), 'r1', 'r2')", "r2"},
        },
        Eval);
}

TEST_F(XslExtensions, NodeListFunctions) {
    UseCollation("ru_RU.UTF-8");  // a Russian laboratory's
    // ConcatNodes and ConcatSorted end without a separator for "," and ", ", but keep the last one
    // for ";" and "-". Min passes over texts that are not numbers and is empty when none is left,
    // whereas Max starts from 0, so -3 and -5 give 0. Path writes each step below the root as
    // "/name/", leaves out the root itself, and is empty when the node does not lie beneath it.
    ExpectOutputs(
        {
            {"x:ConcatSorted(/d/s/i, ', ')", "A, b, c"},
            {"x:ConcatSorted(/d/cyr/i, ';')", "Zeta;арбуз;ёж;Ёлка;Яблоко;"},
            {"x:ConcatSorted('b', ',')", ""},
            {"x:ConcatSorted(/d/nothing, ',')", ""},
            {"x:ConcatNodes(/d/p/i, ';')", "x;y;"},
            {"x:ConcatNodes(/d/p/i, ',')", "x,y"},
            {"x:ConcatNodes(/d/a, '-')", "deep-"},
            {"x:ConcatNodes(/d/nothing, ',')", ""},
            {"x:Min(/d/m/v)", "-2.5"},
            {"x:Min(/d/mix/v)", "1.5"},
            {"x:Min(/d/p/i)", ""},
            {"x:Max(/d/neg/v)", "0"},
            {"x:Max(/d/mix/v)", "12.25"},
            {"x:Max(/d/nothing)", "0"},
            {"x:Path(/d, /d/a/b/c)", "/a//b//c/"},
            {"x:Path(/d/a, /d/a/b/c)", "/b//c/"},
            {"x:Path(/d/a, /d/a/b)", "/b/"},
            {"x:Path(/, /d/a)", "/d//a/"},
            {"x:Path(/d/a, /d/n)", ""},
            {"x:Path(/d/a/b, /d/a/b/c/text())", "/c//#text/"},
        },
        Eval);
}

// Arguments outside a function's range, and results too large or undefined, give empty text and
// let the transform go on. SQRT treats zero like Log does. A node whose text is no number also
// gives empty text, while the same text passed as a string stops the transform, as
// FailuresStopTheTransformWithTheirText shows.
TEST_F(XslExtensions, NumberFunctions) {
    // The second argument of HexColorToDecimal swaps the first and last colour bytes: '123456' is
    // read as 0x563412, which is 5649426. The result is a signed 32-bit number, so 'FFFFFFFF'
    // gives -1 and a ninth digit is an error. A leading "$" is accepted.
    ExpectOutputs(
        {
            {"x:Log(100)", "2"},
            {"x:Log(/d/num)", "2"},
            {"x:Log(/d/txt)", ""},
            {"x:Log(0)", ""},
            {"x:SQRT(0)", ""},
            {"x:SQRT(16)", "4"},
            {"x:Ln(-1)", ""},
            {"x:Ln(1)", "0"},
            {"x:Exp(0)", "1"},
            {"x:Exp(1000)", ""},
            {"x:Abs(-2.5)", "2.5"},
            {"x:Abs('-2.5')", "2.5"},
            {"x:Abs(x:True())", "1"},
            {"x:Power(2, 10)", "1024"},
            {"x:Power(/d/num, 0.5)", "10"},
            {"x:Power(-8, 0.5)", ""},
            {"x:Power('abc', 2)", ""},
            {"x:Power(/d/p/i, 2)", ""},
            {"x:HexColorToDecimal('FF0000', false())", "16711680"},
            {"x:HexColorToDecimal('FF0000', true())", "255"},
            {"x:HexColorToDecimal('$00FF00', 'true')", "65280"},
            {"x:HexColorToDecimal(/d/color/@rgb, /d/color/@cpp)", "255"},
            {"x:HexColorToDecimal('123456', 1)", "5649426"},
            {"x:HexColorToDecimal('', true())", ""},
            {"x:HexColorToDecimal('FFFFFFFF', false())", "-1"},
        },
        Eval);
}

TEST_F(XslExtensions, FormatModesAndFormats) {
    SetNumberLocale({",", " ", ""});
    // The third argument selects a built-in mode when the format is empty: mode 1 cuts towards
    // zero, so -7.9 gives -7, and an unknown mode gives empty text. A value too large for an
    // integer in mode 1, an unusable format and a text that is no number all give empty text as
    // well. The output has a decimal point although the locale uses a comma.
    ExpectOutputs(
        {
            {"x:Format('1,24', '', '0')", "1.2"},
            {"x:Format('7.9', '', '1')", "7"},
            {"x:Format('-7.9', '', '1')", "-7"},
            {"x:Format('abc', '', '0')", ""},
            {"x:Format('2', '%.3f', '')", "2.000"},
            {"x:Format('12345.5', '', '2')", "1e+04"},
            {"x:Format('0,25', 'value %.2f mg', '')", "value 0.25 mg"},
            {"x:Format(/d/num, '%.1f', '')", "100.0"},
            {"x:Format('2', '', '3')", ""},
            {"x:Format('2', '', 'x')", ""},
            {"x:Format('2', '%s', '')", ""},
            {"x:Format('2', '%d', '')", ""},
            {"x:Format('2', '%f%f', '')", ""},
            {"x:Format('1-2', '%f', '')", ""},
            {"x:Format('', '%f', '')", ""},
            {"x:Format('99999999999999999999', '', '1')", ""},
        },
        Eval);
}

TEST_F(XslExtensions, TheDecimalSeparatorChangedByFormatAndMinHoldsForLaterCalls) {
    SetNumberLocale({",", " ", ""});
    // The order of the arguments is the test: each LowerCase(2.5) shows the separator left by the
    // call before it. The locale starts with ",", and Format leaves "." behind.
    const test::TransformOutcome r = Eval(
        "concat(x:LowerCase(2.5), '|', x:Format('1', '%.1f', ''), '|', x:LowerCase(2.5), '|', x:Min(/d/num), '|', "
        "x:LowerCase(2.5), '|', x:Max(/d/mix/v), '|', x:LowerCase(2.5))");
    ASSERT_TRUE(r.ok) << r.errors;
    // Min over "100" sets ","; Max ends on a node with "," after the "." ones.
    EXPECT_EQ(r.output, "[2,5|1.0|2.5|100|2,5|12.25|2,5]");
}

TEST_F(XslExtensions, FailuresStopTheTransformWithTheirText) {
    // Format leaves "." as the current separator, so the Log after it turns the first comma of
    // "1,2,3" into a point, and the message quotes "1.2,3". The hex texts are quoted with the "$"
    // that is put in front of them.
    const Case cases[] = {
        {"x:Path(/d/nothing, /d/a)", "Invalid root"},
        {"x:Path(/d/a, /d/nothing)", "Invalid node"},
        {"x:Path('a', /d/a)", "Object is not a nodes or a node"},
        {"x:Min('3')", "Object is not a nodes or a node"},
        {"x:Max(3)", "Object is not a nodes or a node"},
        {"x:ConcatNodes('x', ',')", "Object is not a nodes or a node"},
        {"x:Min(/d/bad/v)", "'1,2,3' is not a valid floating point value"},
        {"concat(x:Format(1, '%f', ''), x:Log(/d/bad/v))", "'1.2,3' is not a valid floating point value"},
        {"x:Log('abc')", "'abc' is not a valid floating point value"},
        {"x:HexColorToDecimal('#FF0000', false())", "'$#FF0000' is not a valid integer value"},
        {"x:HexColorToDecimal('1FFFFFFFF', false())", "'$1FFFFFFFF' is not a valid integer value"},
        {"x:HexColorToDecimal('FF', 'maybe')", "Could not convert variant of type (String) into type (Boolean)"},
        {"x:Iif('maybe', 1, 2)", "Could not convert variant of type (String) into type (Boolean)"},
        {"x:LowerCase(/d/namespace::*[1])", "Object is not a node or a document"},
    };
    for (const Case& c : cases) {
        const test::TransformOutcome r = Eval(c.select);
        EXPECT_FALSE(r.ok) << c.select << " gave " << r.output;
        // The line break after the text pins the end of the message, so a longer message that
        // merely begins alike does not pass.
        EXPECT_NE(r.errors.find(std::string(c.expected) + "\n"), std::string::npos) << c.select << "\n" << r.errors;
    }
}

TEST_F(XslExtensions, WrongArgumentCountFailsTheTransform) {
    for (const char* select : {"x:Trim()", "x:Trim('a', 'b')", "x:True(1)", "x:Extract('a', 'b')"}) {
        EXPECT_FALSE(Eval(select).ok) << select;
    }
}

TEST_F(XslExtensions, ResultTreeFragmentsReadAsTheirFirstText) {
    // The variables have content and no select, which makes them result tree fragments, neither
    // strings nor ordinary node sets. UpperCase keeps the blanks around the text that Trim
    // removes, and ConcatNodes accepts the fragment although it refuses a string.
    const std::string style =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" xmlns:x=\"" +
        std::string(kUri) +
        "\"><xsl:output method=\"text\"/><xsl:template match=\"/\">"
        "<xsl:variable name=\"v\">  Ab,c; </xsl:variable><xsl:variable name=\"e\">5</xsl:variable>"
        "[<xsl:value-of select=\"x:Trim($v)\"/>|<xsl:value-of select=\"x:UpperCase($v)\"/>|"
        "<xsl:value-of select=\"x:Power($e, 2)\"/>|<xsl:value-of select=\"x:ConcatNodes($e, ',')\"/>]"
        "</xsl:template></xsl:stylesheet>";
    const test::TransformOutcome r = test::RunTransform(style, kDoc);
    ASSERT_TRUE(r.ok) << r.errors;
    EXPECT_EQ(r.output, "[Ab,c;|  AB,C; |25|5]");
}

TEST_F(XslExtensions, Cp1251DocumentsComeOutInTheirCodePage) {
    UseCollation("ru_RU.UTF-8");
    // The literals in this source are UTF-8, so both the document and the expected output have to
    // be converted to bytes of the code page.
    const std::string xml = platform::ToCp1251(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?><d><n>ФИО: Иванов Иван; Возраст: 30</n>"
        "<t><i>щука</i><i>Ёрш</i><i>Акула</i></t></d>");
    const std::string style = test::ValueOfStylesheet(
        "concat(x:Extract(/d/n, 'фио:', ';'), '|', x:ConcatSorted(/d/t/i, ', '), '|', "
        "x:UpperCase(x:SubstringAfter(/d/n, 'возраст: ')), '|', x:ReplaceString(/d/n, 'Иван', 'Пётр'))",
        kUri, "windows-1251");
    const test::TransformOutcome r = test::RunTransform(style, xml);
    ASSERT_TRUE(r.ok) << r.errors;
    // Ёрш comes second by collation; by its code-page position Ё would sort before А. The
    // replacement also hits inside the surname, so "Иванов Иван" becomes "Пётров Пётр".
    EXPECT_EQ(r.output, platform::ToCp1251("[ Иванов Иван|Акула, Ёрш, щука|30|ФИО: Пётров Пётр; Возраст: 30]"));
}

// ConcatSorted follows the user's collation with case ignored: an accented letter sorts with
// its base letter, not by a code-page position; in the C locale by code point.
TEST_F(XslExtensions, ConcatSortedFollowsTheUserCollation) {
    UseCollation("ru_RU.UTF-8");
    const std::string xml = "<d><i>b</i><i>\xC3\xA4</i><i>a</i><i>B</i><i>A</i></d>";
    const test::TransformOutcome ru = Eval("x:ConcatSorted(/d/i, ',')", xml);
    ASSERT_TRUE(ru.ok) << ru.errors;
    EXPECT_EQ(ru.output, "[a,A,\xC3\xA4,b,B]") << "equal texts keep their order";
    // The collation changes within one process, so it must be looked up for each call and not kept
    // from the first. Case is still ignored in the C locale, but ä now follows every ASCII letter.
    UseCollation("C");
    const test::TransformOutcome c = Eval("x:ConcatSorted(/d/i, ',')", xml);
    ASSERT_TRUE(c.ok) << c.errors;
    EXPECT_EQ(c.output, "[a,A,b,B,\xC3\xA4]");
}

TEST_F(XslExtensions, EmptyInputDocumentGivesEmptyResults) {
    const test::TransformOutcome r = Eval(
        "concat(x:Extract(/d, 'a', 'b'), '|', x:ConcatSorted(/d/i, ','), '|', x:Min(/d/i), '|', x:Max(/d/i), '|', "
        "x:Trim(/d), '|', x:IfEmpty(/d/i, 'none'))",
        "<d/>");
    ASSERT_TRUE(r.ok) << r.errors;
    // Max alone gives a number for no nodes, its starting value 0.
    EXPECT_EQ(r.output, "[|||0||none]");
}

TEST_F(XslExtensions, RegistrationForOneTransformOnly) {
    const std::string uri = "urn:lumora:test:one-transform";
    const std::string style = test::ValueOfStylesheet("x:Trim('  a ')", uri);
    // The run without registration must fail first, otherwise the success below would not prove
    // that the callback made the functions known.
    EXPECT_FALSE(test::RunTransform(style, kDoc).ok);
    const test::TransformOutcome r = test::RunTransform(style, kDoc, [&](xsltTransformContextPtr ctxt) {
        ASSERT_TRUE(RegisterXslExtensions(ctxt, uri));
    });
    ASSERT_TRUE(r.ok) << r.errors;
    EXPECT_EQ(r.output, "[a]");
    EXPECT_FALSE(RegisterXslExtensions(""));
    // The cases above call 26 different functions, so a new function needs its own cases as well
    // as a new count here.
    EXPECT_EQ(ExtensionFunctionNames().size(), 26u);
}

}  // namespace
}  // namespace lumora::pellarix
