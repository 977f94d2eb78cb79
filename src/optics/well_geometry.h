// The spot geometry written to the instrument (every well's centre and the spot radii, then
// stored on its card), the median offsets kept beside it in block 1049, and the record file of
// the geometry an instrument held when the frame view opened.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/instrument_link.h"
#include "optics/median_correction.h"
#include "optics/optical_parameters.h"

namespace lumora {

// The commands that set a geometry: "FXY w x y" per well in raw camera positions and "FSZ rx ry"
// (plate instruments); on the 32-position instrument per half h (which holds block 1 - h)
// "FSZ h rx ry" and "FXY h e x y" with the positions mirrored within each eight.
std::vector<std::string> GeometryCommands(const OpticsContext& context, std::span<const WellPoint> wells, int rx, int ry);

struct GeometryToSave {
    std::span<const WellPoint> Wells;
    int Rx = 0, Ry = 0;
};
enum class GeometrySaveResult { Saved, Refused, SendFailed, StoreFailed, ReadBackDiffers };
// TVideo_Form::SaveGeometry: a geometry the connection's check would refuse is not sent to a
// plate instrument (WellCoordinatesProblem names the value); a send that fails puts the
// previous geometry back; "FPSAVE" (three tries) stores it; the
// instrument's blocks are read back and compared with what was sent. `progress` counts wells.
GeometrySaveResult SaveGeometry(InstrumentLink& link, const GeometryToSave& edited, const GeometryToSave& previous,
                                const std::function<void(int done, int total)>& progress = {});
// The fixed texts of the failures (empty for Saved and Refused).
std::string GeometrySaveMessage(GeometrySaveResult result);

// TVideo_Form::WriteGeometryFile: "<folder>/<serial>/geometry_<serial>.dat" (the program folder
// itself when the instrument's folder cannot be made): the wells with their picture rows, the
// radii, the channel offsets and the picture control's size. Returns the file written, or
// nothing (also for a serial that cannot name files, SerialNamesFiles).
std::optional<std::filesystem::path> WriteGeometryFile(const std::filesystem::path& appDir, const std::string& serial,
                                                       const OpticsContext& context, const OpticsTables& tables,
                                                       int pictureWidth, int pictureHeight);

// TVideo_Form::LoadMedianOffsets: block 1049 read with optics firmware 1.19 or later; zero
// offsets when it cannot be read or is not a median block.
MedianOffsets LoadMedianOffsets(InstrumentLink& link);
// TVideo_Form::SaveMedianOffsets: offsets outside -100 to 100 are not written; "CoeffMedian.dat"
// in the instrument's folder (none for a serial that cannot name files), then the block; the block is read back and, when it differs, the
// previous block is written again. True when the instrument holds the new offsets.
bool SaveMedianOffsets(InstrumentLink& link, const std::filesystem::path& appDir, const MedianOffsets& offsets,
                       const MedianOffsets& previous);

}  // namespace lumora
