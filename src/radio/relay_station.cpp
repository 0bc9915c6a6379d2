/*
 * Fetches a station and passes its audio on to the page while titles go to the sink. The upstream
 * head has to arrive first: it gives the metadata interval, triggers the reply to the page and
 * creates the stripper that the body handler depends on. Each arrival is then split into pieces
 * and sent before the next one.
 */
#include "radio/relay_station.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "radio/icy.hpp"
#include "radio/socket_io.hpp"

namespace orvanta::radio {

// Polls with no wait, so it can be asked often. A peer that has shut down only its sending side
// counts as gone too; an interrupted poll counts as still connected.
bool page_connected(int fd) {
  pollfd p{fd, POLLRDHUP, 0};
  int r = ::poll(&p, 1, 0);
  if (r < 0) return errno == EINTR;
  return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void relay_station(int fd, const std::string& stream_url, HttpClient& client, const std::string& key,
                   const TitleSink& titles, bool head, std::stop_token stop) {
  bool head_written = false;
  std::unique_ptr<IcyStripper> stripper;
  // The audio pieces of one arrival, written together: they point into the
  // client's buffer, which stays valid until the arrival has been handled.
  std::vector<iovec> pieces;
  TitleTracker tracker;

  HttpClient::Handlers h;
  h.headers = {"Icy-MetaData: 1"};
  h.keep_going = [fd] { return page_connected(fd); };
  h.stop = std::move(stop);
  h.on_head = [&] {
    uint64_t interval = parse_icy_metaint(client.header("icy-metaint"));
    std::string type = stream_content_type(client.header("content-type"));
    std::string out = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                      "\r\nContent-Length: 1073741824\r\nAccess-Control-Allow-Origin: *\r\n"
                      "Cache-Control: no-cache, no-store\r\nAccept-Ranges: none\r\nConnection: close\r\n\r\n";
    if (!send_all(fd, out.data(), out.size())) return false;
    head_written = true;
    // A HEAD request ends the fetch here; head_written is already set, so no 502 follows the 200.
    if (head) return false;
    stripper = std::make_unique<IcyStripper>(
        interval,
        [&pieces](const char* data, size_t n) {
          pieces.push_back({const_cast<char*>(data), n});
          return true;
        },
        [&](std::string_view block) {
          if (auto title = tracker.next(block)) {
            // A sink that throws loses that title but does not interrupt the audio.
            try {
              if (titles) titles(key, *title);
            } catch (...) {
            }
          }
        });
    return true;
  };
  h.on_body = [&](const char* data, size_t n) { return stripper->feed(data, n) && send_pieces(fd, pieces); };

  auto r = client.get(stream_url, h);
  // Once the 200 head is out, an error reply would land in the middle of the audio, so a later
  // failure just ends the connection.
  if (!head_written && r.kind == HttpClient::Result::Kind::Failed)
    send_plain_response(fd, head, "502 Bad Gateway", "station unreachable: " + r.error);
}

}  // namespace orvanta::radio
