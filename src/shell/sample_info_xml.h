// The sample-information XML in which the patient records travel inside a result file: root
// "report", one "sample" element per record with the record's fields as attributes.
#pragma once

#include <string>
#include <string_view>

#include "shell/medic_info.h"

namespace lumora {

// WriteSampleInfoXml: the declaration (windows-1251, standalone) on its own line, then the
// document on one line, attributes id_Test, name, display_name, patient, sex, age,
// organization, physician, note, date, Results_Analysis, Results_Analysis_User, every one
// written. The text is the file's text read back into the program: characters code page 1251
// lacks stand as character references, so the file keeps them.
std::string WriteSampleInfoXml(const MedicInfoList& list);

// ReadSampleInfoXml: the "sample" elements of a text read from a file (already UTF-8, whatever
// its declaration says) appended as records to the list, which is emptied first when the text
// holds at least one. A record whose id_Test names no test (below 0, not below countTest)
// loses both result texts and gets -1. Throws platform::XmlError (the text's line and reason)
// when the text is not well-formed or an id_Test is not a whole number; the list is then
// unchanged.
void ReadSampleInfoXml(std::string_view text, MedicInfoList& list, int countTest);

}  // namespace lumora
