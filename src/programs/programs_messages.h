// The language texts the amplification programs show, each with its section owner, key and
// built-in Russian text, in one table the callers and the language-file checks share.
#pragma once

#include <vector>

namespace lumora {

struct ProgramsMessage {
    const char* Form;     // the section is Form + "_msg"
    const char* Key;
    const char* BuiltIn;  // nullptr: none, the text comes only from the language file
};

// Progress text of a program upload; the upload shows the built-in text in the Russian
// interface and the language text otherwise.
inline constexpr ProgramsMessage kBootCodeProgramMessage{"MainForm", "BootCodeProgram_str",
                                                         "Загрузка кода программы ..."};
// Where a program problem lies (%file% and %line% are filled in).
inline constexpr ProgramsMessage kProgramLineMessage{"Programs", "ProgramLine_str", "Файл %file%, строка %line%"};
inline constexpr ProgramsMessage kProgramTextLineMessage{"Programs", "ProgramTextLine_str", "Строка %line%"};
inline constexpr ProgramsMessage kProgramFileMessage{"Programs", "ProgramFile_str", "Файл %file%"};
// A program that no instrument can run: a block of too many levels, too many cycles, or a
// measurement count or duration too large.
inline constexpr ProgramsMessage kProgramRangeMessage{
    "Programs", "ProgramRange_str",
    "Программа не может быть выполнена: число уровней в блоке, число измерений, циклов или её длительность слишком велики."};

// Every text above and the explanation of every dT-normalisation decline (no built-in text).
const std::vector<ProgramsMessage>& ProgramsMessages();

}  // namespace lumora
