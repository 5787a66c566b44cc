/*
 * Holds RGBA8 pixels on the CPU and moves them between colours, PNG files and decoded image bytes.
 * Reading goes from Load through Decode to an Image, and writing goes from WritePNG through
 * EncodePNG to disk. Rows stay bottom first in memory, so both directions turn the picture over at
 * the stb boundary. Failures come back as an empty result or false, with the reason in an error
 * string or the log.
 */
#include "engine/render/image.h"

#include "engine/core/log.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {

namespace {
// Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

uint32_t PackColor(const Color& c) {
  // Each byte is widened to 32 bits before its shift, so alpha can reach the top byte without
  // overflowing int. Color(1, 0.5, 0, 1) packs to 0xFF0080FF.
  return uint32_t(ToByte(c.r)) | uint32_t(ToByte(c.g)) << 8 | uint32_t(ToByte(c.b)) << 16 | uint32_t(ToByte(c.a)) << 24;
}

Color UnpackColor(uint32_t v) {
  return Color((v & 0xFF) / 255.f, (v >> 8 & 0xFF) / 255.f, (v >> 16 & 0xFF) / 255.f, (v >> 24 & 0xFF) / 255.f);
}

Image::Image(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
  // Uses the clamped members, not w and h, so a negative size gives an empty buffer instead of a
  // huge one.
  rgba.resize(static_cast<size_t>(width) * height * 4);
  uint32_t packed = PackColor(fill);
  for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], &packed, 4);
}

Color Image::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color(0, 0, 0, 0);
  const uint8_t* p = PixelBytes(x, y);
  return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
}

void Image::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint32_t packed = PackColor(c);
  std::memcpy(rgba.data() + (static_cast<size_t>(y) * width + x) * 4, &packed, 4);
}

void Image::FlipVertically() {
  size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps row pairs from the outside in. With height 5 it swaps rows 0 and 4, then 1 and 3, and
  // the middle row stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + y * row;
    uint8_t* b = rgba.data() + (height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

std::vector<uint8_t> Image::EncodePNG() const {
  std::vector<uint8_t> out;
  // The fields are public, so the buffer may disagree with the size; stb would then read past its
  // end.
  if (Empty() || rgba.size() != static_cast<size_t>(width) * height * 4) return out;
  // PNG rows go top first; ours are bottom first, so hand stb the last row and a negative stride.
  const uint8_t* last = rgba.data() + static_cast<size_t>(height - 1) * width * 4;
  auto write = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  // stb may call the writer several times, so the bytes are appended, and a failure drops whatever
  // had arrived.
  if (!stbi_write_png_to_func(write, &out, width, height, 4, last, -width * 4)) out.clear();
  return out;
}

bool Image::WritePNG(const std::filesystem::path& path) const {
  std::vector<uint8_t> png = EncodePNG();
  if (png.empty()) {
    Log::Error(fmt::format("PNG: cannot encode a {}x{} image for {}", width, height, path.string()));
    return false;
  }
  std::error_code ec;
  // A folder error is not reported here; it shows up as the open below failing.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    Log::Error(fmt::format("PNG: cannot open {} for writing", path.string()));
    return false;
  }
  f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // Closing flushes the buffered bytes, so a late write error is visible to the check that
  // follows.
  f.close();
  if (!f) {
    Log::Error(fmt::format("PNG: writing {} failed", path.string()));
    return false;
  }
  return true;
}

Image Image::Decode(const uint8_t* bytes, size_t size, std::string& error) {
  Image img;
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load_thread(1);  // bottom row first, as GL samples
  // The last argument makes stb return four channels whatever the file has; n receives the file's
  // own count and is not used.
  uint8_t* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
  // The flip setting outlives the call on this thread, so it is put back for other users of stb.
  stbi_set_flip_vertically_on_load_thread(0);
  if (!data) {
    error = std::string("cannot decode image: ") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown format");
    return img;
  }
  img.width = w;
  img.height = h;
  img.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
  stbi_image_free(data);
  return img;
}

Image Image::Load(const std::filesystem::path& path, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open " + path.string();
    return {};
  }
  // In one read of the file's size rather than byte by byte through the stream (a level's start reads
  // every sprite).
  f.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which is why the size stays signed until it has been checked.
  const std::streamoff size = f.tellg();
  f.seekg(0, std::ios::beg);
  std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
  // An empty file skips the read and is left for Decode to refuse.
  if (size < 0 || (size > 0 && !f.read(reinterpret_cast<char*>(bytes.data()), size))) {
    error = "cannot read " + path.string();
    return {};
  }
  Image img = Decode(bytes.data(), bytes.size(), error);
  if (img.Empty() && !error.empty()) error = path.string() + ": " + error;
  return img;
}

}  // namespace engine
