#pragma once
// SipHash with a chosen number of compression and finalisation rounds.
#include <cstddef>
#include <cstdint>

namespace orvanta::scanner {

class SipHasher {
 public:
  SipHasher(uint64_t k0, uint64_t k1, int c_rounds, int d_rounds);
  void write(const unsigned char* data, size_t n);
  void write_u64_le(uint64_t v);
  uint64_t finish() const;

 private:
  void compress(uint64_t m);
  uint64_t v0_, v1_, v2_, v3_;
  int c_, d_;
  uint64_t tail_ = 0;
  size_t ntail_ = 0;
  uint64_t length_ = 0;
};

// The name hash of a cover picture: SipHash-1-3 with both keys 0 over the byte
// length (8 bytes, little-endian) followed by the bytes.
uint64_t picture_hash(const unsigned char* data, size_t n);

}  // namespace orvanta::scanner
