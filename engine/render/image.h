// Image: RGBA8 pixels in memory, bottom row first (the way GL reads and samples them), with PNG
// encoding and decoding. Read-backs, screenshots and texture uploads all pass through it.
// stb_image and stb_image_write are compiled once, in engine/render/stb_image_impl.cpp: include their
// headers anywhere, but define STB_IMAGE_IMPLEMENTATION / STB_IMAGE_WRITE_IMPLEMENTATION nowhere else.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, row 0 is the bottom row

  Image() = default;
  Image(int w, int h, Color fill = Color(0, 0, 0, 0));
  bool Empty() const { return width <= 0 || height <= 0; }

  // Pixel (x, y) counted from the bottom-left corner; reads outside give transparent black.
  Color Pixel(int x, int y) const;
  const uint8_t* PixelBytes(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
  void SetPixel(int x, int y, Color c);  // ignored outside the image
  void FlipVertically();

  // PNG bytes, top row first as PNG stores them; empty on failure.
  std::vector<uint8_t> EncodePNG() const;
  // Writes a PNG file (creating its folder); false and a log error naming the path on failure.
  bool WritePNG(const std::filesystem::path& path) const;
  // Decodes PNG/JPEG/TGA bytes; an empty image and `error` set on failure.
  static Image Decode(const uint8_t* bytes, size_t size, std::string& error);
  static Image Load(const std::filesystem::path& path, std::string& error);
};

// Packs a colour into RGBA8 bytes (r in the lowest byte), clamping each channel to [0, 1].
uint32_t PackColor(const Color& c);
Color UnpackColor(uint32_t rgba);

}  // namespace engine
