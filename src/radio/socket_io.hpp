#pragma once
// Blocking socket writes that never raise SIGPIPE.
#include <sys/uio.h>

#include <cstddef>
#include <vector>

namespace orvanta::radio {

// Writes every byte (retrying after signals); false when the peer is gone.
bool send_all(int fd, const char* data, size_t n);
// Writes every piece in order with as few system calls as it can; false when the
// peer is gone. The pieces are consumed.
bool send_pieces(int fd, std::vector<iovec>& pieces);

}  // namespace orvanta::radio
