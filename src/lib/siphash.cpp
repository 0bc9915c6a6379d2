/*
 * Computes a 64-bit SipHash over bytes that may arrive in pieces. write packs them into
 * little-endian 64-bit words and passes each full word to compress, which mixes it into four state
 * words. Up to seven leftover bytes wait in tail_ for the next write or for finish, so how the
 * input is split does not change the result.
 */
#include "lib/siphash.hpp"

namespace orvanta {

namespace {
// b must lie between 1 and 63, since shifting by 64 is undefined.
inline uint64_t rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
}  // namespace

SipHasher::SipHasher(uint64_t k0, uint64_t k1, int c_rounds, int d_rounds)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL),
      c_(c_rounds),
      d_(d_rounds) {}

void SipHasher::compress(uint64_t m) {
  v3_ ^= m;
  for (int i = 0; i < c_; ++i) {
    v0_ += v1_;
    v1_ = rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = rotl(v2_, 32);
  }
  v0_ ^= m;
}

void SipHasher::write(const unsigned char* data, size_t n) {
  length_ += n;
  size_t i = 0;
  // Fills a word left partial by an earlier write first. After 3 bytes, a write of 7 uses five to
  // complete the word and leaves two in the tail.
  while (ntail_ != 0 && i < n) {
    tail_ |= static_cast<uint64_t>(data[i++]) << (8 * ntail_);
    if (++ntail_ == 8) {
      compress(tail_);
      tail_ = 0;
      ntail_ = 0;
    }
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t m = 0;
    for (int k = 0; k < 8; ++k) m |= static_cast<uint64_t>(data[i + k]) << (8 * k);
    compress(m);
  }
  for (; i < n; ++i) tail_ |= static_cast<uint64_t>(data[i]) << (8 * ntail_++);
}

void SipHasher::write_u64_le(uint64_t v) {
  unsigned char b[8];
  for (int k = 0; k < 8; ++k) b[k] = static_cast<unsigned char>(v >> (8 * k));
  write(b, 8);
}

uint64_t SipHasher::finish() const {
  // Works on a copy, so more can be written afterwards and finish called again.
  SipHasher s = *this;
  // The low byte of the length takes the top byte, which a tail of at most seven bytes leaves
  // free.
  uint64_t b = (s.length_ & 0xff) << 56 | s.tail_;
  s.compress(b);
  s.v2_ ^= 0xff;
  for (int i = 0; i < s.d_; ++i) {
    s.v0_ += s.v1_;
    s.v1_ = rotl(s.v1_, 13);
    s.v1_ ^= s.v0_;
    s.v0_ = rotl(s.v0_, 32);
    s.v2_ += s.v3_;
    s.v3_ = rotl(s.v3_, 16);
    s.v3_ ^= s.v2_;
    s.v0_ += s.v3_;
    s.v3_ = rotl(s.v3_, 21);
    s.v3_ ^= s.v0_;
    s.v2_ += s.v1_;
    s.v1_ = rotl(s.v1_, 17);
    s.v1_ ^= s.v2_;
    s.v2_ = rotl(s.v2_, 32);
  }
  return s.v0_ ^ s.v1_ ^ s.v2_ ^ s.v3_;
}

}  // namespace orvanta
