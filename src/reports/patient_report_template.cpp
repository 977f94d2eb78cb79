/*
 * Builds the parts of a report template that the assay families share: the page with its datasets
 * and master band, the patient block inside that band, and the footer with the conclusion and
 * signature lines. AddFamilyPage comes first and calls AddPatientHeader itself; the page it
 * returns is what AddFamilyFooter then extends. Most memos hold bracketed variables instead of
 * values, so one template serves every sample.
 */
#include "reports/patient_report.h"
#include "reports/template_builder.h"

#include <string_view>

namespace lumora {

using namespace report;
using namespace report_template;

void AddPatientHeader(Band& b, const PatientHeaderLayout& l) {
    struct Field {
        const char* Label;
        const char* LabelText;
        const char* Value;
        const char* Variable;
    };
    const Field fields[] = {{"Memo4", "Дата", "Memo_date", "[date_]"},
                            {"Memo16", "[N_ Пробирки]", "Memo_number", "[number_tube]"},
                            {"Memo5", "Ф.И.О. пациента", "Memo_fio", "[fio]"},
                            {l.SexLabel, "Пол", "Memo_sex", "[sex]"},
                            {"Memo6", "Возраст", "Memo_age", "[age]"},
                            {"Memo7", "Организация", "Memo_organization", "[organization]"},
                            {"Memo8", "Врач", "Memo_physician", "[physician]"},
                            {"Memo9", "Примечание", "Memo_note", "[note]"}};
    // Eight rows of 14 take 112 in height: from the default FirstTop of 92 they end at 204, clear
    // of the identifier at 218. Another field or a taller row uses up that gap.
    double top = l.FirstTop;
    for (const Field& f : fields) {
        AddMemo(b, {f.Label, f.LabelText, l.LabelLeft, top, l.LabelWidth, 14, 11, kBold | kNoWrap, kNone});
        Memo& value = AddMemo(b, {f.Value, f.Variable, l.ValueLeft, top, l.ValueWidth, 14, 11, kNoWrap, kNone});
        // The patient values are the right-click target of the information dialog; not the sex.
        if (std::string_view(f.Value) != "Memo_sex") value.Tag = 100;
        top += 14;
    }
    AddMemo(b, {"Memo2", "[Identifier]", l.LabelLeft, l.IdentifierTop, 300, 16, 11, kBold | kNoWrap, kNone});
    AddMemo(b, {"Memo1", "[INFOLAB]", l.LabLeft, l.LabTop, l.LabWidth, l.LabHeight, 11, 0, kNone});
    Picture& logo = b.Add<Picture>("Picture_LOGO", l.LogoLeft, l.LogoTop, l.LogoWidth, l.LogoHeight);
    logo.Center = true;
}

// Changes vertical places only. The rows end at 62 + 112 = 174, and the identifier (184 + 16) and
// the laboratory text (112 + 88) both end at 200, inside the 204-high band.
PatientHeaderLayout CompactHeaderLayout() {
    PatientHeaderLayout layout;
    layout.FirstTop = 62;
    layout.IdentifierTop = 184;
    layout.LabTop = 112;
    layout.LogoTop = 44;
    return layout;
}

FamilyPage AddFamilyPage(Report& r, int samples, double masterHeight, const char* title, double titleLeft, bool commentLine,
                         const PatientHeaderLayout& layout) {
    FamilyPage f;
    // RecordAt finds the current sample through this dataset's name. RecNo gives 0 for an unknown
    // name, so renaming it only here would print the first record for each sample.
    UserDataSet& sampleSet = r.AddDataSet("frxUserDataSet_Sample", samples);
    f.Rows = &r.AddDataSet("frxUserDataSet_Count", 8);
    f.Page = &AddPage(r, "Page1", 10, 10, 10, 10);
    f.Master = &f.Page->AddBand(BandKind::MasterData, "MasterData1", masterHeight, &sampleSet);
    AddMemo(*f.Master, {"Memo_Research", title, titleLeft, 0, 486, 34, 13, kBold | kCentred | kMiddle, kNone});
    if (commentLine) AddMemo(*f.Master, {"Memo22", "[comment_research]", 304, 42, 104, 16, 11, kBold | kCentred | kAutoWidth, kNone});
    AddPatientHeader(*f.Master, layout);
    return f;
}

Band& AddFamilyFooter(Page& page, double height, double left, double conclusionWidth, double conclusionHeight, double signatureLeft,
                     bool handCursor, double conclusionTop) {
    // The conclusion's text starts 18 below its heading and the bottom lines at height - 24, so
    // they stay apart only while height is at least conclusionTop + conclusionHeight + 42.
    Band& footer = page.AddBand(BandKind::DetailData, "Footer1", height);
    AddMemos(footer, {{"Memo_ResultHeader", "[Conclusion]", left, conclusionTop, 200, 16, 11, kBold | kNoWrap, kNone},
                      {"Memo_ResultInfo", "[RESULT_ANALYSIS]", left, conclusionTop + 18, conclusionWidth, conclusionHeight, 11,
                       handCursor ? kHand : 0u, kNone}});
    Memo& performed = AddMemo(footer, {"Memo21", "[Executed]", left, height - 24, 250, 16, 11, kNoWrap, kNone});
    performed.Align = BandAlign::Bottom;
    Memo& signature = AddMemo(footer, {"Memo20", "[Signature]", signatureLeft, height - 24, 230, 16, 11, kNoWrap, kNone});
    signature.Align = BandAlign::Bottom;
    page.AddBand(BandKind::PageFooter, "PageFooter1", 32);
    return footer;
}

}  // namespace lumora
