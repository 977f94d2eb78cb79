/*
 * Checks the lookup of translated texts in an INI-like language file. The tests write small files
 * into a temporary folder, then ask for messages, form texts and hints and compare the answers,
 * which are empty when a text cannot be found. The lookups share a cache of the loaded file,
 * observed through a load counter, so a replaced, removed or damaged file must show in the next
 * answer. One test also goes through SetLanguage, which stores the file's path in the main form's
 * state.
 */
#include <gtest/gtest.h>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "shell/language_file.h"
#include "shell/main_state.h"
#include "shell/preferences.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace lumora {
namespace {

// Gives each test an empty folder of its own, since gtest builds a new fixture object per test,
// together with a writer for files in it. Files with the same name in different tests therefore do
// not meet.
class LanguageFileTest : public ::testing::Test {
protected:
    // Writes a language file as the program reads it: code page 1251, CR-LF.
    fs::path Write(const std::string& name, const std::string& utf8) {
        // Lines passed in must end in a bare LF: a CR-LF would come out as CR-CR-LF.
        std::string text;
        for (char c : utf8) {
            if (c == '\n') text += "\r\n";
            else text += c;
        }
        const fs::path file = dir / name;
        platform::WriteFileAtomically(file, platform::ToCp1251(text));
        return file;
    }
    test::TempDir dir;
};

TEST_F(LanguageFileTest, FileNameByLanguage) {
    EXPECT_EQ(LanguageFileName(0), "language_96_test.rus");
    EXPECT_EQ(LanguageFileName(1), "language_96_test.eng");
    EXPECT_EQ(LanguageFileName(2), "language_96_test.ua");
    EXPECT_EQ(LanguageFileName(3), "");
    EXPECT_EQ(LanguageFileName(-1), "");
}

TEST_F(LanguageFileTest, SetLanguageJoinsTheProgramFolder) {
    // Has to be set before SetLanguage, which builds the file's path from it.
    Application_Dir = dir.Path().string();
    Write("language_96_test.eng", "[Common_msg]\nA=English\n");
    SetLanguage(1);
    EXPECT_EQ(fs::path(MainForm().LanguageFile), dir / "language_96_test.eng");
    EXPECT_EQ(GetMessageText(std::nullopt, "A", MainForm().LanguageFile), "English");

    // An unknown language names the folder itself: no file, every built-in text stays.
    SetLanguage(3);
    EXPECT_TRUE(fs::is_directory(MainForm().LanguageFile));
    EXPECT_FALSE(LanguageFileExists(MainForm().LanguageFile));
    EXPECT_FALSE(CheckLanguageFile(MainForm().LanguageFile));
    EXPECT_EQ(GetMessageText(std::nullopt, "A", MainForm().LanguageFile), "");
    // This is global state, cleared so that later tests do not point into a folder that goes away
    // with the fixture.
    Application_Dir.clear();
}

TEST_F(LanguageFileTest, MessageSectionsHaveNoFallback) {
    const fs::path file = Write("l.eng",
                                "[Common_msg]\nShared=common text\nOnlyCommon=c\n"
                                "[MainForm_msg]\nshared=form text\nOnlyForm=f\nEmpty=\n"
                                "[MainForm]\nOnlyCommon=lbl not a message\n");
    // Section and key names are matched without regard to case. A form name leads to its _msg
    // section and nullopt to Common_msg; neither falls back to the other, nor to the plain
    // [MainForm] section. An empty value and an absent key look the same to the caller.
    EXPECT_EQ(GetMessageText("MainForm", "SHARED", file), "form text");
    EXPECT_EQ(GetMessageText(std::nullopt, "Shared", file), "common text");
    EXPECT_EQ(GetMessageText("MainForm", "OnlyCommon", file), "");
    EXPECT_EQ(GetMessageText(std::nullopt, "OnlyForm", file), "");
    EXPECT_EQ(GetMessageText("MainForm", "Empty", file), "");
    EXPECT_EQ(GetMessageText("MainForm", "Absent", file), "");
    EXPECT_EQ(GetMessageText("mainform", "OnlyForm", file), "f");
    EXPECT_EQ(GetMessageText("MainForm", "OnlyForm", dir / "missing.eng"), "");
    EXPECT_TRUE(LanguageFileExists(file));
    EXPECT_FALSE(LanguageFileExists(dir / "missing.eng"));
}

TEST_F(LanguageFileTest, OnlyTheExactEscapeBecomesALineBreak) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The escape is the four characters backslash, r, backslash, n, in lower case. Two in a row
    // give two line breaks, and one cut off at the end of the text stays as it is.
    for (const Case c : {Case{"a\\r\\nb", "a\r\nb"}, Case{"a\\R\\Nb", "a\\R\\Nb"}, Case{"a\\nb", "a\\nb"},
                         Case{"a\\tb", "a\\tb"}, Case{"\\r\\n\\r\\n", "\r\n\r\n"}, Case{"\\r\\", "\\r\\"}}) {
        EXPECT_EQ(ExpandLanguageEscapes(c.text), c.expected) << c.text;
    }
    const fs::path file = Write("e.eng", "[Common_msg]\nTwo=Line one\\r\\nLine two\n");
    EXPECT_EQ(GetMessageText(std::nullopt, "Two", file), "Line one\r\nLine two");
}

TEST_F(LanguageFileTest, CompanionFileBySuffix) {
    const fs::path file = Write("language_96_test.eng", "[Common_msg]\nKit=from the language file\n");
    Write("language_96_test.hpv", "[Common_msg]\nKit=from the kit file\n");
    // The suffix replaces the language file's extension, so language_96_test.eng leads to
    // language_96_test.hpv. If that file is missing the answer is empty, not the language file's
    // own text.
    EXPECT_EQ(GetMessageTextOf(std::nullopt, "Kit", file, "hpv"), "from the kit file");
    EXPECT_EQ(GetMessageTextOf(std::nullopt, "Kit", file, "none"), "");
}

TEST_F(LanguageFileTest, FormSectionKindsAndTexts) {
    const fs::path file = Write("f.rus",
                                "[Form1]\n"
                                "Label1=lbl Hello\n"
                                "Label2=LBL Hello\n"
                                "Label3=lbl\n"
                                "Label4=lbl:Hello\n"
                                "Label5=lbl\xE2\x80\x94Привет\n"
                                "Combo1=cbx One\\r\\nTwo\\r\\n\n"
                                "Grid1=sgd A\\r\\nB\n"
                                "Odd1=xy\n"
                                "[Form1_HINT]\n"
                                "Button1=Press\\r\\nhere\n");
    const auto entries = ReadFormTexts("Form1", file);
    // The loop below indexes expected by the entry number, so a different count has to stop the
    // test here. Entries come in the order of the file.
    ASSERT_EQ(entries.size(), 8u);
    struct Expect {
        const char* component;
        const char* kind;  // nullptr: no known kind
        const char* text;
    };
    // The first three characters are the kind, compared with case, and the one character after
    // them is dropped whatever it is. The dash of Label5 is a single byte in code page 1251, so it
    // counts as one. An unknown kind still keeps its text, as with LBL Hello, and a value shorter
    // than a kind, such as xy, gives no kind and no text.
    const Expect expected[] = {{"Label1", "lbl", "Hello"},      {"Label2", nullptr, "Hello"},
                               {"Label3", "lbl", ""},           {"Label4", "lbl", "Hello"},
                               {"Label5", "lbl", "Привет"},     {"Combo1", "cbx", "One\r\nTwo\r\n"},
                               {"Grid1", "sgd", "A\r\nB"},      {"Odd1", nullptr, ""}};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].component);
        EXPECT_EQ(entries[i].component, expected[i].component);
        if (expected[i].kind) {
            ASSERT_NE(entries[i].kind, nullptr);
            EXPECT_STREQ(entries[i].kind->code, expected[i].kind);
        } else {
            EXPECT_EQ(entries[i].kind, nullptr);
        }
        EXPECT_EQ(entries[i].text, expected[i].text);
    }
    // The whole value can be passed in; the code at its front decides.
    EXPECT_EQ(FindFormTextKind("cbx x")->effect, FormTextEffect::ComboItems);
    EXPECT_EQ(FindFormTextKind("dlg x")->effect, FormTextEffect::DialogTitle);

    const auto hints = ReadFormHints("Form1", file);
    // A hint has no kind in front, so its value is text from the first character on.
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].component, "Button1");
    EXPECT_EQ(hints[0].text, "Press\r\nhere");
    EXPECT_TRUE(ReadFormTexts("Form2", file).empty());
}

TEST_F(LanguageFileTest, UnchangedFileIsNotReadAgain) {
    const fs::path file = Write("c.eng", "[Common_msg]\nKey=first\n");
    EXPECT_EQ(GetMessageText(std::nullopt, "Key", file), "first");
    // Taken after the first lookup has loaded the file, and compared as a difference, so loads
    // made by earlier tests do not matter.
    const uint64_t loads = LanguageFileLoadCount();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(GetMessageText(std::nullopt, "Key", file), "first");
        // A missing key or section must not cause a reload either.
        EXPECT_EQ(GetMessageText(std::nullopt, "Missing", file), "");
        EXPECT_TRUE(ReadFormTexts("Form", file).empty());
    }
    EXPECT_EQ(LanguageFileLoadCount(), loads);

    // Replaced on disk: the next lookup sees the new text, reading the file once.
    Write("c.eng", "[Common_msg]\nKey=second\n");
    EXPECT_EQ(GetMessageText(std::nullopt, "Key", file), "second");
    EXPECT_EQ(GetMessageText(std::nullopt, "Key", file), "second");
    EXPECT_EQ(LanguageFileLoadCount(), loads + 1);

    // Removed: built-in texts again, and a missing file is never read.
    fs::remove(file);
    EXPECT_EQ(GetMessageText(std::nullopt, "Key", file), "");
    EXPECT_FALSE(LanguageFileExists(file));
    EXPECT_EQ(LanguageFileLoadCount(), loads + 1);
}

TEST_F(LanguageFileTest, DamagedFileIsNamedAndReadAsMissing) {
    struct Case {
        std::string bytes;
        int line;
    };
    const Case cases[] = {{"[Common_msg]\r\nKey=value\r\nbroken line\r\n", 3},
                          {"[Common_msg]\r\n[MainForm_msg\r\nKey=value\r\n", 2},
                          {std::string("; heading\n\n[Common_msg]\nKey=va\x01lue\nKey2=x") + '\0' + "y\n", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path file = dir / "d.eng";
        // Written as raw bytes, since Write would change the line ends. The name is the same in
        // each round, so a result kept from the previous content would show.
        platform::WriteFileAtomically(file, c.bytes);
        const auto problem = CheckLanguageFile(file);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->file, file.string());
        EXPECT_EQ(problem->line, c.line);
        EXPECT_NE(problem->Describe().find("line " + std::to_string(c.line)), std::string::npos);
        EXPECT_FALSE(LanguageFileExists(file));
        // One bad line rejects the whole file: in the first case Key stands intact above the
        // damage and is still not returned.
        EXPECT_EQ(GetMessageText(std::nullopt, "Key", file), "");
    }
    const fs::path file = Write("d.eng", "[Common_msg]\nKey=mended\n");
    EXPECT_FALSE(CheckLanguageFile(file));
    EXPECT_EQ(GetMessageText(std::nullopt, "Key", file), "mended");
}

}  // namespace
}  // namespace lumora
