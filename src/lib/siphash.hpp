#pragma once
// SipHash with a chosen number of compression and finalisation rounds.
#include <cstddef>
#include <cstdint>

namespace orvanta {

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

}  // namespace orvanta
