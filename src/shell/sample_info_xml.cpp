/*
 * Turns the list of sample records into a "report" XML text and back. One table of attribute names
 * and Medic_Info members drives both directions, so a field added to it is written and read alike;
 * only id_Test is handled apart. The reader fills a separate list and moves it over the caller's
 * at the end, so a parse error leaves that list as it was.
 */
#include "shell/sample_info_xml.h"

#include <charconv>

#include "platform/codepage.h"
#include "platform/xml.h"

namespace lumora {

namespace {

struct Field {
    const char* Name;
    std::string Medic_Info::*Member;
};

// Text fields in the order the attributes are read (name first).
constexpr Field kReadFields[] = {
    {"name", &Medic_Info::name},
    {"display_name", &Medic_Info::display_name},
    {"patient", &Medic_Info::patient},
    {"sex", &Medic_Info::sex},
    {"age", &Medic_Info::age},
    {"organization", &Medic_Info::organization},
    {"physician", &Medic_Info::physician},
    {"note", &Medic_Info::note},
    {"date", &Medic_Info::date},
    {"Results_Analysis", &Medic_Info::Results_Analysis},
    {"Results_Analysis_User", &Medic_Info::Results_Analysis_User},
};

}  // namespace

std::string WriteSampleInfoXml(const MedicInfoList& list) {
    platform::XmlDocument doc = platform::XmlDocument::Create("report");
    for (const Medic_Info& m : list) {
        platform::XmlElement sample = doc.Root().Add("sample");
        sample.SetAttribute("id_Test", std::to_string(m.id_Test));
        for (const Field& f : kReadFields) sample.SetAttribute(f.Name, m.*(f.Member));
    }
    // Serialised as windows-1251 and then converted, so the caller gets UTF-8, the encoding the
    // reader asks for.
    return platform::Cp1251ToUtf8(doc.Serialize("windows-1251", false));
}

void ReadSampleInfoXml(std::string_view text, MedicInfoList& list, int countTest) {
    platform::XmlReadOptions options;
    options.Encoding = "UTF-8";
    const platform::XmlDocument doc = platform::XmlDocument::Parse(text, options);
    MedicInfoList read;
    const std::vector<platform::XmlElement> samples = doc.Root().Elements("sample");
    for (const platform::XmlElement& sample : samples) {
        Medic_Info m;
        for (const Field& f : kReadFields) {
            if (const auto value = sample.Attribute(f.Name)) m.*(f.Member) = *value;
            // The number is read right after the name, the first table entry, so that the error
            // below can quote the sample's name.
            if (f.Member != &Medic_Info::name) continue;
            if (const auto id = sample.Attribute("id_Test")) {
                const char* end = id->data() + id->size();
                const auto [at, ec] = std::from_chars(id->data(), end, m.id_Test);
                // The whole attribute must be a number: "12" passes, while "12a", " 12" and an
                // empty text throw.
                if (ec != std::errc() || at != end)
                    throw platform::XmlError("the sample \"" + m.name + "\" has the test number \"" + *id + "\"");
            }
        }
        // With countTest 96, the numbers 0 to 95 are kept; 96 becomes -1 and loses its results,
        // but the other fields stay.
        if (m.id_Test < 0 || m.id_Test >= countTest) {
            m.id_Test = -1;
            m.Results_Analysis.clear();
            m.Results_Analysis_User.clear();
        }
        read.push_back(std::move(m));
    }
    // A report without samples leaves the caller's list unchanged instead of emptying it.
    if (samples.empty()) return;
    list = std::move(read);
}

}  // namespace lumora
