// The fetal RhD and fetal sex packages: channel verdicts at their limits, the controls, the
// conclusions of every verdict pattern, and the pages with their labels and records.
#include <gtest/gtest.h>

#include "interpretation/fetal_packages.h"
#include "page_fixture.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

// A bare input for the text functions: the two words a conclusion can borrow, and the language. In
// these tests 1 yields English conclusions and 0 Russian ones.
ResultTableInput Words(int idLang = 1) {
    ResultTableInput frame;
    frame.Texts.Invalid = "INVALID";
    frame.Texts.Unknown = "undetermined";
    frame.IdLang = idLang;
    return frame;
}

// A patient's Fam or Rox is judged in steps: Hex has to be at most 32.0, then a cycle past 35.0 is
// negative, then cycle minus Hex is graded. 30.0 - 28.0 = 2.0 reaches the upper border and is "+",
// 29.0 - 28.0 = 1.0 still sits on the lower border and is "#", and 1.5 between them is "?".
TEST(RhdTexts, ChannelVerdictsAtTheirLimits) {
    const std::array<double, 5> P{35.0, 32.0, 35.0, 2.0, 1.0};
    struct Case {
        const char* Label;
        int Channel;
        double Hex;
        double Ct;
        const char* Difference;
        const char* Verdict;
    };
    for (const Case c : {Case{"Pat RhD ", 1, 0, 32.0, "", "+"}, Case{"Pat RhD ", 1, 0, 32.1, "", "invalid"},
                         Case{"Pat RhD ", 1, 0, -1.0, "", "invalid"}, Case{"Pat RhD ", 0, 28.0, 30.0, "2.0", "+"},
                         Case{"Pat RhD ", 2, 28.0, 29.0, "1.0", "#"}, Case{"Pat RhD ", 0, 28.0, 29.5, "1.5", "?"},
                         Case{"Pat RhD ", 0, 28.0, 35.1, "-", "-"}, Case{"Pat RhD ", 0, 28.0, -1.0, "-", "-"},
                         Case{"Pat RhD ", 0, 32.1, 30.0, "-", "invalid"}, Case{"Pat RhD ", 0, -1.0, 30.0, "-", "invalid"},
                         Case{"Pat RhD ", 3, 28.0, 30.0, "", ""}, Case{"K+ RhD ", 0, 28.0, 35.0, "", "+"},
                         Case{"K+ RhD ", 0, 28.0, 35.1, "", "invalid"}, Case{"Pat C+kit ", 0, 28.0, -1.0, "", "invalid"},
                         Case{"К- RhD ", 0, 28.0, -1.0, "", "-"}, Case{"К- RhD ", 1, 28.0, 28.0, "", "invalid"}}) {
        // Both outputs start as "x", so a case that expects empty text, such as channel 3, also
        // proves that the function overwrites what the caller passed in.
        std::string difference = "x";
        std::string verdict = "x";
        RhdChannelVerdict(P, c.Channel, c.Label, c.Hex, c.Ct, difference, verdict);
        EXPECT_EQ(difference, c.Difference) << c.Label << c.Channel << " " << c.Ct;
        EXPECT_EQ(verdict, c.Verdict) << c.Label << c.Channel << " " << c.Ct;
    }
}

// Puts a tab after each letter, the last one included: "+-" becomes "+", tab, "-", tab. Longer
// words such as INVALID have to be joined on by the caller.
std::string Tabbed(const std::string& letters) {
    std::string text;
    for (char c : letters) text += std::string(1, c) + "\t";
    return text;
}

// The verdicts of a sample's tubes arrive as one list, three per tube in the order Fam, Hex, Rox,
// so the tube count tells how the list divides.
TEST(RhdTexts, ConclusionOfEveryPattern) {
    const ResultTableInput frame = Words();
    struct Case {
        std::string Verdicts;
        int Tubes;
        const char* Conclusion;
    };
    const std::string invalid3 = "INVALID\tINVALID\tINVALID\t";
    for (const Case& c : {Case{Tabbed("++++++"), 2, "Fetal@RHD@+"}, Case{Tabbed("-+--+-"), 2, "Fetal@RHD@-"},
                          Case{Tabbed("++--++"), 2, "Fetal@RHD@+"}, Case{Tabbed("#+##+#"), 2, "Fetal@RHD@undetermined"},
                          Case{Tabbed("#+--+#"), 2, "Fetal@RHD@undetermined"}, Case{Tabbed("#+?#+?"), 2, "Fetal@RHD@undetermined"},
                          Case{Tabbed("?+##+#"), 2, "Fetal@RHD@undetermined"}, Case{Tabbed("?+++++"), 2, "Fetal@RHD@?"},
                          Case{Tabbed("+++") + invalid3, 2, "Fetal@RHD@INVALID"},
                          Case{"INVALID\t" + Tabbed("+++++"), 2, "Fetal@RHD@+"}, Case{Tabbed("+-+-+-"), 2, "Fetal@RHD@INVALID"},
                          Case{Tabbed("+++"), 1, "Fetal@RHD@+"}, Case{Tabbed("#+#"), 1, "Fetal@RHD@undetermined"},
                          Case{Tabbed("-+-"), 1, "Fetal@RHD@INVALID"}, Case{Tabbed("+++++++++"), 3, "Fetal@RHD@INVALID"},
                          Case{"\t\t", 2, ""}})
        EXPECT_EQ(RhdConclusion(frame, c.Verdicts, c.Tubes), c.Conclusion) << c.Verdicts;
    // The language also changes the word order. "@" separates the words here; the sample's stored
    // conclusion has spaces in its place.
    EXPECT_EQ(RhdConclusion(Words(0), Tabbed("++++++"), 2), "RHD@плода@+");
}

// Fam is "+" up to 35.0, "?" up to and including 38.0, and "-" beyond that or without a cycle. A
// Hex past 35.0 is invalid, never doubtful.
TEST(GenderTexts, ChannelVerdictsAndConclusions) {
    const std::array<double, 2> P{35.0, 38.0};
    struct Case {
        const char* Label;
        int Channel;
        double Ct;
        const char* Verdict;
    };
    for (const Case c : {Case{"Pat Sex ", 0, 35.0, "+"}, Case{"Pat Sex ", 0, 35.1, "?"}, Case{"Pat Sex ", 0, 38.0, "?"},
                         Case{"Pat Sex ", 0, 38.1, "-"}, Case{"Pat Sex ", 0, -1.0, "-"}, Case{"Pat Sex ", 1, 35.0, "+"},
                         Case{"Pat Sex ", 1, 35.1, "invalid"}, Case{"Pat Sex ", 1, -1.0, "invalid"}, Case{"Pat Sex ", 2, 30.0, ""},
                         Case{"K+ Sex ", 0, 44.0, "+"}, Case{"K+ Sex ", 1, -1.0, "invalid"}, Case{"K- Sex ", 0, 39.5, "-"},
                         Case{"K- Sex ", 0, 39.0, "invalid"}, Case{"K- Sex ", 0, 38.0, "invalid"}, Case{"K- Sex ", 0, -1.0, "-"}})
        EXPECT_EQ(GenderChannelVerdict(P, c.Channel, c.Label, 0.0, c.Ct), c.Verdict) << c.Label << c.Channel << " " << c.Ct;

    const ResultTableInput frame = Words();
    struct Conclusion {
        std::string Verdicts;
        int Tubes;
        const char* Text;
    };
    for (const Conclusion& c : {Conclusion{Tabbed("++"), 1, "Fetal@gender@-@male"}, Conclusion{Tabbed("-+"), 1, "Fetal@gender@-@female"},
                                Conclusion{Tabbed("?+"), 1, "Fetal@gender@-@?"}, Conclusion{Tabbed("++++"), 2, "Fetal@gender@-@male"},
                                Conclusion{Tabbed("-+-+"), 2, "Fetal@gender@-@female"}, Conclusion{Tabbed("?+?+"), 2, "Fetal@gender@-@?"},
                                Conclusion{Tabbed("?+++"), 2, "Fetal@gender@-@INVALID"},
                                Conclusion{Tabbed("+-+") + "INVALID\t", 2, "Fetal@gender@-@INVALID"},
                                Conclusion{Tabbed("+-"), 1, "Fetal@gender@-@INVALID"}, Conclusion{Tabbed("++"), 2, "Fetal@gender@-@INVALID"}})
        EXPECT_EQ(GenderConclusion(frame, c.Verdicts, c.Tubes), c.Text) << c.Verdicts;
    EXPECT_EQ(GenderConclusion(Words(0), Tabbed("-+"), 1), "Пол@плода@-@женский");
}

class FetalPages : public test::PageFixture {
protected:
    // Tubes 0 to 3 form three RhD samples and tube 4 a fetal sex sample, so each page has rows of
    // its own and rows to hide. The base SetUp runs first because the rest writes into the frame
    // and tests it prepares.
    void SetUp() override {
        PageFixture::SetUp();
        count = 2;
        TEST_INFO& rhd = Test();
        rhd.Name_Test = "RhD test";
        rhd.Type_Analysis = TestKind::Rhd;
        // One line per tube position within a sample, one name per dye. The second patient tube
        // takes the second line; each control is the first tube of its sample and takes the first.
        rhd.Rhd.Tube_Names = "Fam;Hex;Rox\r\nFam2;Hex2;Rox2\r\n";
        rhd.Rhd.RHD_Borders = {35.0, 32.0, 35.0, 2.0, 1.0};
        TEST_INFO& sex = Test(1);
        sex.Name_Test = "Sex test";
        sex.Type_Analysis = TestKind::Gender;
        sex.Gender.Tube_Names = "-;Hex\r\n";
        sex.Gender.Gender_Borders = {35.0, 38.0};
        input.Texts.Unknown = "undetermined";
        input.IdLang = 1;
        // Sets the Fam, Hex and Rox cycles of one tube; -1.0 means that the curve gave none.
        const auto set = [&](int tube, double fam, double hex, double rox) {
            frame->ConcValue[Cell(0, tube)] = fam;
            frame->ConcValue[Cell(1, tube)] = hex;
            frame->ConcValue[Cell(2, tube)] = rox;
        };
        set(0, 30.0, 28.0, 30.0);
        set(1, 30.0, 28.0, 30.0);
        set(2, 30.0, 28.0, 30.0);
        set(3, -1.0, 28.0, -1.0);
        set(4, 30.0, 28.0, -1.0);
        frame->TubeName[2] = "K+";
        frame->TubeName[3] = "K- neg";
        frame->TubeTest[4] = 1;
        // A1 to A4 are tubes 0 to 3 and B1 is tube 4. Grid rows are one higher, because row 0 is
        // the heading.
        SetGroups({{"A1,A2", "Pat"}, {"A3", "K+"}, {"A4", "K- neg"}, {"B1", "Fetus"}});
    }
};

TEST_F(FetalPages, RhdRowsControlsAndConclusions) {
    Fill(15);
    EXPECT_EQ(result.Cell(1, 1), "Fam\tHex\tRox");
    EXPECT_EQ(result.Cell(2, 1), "30.0\t28.0\t30.0");
    // 30.0 - 28.0 = 2.0 for Fam and for Rox. The Hex place stays empty but keeps its tab, so the
    // columns still line up.
    EXPECT_EQ(result.Cell(3, 1), "2.0\t\t2.0");
    EXPECT_EQ(result.Cell(4, 1), "+\t+\t+");
    EXPECT_EQ(result.Cell(5, 1), "S1 RhD test Fetal@RHD@+");
    EXPECT_EQ(result.RowHeight(1), 3 * 17 + 30);
    EXPECT_EQ(result.Cell(1, 2), "Fam2\tHex2\tRox2");
    EXPECT_EQ(result.Cell(5, 2), "");
    EXPECT_EQ(records->SampleInfo[0].Conclusion, "Fetal RHD +");
    EXPECT_EQ(Record(0).Text1, "30.0\t28.0\t30.0");
    EXPECT_EQ(Record(0).Text2, "Fam\tHex\tRox");
    EXPECT_EQ(Record(0).Text3, "2.0\t\t2.0");
    EXPECT_EQ(Record(0).Text4, "+\t+\t+");
    // The controls: verdicts checked, no conclusion.
    EXPECT_EQ(records->SampleInfo[1].ResultText, "+\t+\t+");
    // The caption ends in a space because the conclusion that would follow the test name is empty
    // for a control.
    EXPECT_EQ(result.Cell(5, 3), "K+ RhD test ");
    EXPECT_EQ(records->SampleInfo[1].Conclusion, "");
    EXPECT_EQ(records->SampleInfo[2].ResultText, "INVALID\tINVALID\tINVALID");  // its Hex rose
    EXPECT_EQ(result.Cell(4, 4), "INVALID\tINVALID\tINVALID");
    EXPECT_EQ(result.RowHeight(5), kHiddenRowHeight);  // the other family's sample

    // The second tube without its internal control: three invalid words, an invalid sample.
    frame->ConcValue[Cell(1, 1)] = -1.0;
    Fill(15);
    // The middle case of the function itself would allow one invalid verdict, but a missing Hex
    // invalidates all three places of the tube.
    EXPECT_EQ(result.Cell(4, 2), "INVALID\tINVALID\tINVALID");
    EXPECT_EQ(records->SampleInfo[0].Conclusion, "Fetal RHD INVALID");

    // On raw data no conclusion.
    input.CpCtMethodItem = 0;
    Fill(15);
    EXPECT_EQ(result.Cell(5, 1), "S1 RhD test ");
    EXPECT_EQ(records->SampleInfo[0].Conclusion, "");
}

// The control's cycles are unchanged and good, so the verdict comes from the number of names: two
// channels instead of three give three invalid words.
TEST_F(FetalPages, APositiveControlWithTwoChannelsIsInvalid) {
    Test().Rhd.Tube_Names = "Fam;Hex\r\n";
    Fill(15);
    EXPECT_EQ(records->SampleInfo[1].ResultText, "INVALID\tINVALID\tINVALID");
}

// Fam at 34.0 is within the 35.0 border and Hex rose, which reads as male.
TEST_F(FetalPages, FetalSexRowsAndConclusion) {
    frame->ConcValue[Cell(0, 4)] = 34.0;
    Test(1).Gender.Tube_Names = "Fam;Hex\r\n";
    Fill(16);
    EXPECT_EQ(result.Cell(1, 5), "Fam\tHex");
    EXPECT_EQ(result.Cell(2, 5), "34.0\t28.0");
    // This page has no differences, so the verdicts move up to column 3, where the RhD page shows
    // differences. The record still keeps them in Text4 and leaves Text3 empty.
    EXPECT_EQ(result.Cell(3, 5), "+\t+");
    EXPECT_EQ(result.Cell(4, 5), "");
    EXPECT_EQ(result.Cell(5, 5), "S5 Sex test Fetal@gender@-@male");
    EXPECT_EQ(Record(4).Text4, "+\t+");
    EXPECT_EQ(Record(4).Text3, "");
    EXPECT_EQ(records->SampleInfo[3].Conclusion, "Fetal gender - male");
    EXPECT_EQ(result.RowHeight(1), kHiddenRowHeight);
    // A Fam item "-" leaves the row beginning with a tab.
    Test(1).Gender.Tube_Names = "-;Hex\r\n";
    // The leading tab keeps Hex in the second place of both the names and the verdicts.
    Fill(16);
    EXPECT_EQ(result.Cell(1, 5), "\tHex");
    EXPECT_EQ(result.Cell(3, 5), "\t+");
    input.CpCtMethodItem = 0;
    Fill(16);
    EXPECT_EQ(result.Cell(5, 5), "S5 Sex test ");
    // Without a conclusion this package stores a single space, whereas the RhD package stores an
    // empty string.
    EXPECT_EQ(records->SampleInfo[3].Conclusion, " ");
}

}  // namespace
}  // namespace lumora
