// Artists, albums and composers: a list and a detail view for each.
#include <algorithm>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/current_version.hpp"
#include "lib/kept_answers.hpp"
#include "lib/read_cache.hpp"
#include "lib/remembered.hpp"
#include "lib/settings.hpp"
#include "library/album_list.hpp"
#include "library/browse_queries.hpp"
#include "library/library_commands.hpp"
#include "library/link_totals.hpp"
#include "library/records.hpp"
#include "library/sort_values.hpp"
#include "library/warm_reads.hpp"

namespace orvanta::library {

namespace {

Json summaries_json(const std::vector<ArtistSummary>& list) {
  Json a = Json::array();
  for (const auto& s : list) a.push_back(artist_summary_json(s));
  return a;
}

Json albums_json(const std::vector<Album>& list) {
  Json a = Json::array();
  for (const auto& al : list) a.push_back(album_json(al));
  return a;
}

// Shared by the artist and composer views, so a composer's summary also goes out under the key
// "artist".
Json detail_json(const ArtistSummary& summary, const std::vector<Album>& albums, const std::vector<Song>& songs) {
  Json j = json_object(3);
  j["artist"] = artist_summary_json(summary);
  j["albums"] = albums_json(albums);
  j["songs"] = songs_json(songs);
  return j;
}

// Name order without regard to ASCII case, as the database's NOCASE orders.
void sort_by_name(std::vector<ArtistSummary>& list) {
  // Stable, so names that differ only in ASCII case stay in the order the query gave them.
  std::stable_sort(list.begin(), list.end(),
                   [](const ArtistSummary& a, const ArtistSummary& b) { return compare_nocase(a.name, b.name) < 0; });
}

// The name under which the album list is cached, warmed and kept for the next start; these find
// each other's text only while all build the key here. The sort text goes in as given: "year"
// makes "albums:year", and an unknown sort gets an entry of its own, though its list is in name
// order.
std::string album_list_key(const std::string& sort) { return "albums:" + sort; }

// The album grid is kept as the text of its answer: 10,000 records written
// once, not built as a tree of values and written out again at every ask.
std::string album_list_text(db::Connection& conn, const std::string& sort) {
  JsonWriter w;
  write_albums_json(w, list_albums(conn, sort));
  return w.take();
}

// The size the cache is told for a text: capacity rather than length, since that is the memory the
// string holds on to.
size_t text_bytes(const std::string& text) { return sizeof(std::string) + text.capacity(); }

Json artists_command(commands::Call& c) {
  std::vector<ArtistSummary> list;
  {
    // The lock covers only the query; sorting and building the JSON work on the copied list after
    // it is released.
    auto conn = c.app().db.lock();
    list = artist_summaries(*conn, std::nullopt);
  }
  sort_by_name(list);
  return summaries_json(list);
}

Json artist_command(commands::Call& c) {
  int64_t id = commands::arg_i64(c, "id");
  std::optional<ArtistSummary> summary;
  std::vector<Album> albums;
  std::vector<Song> songs;
  {
    // One lock spans all three reads, so no other user of this connection can change the library
    // between the summary and its albums and songs. An unknown id throws before the two longer
    // queries run, and the lock goes with the scope.
    auto conn = c.app().db.lock();
    summary = artist_summary(*conn, id);
    if (!summary) throw AppError::msg("Artist not found");
    albums = artist_albums(*conn, id);
    songs = artist_songs(*conn, id);
  }
  return detail_json(*summary, albums, songs);
}

// Kept as its text by the body itself, not a second time as a remembered answer.
commands::Answer albums_command(commands::Call& c) {
  std::string sort = commands::arg_string(c, "sort");
  const std::string key = album_list_key(sort);
  c.app().read_cache.await(key);  // start-up warming, if under way
  std::shared_ptr<const std::string> text;
  // A text cached for the current data version is answered without entering the locked block
  // below. With no version to be had, or nothing cached for it, text stays null and the block
  // fetches or builds the list.
  if (std::optional<DataVersion> v = current_version(c.app())) text = c.app().read_cache.find<std::string>(*v, key);
  if (!text) {
    auto conn = c.app().db.lock();
    text = cached_read<std::string>(
        c.app().read_cache, *conn, key, [&](db::Connection& cn) { return album_list_text(cn, sort); }, text_bytes,
        Reads::library_only());
  }
  return commands::Answer::text(std::move(text));
}

Json album_command(commands::Call& c) {
  int64_t id = commands::arg_i64(c, "id");
  std::optional<Album> album;
  std::vector<Song> songs;
  {
    auto conn = c.app().db.lock();
    album = album_by_id(*conn, id);
    if (!album) throw AppError::msg("Album not found");
    songs = album_songs(*conn, id);
  }
  Json j = json_object(2);
  j["album"] = album_json(*album);
  j["songs"] = songs_json(songs);
  return j;
}

Json composers_command(commands::Call& c) {
  bool fallback = read_composer_fallback(c.app());
  std::vector<ArtistSummary> list;
  {
    auto conn = c.app().db.lock();
    list = composer_summaries(*conn, fallback);
  }
  sort_by_name(list);
  return summaries_json(list);
}

Json composer_command(commands::Call& c) {
  int64_t id = commands::arg_i64(c, "id");
  // Read once, before the lock, and handed to all three queries, so that the summary, albums and
  // songs agree on which credits count.
  bool fallback = read_composer_fallback(c.app());
  std::optional<ArtistSummary> composer;
  std::vector<Album> albums;
  std::vector<Song> songs;
  {
    auto conn = c.app().db.lock();
    composer = composer_by_id(*conn, fallback, id);
    if (!composer) throw AppError::msg("Music director not found");
    albums = composer_albums(*conn, fallback, id);
    songs = composer_songs(*conn, fallback, id);
  }
  return detail_json(*composer, albums, songs);
}

}  // namespace

// Puts the album list into the read cache ahead of the first request, working on the side
// connection. It uses the same key as albums_command, which waits on that key before it looks in
// the cache.
void warm_album_list(AppState& app, db::Connection& side, const std::string& sort) {
  const std::string key = album_list_key(sort);
  compute_ahead<std::string>(
      app.read_cache, side, key,
      [&](db::Connection& cn) {
        // A text stored in the database by an earlier keep_album_list_for_next_start is taken as
        // it is; the list is queried and written out only when there is none.
        if (auto kept = kept_answer(cn, key, Reads::library_only())) return std::move(*kept);
        return album_list_text(cn, sort);
      },
      text_bytes, Reads::library_only());
}

// Stores the name-ordered album list in the database, where warm_album_list looks for it. Only
// this order is kept; the others are built when warmed or asked for.
void keep_album_list_for_next_start(AppState& app, db::Connection& conn) {
  const std::string key = album_list_key("name");
  std::optional<DataVersion> v = data_version_of(conn);
  // Nothing is written without a data version, when its whole is not -1, or when an answer is
  // already kept under this key.
  if (!v || v->whole != -1 || has_kept_answer(conn, key, Reads::library_only())) return;
  std::shared_ptr<const std::string> text = app.read_cache.find<std::string>(*v, key);
  // The version was read before the text is built, and the same one serves for the cache look-up
  // and for storing, so the text is never filed under a version later than its data.
  if (!text) text = std::make_shared<const std::string>(album_list_text(conn, "name"));
  keep_answer(conn, key, *v, Reads::library_only(), *text);
}

void register_browse_commands(commands::Registry& r) {
  r.add("artists", commands::remembered(artists_command, Reads::library_only()));
  r.add("artist", commands::remembered(artist_command));
  r.add("albums", albums_command);
  r.add("album", commands::remembered(album_command));
  r.add("composers", commands::remembered(composers_command, Reads::library_only()));
  r.add("composer", commands::remembered(composer_command));
}

}  // namespace orvanta::library
