/*
 * Answers a request for a file by opening it through the file scope, settling the status and
 * headers, then copying the bytes to the socket. Refusals and unsatisfiable ranges are complete
 * small responses sent through the exchange, while a successful answer has its header written
 * first and its body streamed by hand. The returned flag tells the caller whether the connection
 * can carry another request, so a transfer that stops midway returns false.
 */
#include "shell/file_route.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <vector>

#include "lib/file_scope.hpp"
#include "lib/unique_fd.hpp"
#include "shell/asset_lookup.hpp"
#include "shell/byte_range.hpp"
#include "shell/url_text.hpp"

namespace orvanta::shell {

using namespace bridge;

namespace {

constexpr size_t kFileChunk = 256 * 1024;  // files are streamed in pieces of this size

// Every /asset answer: a music folder's file is never active content on our origin.
template <class Response>
void inert(Response& res) {
  // Keeps the browser from guessing a type from the bytes, so the declared Content-Type stands.
  res.set("X-Content-Type-Options", "nosniff");
  // A file opened as a page gets an opaque origin and runs no scripts.
  res.set("Content-Security-Policy", "sandbox");
}

}  // namespace

bool serve_file(Exchange& x, const FileScope& scope, const Request& req, std::string_view encoded_path,
                bool body_unread) {
  std::string requested = percent_decode(encoded_path);
  // The scope is asked for a path with a leading slash: "music/a.mp3" becomes "/music/a.mp3", and
  // empty text becomes "/".
  if (requested.empty() || requested.front() != '/') requested.insert(requested.begin(), '/');
  auto refuse = [&](http::status status, std::string_view text) {
    http::response<http::string_body> res{status, x.version()};
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    inert(res);
    res.body() = std::string(text);
    return x.send(res, body_unread);
  };
  // Opened first (without blocking: a FIFO named like a song must not hold the
  // connection), then judged by what was opened: what is served is what was checked.
  FileScope::Opened opened = scope.open_file(requested);
  switch (opened.access) {
    case FileScope::Access::Outside: return refuse(http::status::forbidden, "outside the allowed folders");
    case FileScope::Access::Missing: return refuse(http::status::not_found, "not found");
    case FileScope::Access::Allowed: break;
  }
  RegularFile& file = opened.file;
  if (file.error == EACCES || file.error == EPERM) return refuse(http::status::forbidden, "not found");
  if (!file.fd) return refuse(http::status::not_found, "not found");
  // The descriptor stays owned by `opened`, which lives until the function returns, so the reads
  // below use the file that was checked.
  const int fd = file.fd.get();
  const struct stat& st = file.st;
  // Taken once, so the range check, Content-Range and Content-Length agree even if the file grows
  // meanwhile.
  uint64_t size = static_cast<uint64_t>(st.st_size);

  ByteRange range;
  auto range_field = req.find(http::field::range);
  if (range_field != req.end())
    range = parse_byte_range(std::string_view(range_field->value().data(), range_field->value().size()), size);
  std::string mime = served_file_mime(requested);
  if (range.kind == ByteRange::Kind::Unsatisfiable) {
    http::response<http::string_body> res{http::status::range_not_satisfiable, x.version()};
    inert(res);
    res.set(http::field::content_range, "bytes */" + std::to_string(size));
    res.set(http::field::accept_ranges, "bytes");
    return x.send(res, body_unread);
  }

  bool part = range.kind == ByteRange::Kind::Part;
  uint64_t first = part ? range.first : 0;
  uint64_t length = part ? range.length() : size;
  http::response<http::empty_body> res{part ? http::status::partial_content : http::status::ok, x.version()};
  res.set(http::field::content_type, mime);
  inert(res);
  res.set(http::field::accept_ranges, "bytes");
  if (part)
    res.set(http::field::content_range,
            "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" + std::to_string(size));
  res.content_length(length);
  // Unread request bytes would be parsed as the next request, so a leftover body forces a close.
  bool keep = x.keep_alive() && !body_unread;
  res.keep_alive(keep);
  beast::error_code ec;
  // The empty body type lets the header go out alone; the Content-Length set above announces the
  // bytes the loop writes.
  http::response_serializer<http::empty_body> sr{res};
  http::write_header(x.stream(), sr, ec);
  if (ec) return false;
  if (req.method() == http::verb::head) return keep;

  // Streamed in pieces: audio files can be large.
  std::vector<char> chunk(static_cast<size_t>(std::min<uint64_t>(kFileChunk, std::max<uint64_t>(length, 1))));
  uint64_t offset = first, left = length;
  while (left > 0) {
    // With full reads, 600 KiB goes out as 256, 256 and 88 KiB; a short read only advances by what
    // arrived.
    size_t want = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
    ssize_t n = ::pread(fd, chunk.data(), want, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the file shrank: the promised length cannot be kept
    asio::write(x.stream(), asio::buffer(chunk.data(), static_cast<size_t>(n)), ec);
    // The header is already out, so no error status can follow; closing is the only signal left.
    if (ec) return false;
    offset += static_cast<uint64_t>(n);
    left -= static_cast<uint64_t>(n);
  }
  return keep;
}

}  // namespace orvanta::shell
