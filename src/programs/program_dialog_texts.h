// The language texts of the level dialogs and the template dialog, each with its form,
// key and built-in Russian text, in one table the dialogs and the language-file checks share.
#pragma once

#include <vector>

#include "programs/programs_messages.h"

namespace lumora {

// The form name is half of a text's identity: all four forms have a Form_Caption key, so the key
// alone cannot tell the captions apart.
inline constexpr const char* kGradientFormName = "Gradient_Form";
inline constexpr const char* kIncrementFormName = "Incr_Temperature";
inline constexpr const char* kMeltingFormName = "MC_Editor";
inline constexpr const char* kTemplateFormName = "Template_Form";

inline constexpr ProgramsMessage kGradientCaption{kGradientFormName, "Form_Caption", "Использование температурного перепада"};
inline constexpr ProgramsMessage kGradientHorizontalText{kGradientFormName, "HorLocate_str", "по горизонтали"};
inline constexpr ProgramsMessage kGradientVerticalText{kGradientFormName, "VertLocate_str", "по вертикали"};
inline constexpr ProgramsMessage kGradientStripText{kGradientFormName, "HorStrip_str", "стрип"};

inline constexpr ProgramsMessage kIncrementCaption{kIncrementFormName, "Form_Caption", "Использование инкремента"};
// In the key suffixes 0 stands for the time increment and 1 for the temperature increment, here
// and in the LeftAxis keys below.
inline constexpr ProgramsMessage kIncrementTimeName{kIncrementFormName, "NameLabel_0", "Инкремент по времени"};
inline constexpr ProgramsMessage kIncrementTempName{kIncrementFormName, "NameLabel_1", "Инкремент по температуре"};
inline constexpr ProgramsMessage kIncrementTimeAxis{kIncrementFormName, "LeftAxis_0", "Время, сек"};
inline constexpr ProgramsMessage kIncrementTempAxis{kIncrementFormName, "LeftAxis_1", "Температура"};
inline constexpr ProgramsMessage kIncrementSeconds{kIncrementFormName, "sec_str", "сек"};
inline constexpr ProgramsMessage kIncrementBottomAxis{kIncrementFormName, "BottomAxis", "Количество циклов"};
inline constexpr ProgramsMessage kIncrementEnd{kIncrementFormName, "T_end", "Ткон. ="};

// The one entry with a null built-in text. Code that reads the third field must test it before
// making a std::string of it, since building a string from a null pointer is undefined.
inline constexpr ProgramsMessage kMeltingCaption{kMeltingFormName, "Form_Caption", nullptr};  // design caption "MC_Editor"
inline constexpr ProgramsMessage kMeltingBottomAxis{kMeltingFormName, "BottomAxis_str", "Количество циклов"};
inline constexpr ProgramsMessage kMeltingWarning{kMeltingFormName, "warning_str",
                                                 "Температура вне диапазона 0 - 100 °C!"};

inline constexpr ProgramsMessage kTemplateCaption{kTemplateFormName, "Form_Caption", "Шаблон программы амплификации"};

// Returns the same list on every call, so a reference into it stays valid until static objects are
// destroyed at exit. The entries stand grouped by form, in declaration order.
const std::vector<ProgramsMessage>& ProgramDialogMessages();

}  // namespace lumora
