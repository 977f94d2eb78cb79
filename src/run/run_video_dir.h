// The folder that receives a run's camera frames: a ring of five folders "Video_0" to
// "Video_4" under the instrument's video folder; each run takes the next free one and clears
// the one after it, so the frames of the four runs before stay.
#pragma once

#include <filesystem>

namespace lumora {

// TMainForm::MakeRunVideoDir: `base` is the program folder's "VIDEO_" + serial. Removing the
// next folder is silent; a folder that cannot be made is still returned (the frame writer
// then skips its files).
std::filesystem::path MakeRunVideoDir(const std::filesystem::path& base);

}  // namespace lumora
