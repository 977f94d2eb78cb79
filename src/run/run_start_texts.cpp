/*
 * Hands out one fixed table of form and key pairs, by reference, to code that needs the run
 * start's language keys.
 */
#include "run/run_start_texts.h"

namespace lumora {

const std::vector<RunStartTextKey>& RunStartTextKeys() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<RunStartTextKey> keys = {
        {"MainForm", "ProtocolName_str"},     {"MainForm", "SaveDialog_flt_0"},     {"MainForm", "SaveDialog_ttl_0"},
        {"MainForm", "Write_DevProtocol_str"}, {"MainForm", "Read_DevProtocol_str"}, {nullptr, "CloseBlock_str"},
        {nullptr, "OpenBlock_str"},           {nullptr, "RaiseBlock_str"},          {nullptr, "LowerBlock_str"},
        {nullptr, "ErrorInit_str"},           {"MainForm", "NotRead_str"},          {"MainForm", "NotReadHeader_str"},
        {"MainForm", "NotReadPreferences_str"}, {"MainForm", "NotReadTubes_str"}, {"MainForm", "NotReadCodes_str"}};
    return keys;
}

}  // namespace lumora
