/*
 * Reads the last drawn frame back from the render device, turns it top row first with opaque
 * alpha, and saves it as a PNG on request.
 */
#include "engine/render/Screenshot.h"

#include "engine/platform/os/ImageFile.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace Engine {

bool Screenshot::Capture(std::vector<uint8_t>& rgba, int& width, int& height)
{
    RenderDevice* device = RenderSystem::Instance().Device();
    std::vector<uint8_t> bottomUp;
    if (!device || !device->ReadPixels(bottomUp, width, height))
        return false;
    rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // The device delivers the bottom row first: with height 3, row 0 is copied from row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[static_cast<size_t>(height - 1 - y) * row], row, &rgba[static_cast<size_t>(y) * row]);
    // Alpha is the last byte of each four-byte pixel: 3, 7, 11.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return true;
}

bool Screenshot::Write(const std::string& path, std::string& error)
{
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    if (!Capture(rgba, width, height)) {
        error = path + ": nothing to capture (no frame was drawn on a GPU)";
        return false;
    }
    return ImageFile::WritePng(path, width, height, rgba.data(), false, error);
}

} // namespace Engine
