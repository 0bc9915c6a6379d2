#include "lib/siphash.hpp"

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(lib_SipHash, MatchesReference) {
  // SipHash-2-4 reference vector (key 00..0f, empty message and 15 bytes).
  auto ref24 = [](size_t n) {
    SipHasher h(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL, 2, 4);
    unsigned char b[64];
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(i);
    h.write(b, n);
    return h.finish();
  };
  EXPECT_EQ(ref24(0), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ(ref24(15), 0xa129ca6149be45e5ULL);
}

}  // namespace
}  // namespace orvanta
