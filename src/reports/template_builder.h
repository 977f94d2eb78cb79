// What the report templates built in code share: a memo written as one line of name, text,
// place, size, font height and look flags, and a page with its margins.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/report/report_model.h"

namespace lumora::report_template {

enum Look : unsigned {
    kBold = 1u << 0,
    kBoxed = 1u << 1,
    kCentred = 1u << 2,
    kRight = 1u << 3,
    kMiddle = 1u << 4,
    kBottomText = 1u << 5,
    kHidden = 1u << 6,
    kAutoWidth = 1u << 7,
    kNoWrap = 1u << 8,
    kJustify = 1u << 9,
    kHand = 1u << 10,
    kHtml = 1u << 11,
    kItalic = 1u << 12,
    kStretch = 1u << 13,
    kNoExpressions = 1u << 14,
};

struct MemoSpec {
    const char* Name;
    const char* Text;
    double Left, Top, Width, Height;
    double Px;            // font height in pixels (11 is 8 pt)
    unsigned Flags;
    std::uint32_t Fill;   // #RRGGBB; kNone for none (white is written as 0xFFFFFF)
};

inline constexpr std::uint32_t kNone = 0xFF000000u;

report::Memo& AddMemo(report::Band& band, const MemoSpec& spec, unsigned extra = 0);
void AddMemos(report::Band& band, std::initializer_list<MemoSpec> specs, unsigned extra = 0);

// A page with its margins in millimetres (A4 portrait).
report::Page& AddPage(report::Report& report, const char* name, double left, double right, double top, double bottom);

report::Shape& AddShape(report::Band& band, const char* name, double left, double top, double width, double height,
                        std::uint32_t fillRgb);
report::Line& AddLine(report::Band& band, const char* name, double left, double top, double width, double height);

}  // namespace lumora::report_template
