// The MP4 box-tree check: sound trees pass, and each way a box can lie about its
// size or the size of its chunk offset table is told.
#include "tags/mp4_structure.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace orvanta::tags {
namespace {

// Builds small MP4 byte strings in memory and hands them to mp4_structure_fault through a ReadAt
// callback, so no file on disk is needed. Numbers are written big-endian, payloads are wrapped
// with 32-bit or 64-bit sizes, and a chunk offset table is nested at the depth where a real file
// keeps it. A table of cases then compares whether a fault came back with what each case expects.
std::string be32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (24 - 8 * i));
  return s;
}

std::string box(const std::string& type, const std::string& payload) {
  return be32(static_cast<uint32_t>(8 + payload.size())) + type + payload;
}

// Size 1 in the 32-bit field means that the real size follows the type in 64 bits, which makes the
// header 16 bytes long. The size is passed in, not computed, so that a case can lie: with "abcd"
// the true size is 20, while 12 is smaller than the header itself.
std::string big_box(const std::string& type, uint64_t size, const std::string& payload) {
  return be32(1) + type + be32(static_cast<uint32_t>(size >> 32)) + be32(static_cast<uint32_t>(size)) + payload;
}

// count is what the table claims and held is how many entries are really there: stco(3, 2) claims
// 12 bytes of offsets but has 8.
std::string stco(uint32_t count, uint32_t held) {
  std::string p = be32(0) + be32(count);
  for (uint32_t i = 0; i < held; ++i) p += be32(100 + i);
  return box("stco", p);
}

std::string in_moov(const std::string& stbl_children) {
  return box("ftyp", "M4A \0\0\0\0") + box("mdat", "xxxx") +
         box("moov", box("trak", box("mdia", box("minf", box("stbl", stbl_children)))) +
                         box("udta", box("meta", be32(0) + box("ilst", box("\xa9nam", box("data", "....t"))))));
}

std::optional<std::string> fault_of(const std::string& bytes) {
  // Copies at most what is left and returns 0 from the end on, so a box with a false size can't
  // make the test read outside the string.
  ReadAt read = [&](uint64_t at, unsigned char* out, size_t n) -> size_t {
    if (at >= bytes.size()) return 0;
    size_t k = std::min<size_t>(n, bytes.size() - at);
    std::memcpy(out, bytes.data() + at, k);
    return k;
  };
  return mp4_structure_fault(read, bytes.size());
}

TEST(tags_mp4_structure, SoundTreesPassAndDamagedOnesAreTold) {
  struct Case {
    const char* name;
    std::string bytes;
    bool sound;
  } cases[] = {
      {"a sound tree", in_moov(stco(2, 2)), true},
      {"a table with room to spare", in_moov(stco(1, 3)), true},
      {"a 64-bit size that fits", big_box("mdat", 20, "abcd") + box("moov", ""), true},
      {"a last box of size 0 runs to the end", box("ftyp", "M4A ") + be32(0) + "mdat" + "data", true},
      {"a few trailing bytes", box("ftyp", "M4A ") + "\0\0", true},
      {"an empty file", "", true},
      {"a table counting more entries than it holds", in_moov(stco(3, 2)), false},
      {"a table of 0x7f7f7f7f entries", in_moov(be32(1) + "stco" + std::string(8, '\x7f') + be32(7)), false},
      {"a table cut short", in_moov(box("stco", be32(0))), false},
      {"a co64 table counting more than it holds", in_moov(box("co64", be32(0) + be32(1) + be32(0))), false},
      {"a box past the end of the file", box("ftyp", "M4A ") + be32(4096) + "mdat" + "data", false},
      {"a child past its container", box("moov", be32(64) + "trak" + "...."), false},
      {"a size smaller than its header", box("ftyp", "M4A ") + be32(4) + "free", false},
      {"a 64-bit size past the end", big_box("mdat", 0x7f7f7f7f7f7f7f7full, "abcd"), false},
      {"a 64-bit size smaller than its header", big_box("mdat", 12, "abcd"), false},
      {"a header cut inside a container", box("moov", box("free", "") + std::string(3, '\0')), false},
      {"a meta box without its flags", box("moov", box("udta", box("meta", "\0\0"))), false},
      {"a fragment header without its base offset", box("moof", box("traf", box("tfhd", be32(1) + be32(1)))), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fault = fault_of(c.bytes);
    EXPECT_EQ(!fault.has_value(), c.sound) << fault.value_or("");
  }
}

TEST(tags_mp4_structure, DeepNestingIsRefused) {
  std::string b = box("free", "");
  // Each box has a correct size, so the 40 levels alone are what has to be refused.
  for (int i = 0; i < 40; ++i) b = box("moov", b);
  EXPECT_TRUE(fault_of(b).has_value());
}

}  // namespace
}  // namespace orvanta::tags
