// Whether the loaded run has results that may leave the program (the LIS package, the short
// result XML, the export text): a run without measurements, or one that was not analysed, has
// none, and neither has the raw-data view of an analysed one (its results are the emptied ones
// of the view, not the analysis'); a run whose file was cut inside a measurement line, or ends
// before its program's last measurement without the seal of the run's end, has the results of
// its whole measurements only, which go out when the user agrees to it.
#pragma once

#include <filesystem>
#include <string>

namespace lumora {

struct RunResultsState {
    std::string ResultFile;  // the loaded run's file
    int PointsCount = 0;     // its whole measurements
    bool Analysed = false;
    bool RawDataView = false;  // the frame shows the raw data: the results are emptied there
    std::string CutFile;     // the file was cut inside a measurement line (empty: it was not)
    int CutLine = 0;         // the file's line that was cut
    bool CutDamaged = false; // that line held a value that is not a number or out of range
    bool CutInsideMeasurement = false;  // the file ends, at a line end, inside a measurement
    int ProgramMeasurements = 0;        // the file ends before these measurements of its program,
                                        // without the seal of the run's end
};

struct ResultsExportCheck {
    enum class Verdict { Allowed, Refused, Ask };
    Verdict Verdict = Verdict::Allowed;
    std::string Reason;     // Refused and Ask: why, naming the file
    std::string Question;   // Ask: what the user is asked
    std::string NotAsked;   // Ask: what an unattended start says, where nobody can answer
};

// The frame's texts of the language file, the built-in ones where it has none.
ResultsExportCheck CheckResultsExport(const RunResultsState& run, const std::filesystem::path& languageFile);

}  // namespace lumora
