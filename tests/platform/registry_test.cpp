/*
 * Checks Registry, a tree of keys with typed values kept in one text file. OpenKey reads the file
 * and selects a key, reads are answered from that state in memory, and a write takes in the file's
 * current content before storing the change. The tests cover value kinds, the exact file format,
 * path rules, copying and deleting, damaged files and several processes writing at once. Key and
 * value names match without regard to case, and failures arrive as RegistryError with a message
 * that names the place.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/test_support.h"

namespace lumora::platform {
namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;

const std::string kPref = RegKey("\\Preference");

// Turns the error into its message for searching. Without an error it gives a text that contains
// none of the fragments looked for, so the expectation fails; exceptions of other types pass
// through.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RegistryError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Registry, ValuesOfEveryKindSurviveTheStoreFile) {
    test::TempDir dir;
    const auto store = dir / "registry.txt";
    // Holds what a line-based text file must escape: line ends, quotes, a backslash and control
    // characters. The NUL is added as a char to a std::string, so it counts as content and does
    // not end the text.
    const std::string text = "Иванов\r\nПетров \"q\" \\ tab\there \x01 end"s + '\0' + "after";
    const std::vector<uint8_t> bytes = {0x00, 0xFF, 0x10, 0x0A};
    {
        Registry reg(store);
        ASSERT_TRUE(reg.OpenKey(kPref, true));
        reg.WriteString("Operators", text);
        reg.WriteString("Empty", "");
        reg.WriteInteger("Min", std::numeric_limits<int32_t>::min());
        reg.WriteInteger("Max", std::numeric_limits<int32_t>::max());
        reg.WriteBinary("Bytes", bytes);
        reg.WriteBinary("NoBytes", {});
        reg.WriteFloat("Coef", -0.1);
        reg.WriteBool("Flag", true);
        // Replaces the value under its first spelling and position, which is why the list below
        // still starts with "Operators".
        reg.WriteString("operators", text + "!");  // same value, other spelling
    }
    // A second object after the first is gone, so whatever it returns must have come from the
    // file.
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKey(RegKey("\\PREFERENCE"), false));
    EXPECT_EQ(reg.ValueNames(), (Names{"Operators", "Empty", "Min", "Max", "Bytes", "NoBytes", "Coef", "Flag"}));
    EXPECT_EQ(reg.ReadString("OPERATORS"), text + "!");
    EXPECT_EQ(reg.ReadString("Empty"), "");
    EXPECT_EQ(reg.ReadInteger("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(reg.ReadInteger("Max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(reg.ReadBinary("Bytes"), bytes);
    EXPECT_TRUE(reg.ReadBinary("NoBytes").empty());
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Coef"), -0.1);
    // There is no kind of its own for floats and flags: a float is stored as the 8 bytes of a
    // double, a flag as an integer.
    EXPECT_EQ(reg.ReadBinary("Coef").size(), 8u);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_EQ(reg.ValueKind("Flag"), RegValueKind::Integer);
    EXPECT_EQ(reg.ValueKind("Coef"), RegValueKind::Binary);
    EXPECT_EQ(reg.ValueKind("Operators"), RegValueKind::Text);
    EXPECT_FALSE(reg.ValueKind("Nothing").has_value());
}

TEST(Registry, StoreFileIsReadableText) {
    test::TempDir dir;
    const auto store = dir / "registry.txt";
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKey(kPref + "\\AutoRun", true));
    reg.WriteString("AUTO_RUN", "no");
    ASSERT_TRUE(reg.OpenKey(kPref, true));
    reg.WriteString("Font_Name", "Шрифт \"A\"\n");
    reg.WriteInteger("Font_Size", -8);
    reg.WriteBinary("Raw", {0x0A, 0xB0});
    // A key without values has to be written too, or it would not exist on the next open.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Empty key", true));
    // The file is read while reg is still open, so each write must have reached it already. Keys
    // come out sorted, not in order of creation: "Empty key" was made last and stands first.
    // Values keep the order of writing. Parents such as \Software get no header of their own, and
    // bytes are two hex digits, so {0x0A, 0xB0} becomes 0a,b0.
    EXPECT_EQ(test::ReadFileBytes(store),
              "Lumora PCR registry store 1\n"
              "; Written by the Lumora PCR programs. Values: \"name\"=\"text\", \"name\"=int:<32-bit>, "
              "\"name\"=hex:<bytes>.\n"
              "\n[\\Software\\Empty key]\n"
              "\n[\\Software\\Quorvex\\Lumora_PCR\\Preference]\n"
              "\"Font_Name\"=\"Шрифт \\\"A\\\"\\n\"\n"
              "\"Font_Size\"=int:-8\n"
              "\"Raw\"=hex:0a,b0\n"
              "\n[\\Software\\Quorvex\\Lumora_PCR\\Preference\\AutoRun]\n"
              "\"AUTO_RUN\"=\"no\"\n");
}

TEST(Registry, TypedReadsFailNamingTheValue) {
    test::TempDir dir;
    Registry reg(dir / "registry.txt");
    ASSERT_TRUE(reg.OpenKey(kPref, true));
    reg.WriteString("Text", "12");
    reg.WriteInteger("Number", 12);
    // Binary like a stored float, but 4 bytes instead of 8, so ReadFloat must check the size as
    // well as the kind.
    reg.WriteBinary("Four", {1, 2, 3, 4});
    struct Case {
        std::function<void()> read;
        std::string message;
    };
    // A missing value and one of the wrong kind give different messages. There is no conversion:
    // the text "12" is not readable as an integer, nor the integer 12 as text.
    const Case cases[] = {
        {[&] { reg.ReadInteger("Num_PeriodSort"); }, "Failed to get data for 'Num_PeriodSort'"},
        {[&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
        {[&] { reg.ReadBool("Missing_Flag"); }, "Failed to get data for 'Missing_Flag'"},
        {[&] { reg.ReadString("Number"); }, "Invalid data type for 'Number'"},
        {[&] { reg.ReadBinary("Number"); }, "Invalid data type for 'Number'"},
        {[&] { reg.ReadBinary("Missing"); }, "Failed to get data for 'Missing'"},
        {[&] { reg.ReadFloat("Four"); }, "Invalid data type for 'Four'"},
        {[&] { reg.ReadFloat("Missing"); }, "Failed to get data for 'Missing'"},
    };
    for (const Case& c : cases) {
        const std::string message = ErrorOf(c.read);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The key is named as well, since the same value name can occur under several keys.
        EXPECT_NE(message.find("Preference"), std::string::npos) << message;
    }
    // Text is the exception: a missing one reads as empty instead of failing.
    EXPECT_EQ(reg.ReadString("Missing text"), "");
    // With no key open, reads and writes fail, and the message still names the value.
    reg.CloseKey();
    EXPECT_NE(ErrorOf([&] { reg.ReadInteger("Number"); }).find("'Number'"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { reg.WriteInteger("Number", 1); }).find("'Number'"), std::string::npos);
}

TEST(Registry, KeysOpenCreateAndResolveRelativePaths) {
    test::TempDir dir;
    const auto store = dir / "registry.txt";
    Registry reg(store);
    EXPECT_FALSE(reg.OpenKey(kPref, false));
    // Opening without permission to create must not leave even an empty store file behind.
    EXPECT_FALSE(std::filesystem::exists(store));
    EXPECT_EQ(reg.CurrentPath(), "");
    // A trailing backslash is dropped from the path.
    ASSERT_TRUE(reg.OpenKey(kPref + "\\", true));
    EXPECT_EQ(reg.CurrentPath(), kPref);
    // Without a leading backslash the path continues from the current key, and missing levels in
    // between are created.
    ASSERT_TRUE(reg.OpenKey("Others\\Network Test.ini", true));
    EXPECT_EQ(reg.CurrentPath(), kPref + "\\Others\\Network Test.ini");
    // A failed open keeps the earlier key selected, so the caller can go on using it.
    EXPECT_FALSE(reg.OpenKey("Missing", false));
    EXPECT_EQ(reg.CurrentPath(), kPref + "\\Others\\Network Test.ini");
    ASSERT_TRUE(reg.OpenKey(kPref, false));
    ASSERT_TRUE(reg.OpenKey("autorun", true));
    // The leading backslash makes this absolute. It finds the existing key despite the spelling,
    // where a relative path would have been looked for below \Preference.
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\quorvex\\LUMORA_PCR\\preference", false));
    // Sorted without regard to case. Plain byte order would put "Others" first, since 'O' (0x4F)
    // comes before 'a' (0x61).
    EXPECT_EQ(reg.SubKeyNames(), (Names{"autorun", "Others"}));
    EXPECT_TRUE(reg.KeyExists("OTHERS\\network test.INI"));
    // Never created by name, but it exists as a parent of the keys below it.
    EXPECT_TRUE(reg.KeyExists("\\Software"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Other"));
    // A line break in a name would split the header line of the store file.
    EXPECT_THROW(reg.OpenKey("bad\nname", true), RegistryError);
}

TEST(Registry, EachOpenReadsTheStoreAfresh) {
    test::TempDir dir;
    const auto store = dir / "registry.txt";
    Registry a(store);
    Registry b(store);
    ASSERT_TRUE(a.OpenKey(kPref, true));
    a.WriteInteger("Coef_FFT", 10);
    ASSERT_TRUE(b.OpenKey(kPref, false));
    b.WriteInteger("Coef_FFT", 20);
    b.WriteInteger("Efficiency_PCR", 100);
    // b has already stored 20, but a still answers from what it read when it opened the key.
    EXPECT_EQ(a.ReadInteger("Coef_FFT"), 10);  // as opened
    // Writing back a's old state would undo b's two values. The write reads the file again first,
    // so afterwards a sees 20 and 100 too.
    a.WriteInteger("Leng_LinFitting", 12);      // a write keeps the other object's values
    EXPECT_EQ(a.ReadInteger("Coef_FFT"), 20);
    EXPECT_EQ(a.ReadInteger("Efficiency_PCR"), 100);
    // b learns of a's new value by opening the key again.
    ASSERT_TRUE(b.OpenKey(kPref, false));
    EXPECT_EQ(b.ReadInteger("Leng_LinFitting"), 12);
}

TEST(Registry, DeleteAndCopyKeys) {
    test::TempDir dir;
    const auto store = dir / "registry.txt";
    Registry reg(store);
    ASSERT_TRUE(reg.OpenKey(kPref + "\\A\\Inner", true));
    reg.WriteString("deep", "1");
    ASSERT_TRUE(reg.OpenKey(kPref + "\\A", false));
    reg.WriteInteger("top", 2);
    ASSERT_TRUE(reg.OpenKey(kPref + "\\B", true));
    reg.WriteInteger("old", 3);

    // The target is replaced, not merged: B's "old" is gone afterwards, and "top" and "Inner" come
    // from A.
    EXPECT_TRUE(reg.CopyKey(kPref + "\\a", kPref + "\\b"));
    EXPECT_FALSE(reg.CopyKey(kPref + "\\Missing", kPref + "\\C"));
    // The copy has to be taken from the source as it was beforehand. Otherwise it would meet
    // itself under Inner and not end; the check below finds no Copy inside the copied Inner.
    EXPECT_TRUE(reg.CopyKey(kPref + "\\A", kPref + "\\A\\Inner\\Copy"));  // into itself

    Registry check(store);
    ASSERT_TRUE(check.OpenKey(kPref + "\\B", false));
    EXPECT_EQ(check.ValueNames(), (Names{"top"}));
    EXPECT_EQ(check.SubKeyNames(), (Names{"Inner"}));
    ASSERT_TRUE(check.OpenKey("Inner", false));
    EXPECT_EQ(check.ReadString("deep"), "1");
    ASSERT_TRUE(check.OpenKey(kPref + "\\A\\Inner\\Copy\\Inner", false));
    EXPECT_EQ(check.ReadString("deep"), "1");
    EXPECT_TRUE(check.SubKeyNames().empty());

    // Selects a key inside the tree about to be deleted, for the write further down.
    ASSERT_TRUE(reg.OpenKey(kPref + "\\A\\Inner", false));
    EXPECT_TRUE(reg.DeleteKey(kPref + "\\a"));
    // The first call, under another spelling, has removed the tree, so nothing is left to delete.
    EXPECT_FALSE(reg.DeleteKey(kPref + "\\A"));
    EXPECT_FALSE(reg.KeyExists(kPref + "\\A\\Inner"));
    EXPECT_TRUE(reg.KeyExists(kPref + "\\B\\Inner"));
    // Writing to an open key that was deleted must fail and not bring the key and its parents
    // back.
    EXPECT_NE(ErrorOf([&] { reg.WriteString("deep", "2"); }).find("was deleted"), std::string::npos);
    EXPECT_FALSE(reg.KeyExists(kPref + "\\A"));

    ASSERT_TRUE(reg.OpenKey(kPref + "\\B", false));
    EXPECT_TRUE(reg.DeleteValue("TOP"));
    EXPECT_FALSE(reg.DeleteValue("top"));
    EXPECT_TRUE(reg.ValueNames().empty());
}

TEST(Registry, DamagedStoreNamesFileAndLineAndChangesNothing) {
    struct Case {
        std::string body;
        int line;
    };
    const std::string head = "Lumora PCR registry store 1\n";
    const Case cases[] = {
        {"Some other file\n", 1},
        {head + "\"v\"=int:1\n", 2},
        {head + "[\\A]\n\"v\"=int:12x\n", 3},
        {head + "[\\A]\n\"v\"=int:2147483648\n", 3},
        {head + "[\\A]\n\"v\"=\"open\n", 3},
        {head + "[\\A]\n\"v\"=\"bad \\q escape\"\n", 3},
        {head + "[\\A]\n\"v\"=\"x\" trailing\n", 3},
        {head + "[\\A]\n\"v\"=hex:0g\n", 3},
        {head + "[\\A]\n\"v\"=hex:01,\n", 3},
        {head + "[\\A]\n\"v\"=dword:1\n", 3},
        {head + "[\\A]\n\"v\"=int:1\n\"V\"=int:2\n", 4},
        {head + "[\\A]\n[\\B]\n[\\a]\n", 4},
        {head + "[\\A\n", 2},
        {head + "[A]\n", 2},
        {head + "\n\ngarbage\n", 4},
        {head + "[\\A]\n\"raw\x01\"=int:1\n", 3},
        {head + "[\\A]\n\"v\"=\"" + std::string(1, '\0') + "\"\n", 3},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto store = dir / "registry.txt";
        Registry reg(store);
        ASSERT_TRUE(reg.OpenKey(kPref, true));
        reg.WriteInteger("Kept", 7);
        // The store is damaged after a good open, so reg still holds a valid state that a failed
        // read could spoil.
        test::WriteFileBytes(store, c.body);
        const std::string message = ErrorOf([&] { reg.OpenKey(kPref, false); });
        EXPECT_NE(message.find(store.string()), std::string::npos) << message;
        EXPECT_NE(message.find("line " + std::to_string(c.line) + ":"), std::string::npos) << message;
        EXPECT_EQ(reg.CurrentPath(), kPref);
        EXPECT_EQ(reg.ReadInteger("Kept"), 7);
        // A write reads the file before changing it, so it fails too and does not replace the
        // damaged text with the state in memory. The last check compares the bytes to prove that.
        EXPECT_THROW(reg.WriteInteger("New", 1), RegistryError);
        EXPECT_THROW(reg.DeleteKey(kPref), RegistryError);
        EXPECT_EQ(test::ReadFileBytes(store), c.body);
    }
}

TEST(Registry, UnreadableStoreIsAnError) {
    test::TempDir dir;
    Registry reg(dir.Path());  // a folder where the file should be
    EXPECT_NE(ErrorOf([&] { reg.OpenKey(kPref, true); }).find(dir.Path().string()), std::string::npos);
}

// Four children and the parent write at the same time to one store. A write that read the file
// before another's change and stored it afterwards would drop a value, so the final count shows
// whether reading and storing happen as one step.
TEST(Registry, WritersInSeveralProcessesLoseNothing) {
    test::TempDir dir;
    const auto store = dir / "registry.txt";
    constexpr int kChildren = 4;
    constexpr int kWrites = 40;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The exit code carries the result to the parent: 0 for success, 1 for an exception, 2
            // for a key that did not open. Catching everything and leaving by _exit keeps the
            // child from running on in the test framework and from removing the parent's temporary
            // folder.
            int rc = 0;
            try {
                Registry reg(store);
                if (!reg.OpenKey(kPref, true)) rc = 2;
                for (int i = 0; i < kWrites && rc == 0; ++i) reg.WriteInteger("c" + std::to_string(c) + "_" + std::to_string(i), i);
            } catch (...) {
                rc = 1;
            }
            ::_exit(rc);
        }
        children.push_back(pid);
    }
    Registry mine(store);
    ASSERT_TRUE(mine.OpenKey(kPref, true));
    for (int i = 0; i < kWrites; ++i) mine.WriteString("parent_" + std::to_string(i), std::to_string(i));
    for (const pid_t pid : children) {
        int status = 0;
        // The children must have ended before the store is read, or their last values could still
        // be missing.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    Registry check(store);
    ASSERT_TRUE(check.OpenKey(kPref, false));
    const Names names = check.ValueNames();
    const std::set<std::string> unique(names.begin(), names.end());
    // Names carry the writer and the index, so none collide: (4 + 1) * 40 = 200.
    EXPECT_EQ(unique.size(), static_cast<size_t>((kChildren + 1) * kWrites));
    for (int c = 0; c < kChildren; ++c) EXPECT_EQ(check.ReadInteger("c" + std::to_string(c) + "_" + std::to_string(kWrites - 1)), kWrites - 1);
    EXPECT_EQ(check.ReadString("parent_0"), "0");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 2);  // the store and its lock file, no temporary left
}

}  // namespace
}  // namespace lumora::platform
