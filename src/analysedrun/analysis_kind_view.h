// What an analysis kind makes of the analysis frame: the items of the kind list TypeANALYSIS
// (their kinds, which may be chosen, which show for the loaded run and how they read), the
// hidden page list Analysis_Pages, and what SetAnalysisByTestKind shows and hides for a kind
// (panels, result pages, the method list, the tube-order rules). The window applies it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// True when a line of the run's kind list ("%x", or "%x %s" with the report-library method for
// kind 0x20000) is the kind (and, for 0x20000, the method name).
bool AnalysisKindListHas(const std::vector<std::string>& list, int kind, std::string_view method = {});

// Items of TypeANALYSIS that the item table describes (TypeItemCount); an item at this index
// or above is a report form of the outside report library.
inline constexpr int kTypeItemCount = 36;
// Height of an item shown in the open list; 0 hides it.
inline constexpr int kTypeItemHeight = 16;

// The kind of an item: the table's for 0-35 (0 on separators and on item 0), 0x20000 from 36 on;
// 0 for a negative index.
int TypeItemKind(int item);
// An item that may be applied: enabled in the table, or a report form (36 and above).
bool TypeItemSelectable(int item);
// TypeANALYSISMeasureItem: 0 or kTypeItemHeight. Separators show only at items 8 and 10,
// item 27 never; every other item shows when the run's kind list has its kind (for 0x20000 with
// the item's trimmed text as method name).
int TypeItemHeight(int item, const std::vector<std::string>& kindList, std::string_view itemText);

// How TypeANALYSISDrawItem writes an item. `dashFit` is how many '-' fill item 10's width;
// `reportFormNames` the lines "$name$:display text" of the report forms.
struct TypeItemLook {
    std::string Text;
    bool Italic = false;   // item 9, one point smaller
    bool Enabled = true;   // silver on the tool-tip colour when not
};
TypeItemLook TypeItemLookOf(int item, std::string_view itemText, const std::vector<std::string>& reportFormNames,
                            int dashFit);
// The display text of a report form ("$name$:text" lines); nothing when no line names it.
std::optional<std::string> ReportFormDisplayText(const std::vector<std::string>& reportFormNames, std::string_view name);

// Analysis_Pages: item i chooses page i except items 0, 1, 2 (pages 2, 0, 1); outside 0-20 page 0.
int PageOfAnalysisPagesItem(int item);
int AnalysisPagesItemOfPage(int page);

// The result pages of Page_Result that SetAnalysisByTestKind shows for a kind.
struct ResultPagesView {
    bool AddStandart = false;
    bool MutationTemperature = false;
    bool IcMelting = false;
    bool PrMelting = false;
    bool CpAllPage = false;
    bool Statistic = true;
    int ActivePage = 0;  // index of the page made current: 0 Ct_result, 6 CpALL_Page
};

// SetAnalysisByTestKind's choices for a kind.
struct KindView {
    int AnalysisPagesItem = 0;
    bool RelativePanelVisible = false;   // Panel_AdditionAnalysis: 0x10 and 0x20
    bool StandardCurveEnabled = false;   // StandartCurve_Button: 0x1 and 0x1000
    bool HideBaseLineAndNorm = false;    // 0x40 hides BaseLine_Button and ANorm_Button
    bool CpCaption = false;              // Ct_result captioned "Cp" (0x20000)
    ResultPagesView Pages;
    bool MeltingMethodList = false;      // three method items instead of four
    bool PackageOrder = false;           // protocol order, fixed; only the selected tubes
    bool CopyToColumnEnabled = false;
};
// `meltingView`: ShowMelting or CpAllMode is set; `boxAllChannel` the item of Box_AllChannel.
KindView KindViewOf(int kind, bool meltingView, int mcPointsCount, int boxAllChannel);
// The package kinds of the tube-order rules.
bool IsPackageAnalysisKind(int kind);

// The items of Cp_Ct_Method: the lines of the method text (raw data, separator, threshold Ct,
// geometric Cp), or on melting data its first two lines and "   dF/dT". Without a text the
// built-in lines.
std::vector<std::string> MethodListItems(bool meltingList, const std::string& analysisMethodText);
// The remembered method index in the new list (3 becomes 2 on a melting list).
int MethodIndexInList(int remembered, bool meltingList);

// The axis titles Method_AnalysisChange gives the chart for a page; the threshold line's state
// when the page sets one (pages 4 and 5 active, the melting views inactive).
struct PageAxisTitles {
    std::string Bottom;
    std::string Left;
    std::optional<bool> ThresholdActive;
};
struct AxisTitleTexts {
    std::string BottomAxis0 = "Номер цикла";
    std::string BottomAxis1 = "Температура";
    std::string LeftAxis0 = "Флуоресценция";
};
PageAxisTitles PageAxisTitlesOf(int page, bool showMelting, bool cpAllMode, int methodItem, bool negativeDerivative,
                                const AxisTitleTexts& texts);
// The left-axis title of the melting data for a method item.
std::string MeltingLeftTitle(int methodItem, bool negativeDerivative, const std::string& leftAxis0);

// Test_TypeCloseUp's choice of a TypeANALYSIS item for the kind of a chosen test: nothing when
// the item in force already shows the kind (and is not a report form) or no item has the kind.
struct TypeItemChoice {
    int Item = 0;
    // For a Cp_All test: the report library says whether its form works on melting data
    // (mc_cpall and method item 2) or not (pcr_cpall and item 3); nothing when not asked.
    std::optional<bool> CpAllMelting;
    // Any other kind while mc_cpall is ticked: back to pcr_cpall and method item 3.
    bool BackToPcr = false;
};
// `reportForms` is the main window's report-form text (first line "----------", then one form a
// line); `meltingForm` asks the report library whether a form works on melting data (nothing
// when the library cannot say).
std::optional<TypeItemChoice> TypeItemForTest(int testKind, const std::string& cpAllMethod, int currentItem,
                                              const std::string& reportForms, bool mcCpAllTicked,
                                              const std::function<std::optional<bool>(const std::string&)>& meltingForm);

// The integer a Test_Type item text starts with ("%d"); nothing when it does not start with one.
std::optional<int> LeadingInteger(std::string_view text);

}  // namespace lumora
