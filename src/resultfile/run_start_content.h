// What the header of a starting run's result file is written from: the next run's protocol
// arrays, the program chosen for the run, the protocol frame's texts, the program's default
// analysis preferences and the connected instrument's data.
#pragma once

#include <string>
#include <vector>

#include "protocol/run_arrays.h"
#include "resultfile/result_file_writer.h"

namespace lumora {

struct RunStartHeaderInput {
    std::string Date;  // " d.mm.yyyy, h:nn:ss"
    std::string PlateBarcode;
    std::string Operator;
    std::vector<std::string> Comments;
    std::vector<std::string> Program;
    std::string AdditionalStandards;  // the protocol frame's ProtocolFileName
    // The connected instrument.
    std::string Serial;
    std::vector<double> Calibration;  // channel x tube count + tube
    int FluorDeviceMask = 0;
    SpectralTableList SpectralTable;
    CrossTalkMatrixTable CrossTalkMatrix{};
    // The sample-information XML of the main window's patient records (WriteSampleInfoXml).
    std::string SampleInfoText;
};

// The content the run-start writer writes. A blank sample name becomes "-" in the arrays too.
ResultFileContent RunStartContent(const RunStartHeaderInput& input, ProtocolArrays& arrays, int deviceType);

// The whole header, up to and with the measurement heading, from the content and the test table.
std::string RunStartHeaderBytes(const ResultFileContent& content, int deviceType);
// The same content as a protocol template (the header writer's template form).
std::string RunStartTemplateBytes(const ResultFileContent& content, int deviceType);

}  // namespace lumora
