/*
 * Gathers the next run's protocol arrays and the caller's input into one ResultFileContent, then
 * turns that content into the bytes of a full header or of a template. RunStartContent comes
 * first, and its result can serve both forms. The test table, its count and the variant names are
 * not part of the content: they are read from the program's shared state when the bytes are built.
 */
#include "resultfile/run_start_content.h"

#include "platform/version_constants.h"
#include "protocol/tube_preferences.h"
#include "resultfile/load_procedure.h"
#include "shell/main_state.h"
#include "shell/text_lines.h"
#include "testdefs/test_info.h"

namespace lumora {

ResultFileContent RunStartContent(const RunStartHeaderInput& in, ProtocolArrays& a, int deviceType) {
    ResultFileContent c;
    c.Header.Date = in.Date;
    c.Header.Barcode = in.PlateBarcode;
    c.Header.NumProtocol = a.NumProtocol;
    c.Header.Operator = TrimText(in.Operator);
    c.Header.Comments = in.Comments;
    c.Header.Program = in.Program;
    c.AdditionalStandards = in.AdditionalStandards;
    c.SampleInfoText = in.SampleInfoText;
    c.AnalysisDefaultPreference = NextRunDefaultPreference();
    c.HasAnalysisPreferences = true;

    ResultTubes& t = c.Tubes;
    t.TestKind = a.TypeAnalysis;
    // The device type decides how many tubes are copied; entries of the content's tables from n on
    // keep their initial values.
    const int n = TubeCountOfDevice(deviceType);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Done before Name is filled below, so the array and the content both hold "-".
        if (TrimText(a.InfoPump[0][k]).empty()) a.InfoPump[0][k] = "-";
        t.Used[k] = a.TypePump[k];
        t.ChannelMask[k] = a.TypeFluor[k];
        t.Number[k] = a.NumPump[k];
        t.Copy[k] = a.PumpCopy[k];
        t.Color[k] = a.ColorPump[k];
        t.ColorRead[k] = true;
        t.Test[k] = a.TypeTest[k];
        t.Name[k] = a.InfoPump[0][k];
        t.Code[k] = a.TubeCode[k];
        // The table is flat, one block of kResultMaxTubes per channel whatever the device's own
        // tube count: channel 2, tube 5 goes to 2 * kResultMaxTubes + 5. Using n as the stride
        // would put the values of the later channels in wrong places.
        for (int ch = 0; ch < kResultChannels; ++ch)
            t.Concentration[static_cast<std::size_t>(ch * kResultMaxTubes) + k] =
                a.Concentration[static_cast<std::size_t>(ch)][k];
    }

    ResultDevice& d = c.Device;
    d.HasDeviceSection = true;
    d.Serial = in.Serial;
    d.Calibration = in.Calibration;
    d.FluorDeviceMask = in.FluorDeviceMask;
    // Set whether or not the input's tables are filled.
    d.HasSpectral = d.HasUnequal = d.HasOptic = true;
    d.SpectralTable = in.SpectralTable;
    d.CrossTalkMatrix = in.CrossTalkMatrix;
    d.OpticChannels = deviceType == DeviceKind::Positions32 ? 2 : 5;
    return c;
}

namespace {

// The source points at content and at the test table without owning them; both are needed just
// until the bytes are returned. Run and Counts stay null, as a starting run has no measurements to
// hand over.
std::string HeaderWriterBytes(const ResultFileContent& content, int deviceType, ResultWriterKind kind) {
    ResultFileSource source;
    source.Kind = kind;
    source.Content = &content;
    source.Tests = Test_Table.Records(Count_Test);
    source.CountTest = Count_Test;
    source.DeviceType = deviceType;
    source.ProgramVersion = BuildProgramVersion();
    source.VersionText = platform::kVersionText;
    const MainFormMessages& m = MainForm().Messages;
    // Without a language file the variant texts are empty; the writer's own names stand then.
    if (!m.Variant_1_str.empty()) source.Variant_1_str = m.Variant_1_str;
    if (!m.Variant_2_str.empty()) source.Variant_2_str = m.Variant_2_str;
    return BuildResultFileBytes(source).bytes;
}

}  // namespace

std::string RunStartHeaderBytes(const ResultFileContent& content, int deviceType) {
    return HeaderWriterBytes(content, deviceType, ResultWriterKind::RunStart);
}

// The Template kind takes the short branch of BuildResultFileBytes, which does not call the device
// or measurement writers.
std::string RunStartTemplateBytes(const ResultFileContent& content, int deviceType) {
    return HeaderWriterBytes(content, deviceType, ResultWriterKind::Template);
}

}  // namespace lumora
