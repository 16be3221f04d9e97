/*
 * Decodes a whole PNG, passed in as a byte string, when the object is constructed, so that tests
 * can look up colours by pixel position. The chunks are walked first to collect the header fields
 * and the compressed data, which is then inflated in one go and unfiltered row by row. Failure
 * leaves a message and no pixels instead of throwing, so check ok() before calling at().
 */
#pragma once
// The pixels of an 8-bit RGB or RGBA PNG file (what rsvg-convert writes), through zlib.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace preview_test {

struct Pixel {
    int red = 0, green = 0, blue = 0, alpha = 0;
};

class PngPixels {
public:
    explicit PngPixels(const std::string& bytes) { read(bytes); }
    bool ok() const { return !pixels_.empty(); }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Outside the image the result is all zeros, alpha included, which differs from opaque black;
    // RGB images report alpha 255.
    Pixel at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return Pixel{};
        const uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * channels_];
        return Pixel{p[0], p[1], p[2], channels_ == 4 ? p[3] : 255};
    }

private:
    // The inner casts to uint8_t keep bytes above 127 from sign-extending into the higher bits.
    // The caller ensures that four bytes exist at the offset.
    static uint32_t big_endian(const std::string& bytes, std::size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3]));
    }

    void read(const std::string& bytes) {
        if (bytes.size() < 8 || bytes.compare(1, 3, "PNG") != 0) {
            error_ = "not a PNG file";
            return;
        }
        std::string compressed;
        int depth = 0, colour = 0, interlace = 0;
        for (std::size_t at = 8; at + 12 <= bytes.size();) {
            uint32_t length = big_endian(bytes, at);
            std::string type = bytes.substr(at + 4, 4);
            if (at + 12 + length > bytes.size()) break;
            if (type == "IHDR") {
                width_ = static_cast<int>(big_endian(bytes, at + 8));
                height_ = static_cast<int>(big_endian(bytes, at + 12));
                depth = static_cast<uint8_t>(bytes[at + 16]);
                colour = static_cast<uint8_t>(bytes[at + 17]);
                interlace = static_cast<uint8_t>(bytes[at + 20]);
            } else if (type == "IDAT") {
                // The chunks carry pieces of a single zlib stream, so they are joined before
                // inflating.
                compressed += bytes.substr(at + 8, length);
            }
            // 12 is the length, type and CRC fields, four bytes each, around the data.
            at += 12 + length;
        }
        if (depth != 8 || (colour != 2 && colour != 6) || interlace != 0) {
            error_ = "only 8-bit RGB or RGBA without interlace";
            return;
        }
        channels_ = colour == 6 ? 4 : 3;
        std::size_t row = static_cast<std::size_t>(width_) * channels_;
        // Each row is preceded by its filter byte: 2 RGB pixels take 6 bytes, 7 with the filter.
        std::vector<uint8_t> raw((row + 1) * height_);
        uLongf raw_length = raw.size();
        if (uncompress(raw.data(), &raw_length, reinterpret_cast<const Bytef*>(compressed.data()),
                       compressed.size()) != Z_OK ||
            raw_length != raw.size()) {
            error_ = "bad image data";
            return;
        }
        pixels_.assign(row * height_, 0);
        for (int y = 0; y < height_; ++y) {
            uint8_t filter = raw[y * (row + 1)];
            const uint8_t* in = &raw[y * (row + 1) + 1];
            uint8_t* out = &pixels_[y * row];
            const uint8_t* up = y > 0 ? &pixels_[(y - 1) * row] : nullptr;
            for (std::size_t i = 0; i < row; ++i) {
                // Neighbours come from the already restored output, so rows must go top down and
                // bytes left to right; those beyond the edge count as 0.
                int a = i >= static_cast<std::size_t>(channels_) ? out[i - channels_] : 0;
                int b = up ? up[i] : 0;
                int c = up && i >= static_cast<std::size_t>(channels_) ? up[i - channels_] : 0;
                int predicted = 0;
                switch (filter) {
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: {
                    // Paeth: the neighbour nearest a + b - c wins, ties going to a, then b. With
                    // a=10, b=20, c=12, p is 18, the distances are 8, 2 and 6, and b is taken.
                    int p = a + b - c;
                    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: break;
                }
                // The sum wraps modulo 256, as PNG filtering requires: 250 + 10 gives 4.
                out[i] = static_cast<uint8_t>(in[i] + predicted);
            }
        }
    }

    int width_ = 0;
    int height_ = 0;
    int channels_ = 4;
    std::vector<uint8_t> pixels_;
    std::string error_;
};

}  // namespace preview_test
