// SPDX-License-Identifier: MIT
// Writes the inputs that the cross-architecture check feeds to every build
// into the directory given as the only argument, one file each:
// random raw and plain images over widths that cross byte and 64-pixel
// edges (raw padding bits random too), zero sizes, and malformed inputs.
// The bytes are the same on every run.
#include <cstdio>
#include <random>
#include <string>

namespace {

// The standard fixes mt19937_64's sequence, so every machine makes the
// same bytes; only its raw output is used, no distribution.
using random_bits = std::mt19937_64;

std::string header(const char* magic, int cols, int rows) {
  return std::string(magic) + "\n" + std::to_string(cols) + " " +
         std::to_string(rows) + "\n";
}

// Pixels black one time in `every`; padding bits are random.
std::string raw_image(int cols, int rows, unsigned every, random_bits& random) {
  std::string out = header("P4", cols, rows);
  for (int r = 0; r < rows; ++r) {
    for (int byte = 0; byte < (cols + 7) / 8; ++byte) {
      unsigned value = 0;
      for (int bit = 0; bit < 8; ++bit) {
        bool pixel = byte * 8 + bit < cols ? random() % every == 0
                                           : random() % 2 == 0;
        value |= static_cast<unsigned>(pixel) << (7 - bit);
      }
      out += static_cast<char>(value);
    }
  }
  return out;
}

std::string plain_image(int cols, int rows, unsigned every,
                        random_bits& random) {
  std::string out = header("P1", cols, rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c)
      out += random() % every == 0 ? '1' : '0';
    out += '\n';
  }
  return out;
}

bool write_file(const std::string& path, const std::string& bytes) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr)
    return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_inputs DIRECTORY\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  random_bits random;
  struct {
    std::string name;
    std::string bytes;
  } fixed[] = {
      {"zero-width.pbm", "P4\n0 3\n"},
      {"zero-height.pbm", "P4\n5 0\n"},
      {"zero-both.pbm", "P1\n0 0\n"},
      {"empty.pbm", ""},
      {"truncated-header.pbm", "P4\n8"},
      {"truncated-raster.pbm", "P4\n16 4\n\xff\xff\xff"},
      {"truncated-plain.pbm", "P1\n2 2\n101"},
      {"bad-magic.pbm", "GIF89a"},
      {"greyscale.pgm", "P5\n1 1\n255\n\x01"},
      {"bad-pixel.pbm", "P1 2 1\n1z"},
      {"too-wide.pbm", "P4\n40000 2\n" + std::string(10000, '\xff')},
      {"lying-header.pbm", "P4 32768 32768\n" + std::string(10, '\xff')},
  };
  int written = 0;
  for (const auto& f : fixed) {
    if (!write_file(dir + "/" + f.name, f.bytes)) {
      std::perror(f.name.c_str());
      return 1;
    }
    ++written;
  }
  const int widths[] = {1, 7, 8, 9, 63, 64, 65, 200, 1000};
  const int heights[] = {1, 2, 37};
  for (int cols : widths) {
    for (int rows : heights) {
      // Even, sparse and very sparse images in turn.
      const unsigned every[] = {2, 5, 16};
      std::string size = std::to_string(cols) + "x" + std::to_string(rows);
      if (!write_file(dir + "/raw-" + size + ".pbm",
                      raw_image(cols, rows, every[written % 3], random)) ||
          !write_file(dir + "/plain-" + size + ".pbm",
                      plain_image(cols, rows, every[written % 3], random))) {
        std::perror(size.c_str());
        return 1;
      }
      written += 2;
    }
  }
  std::printf("%d inputs\n", written);
  return 0;
}
