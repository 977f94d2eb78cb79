// The connected instrument's three compensation tables: its spectral table (how much of each
// dye each channel sees), the unequal-channel factors with their exposure level, and the
// per-well crosstalk matrix. Their text forms, their 512-byte blocks in the instrument, the
// per-instrument files beside the program, the load at connection (instrument, else file,
// else defaults) and the range check. Texts hold dye names in code page 1251, as the blocks
// and the files do.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/crosstalk.h"
#include "device/block_transfer.h"
#include "device/compensation_tables.h"
#include "device/instrument_link.h"
#include "shell/well_names.h"

namespace lumora {

// The program-wide tables: the default spectral table and a matrix of 1.0 at start, the
// connected instrument's tables after its connection.
struct CrossTalkTables {
    SpectralTableList SpectralTable;
    CrossTalkMatrixTable CrossTalkMatrix;
    // A table that could not be read at all at the last connection (its file is there but
    // cannot be read), by where it came from; empty when every table could be read. The run
    // start refuses while it is set.
    std::string Problem;
    // The first value of the last connection's tables outside the check's range, named with
    // its table, where the table came from, its place and the range; empty when they pass.
    // The run start warns of it and goes on.
    std::string OutOfRange;
    CrossTalkTables();
};
CrossTalkTables& CrossTalkData();

// Every matrix value 1.0.
void ResetCrossTalkMatrix(CrossTalkMatrixTable& matrix);

// Table reads and writes of the instrument need optics firmware 2.06 or later, or 1.22 up to 2.
bool CrossTalkTablesSupported(double opticsVersion);

// Block numbers.
inline constexpr int kSpectralBlock = 0;
inline constexpr int kUnequalBlock = 60;
inline int CrossTalkMatrixBlock(int channel, int half) { return 10 * channel + 10 + half; }
// Entries a spectral or unequal block holds.
inline constexpr int kMinTableEntries = 5;
inline constexpr int kMaxTableEntries = 15;

// TMainForm::SpectralTableToText: the built-in default text, one line per named slot of the
// default dye names in slot order ("Fam 0\t 1 0 0 0 0"), joined by CR LF (seven lines).
std::string SpectralTableToText();
// TMainForm::ClearSpectralTable.
void ClearSpectralTable(SpectralTableList& table);

// The files' forms written from the tables, each line ending in CR LF.
std::string SpectralTableText(const SpectralTableList& table);
std::string UnequalTableText(const SpectralTableList& table);
// `wells` lines of `columns` values ("%5.3lf " each).
std::string CrossTalkMatrixText(const CrossTalkMatrixTable& matrix, int wells, int columns);

// The blocks. A decode fills `text` with what it could decode (also when it fails) and returns
// whether every value lay in the reader's range.
bool DecodeSpectralBlock(const DeviceBlock& block, std::string& text);
bool DecodeUnequalBlock(const DeviceBlock& block, std::string& text);
// An encode refuses (false, `problem` set) a text the reader would not take back: a line
// count outside 5..15, a channel outside 0..7, a coefficient outside 0..2, a negative factor
// or level, or a value a 16-bit field cannot hold. A number missing at the end of a line
// counts as 0; a field that is there but no number is refused.
bool EncodeSpectralBlock(const std::string& text, DeviceBlock& block, std::string& problem);
bool EncodeUnequalBlock(const std::string& text, DeviceBlock& block, std::string& problem);
// The matrix text: exactly `tubeCount` lines of five values of 0.1 to 2; the blocks in
// writing order (every channel of half 0, then of half 1 on the 384-well plate).
struct MatrixBlock {
    int Number = 0;
    DeviceBlock Data{};
};
bool EncodeCrossTalkMatrix(const std::string& text, int tubeCount, std::vector<MatrixBlock>& blocks,
                           std::string& problem);

// Boxes of the device reads (the format messages), error icon.
using CrossTalkMessage = CompensationTableMessage;

// The instrument's tables ("CRDS"); false with the format message of the table when a
// transfer or a value fails. Nothing sent, empty text and no message below the firmware gate.
bool ReadSpectralTableFromDevice(InstrumentLink& link, std::string& text, const CrossTalkMessage& message);
bool ReadUnequalTableFromDevice(InstrumentLink& link, std::string& text, const CrossTalkMessage& message);
bool ReadCrossTalkMatrixFromDevice(InstrumentLink& link, std::string& text, const CrossTalkMessage& message);
// Writes ("CWRS"); false for a text the encode refuses (the matrix's wrong line count shows
// "Invalid file format!") or a block not stored.
bool WriteSpectralTableToDevice(InstrumentLink& link, const std::string& text, const CrossTalkMessage& message);
bool WriteUnequalTableToDevice(InstrumentLink& link, const std::string& text, const CrossTalkMessage& message);
bool WriteCrossTalkMatrixToDevice(InstrumentLink& link, const std::string& text, const CrossTalkMessage& message);
// The reads and writes above for the service engineer's form, on `link` (which outlives them).
CompensationTableTransfers DeviceCompensationTables(InstrumentLink& link);

// The per-instrument files in the folder <program folder>/<serial>.
struct CrossTalkFiles {
    std::filesystem::path Folder, Spectral, Unequal, Matrix;
};
CrossTalkFiles CrossTalkFilesOf(const std::filesystem::path& appDir, const std::string& serial);

// File readers. The spectral file replaces the table when it holds a line; the unequal file
// applies its lines; the matrix file reads up to `columns` values of each of its first `wells`
// lines (a value that cannot be read is 0). False when the file cannot be read.
bool ReadSpectralFile(const std::filesystem::path& file, SpectralTableList& table);
bool ReadUnequalFile(const std::filesystem::path& file, SpectralTableList& table);
bool ReadCrossTalkMatrixFile(const std::filesystem::path& file, int wells, int columns, CrossTalkMatrixTable& matrix);

// TMainForm::CheckCrossTalkData: every matrix value within 0.1..2, then every spectral
// coefficient within 0..2 and the table not empty.
bool CheckCrossTalkData(const CrossTalkTables& tables);
// The first value that check finds out of range in the order it checks, named: the table
// (with the source given), the well and channel or the dye and channel, the value and the
// range. Empty when the tables pass.
std::string CrossTalkRangeProblem(const CrossTalkTables& tables, const PlateGeometry& plate,
                                  const std::string& matrixSource, const std::string& spectralSource);

// TMainForm::LoadCrossTalkData: the instrument's tables (kept in its files), else its files,
// else the current tables written as its files. MatrixRead is the routine's result: the
// instrument or a readable file gave the matrix (else it is 1.0).
struct CrossTalkLoad {
    bool MatrixRead = false;
    // A matrix file was there but could not be read.
    bool MatrixFileDamaged = false;
    // Where the tables came from: "instrument" or a file's path.
    std::string SpectralSource, MatrixSource;
};
CrossTalkLoad LoadCrossTalkData(InstrumentLink& link, const std::filesystem::path& appDir, const std::string& serial,
                                int tubeCount, CrossTalkTables& tables, const CrossTalkMessage& message);

// The connection's step: the load, then the check with its warning (`warn`, given Problem when
// a table could not be read, else OutOfRange); both are set anew.
void LoadAndCheckCrossTalkData(InstrumentLink& link, const std::filesystem::path& appDir, const std::string& serial,
                               int tubeCount, CrossTalkTables& tables, const CrossTalkMessage& message,
                               const std::function<void(const std::string& source)>& warn);

}  // namespace lumora
