/*
 * Checks the XML form of the sample list by writing records, reading them back and feeding the
 * reader hand-made documents. The reader fills a list the caller already owns: samples found
 * replace its contents, while a document without samples or with an error leaves it as it was. The
 * last argument of the reader is the size of the test table, which decides whether a record keeps
 * its test number and results.
 */
#include "shell/sample_info_xml.h"

#include <gtest/gtest.h>

#include "platform/xml.h"

namespace lumora {
namespace {

Medic_Info Record(const std::string& name, int test) {
    Medic_Info m;
    m.name = name;
    m.id_Test = test;
    return m;
}

TEST(SampleInfoXml, RecordsTravelWhole) {
    Medic_Info full = Record("Проба 1", 2);
    full.date = "01.02.2024";
    full.display_name = "П-1";
    full.patient = "Иванов И.И.";
    full.age = "42";
    full.organization = "ГКБ №1";
    full.physician = "Петрова";
    full.note = "цена 5$ & \"срочно\" ≤";
    full.sex = "м";
    full.Results_Analysis = "ДНК обнаружена";
    full.Results_Analysis_User = "обнаружена";
    // The two short records carry the edge values: no test (-1), test 0 and an empty name must all
    // survive the round trip.
    const MedicInfoList list{full, Record("S2", -1), Record("", 0)};
    const std::string text = WriteSampleInfoXml(list);
    // Searching backwards from position 0 makes this a prefix check. The sign ≤ has no
    // windows-1251 code, so it is written as the numeric reference 8804.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"yes\"?>\n<report><sample id_Test=\"2\" "
                         "name=\"Проба 1\" display_name=\"П-1\" patient=\"Иванов И.И.\" sex=\"м\" age=\"42\" "
                         "organization=\"ГКБ №1\" physician=\"Петрова\" note=\"цена 5$ &amp; &quot;срочно&quot; &#8804;\" "
                         "date=\"01.02.2024\" Results_Analysis=\"ДНК обнаружена\" Results_Analysis_User=\"обнаружена\"/>",
                         0),
              0u)
        << text;
    // The old record must be gone after reading, which shows that the list is replaced and not
    // appended to.
    MedicInfoList back{Record("old", 0)};
    ReadSampleInfoXml(text, back, 3);
    EXPECT_EQ(back, list);
}

TEST(SampleInfoXml, AnEmptyListIsTheRootAlone) {
    const std::string text = WriteSampleInfoXml({});
    EXPECT_NE(text.find("<report/>"), std::string::npos) << text;
    MedicInfoList kept{Record("kept", 0)};
    ReadSampleInfoXml(text, kept, 3);
    ASSERT_EQ(kept.size(), 1u);
    ReadSampleInfoXml("<report><other name=\"x\"/></report>", kept, 3);
    EXPECT_EQ(kept.front().name, "kept");
}

TEST(SampleInfoXml, TestNumbersOutsideTheTableLoseTheResults) {
    struct Case {
        const char* id;
        int expected;
        bool results;
    };
    // With a table of 3 the valid numbers are 0 to 2, so 3 is the first one turned into -1. Both
    // result texts go with it, but the note stays.
    const Case cases[] = {{"2", 2, true}, {"3", -1, false}, {"-5", -1, false}, {"0", 0, true}};
    for (const Case& c : cases) {
        MedicInfoList list;
        ReadSampleInfoXml(std::string("<report><sample name=\"A\" id_Test=\"") + c.id +
                              "\" Results_Analysis=\"r\" Results_Analysis_User=\"u\" note=\"n\"/></report>",
                          list, 3);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].id_Test, c.expected) << c.id;
        EXPECT_EQ(list[0].Results_Analysis.empty(), !c.results) << c.id;
        EXPECT_EQ(list[0].Results_Analysis_User.empty(), !c.results) << c.id;
        EXPECT_EQ(list[0].note, "n");
    }
}

TEST(SampleInfoXml, MissingAttributesAndOtherElements) {
    MedicInfoList list;
    ReadSampleInfoXml("<report><sample name=\"only\"/><comment text=\"x\"/><sample patient=\"P\"/></report>", list, 3);
    ASSERT_EQ(list.size(), 2u);
    // A missing test number reads as -1, because 0 is a real test.
    EXPECT_EQ(list[0], Record("only", -1));
    EXPECT_EQ(list[1].patient, "P");
    EXPECT_EQ(list[1].id_Test, -1);
}

TEST(SampleInfoXml, BadTextChangesNothing) {
    // The first text breaks the XML nesting; the second is well formed, but 2x is not a whole
    // number.
    for (const char* text : {"<report><sample name=\"a\"></report>", "<report><sample name=\"a\" id_Test=\"2x\"/></report>"}) {
        MedicInfoList list{Record("kept", 0)};
        EXPECT_THROW(ReadSampleInfoXml(text, list, 3), platform::XmlError) << text;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].name, "kept");
    }
}

}  // namespace
}  // namespace lumora
