// The analysis-type choice of the test editor: the code of each combo item (the fixed items of
// the program-wide table, then the installed report forms, all of kind 0x20000), the item that
// shows a test, which items may be chosen and shown, the fallback of a refused choice, the
// CpAll choice, and the default tube kinds of an item.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testdefs/test_info.h"

namespace lumora {

// Fixed items of the analysis-type combos that come from the language file (0..31); the
// editor appends "----------" (32), "   SNP_4" (33) and the report-form lines (34 on).
inline constexpr int kLanguageAnalysisItems = 32;
inline constexpr int kFirstReportFormItem = 35;  // the first installed report form
inline constexpr int kSnp4Item = 33;
inline constexpr int kRelativeNormItem = 7;       // loads a 0x10000 test, drawn as item 27
inline constexpr int kRelativeNormShownItem = 27;
inline constexpr int kInitialLastAnalysisItem = 5;

// Code of item k: the fixed table's below 36, 0x20000 from 36 on.
int32_t AnalysisItemKind(int item);
// The fixed code of min(k, 35).
int32_t AnalysisItemFixedKind(int item);
// An item that may be chosen: any item from 36 on, a fixed one when it is enabled.
bool AnalysisItemChoosable(int item);
// The common start of every close-up: a refused item (-1, or a fixed item not enabled) falls
// back to the combo's last valid item.
int CloseUpItem(int item, int lastItem);
// The item that shows a test: the first fixed item of its kind; a CpAll test the line of
// ReportForms (from line 1 on) that names its CpALL_progMethod, as item 35 + j - 1. A kind
// the list does not hold has no item (-1): it is not shown as a report form it is not.
int AnalysisItemOfTest(const TEST_INFO& test, const std::vector<std::string>& reportFormLines);
// How a kind without an item is named where its item would stand: as the test file holds it.
std::string UnlistedKindText(int32_t kind);
// A close-up on the item that shows the test's own kind when that item cannot be chosen (the
// melting curve while an editor is open, a kind without an item) chose nothing: the test keeps
// its kind instead of taking the combo's last valid item.
bool CloseUpKeepsKind(int item, const TEST_INFO& test, const std::vector<std::string>& reportFormLines);
// Height of an item in the open list: 0 hides items 3, 6, 7, 8, 9, 11 and "HLA2".
int AnalysisItemHeight(int item, std::string_view text);
// The text an item is drawn with: item 7 takes item 27's; a report form's
// line takes its caption and version from ReportFormNames ("$name$:caption (v)") when it
// names the form.
std::string AnalysisItemDrawText(int item, const std::vector<std::string>& items, const std::string& reportFormNames);

// Kinds whose allele names are edited in the channel combos, and the melting variants.
bool IsPolymorphismKind(int32_t kind);  // 0x200, 0x300, 0x310, 0x500

// The CpAll page's close-up: CpALL_progMethod from the item (empty below 35), and for a
// report form Type_Pump 1, or 0x1100001 for a test named "HLA_B27".
void ApplyCpAllItem(TEST_INFO& test, int item, const std::string& itemText);

// Default tube kinds of an analysis-type item (bit k = item k of Box_TypePump): 13 for
// qualitative, relative and the polymorphism items, 15 for quantitative, HLA_DQx and QP;
// -1 for the items that have none.
int DefaultTubeKinds(int item);

}  // namespace lumora
