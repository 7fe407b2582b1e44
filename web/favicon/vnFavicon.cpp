// Writes the program folder's default favicon.ico: a white "V" on a rounded blue square, at
// 16, 32 and 48 pixels, as 32-bit images with alpha. Browsers ask every site for /favicon.ico;
// a site that has its own icon replaces the file in its program folder.
//
//   vnfavicon <output file>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using TBytes = std::vector<std::uint8_t>;

void put16(TBytes& out, unsigned v)
{
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}

void put32(TBytes& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Distance from point p to the segment a-b, all in units of the icon's side.
double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

bool insideSquare(double x, double y)
{
    const double r = 0.2;  // corner radius
    const double cx = std::clamp(x, r, 1.0 - r), cy = std::clamp(y, r, 1.0 - r);
    return std::hypot(x - cx, y - cy) <= r;
}

bool insideV(double x, double y)
{
    const double half = 0.075;  // half the stroke width
    return segmentDistance(x, y, 0.27, 0.25, 0.5, 0.77) <= half ||
           segmentDistance(x, y, 0.73, 0.25, 0.5, 0.77) <= half;
}

// One icon image: BITMAPINFOHEADER, BGRA rows bottom-up, then the AND mask (1 = transparent).
TBytes image(int size)
{
    const int samples = 4;  // per axis, for smooth edges
    std::vector<std::uint8_t> bgra(size * size * 4);
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            int square = 0, letter = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const double x = (col + (sx + 0.5) / samples) / size;
                    const double y = (row + (sy + 0.5) / samples) / size;
                    if (insideSquare(x, y)) {
                        ++square;
                        letter += insideV(x, y);
                    }
                }
            const double alpha = double(square) / (samples * samples);
            const double white = square ? double(letter) / square : 0.0;
            const auto mix = [white](int blue) { return std::uint8_t(std::lround(blue + (255 - blue) * white)); };
            std::uint8_t* p = &bgra[((size - 1 - row) * size + col) * 4];  // bottom-up
            p[0] = mix(0xFF);  // #409EFF
            p[1] = mix(0x9E);
            p[2] = mix(0x40);
            p[3] = std::uint8_t(std::lround(alpha * 255));
        }
    const int maskStride = ((size + 31) / 32) * 4;
    TBytes out;
    put32(out, 40);
    put32(out, size);
    put32(out, size * 2);  // colour rows and mask rows
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);  // no compression
    put32(out, std::uint32_t(bgra.size() + maskStride * size));
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    out.insert(out.end(), bgra.begin(), bgra.end());
    for (int row = 0; row < size; ++row) {
        TBytes mask(maskStride, 0);
        for (int col = 0; col < size; ++col)
            if (bgra[(row * size + col) * 4 + 3] == 0)
                mask[col / 8] |= 0x80 >> (col % 8);
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vnfavicon <output file>\n");
        return 2;
    }
    const int sizes[] = {16, 32, 48};
    const int count = sizeof sizes / sizeof sizes[0];
    std::vector<TBytes> images;
    for (int size : sizes)
        images.push_back(image(size));

    TBytes out;
    put16(out, 0);
    put16(out, 1);  // icon
    put16(out, count);
    std::uint32_t offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        out.push_back(std::uint8_t(sizes[i]));
        out.push_back(std::uint8_t(sizes[i]));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);
        put16(out, 32);
        put32(out, std::uint32_t(images[i].size()));
        put32(out, offset);
        offset += std::uint32_t(images[i].size());
    }
    for (const TBytes& img : images)
        out.insert(out.end(), img.begin(), img.end());

    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
