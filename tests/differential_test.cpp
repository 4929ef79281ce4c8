// The plain and the raw spelling of the same image give the same stream,
// over many random images of random sizes (seeded, so reproducible).
#include "support.h"

#include <gtest/gtest.h>
#include <random>

namespace {

TEST(Differential, PlainAndRawSpellingsGiveIdenticalStreams) {
  std::mt19937 random(1218);
  scratch_dir dir;
  for (int i = 0; i < 300; ++i) {
    int cols = static_cast<int>(random() % 70);
    int rows = static_cast<int>(random() % 40);
    double density = (random() % 101) / 100.0;
    picture image = random_picture(cols, rows, density, random);
    // pbm_raw needs a row to learn the width from; a height of 0 gets its
    // header spelled out here.
    std::string raw = rows > 0 ? pbm_raw(image, static_cast<int>(random() % 2))
                               : "P4\n" + std::to_string(cols) + " 0\n";
    std::string plain =
        rows > 0 ? pbm_plain(image) : "P1\n" + std::to_string(cols) + " 0\n";
    dir.write("raw.pbm", raw);
    dir.write("plain.pbm", plain);
    run_result a = run_shell(dir, bitplot_command() + " raw.pbm");
    run_result b = run_shell(dir, bitplot_command() + " plain.pbm");
    std::string label = "image " + std::to_string(i) + ": " +
                        std::to_string(cols) + " x " + std::to_string(rows);
    ASSERT_EQ(a.status, 0) << label << a.err;
    ASSERT_EQ(b.status, 0) << label << b.err;
    ASSERT_EQ(hex(a.out), hex(b.out)) << label;
    ASSERT_EQ(a.out.substr(0, 9),
              space_bytes(0, 0, cols - 1, rows - 1)) << label;
  }
}

} // namespace
