// The XML plate import of a full 384-well plate: the file read and parsed, its cells given to
// their tests' tubes, standards, controls and patients marked, every tube placed into the
// grids and the plate map, and the step after the tests were added.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "protocol/plate_import.h"
#include "protocol/protocol_editing.h"
#include "protocol/ui/create_protocol.h"
#include "shell/main_state.h"
#include "testdefs/test_info.h"
#include "testdefs/test_kinds.h"

namespace lumora {
namespace {

TestTable& Tests() {
    static TestTable tests = [] {
        TestTable t;
        auto make = [&](int i, const char* name, int32_t kind, int32_t fluor) {
            t[i].Name_Test = name;
            t[i].Type_Analysis = kind;
            t[i].Type_Fluor = fluor;
            t[i].Volume_Pump = 25;
            t[i].Text_Program = "XPRG 0 25 0;XLEV 9500 30 0 0 0 0;XCYC 40;XSAV A";
            t[i].Defined = true;
        };
        make(0, "HBV quant", TestKind::Quantitative, 0x21);
        make(1, "FluA", TestKind::Qualitative, 0x21);
        make(2, "HLA-DQ", TestKind::Hla, 0x1111);
        t[2].Hla.Count_tubes = 4;
        t[2].Hla.Tube_Names = "DQ2;DQ8;KBM;\r\nDQ5;DQ6;KBM;\r\nDQ7;DQ9;KBM;\r\nDQ4;-;KBM;\r\n";
        return t;
    }();
    return tests;
}

// 384 cells given by x and y: four standards, two controls, 378 patients with their records.
std::string ExactPlate() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<plate>\n"
                      "<create_plate size_x=\"24\" size_y=\"16\" id=\"LIS-2041\" code=\"PL-384\">\n";
    for (int n = 1; n <= 384; ++n) {
        const int x = (n - 1) % 24 + 1, y = (n - 1) / 24 + 1;
        const std::string name = n <= 4 ? "St" + std::to_string(n) : n == 5 ? "K+" : n == 6 ? "K-" : "Sample " + std::to_string(n);
        xml += "<cell x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" name=\"" + name + "\"><test id=\"" +
               (n <= 4 ? "HBV quant" : "FluA") + "\"/></cell>\n";
    }
    xml += "</create_plate>\n";
    for (int i = 1; i <= 4; ++i)
        xml += "<sample type=\"standard\" name=\"St" + std::to_string(i) + "\"><cell><channel name=\"Fam\" concentration=\"" +
               std::to_string(i * 1000) + "\"/></cell></sample>\n";
    xml += "<sample type=\"control+\" name=\"K+\"/><sample type=\"control-\" name=\"K-\"/>\n";
    for (int n = 7; n <= 384; ++n)
        xml += "<sample name=\"Sample " + std::to_string(n) + "\" patient=\"Patient " + std::to_string(n) +
               "\" age=\"42\" sex=\"f\" date=\"12.03.2024\" organization=\"City laboratory\" physician=\"Dr. Orlova\"/>\n";
    return xml + "</plate>\n";
}

// 96 samples of a four-tube family test laid out by the program down the columns.
std::string ColumnsPlate() {
    std::string xml = "<?xml version=\"1.0\"?>\n<plate>\n<create_plate size_x=\"24\" size_y=\"16\" cells_placement=\"columns\">\n";
    for (int n = 1; n <= 96; ++n) xml += "<cell name=\"P" + std::to_string(n) + "\"><test id=\"HLA-DQ\"/></cell>\n";
    return xml + "</create_plate>\n</plate>\n";
}

void RunImport(benchmark::State& st, const std::string& xml) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("lumora_bench_plate_" + std::to_string(xml.size()) + ".xml");
    std::ofstream(file, std::ios::binary) << xml;
    ProtocolState current(PlateGeometryOfDeviceType(1));
    PlateReadInput input;
    input.Tests = &Tests();
    input.TestCount = 3;
    for (auto _ : st) {
        PlateImport import = ImportPlateFile(file, current, input, -1);
        if (!import.Ok) {
            st.SkipWithError(import.Message.c_str());
            break;
        }
        AfterTestsAdded(import.State, Tests(), 3);
        benchmark::DoNotOptimize(import.State.Plate_Map);
    }
    std::filesystem::remove(file);
}

// The whole click in the protocol frame (a pending job's file, so no dialog): the import,
// the plate type changed from 96 to 384 wells and back each time, the grids and the plate
// refreshed.
void BM_ImportPlate384Frame(benchmark::State& st) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "lumora_bench_plate_frame.xml";
    std::ofstream(file, std::ios::binary) << ExactPlate();
    Test_Table = Tests();
    Count_Test = 3;
    ResetMainForm();
    SetPlateGeometry(MainForm(), 0);
    TCreate_Protocol frame;
    frame.resize(1400, 900);
    frame.ShowMessage = [&](QMessageBox::Icon, const QString&, const QString& text) {
        st.SkipWithError(text.toStdString().c_str());
    };
    MainForm().Params.Import = true;
    MainForm().Params.ImportFile = file.string();
    for (auto _ : st) {
        st.PauseTiming();
        frame.TypeProtocol->setCurrentIndex(0);
        st.ResumeTiming();
        if (!frame.Import_ProtocolClick()) break;
        benchmark::DoNotOptimize(frame.State.Plate_Map);
    }
    std::filesystem::remove(file);
}

void BM_ImportPlate384Exact(benchmark::State& st) { RunImport(st, ExactPlate()); }
void BM_ImportPlate384Columns(benchmark::State& st) { RunImport(st, ColumnsPlate()); }

BENCHMARK(BM_ImportPlate384Exact)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPlate384Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPlate384Frame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumora

int main(int argc, char** argv) {
    // The frame is made without a screen; its settings root is a private temporary folder.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "lumora_bench_protocol_root";
    setenv("LUMORA_ROOT", root.c_str(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(root);
    return 0;
}
