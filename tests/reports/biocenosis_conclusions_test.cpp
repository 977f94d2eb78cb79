// What the biocenosis report tells the patient, computed from the kits of a test file that the
// program's own reader loads (the female kit with its automatic report, the same kit without
// it, its screening variant and the male kit): the conclusions, the total mass the report
// raises, the bars it whitens, the relative values with their range marks and the order of the
// rows. The expected texts follow the kits' rules, put together from the language texts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "assay_fixture.h"
#include "reports/biocenosis_report.h"
#include "shell/text_lines.h"
#include "shell/well_names.h"
#include "testdefs/tests_file_reader.h"

namespace lumora {
namespace {

using Lg = std::map<std::string, double>;

constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kTube = 0x80FF00;  // the tubes' colour in the fixture

class FloraKits : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteFileBytes(f.Dir / "Test_INFO.ini", test::ReadFileBytes(LUMORA_FIXTURE("flora_kits.ini")));
        TestsFileContext context;
        context.ApplicationDir = f.Dir.Path();
        std::int32_t count = 0;
        const TestsFileReadResult read = ReadTestsFile(context, *f.Tests, count);
        ASSERT_FALSE(read.Failed) << read.Error;
        ASSERT_EQ(count, 4);
        f.CountTest = count;
    }

    int Kit(const std::string& name) const {
        for (int k = 0; k < f.CountTest; ++k)
            if ((*f.Tests)[k].Name_Test == name) return k;
        ADD_FAILURE() << "no kit " << name;
        return 0;
    }

    // One sample of the kit in the first tubes of the plate, each probe at the lg its group name
    // is given (the others without a value); the result page fills its records, then the report
    // is made.
    std::unique_ptr<BiocenoseReport> Report(const std::string& kit, const Lg& lg, const std::string& sample = "P") {
        const int k = Kit(kit);
        const TEST_INFO& test = (*f.Tests)[k];
        const std::vector<std::string> names = SplitLines(test.Names_Biocenose);
        AnalysisFrameData& frame = *f.Frame;
        frame.ConcValue.fill(-1.0);
        std::string wells;
        for (int h = 0; h < 8; ++h) {
            const auto t = static_cast<std::size_t>(h);
            const int word = h < 3 ? test.Index_Biocenose[t] : 0;
            frame.TubeTest[t] = word ? k : -1;
            frame.TubeUsed[t] = word ? 2 : 0;
            frame.TubeCode[t] = word;
            frame.TubeName[t] = sample;
            if (!word) continue;
            wells += (wells.empty() ? "" : ",") + WellName(h, {8, 2, 4});
            for (int c = 0; c < 4; ++c) {
                const int code = (word >> (8 * c)) & 0xFF;
                if (code == 0) continue;
                const auto value = lg.find(names[static_cast<std::size_t>(code - 1)]);
                if (value != lg.end()) frame.ConcValue[static_cast<std::size_t>(frame.Cell(c, h))] = value->second;
            }
        }
        f.SetGroups({{wells, sample}});
        f.FillRecords(10);
        return std::make_unique<BiocenoseReport>(f.Source());
    }

    static const Biocenose_Result& Only(const BiocenoseReport& r) {
        EXPECT_EQ(r.ResultCount(), 1);
        return r.BiocenoseResults.front();
    }

    static int RowOf(const Biocenose_Result& r, const std::string& group) {
        for (int row = 0; row < r.Count; ++row)
            if (r.Group_Name[static_cast<std::size_t>(row)] == group) return row;
        return -1;
    }

    test::AssayFixture f;
};

// The sample's controls and total mass, with the probes of a case.
Lg With(Lg lg) {
    lg.insert({{"ОБМ", 7.0}, {"КВМ", 5.0}, {"ВК", 4.0}});
    return lg;
}

struct Conclusion {
    const char* Name;
    Lg Values;
    // The conclusion, made of language texts (a key in braces) and fixed parts.
    std::vector<std::string> Parts;
    bool ShowValues;
};

// The parts joined, each "{key}" in them replaced by the report's text of that key.
std::string Compose(const BiocenoseReport& r, const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) {
        for (std::size_t at = 0; at < p.size();) {
            const std::size_t open = p.find('{', at);
            const std::size_t close = open == std::string::npos ? std::string::npos : p.find('}', open);
            if (close == std::string::npos) {
                text += p.substr(at);
                break;
            }
            const std::string& key = r.Text(p.substr(open + 1, close - open - 1));
            EXPECT_FALSE(key.empty()) << p.substr(open, close - open + 1);
            text += p.substr(at, open - at) + key;
            at = close + 1;
        }
    }
    return text;
}

TEST_F(FloraKits, TheFemaleKitConcludesByTheShareOfItsNormalFloraAndTheKindOfTheOthers) {
    const std::string pathogens = "{patogen_result_str} Trichomonas vaginalis.\r\n";
    const Conclusion cases[] = {
        {"lactobacilli alone", With({{"Lactobacillus_spp.", 7.0}}), {"{abs_normocenoz_str}"}, true},
        // The sampling control exactly at its border passes.
        {"sampling control at lg 4", With({{"КВМ", 4.0}, {"Lactobacillus_spp.", 7.0}}), {"{abs_normocenoz_str}"}, true},
        {"anaerobes of a tenth", With({{"Lactobacillus_spp.", 7.0}, {"Gardnerella_vaginalis", 6.1}}), {"{normocenoz_str}"}, true},
        {"mycoplasmas above lg 4", With({{"Lactobacillus_spp.", 7.0}, {"Mycoplasma_hominis", 4.5}}), {"{con_normocenoz_str}"}, true},
        {"yeast above lg 4", With({{"Lactobacillus_spp.", 7.0}, {"Candida_spp.", 4.5}}),
         {"{con_normocenoz_str}", "  ", "{MUSHROOM_normocenoz_str}"}, true},
        {"a pathogen", With({{"Lactobacillus_spp.", 7.0}, {"Trichomonas_vaginalis", 3.0}}),
         {pathogens, "{PATOGEN_normocenoz_str}"}, true},
        {"moderate, anaerobic", With({{"ОБМ", 7.2}, {"Lactobacillus_spp.", 7.0}, {"Gardnerella_vaginalis", 6.8}}),
         {"{moderate_str}", " ", "{disbioz0_str}"}, true},
        {"moderate, aerobic", With({{"ОБМ", 7.2}, {"Lactobacillus_spp.", 7.0}, {"Enterobacteriaceae", 6.8}}),
         {"{moderate_str}", " ", "{disbioz1_str}"}, true},
        // Neither kind reaches a tenth and the facultative ones are not below the obligate ones.
        {"moderate by mycoplasmas", With({{"ОБМ", 7.3}, {"Lactobacillus_spp.", 7.0}, {"Mycoplasma_hominis", 7.0}}),
         {"{moderate_str}", " ", "{disbioz1_str}"}, true},
        {"marked, mixed", With({{"ОБМ", 7.3}, {"Lactobacillus_spp.", 6.0}, {"Enterobacteriaceae", 7.0}, {"Gardnerella_vaginalis", 7.0}}),
         {"{denominated_str}", " ", "{disbioz2_str}"}, true},
        // The groups sum below lg 5: the total mass is the reference.
        {"small groups", With({{"ОБМ", 5.0}, {"Lactobacillus_spp.", 4.8}}), {"{moderate_str}", " ", "{disbioz1_str}"}, true},
        {"too little material", With({{"КВМ", 3.5}, {"Lactobacillus_spp.", 7.0}}), {"{attention0_str}"}, false},
        {"total mass below lg 5", With({{"ОБМ", 4.9}, {"Lactobacillus_spp.", 4.8}}), {"{attention1_str}"}, false},
        {"internal control failed", {{"Mycoplasma_hominis", 5.0}}, {"{marsilo_result_0_str}"}, true},
        // The groups do not add up to the total mass: only the warning.
        {"groups against the total", With({{"ОБМ", 8.0}, {"Lactobacillus_spp.", 7.0}}), {"{attention4_str}"}, true},
        {"pathogen, groups against the total", With({{"ОБМ", 8.0}, {"Lactobacillus_spp.", 7.0}, {"Trichomonas_vaginalis", 3.0}}),
         {pathogens, "\r\n", "{attention4_str}"}, true},
    };
    for (const Conclusion& c : cases) {
        const auto report = Report("Velorin 16", c.Values);
        const Biocenose_Result& r = Only(*report);
        EXPECT_EQ(r.Info.Results_Analysis, Compose(*report, c.Parts)) << c.Name;
        EXPECT_EQ(r.Info.Results_Analysis_User, r.Info.Results_Analysis) << c.Name;
        EXPECT_EQ(r.Show_Values, c.ShowValues) << c.Name;
    }
    // Without the automatic report the kit concludes nothing.
    const auto manual = Report("Velorin 16 manual", With({{"Lactobacillus_spp.", 7.0}}));
    EXPECT_EQ(Only(*manual).Info.Results_Analysis, "");
}

TEST_F(FloraKits, TheScreeningKitNamesItsPathogensAndYeastInItsOwnTexts) {
    const Conclusion cases[] = {
        {"lactobacilli alone", With({{"Lactobacillus_spp.", 7.0}}), {"{velr_screen1_str}"}, true},
        {"mycoplasmas above lg 4", With({{"Lactobacillus_spp.", 7.0}, {"Mycoplasma_hominis", 4.5}}), {"{velr_screen2_str}"}, true},
        {"yeast above lg 4", With({{"Lactobacillus_spp.", 7.0}, {"Candida_spp.", 4.5}}),
         {"{patogen_result_str}", " Candida spp. ", "{velr_screen2_str}"}, true},
        // The text carries the pathogen: the pathogen line of the standard kit is left out.
        {"a pathogen", With({{"Lactobacillus_spp.", 7.0}, {"Trichomonas_vaginalis", 3.0}}),
         {"{patogen_result_str}", " Trichomonas vaginalis. ", "{PATOGEN_normocenoz_str}"}, true},
        {"moderate, pathogen and yeast",
         With({{"ОБМ", 7.2}, {"Lactobacillus_spp.", 7.0}, {"Candida_spp.", 4.5}, {"Trichomonas_vaginalis", 3.0}}),
         {"{patogen_result_str}", " Trichomonas vaginalis, Candida spp. ", "{velr_screen3_str}"}, true},
        {"marked", With({{"Lactobacillus_spp.", 6.0}}), {"{velr_screen4_str}"}, true},
        {"marked, no lactobacilli", With({}), {"{velr_screen5_str}"}, true},
        // Two yeasts of lg 3 sum above 4 while neither is above it: no text of the kit fits.
        {"two small yeasts", With({{"Lactobacillus_spp.", 7.0}, {"Candida_spp.", 3.0}, {"Candida_albicans", 3.0}}), {}, true},
        // Nothing concluded and the lactobacilli far above the total mass: the warning.
        {"two small yeasts, groups above the total",
         With({{"Lactobacillus_spp.", 7.5}, {"Candida_spp.", 3.0}, {"Candida_albicans", 3.0}}), {"{attention4_str}"}, true},
    };
    for (const Conclusion& c : cases) {
        const auto report = Report("Velorin Screen", c.Values);
        EXPECT_EQ(Only(*report).Info.Results_Analysis, Compose(*report, c.Parts)) << c.Name;
    }
}

TEST_F(FloraKits, TheTotalMassRisesToTheGroupsAndBarsOfOtherConclusionsTurnWhite) {
    struct Case {
        const char* Name;
        Lg Values;
        double Total;           // the total mass the report shows
        std::int32_t Normoflora;  // the bar of the lactobacilli
        std::int32_t Others;      // the bars of the mycoplasmas and the anaerobes
    };
    const Case cases[] = {
        {"lactobacilli 0.2 above", With({{"Lactobacillus_spp.", 7.2}, {"Mycoplasma_hominis", 3.0}}), 7.2, kWhite, kTube},
        {"lactobacilli 0.35 above", With({{"Lactobacillus_spp.", 7.35}, {"Mycoplasma_hominis", 3.0}}), 7.3, kWhite, kTube},
        {"normocenosis", With({{"Lactobacillus_spp.", 7.0}, {"Gardnerella_vaginalis", 6.1}}), 7.0, kTube, kTube},
        {"dysbiosis", With({{"ОБМ", 7.2}, {"Lactobacillus_spp.", 7.0}, {"Gardnerella_vaginalis", 6.8}}), 7.2, kWhite, kTube},
        {"too little material", With({{"КВМ", 3.5}, {"Lactobacillus_spp.", 7.2}, {"Gardnerella_vaginalis", 5.0}}), 7.0, kWhite, kWhite},
        {"groups against the total", With({{"ОБМ", 8.0}, {"Lactobacillus_spp.", 7.0}, {"Gardnerella_vaginalis", 5.0}}), 8.0, kWhite,
         kWhite},
    };
    for (const Case& c : cases) {
        const auto report = Report("Velorin 16", c.Values);
        const Biocenose_Result& r = Only(*report);
        ASSERT_EQ(r.Total_Row, 0) << c.Name;
        EXPECT_NEAR(r.Lg_Total, c.Total, 1e-9) << c.Name;
        EXPECT_NEAR(r.Lg[0], c.Total, 1e-9) << c.Name;
        EXPECT_EQ(r.Bar_Color[0], kTube) << c.Name;
        EXPECT_EQ(r.Bar_Color[static_cast<std::size_t>(r.Normoflora_Row)], c.Normoflora) << c.Name;
        for (const char* group : {"Mycoplasma_hominis", "Gardnerella_vaginalis", "Enterobacteriaceae"})
            EXPECT_EQ(r.Bar_Color[static_cast<std::size_t>(RowOf(r, group))], c.Others) << c.Name << " " << group;
        // Pathogens and yeasts keep their bars.
        EXPECT_EQ(r.Bar_Color[static_cast<std::size_t>(RowOf(r, "Candida_spp."))], kTube) << c.Name;
        EXPECT_EQ(r.Bar_Color[static_cast<std::size_t>(RowOf(r, "Trichomonas_vaginalis"))], kTube) << c.Name;
    }
}

TEST_F(FloraKits, RelativeValuesAndRangeMarksOfEachKindOfRow) {
    struct Row {
        const char* Group;
        const char* Relative;
        std::int32_t Mark;
        bool NoBar;
    };
    const Lg values = With({{"Lactobacillus_spp.", 6.5},
                            {"Gardnerella_vaginalis", 4.0},
                            {"Enterobacteriaceae", 5.2},
                            {"Atopobium_vaginae", 6.8},
                            {"Mycoplasma_hominis", 5.5},
                            {"Trichomonas_vaginalis", 3.0}});
    // Against the total mass lg 7 (the kit without the automatic report); the borders of every
    // comment are -2, -1, -0.5 (relative) and 5, 6 (absolute), the colours 0xA0 + their number.
    const Row rows[] = {
        {"Lactobacillus_spp.", "-0.5 (27-36%)", 0xA2, false},
        {"Gardnerella_vaginalis", "-3.0 (<0.1%)", 0xA0, false},
        {"Enterobacteriaceae", "-1.8 (1.3-1.8%)", 0xA1, false},
        {"Atopobium_vaginae", "-0.2 (54-73%)", 0xA3, false},
        {"Mycoplasma_hominis", "", 0xA8, false},    // absolute: between 5 and 6
        {"Trichomonas_vaginalis", "", 0xAD, false},  // qualitative
        {"Candida_spp.", "", kWhite, true},          // not detected
    };
    const auto report = Report("Velorin 16 manual", values);
    const Biocenose_Result& r = Only(*report);
    for (const Row& row : rows) {
        const int at = RowOf(r, row.Group);
        ASSERT_GE(at, 0) << row.Group;
        const auto s = static_cast<std::size_t>(at);
        EXPECT_EQ(r.Relative_Text[s], row.Relative) << row.Group;
        EXPECT_EQ(r.Mark_Color[s], row.Mark) << row.Group;
        EXPECT_EQ(r.No_Bar[s] != 0, row.NoBar) << row.Group;
    }
    EXPECT_EQ(r.Mark_Color[0], kWhite);

    struct Case {
        const char* Name;
        const char* Kit;
        Lg Values;
        const char* Lactobacilli;  // its relative value
        std::int32_t TotalMark;
    };
    const Case cases[] = {
        // Above the total the share stops at 100 %.
        {"above the total", "Velorin 16 manual", With({{"Lactobacillus_spp.", 7.5}}), "0.5 (85-100%)", kWhite},
        {"total below lg 5", "Velorin 16 manual", With({{"ОБМ", 4.5}, {"Lactobacillus_spp.", 4.0}}), "-0.5 (27-36%)", 0x0000FF},
        // With the automatic report the groups' sum (lg 6.8) is the reference.
        {"against the groups", "Velorin 16", With({{"Lactobacillus_spp.", 6.5}, {"Gardnerella_vaginalis", 6.5}}), "-0.3 (42-57%)",
         kWhite},
        {"against the total", "Velorin 16 manual", With({{"Lactobacillus_spp.", 6.5}, {"Gardnerella_vaginalis", 6.5}}),
         "-0.5 (27-36%)", kWhite},
        // A value at its detection threshold is not detected.
        {"at the threshold", "Velorin 16 manual", With({{"Lactobacillus_spp.", 7.0}, {"Atopobium_vaginae", 3.0}}), "0.0 (85-100%)",
         kWhite},
    };
    for (const Case& c : cases) {
        const auto other = Report(c.Kit, c.Values);
        const Biocenose_Result& o = Only(*other);
        EXPECT_EQ(o.Relative_Text[static_cast<std::size_t>(RowOf(o, "Lactobacillus_spp."))], c.Lactobacilli) << c.Name;
        EXPECT_EQ(o.Mark_Color[0], c.TotalMark) << c.Name;
    }
    const auto threshold = Report("Velorin 16 manual", With({{"Lactobacillus_spp.", 7.0}, {"Atopobium_vaginae", 3.0}}));
    const Biocenose_Result& t = Only(*threshold);
    EXPECT_EQ(t.Lg[static_cast<std::size_t>(RowOf(t, "Atopobium_vaginae"))], 0.0);
    EXPECT_TRUE(t.No_Bar[static_cast<std::size_t>(RowOf(t, "Atopobium_vaginae"))]);
}

TEST_F(FloraKits, RowsFollowTheTotalTheNormalFloraAndTheCommentLines) {
    const auto female = Report("Velorin 16", With({{"Lactobacillus_spp.", 7.0}}));
    const Biocenose_Result& r = Only(*female);
    std::vector<std::string> groups;
    for (int row = 0; row < r.Count; ++row) groups.push_back(r.Group_Name[static_cast<std::size_t>(row)]);
    // The controls and the blank probe are hidden and take no row.
    EXPECT_EQ(groups, (std::vector<std::string>{female->Text("New_Bacterial_DNA_Name_str"), "Lactobacillus_spp.", "Trichomonas_vaginalis",
                                                "Candida_spp.", "Candida_albicans", "Mycoplasma_hominis", "Enterobacteriaceae",
                                                "Gardnerella_vaginalis", "Atopobium_vaginae"}));
    EXPECT_EQ(r.Total_Row, 0);
    EXPECT_EQ(r.Normoflora_Row, 1);

    // The male kit: its summary rows follow their comment's rows; the lactobacilli, without a
    // comment, take no row; the kit's old comment names are replaced.
    const auto male = Report("Marsilo", With({{"Streptococcus_spp.", 5.0}, {"Staphylococcus_spp.", 5.0}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 4.0}}));
    const Biocenose_Result& m = Only(*male);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 0; row < m.Count; ++row) rows.emplace_back(m.Group_Name[static_cast<std::size_t>(row)], m.Comment[static_cast<std::size_t>(row)]);
    const std::string normoflora = male->Text("marsilo_comments_10_str");
    const std::string aerobes = male->Text("marsilo_comments_0_str");
    const std::string anaerobes = male->Text("marsilo_comments_1_str");
    const std::string pathogens = male->Text("marsilo_comments_2_str");
    const std::string yeasts = male->Text("marsilo_comments_4_new_str");
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {male->Text("New_Bacterial_DNA_Name_str"), ""},
                        {"Streptococcus_spp.", normoflora},
                        {"Staphylococcus_spp.", normoflora},
                        {"Corynebacterium_spp.", normoflora},
                        {male->Text("marsilo_summ_0_str"), normoflora},
                        {"Enterobacteriaceae_spp._/_Enterococcus_spp.", aerobes},
                        {"Haemophilus_spp.", aerobes},
                        {male->Text("marsilo_summ_1_str"), aerobes},
                        {"Bacteroides_spp._/_Porphyromonas_spp._/_Prevotella_spp.", anaerobes},
                        {male->Text("marsilo_summ_2_str"), anaerobes},
                        {"Trichomonas_vaginalis", pathogens},
                        {"Candida_spp.", yeasts},
                    }));
    // A summary row holds the sum of its group.
    EXPECT_NEAR(m.Lg[4], std::log10(2e5), 1e-9);
}

TEST_F(FloraKits, TheMaleKitConcludesByItsRatioRules) {
    struct Case {
        const char* Name;
        Lg Values;
        std::vector<std::string> Parts;
        std::int32_t StaphMark, SummaryMark;
    };
    const std::string none = "{marsilo_patogen_none_str}\r\n{marsilo_yeast_none_str}\r\n";
    const std::string aerobesLead = " ({marsilo_0_str} {marsilo_2_str}).";
    constexpr std::int32_t red = 0x0000FF, green = 0x008000, yellow = 0x00FFFF;
    const auto male = [](Lg lg) {
        lg.insert({{"ОБМ", 6.0}, {"КВМ", 4.0}, {"ВК", 4.0}, {"Lactobacillus_spp.", 3.0}});
        return lg;
    };
    const Case cases[] = {
        // Normal flora 73 %, the others 3 %: streptococci and staphylococci both there.
        {"normal ratio", male({{"Streptococcus_spp.", 5.8}, {"Staphylococcus_spp.", 5.0}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 4.0},
                               {"Bacteroides_spp._/_Porphyromonas_spp._/_Prevotella_spp.", 4.0}}),
         {none, "{marsilo_result_23_str}"}, kWhite, green},
        {"staphylococci alone", male({{"Staphylococcus_spp.", 5.9}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 4.0}}),
         {none, "{marsilo_result_24_str}"}, red, red},
        {"staphylococci alone, a pathogen",
         male({{"Staphylococcus_spp.", 5.9}, {"Trichomonas_vaginalis", 3.0}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 4.0}}),
         {"{marsilo_detected_str}: Trichomonas vaginalis.\r\n{marsilo_yeast_none_str}\r\n", "{marsilo_result_24_1_str}"}, red, red},
        // The yeast line ends its name's own dot only once.
        {"staphylococci alone, yeast",
         male({{"Staphylococcus_spp.", 5.9}, {"Candida_spp.", 4.5}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 4.0}}),
         {"{marsilo_patogen_none_str}\r\n{marsilo_detected_str}: Candida spp.\r\n", "{marsilo_result_24_str}"}, red, red},
        // Normal flora 42 %, the others 23 % without one of them leading.
        {"normal flora lowered", male({{"Streptococcus_spp.", 5.5}, {"Staphylococcus_spp.", 5.0}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 5.0},
                                       {"Bacteroides_spp._/_Porphyromonas_spp._/_Prevotella_spp.", 4.5}}),
         {none, "{marsilo_result_37_str}", aerobesLead}, kWhite, yellow},
        {"normal flora 10 %", male({{"Streptococcus_spp.", 5.0}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 5.5}, {"Haemophilus_spp.", 5.0},
                                    {"Bacteroides_spp._/_Porphyromonas_spp._/_Prevotella_spp.", 5.3}}),
         {none, "{marsilo_result_41_str}", aerobesLead}, kWhite, red},
        // The anaerobes lead the others by more than twice: no lead is named.
        {"anaerobes leading", male({{"Streptococcus_spp.", 5.0}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 5.0},
                                    {"Bacteroides_spp._/_Porphyromonas_spp._/_Prevotella_spp.", 5.7}}),
         {none, "{marsilo_result_41_str}"}, kWhite, red},
        {"low mass", male({{"ОБМ", 5.0}, {"Streptococcus_spp.", 4.5}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 4.5}}),
         {none, "{marsilo_result_45_str}", aerobesLead}, kWhite, yellow},
        {"low mass and little material", male({{"ОБМ", 4.0}, {"КВМ", 2.5}, {"Streptococcus_spp.", 3.5}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 3.0}}),
         {"{marsilo_result_21_str}"}, kWhite, kWhite},
        {"low mass, enough material", male({{"ОБМ", 4.0}, {"КВМ", 3.5}, {"Streptococcus_spp.", 3.5}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 3.0}}),
         {none, "{marsilo_result_23_str}"}, kWhite, green},
        {"lactobacilli above a tenth", male({{"Lactobacillus_spp.", 5.5}, {"Streptococcus_spp.", 5.8}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 4.0}}),
         {none, "{marsilo_result_22_str}"}, kWhite, green},
        // A tube without any value: no result.
        {"a tube without a value", male({{"Streptococcus_spp.", 5.8}}), {"{marsilo_result_0_str}"}, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        const auto report = Report("Marsilo", c.Values);
        const Biocenose_Result& r = Only(*report);
        EXPECT_EQ(r.Info.Results_Analysis, Compose(*report, c.Parts)) << c.Name;
        EXPECT_EQ(r.Mark_Color[static_cast<std::size_t>(RowOf(r, "Staphylococcus_spp."))], c.StaphMark) << c.Name;
        EXPECT_EQ(r.Mark_Color[static_cast<std::size_t>(RowOf(r, report->Text("marsilo_summ_0_str")))], c.SummaryMark) << c.Name;
    }
    // A control sample is concluded by its name.
    const auto control = Report("Marsilo", male({{"Streptococcus_spp.", 5.8}, {"Enterobacteriaceae_spp._/_Enterococcus_spp.", 4.0}}), "К+");
    EXPECT_EQ(Only(*control).Info.Results_Analysis, "К+");
}

}  // namespace
}  // namespace lumora
