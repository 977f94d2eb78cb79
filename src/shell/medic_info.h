// The per-sample patient record that the result file, the reports, the XML protocol and the
// LIS export share, and the list of them that the main window keeps for the open run.
#pragma once

#include <string>
#include <vector>

namespace lumora {

// Field names are those of the sample-information XML attributes.
struct Medic_Info {
    std::string date;
    std::string display_name;
    std::string patient;
    std::string age;
    std::string organization;
    std::string physician;
    std::string note;
    std::string sex;
    std::string Results_Analysis;
    std::string Results_Analysis_User;
    // Sample name: ties the record to the protocol's samples.
    std::string name;
    // Index of the test in the test table; -1 when the record is bound to no one test.
    int id_Test = -1;

    bool operator==(const Medic_Info&) const = default;
};

// The list owns its records, in insertion order.
using MedicInfoList = std::vector<Medic_Info>;

}  // namespace lumora
