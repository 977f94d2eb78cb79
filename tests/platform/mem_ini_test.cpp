/*
 * Checks MemIniFile, an ini file held in memory. Text enters through Parse, LoadFile or the Write
 * calls, is looked up by section and key without regard to letter case, and leaves through
 * Serialize or SaveFile in one fixed layout. Many expectations compare whole serialized texts, so
 * order, spelling and line ends are covered together with the values. The literals here are UTF-8,
 * while a default-constructed object stores Windows-1251 bytes: the Raw calls show the stored
 * bytes, the String calls the converted text.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/file_io.h"
#include "platform/mem_ini.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

std::string Reparsed(const std::string& bytes) {
    MemIniFile ini;
    ini.Parse(bytes);
    return ini.Serialize();
}

TEST(MemIni, ParseKeepsTrimmedLinesAndWritesTheSectionLayout) {
    struct Case {
        std::string name;
        std::string input;
        std::string serialized;
    };
    // The expected texts share one layout: header, lines ending in CRLF, then an empty line that
    // closes the section. "[a]\nk=1\n[b]\n[A]\nk=2\n" therefore gives three blocks: [A] is not
    // merged into [a], although lookups treat the two names as equal. A line before the first
    // header has no section to belong to and is lost.
    const Case cases[] = {
        {"empty", "", ""},
        {"line ends of every kind", "[a]\r\nx=1\ry=2\nz=3", "[a]\r\nx=1\r\ny=2\r\nz=3\r\n\r\n"},
        {"blanks around key, value and name", "  [ S 1 ]  \r\n\t key  =  v a l \t\r\n",
         "[S 1]\r\nkey=v a l\r\n\r\n"},
        {"comments, empty lines, lines before the first section",
         "x=0\r\n; head\r\n[a]\r\n\r\n  ; note\r\nk=v\r\n\r\n\r\n", "[a]\r\nk=v\r\n\r\n"},
        {"a line without '=' stays whole", "[a]\r\n  just text  \r\n", "[a]\r\njust text\r\n\r\n"},
        {"only the first '=' splits", "[a]\r\nk = a = b\r\n", "[a]\r\nk=a = b\r\n\r\n"},
        {"unterminated header is a line of the section", "[a]\r\n[b\r\nk=v\r\n", "[a]\r\n[b\r\nk=v\r\n\r\n"},
        {"unterminated header before any section is dropped", "[b\r\n[c]\r\n", "[c]\r\n\r\n"},
        {"a header followed by a comment is no header", "[a]\r\n[b] ;c\r\n", "[a]\r\n[b] ;c\r\n\r\n"},
        {"empty section name", "[]\r\nk=v\r\n", "[]\r\nk=v\r\n\r\n"},
        {"NUL inside a value is kept, at the end trimmed",
         "[a]\r\nk=x\0y\r\nz=1\0\r\n"s, "[a]\r\nk=x\0y\r\nz=1\r\n\r\n"s},
        {"1251 bytes are kept", "[\xD2\xE5\xF1\xF2]\r\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\r\n",
         "[\xD2\xE5\xF1\xF2]\r\n\xCA\xEB\xFE\xF7=\xC7\xED\xE0\xF7\r\n\r\n"},
        {"duplicated sections stay apart", "[a]\nk=1\n[b]\n[A]\nk=2\n", "[a]\r\nk=1\r\n\r\n[b]\r\n\r\n[A]\r\nk=2\r\n\r\n"},
    };
    for (const Case& c : cases) {
        const std::string once = Reparsed(c.input);
        EXPECT_EQ(once, c.serialized) << c.name;
        // The output must be a fixed point of parse and serialize. If the empty lines added after
        // sections were kept on reading, a file would grow with each load and save.
        EXPECT_EQ(Reparsed(once), once) << c.name << " (round trip)";
    }
}

TEST(MemIni, HugeLineRoundTrips) {
    const std::string value(4 * 1024 * 1024, 'v');
    MemIniFile ini;
    // The 4 MiB value would expose a line buffer of limited size, and "after" shows that reading
    // goes on behind it. The last line has no line end and must still count.
    ini.Parse("[big]\r\nk=" + value + "\r\nafter=1");
    EXPECT_EQ(ini.ReadRaw("big", "k", ""), value);
    EXPECT_EQ(ini.ReadInteger("big", "after", 0), 1);
    EXPECT_EQ(Reparsed(ini.Serialize()), ini.Serialize());
}

TEST(MemIni, LookupsFindTheFirstSectionAndTheFirstKey) {
    MemIniFile ini;
    ini.Parse("[Test v1]\r\nName=first\r\nname=second\r\n[other]\r\n[TEST V1]\r\nName=third\r\nOnly=here\r\n");
    EXPECT_EQ(ini.Sections(), (Lines{"Test v1", "other", "TEST V1"}));
    EXPECT_EQ(ini.ReadString("test v1", "NAME", "-"), "first");
    // "Only" exists in the third section, whose name differs from the first just by case. The
    // lookup stops at the first match and does not go on to later sections of the same name.
    EXPECT_FALSE(ini.ValueExists("Test v1", "Only"));
    EXPECT_EQ(ini.SectionKeys("TEST V1"), (Lines{"Name", "name"}));
    EXPECT_EQ(ini.SectionLinesRaw("test v1"), (Lines{"Name=first", "name=second"}));

    // A write replaces the first matching key in place and takes over the new spelling (Name
    // becomes NAME), while the header keeps its old one. The second "name" is left alone.
    ini.WriteString("TEST v1", "NAME", "new");
    EXPECT_EQ(ini.Serialize(),
              "[Test v1]\r\nNAME=new\r\nname=second\r\n\r\n[other]\r\n\r\n[TEST V1]\r\nName=third\r\nOnly=here\r\n\r\n");
    // Deleting removes the first match alone, so the duplicate behind it becomes visible to the
    // next read.
    ini.DeleteKey("Test v1", "name");
    EXPECT_EQ(ini.SectionLinesRaw("Test v1"), (Lines{"name=second"}));
    EXPECT_EQ(ini.ReadString("Test v1", "Name", "-"), "second");
    // Unlike the lookups, erasing does not stop at the first match: both "Test v1" and "TEST V1"
    // go.
    ini.EraseSection("test V1");
    EXPECT_EQ(ini.Sections(), (Lines{"other"}));
    EXPECT_FALSE(ini.SectionExists("Test v1"));
}

TEST(MemIni, CyrillicNamesMatchWithoutRegardToCase) {
    MemIniFile ini;
    // Parse takes bytes in the file's encoding, so the UTF-8 literal has to be converted first.
    ini.Parse(ToCp1251("[Тест Ёлка]\r\nКлюч_№=Значение\r\n"));
    EXPECT_TRUE(ini.SectionExists("тест ёЛКА"));
    EXPECT_EQ(ini.ReadString("ТЕСТ ЁЛКА", "ключ_№", ""), "Значение");
    EXPECT_EQ(ini.ReadRaw("тест ёлка", "КЛЮЧ_№", ""), ToCp1251("Значение"));
    EXPECT_EQ(ini.SectionKeys("Тест Ёлка"), (Lines{"Ключ_№"}));
    // Matching folds case but not letters: Е and Ё are different names.
    EXPECT_FALSE(ini.SectionExists("Тест Елка"));
}

TEST(MemIni, TypedReads) {
    struct Case {
        const char* value;
        int integer;
        double number;
    };
    // The defaults differ from the values written in the table, so getting one back means that the
    // text was refused as a number of that type.
    const int d = -77;
    const double df = -7.5;
    // Hex is accepted for integers but not for floats. $FFFFFFFF fits 32 bits and is taken as a
    // bit pattern, giving -1; $100000000 needs 33 bits and yields the default. Decimal 2147483648
    // is one above the int maximum, so the integer read falls back while the float read accepts
    // it. The minimum is spelled -2147483647 - 1 because 2147483648 is not an int literal.
    const Case cases[] = {
        {"12", 12, 12.0},
        {"-12", -12, -12.0},
        {"+7", 7, 7.0},
        {"0x1F", 31, df},
        {"0XfF", 255, df},
        {"$10", 16, df},
        {"-$10", -16, df},
        {"$FFFFFFFF", -1, df},
        {"$100000000", d, df},
        {"2147483647", 2147483647, 2147483647.0},
        {"-2147483648", -2147483647 - 1, -2147483648.0},
        {"2147483648", d, 2147483648.0},
        {"12abc", d, df},
        {"", d, df},
        {"1.5", d, 1.5},
        {".25", d, 0.25},
        {"1e3", d, 1000.0},
        {"1,5", d, df},
        {"inf", d, df},
        {"nan", d, df},
        {"0x", d, df},
    };
    for (const Case& c : cases) {
        MemIniFile ini;
        ini.Parse(std::string("[s]\r\nv=") + c.value + "\r\n");
        EXPECT_EQ(ini.ReadInteger("s", "v", d), c.integer) << c.value;
        EXPECT_DOUBLE_EQ(ini.ReadFloat("s", "v", df), c.number) << c.value;
    }
    MemIniFile ini;
    ini.Parse("[s]\r\nt=1\r\nf=0\r\nx=-3\r\nw=yes\r\n");
    EXPECT_TRUE(ini.ReadBool("s", "t", false));
    EXPECT_FALSE(ini.ReadBool("s", "f", true));
    // A nonzero integer counts as true; "yes" on the next line is no integer, so the default
    // decides there.
    EXPECT_TRUE(ini.ReadBool("s", "x", false));
    EXPECT_TRUE(ini.ReadBool("s", "w", true));
    EXPECT_FALSE(ini.ReadBool("s", "missing", false));
    EXPECT_EQ(ini.ReadInteger("missing", "t", 5), 5);
    EXPECT_EQ(ini.ReadString("s", "missing", "def"), "def");
}

TEST(MemIni, WritesBuildTheFileInOrder) {
    MemIniFile ini;
    ini.WriteString("Base_Line", "use", "1");
    ini.WriteInteger("Base_Line", "lf", -10);
    ini.WriteBool("Ampl_Norm", "use", false);
    ini.WriteString("Interface", "Font_Name", "Шрифт");
    // The key exists as "use", so this changes the first line of the first section instead of
    // appending a new one.
    ini.WriteString("Base_Line", "USE", "0");
    // The s suffix keeps the NUL in the string's length. A raw write stores it, although Parse
    // would trim a NUL at the end of a value.
    ini.WriteRaw("Raw", "k", "\xCF\0"s);
    EXPECT_EQ(ini.Serialize(),
              "[Base_Line]\r\nUSE=0\r\nlf=-10\r\n\r\n[Ampl_Norm]\r\nuse=0\r\n\r\n"
              "[Interface]\r\nFont_Name=\xD8\xF0\xE8\xF4\xF2\r\n\r\n"
              "[Raw]\r\nk=\xCF\0\r\n\r\n"s);
    EXPECT_EQ(ini.ReadString("interface", "font_name", ""), "Шрифт");
    EXPECT_FALSE(ini.LossyWrite());
    // Ω has no code in Windows-1251. It is stored as '?', and LossyWrite is the way to learn that
    // text was lost.
    ini.WriteString("Interface", "Sign", "Ω");
    EXPECT_TRUE(ini.LossyWrite());
    EXPECT_EQ(ini.ReadRaw("Interface", "Sign", ""), "?");
}

TEST(MemIni, RefusesTextsThatWouldBreakTheLines) {
    MemIniFile ini;
    ini.WriteString("s", "k", "ok");
    EXPECT_THROW(ini.WriteString("s", "k", "a\r\n[x]"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("s", "k\n", "v"), std::invalid_argument);
    // Lines split at the first '=', so key "a=b" with value "v" would read back as key "a" with
    // value "b=v".
    EXPECT_THROW(ini.WriteString("s", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("s\r", "k", "v"), std::invalid_argument);
    EXPECT_THROW(ini.WriteRaw("s", "k", "\r"), std::invalid_argument);
    // The refused calls must leave the earlier value untouched and add no section or key.
    EXPECT_EQ(ini.Serialize(), "[s]\r\nk=ok\r\n\r\n");
}

TEST(MemIni, Utf8EncodingKeepsTextAsIs) {
    MemIniFile ini(IniEncoding::Utf8);
    ini.Parse("[Секция]\nКлюч=Ω значение\n");
    EXPECT_EQ(ini.ReadString("СЕКЦИЯ", "ключ", ""), "Ω значение");
    EXPECT_EQ(ini.ReadRaw("секция", "КЛЮЧ", ""), "Ω значение");
    // The same Ω that is lost in Windows-1251 is stored unchanged here, so the loss flag stays
    // clear.
    ini.WriteString("Секция", "Ω", "∑");
    EXPECT_FALSE(ini.LossyWrite());
    EXPECT_EQ(ini.Serialize(), "[Секция]\r\nКлюч=Ω значение\r\nΩ=∑\r\n\r\n");
}

TEST(MemIni, SaveAndLoadFiles) {
    test::TempDir dir;
    MemIniFile ini;
    // A missing file is an ordinary result, reported by false and leaving no sections; the throws
    // below are for paths that exist but cannot be read, or cannot be written.
    EXPECT_FALSE(ini.LoadFile(dir / "missing.ini"));
    EXPECT_TRUE(ini.Sections().empty());
    ini.WriteString("a", "k", "v");
    ini.SaveFile(dir / "saved.ini");
    EXPECT_EQ(test::ReadFileBytes(dir / "saved.ini"), "[a]\r\nk=v\r\n\r\n");
    MemIniFile again;
    EXPECT_TRUE(again.LoadFile(dir / "saved.ini"));
    EXPECT_EQ(again.ReadString("A", "K", ""), "v");
    EXPECT_THROW(again.LoadFile(dir.Path()), FileError);  // a folder exists but is no file
    // Saving does not create missing parent folders.
    EXPECT_THROW(ini.SaveFile(dir / "no" / "such" / "x.ini"), FileError);
}

}  // namespace
}  // namespace lumora::platform
