// Saved stations through their commands.
#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace orvanta::radio {
namespace {

Json directory_station(const std::string& uuid, const std::string& name, const std::string& url) {
  return Json{{"id", 0},
              {"uuid", uuid},
              {"name", name},
              {"url", url},
              {"homepage", "https://h"},
              {"favicon", nullptr},
              {"country", "India"},
              {"codec", "MP3"},
              {"bitrate", 128},
              {"tags", "film,tamil"}};
}

Json link_station(const std::string& name, const std::string& url) { return Json{{"name", name}, {"url", url}}; }

TEST(SavedStations, SaveTwiceKeepsOneRow) {
  test::TestApp app;
  auto [ok, first] = app.call("radio_save", {{"station", directory_station("u1", "One", "http://s/1")}});
  ASSERT_TRUE(ok) << first;
  EXPECT_GT(first["id"].get<int64_t>(), 0);
  EXPECT_EQ(first.dump(), Json({{"id", first["id"]},
                                {"uuid", "u1"},
                                {"name", "One"},
                                {"url", "http://s/1"},
                                {"homepage", "https://h"},
                                {"favicon", nullptr},
                                {"country", "India"},
                                {"codec", "MP3"},
                                {"bitrate", 128},
                                {"tags", "film,tamil"}})
                              .dump());
  // Same uuid, new name and link: the stored row comes back unchanged.
  auto [ok2, again] = app.call("radio_save", {{"station", directory_station("u1", "Renamed", "http://s/other")}});
  ASSERT_TRUE(ok2);
  EXPECT_EQ(again, first);
  auto [ok3, list] = app.call("radio_stations");
  ASSERT_TRUE(ok3);
  EXPECT_EQ(list.size(), 1u);
}

TEST(SavedStations, MatchingByLinkAndUuid) {
  test::TestApp app;
  auto saved = app.call("radio_save", {{"station", directory_station("u1", "One", "http://s/1")}}).second;
  // Without uuid: matched by the trimmed link, even against a station with a uuid.
  auto by_link = app.call("radio_save", {{"station", link_station("Other", "  http://s/1 ")}}).second;
  EXPECT_EQ(by_link["id"], saved["id"]);
  // A new uuid with the same link: a second row.
  auto second = app.call("radio_save", {{"station", directory_station("u2", "Two", "http://s/1")}}).second;
  EXPECT_NE(second["id"], saved["id"]);
  // The empty uuid is a uuid: it is looked up by uuid, not by link.
  auto empty_uuid = app.call("radio_save", {{"station", directory_station("", "E", "http://s/1")}}).second;
  EXPECT_NE(empty_uuid["id"], saved["id"]);
  EXPECT_EQ(app.call("radio_stations").second.size(), 3u);
}

TEST(SavedStations, TrimmingNamesAndLinks) {
  test::TestApp app;
  auto a = app.call("radio_save", {{"station", link_station("  My Radio \n", "\thttps://s/a  ")}}).second;
  EXPECT_EQ(a["name"], "My Radio");
  EXPECT_EQ(a["url"], "https://s/a");
  EXPECT_TRUE(a["uuid"].is_null());
  EXPECT_TRUE(a["bitrate"].is_null());
  auto b = app.call("radio_save", {{"station", link_station("  ", "http://s/b")}}).second;
  EXPECT_EQ(b["name"], "Radio");
}

TEST(SavedStations, NamesOverAThousandCharactersAreRefused) {
  test::TestApp app;
  EXPECT_TRUE(app.call("radio_save", {{"station", link_station(std::string(1000, 'a'), "http://s/a")}}).first);
  for (const std::string& name : {std::string(1001, 'b'), std::string(20 << 20, 'c')}) {
    auto [ok, v] = app.call("radio_save", {{"station", link_station(name, "http://s/b")}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(v, "The station name is too long (at most 1000 characters)");
  }
  EXPECT_EQ(app.call("radio_stations").second.size(), 1u);
}

TEST(SavedStations, RefusedLinks) {
  test::TestApp app;
  for (const char* url : {"ftp://s/a", "", "   ", "HTTP://s/a", "file:///etc/passwd", "http:/x", "https:/"}) {
    auto [ok, v] = app.call("radio_save", {{"station", link_station("x", url)}});
    EXPECT_FALSE(ok) << url;
    EXPECT_EQ(v, "Radio links start with http:// or https://") << url;
  }
  EXPECT_TRUE(app.call("radio_save", {{"station", link_station("x", "http://")}}).first);
  EXPECT_EQ(app.call("radio_stations").second.size(), 1u);
}

TEST(SavedStations, MalformedArgumentsWriteNothing) {
  test::TestApp app;
  const Json bad[] = {
      Json{{"name", "x"}},
      Json{{"name", "x"}, {"url", "http://s"}, {"bitrate", "128"}},
      Json{{"name", "x"}, {"url", "http://s"}, {"bitrate", 128.5}},
      Json{{"name", "x"}, {"url", "http://s"}, {"id", nullptr}},
      Json{{"name", 5}, {"url", "http://s"}},
      Json{{"name", "x"}, {"url", "http://s"}, {"tags", true}},
      Json("station"),
  };
  for (const auto& s : bad) {
    auto [ok, v] = app.call("radio_save", {{"station", s}});
    EXPECT_FALSE(ok) << s;
    EXPECT_NE(v.get<std::string>().find("invalid args `station` for command `radio_save`"), std::string::npos) << v;
  }
  EXPECT_FALSE(app.call("radio_save", Json::object()).first);
  EXPECT_EQ(app.call("radio_stations").second, Json::array());
}

TEST(SavedStations, OrderAndRemove) {
  test::TestApp app;
  for (const char* name : {"beta", "Alpha", "alpha radio"})
    app.call("radio_save", {{"station", link_station(name, std::string("http://s/") + name)}});
  auto list = app.call("radio_stations").second;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["name"], "Alpha");
  EXPECT_EQ(list[1]["name"], "alpha radio");
  EXPECT_EQ(list[2]["name"], "beta");
  for (const auto& s : list) EXPECT_GT(s["id"].get<int64_t>(), 0);

  auto [ok, v] = app.call("radio_remove", {{"id", 999}});
  EXPECT_TRUE(ok);
  EXPECT_TRUE(v.is_null());
  EXPECT_EQ(app.call("radio_stations").second.size(), 3u);
  EXPECT_TRUE(app.call("radio_remove", {{"id", list[0]["id"]}}).first);
  EXPECT_EQ(app.call("radio_stations").second.size(), 2u);
  EXPECT_FALSE(app.call("radio_remove", {{"id", "1"}}).first);
}

}  // namespace
}  // namespace orvanta::radio
