// Reading SSDP answers and device descriptions, and fetching a description.
#include "receiver/description.hpp"

#include <gtest/gtest.h>

#include "support/fake_http.hpp"

namespace orvanta::receiver {
namespace {

using test::CannedReply;
using test::FakeHttp;

// Builds a description with one service element for each comma-separated name. The extra text goes
// in as raw XML after the model name.
std::string description(const std::string& services, const std::string& extra = "") {
  std::string s = "<?xml version=\"1.0\"?>\n<root xmlns:av=\"urn:schemas-sony-com:av\"><device>";
  s += "<friendlyName>STR-DN1080</friendlyName><modelName>STR-DN1080</modelName>" + extra;
  s += "<av:X_ScalarWebAPI_DeviceInfo><av:X_ScalarWebAPI_BaseURL>http://192.168.1.20:10000/sony</"
       "av:X_ScalarWebAPI_BaseURL>";
  s += "<av:X_ScalarWebAPI_ServiceList>";
  // The test is <= so that an empty list still gives one empty element. For "system,audio" (12
  // characters) start goes 0, 7, 13, and 13 ends the loop.
  for (size_t start = 0; start <= services.size();) {
    size_t comma = services.find(',', start);
    if (comma == std::string::npos) comma = services.size();
    // Pieces are not trimmed, so a test can pass a name with white space around it.
    s += "<av:X_ScalarWebAPI_ServiceType>" + services.substr(start, comma - start) + "</av:X_ScalarWebAPI_ServiceType>";
    start = comma + 1;
  }
  s += "</av:X_ScalarWebAPI_ServiceList></av:X_ScalarWebAPI_DeviceInfo></device></root>";
  return s;
}

// An ASSERT can't be used in a function that returns a value. A bad text is therefore reported,
// and an empty URL is returned so that the test can go on without reading an empty optional.
WebUrl url(const std::string& text) {
  auto u = parse_web_url(text);
  EXPECT_TRUE(u) << text;
  return u.value_or(WebUrl{});
}

TEST(SsdpAnswer, LocationLine) {
  struct Case {
    const char* datagram;
    const char* location;  // nullptr: none
  };
  // Covers any letter case, space on both sides of the colon, bare newlines as line ends and the
  // first of two locations winning. "X-Location" shows that the whole header name must match.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nLOCATION: http://192.168.1.20:52323/dd.xml\r\nST: x\r\n\r\n",
       "http://192.168.1.20:52323/dd.xml"},
      {"HTTP/1.1 200 OK\r\nLocation:http://a/b\r\n", "http://a/b"},
      {"HTTP/1.1 200 OK\nlocation : \t http://a/b \nLOCATION: http://c/d\n", "http://a/b"},
      {"HTTP/1.1 200 OK\r\nX-Location: http://a/\r\nST: x\r\n", nullptr},
      {"HTTP/1.1 200 OK\r\nno colon here\r\n", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datagram);
    auto got = location_in_datagram(c.datagram);
    if (c.location) {
      EXPECT_EQ(got, c.location);
    } else {
      EXPECT_FALSE(got);
    }
  }
  // Invalid bytes become U+FFFD instead of ending the read.
  EXPECT_EQ(location_in_datagram("LOCATION: http://a/\xff\r\n"), "http://a/\xef\xbf\xbd");
}

TEST(SsdpAnswer, OnlyHomeNetworkHttpLocationsAreFetched) {
  struct Case {
    const char* location;
    const char* fetched;  // nullptr: never fetched
  };
  const Case cases[] = {
      {"http://192.168.1.20:52323/dd.xml", "http://192.168.1.20:52323/dd.xml"},
      {"http://user:pw@10.0.0.2:80/a/../dd.xml?x=1#frag", "http://10.0.0.2/dd.xml?x=1"},
      {"http://0xC0A80114:52323/dd.xml", "http://192.168.1.20:52323/dd.xml"},
      {"http://203.0.113.7:8080/dd.xml", nullptr},
      {"http://127.0.0.1:52323/dd.xml", nullptr},
      {"http://0x7f000001:52323/dd.xml", nullptr},
      {"https://192.168.1.20:52323/dd.xml", nullptr},
      {"file:///etc/passwd", nullptr},
      {"ftp://192.168.1.20/dd.xml", nullptr},
      {"http://receiver.local/dd.xml", nullptr},
      {"http://[fe80::1]/dd.xml", nullptr},
      {"not a url", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    auto got = fetchable_location(c.location);
    if (c.fetched) {
      ASSERT_TRUE(got);
      // Compares the URL that would be requested, not the text that was received.
      EXPECT_EQ(fetch_url(*got), c.fetched);
    } else {
      EXPECT_FALSE(got);
    }
  }
}

TEST(Description, TagText) {
  // Namespace prefixes are skipped, and the two need not agree.
  EXPECT_EQ(xml_tag_text("<a:friendlyName>x</b:friendlyName>", "friendlyName"), "x");
  // Content that holds markup, such as a CDATA section, gives nothing.
  EXPECT_EQ(xml_tag_text("<friendlyName><![CDATA[x]]></friendlyName>", "friendlyName"), std::nullopt);
  // White space is trimmed at the ends only, and the entity is decoded.
  EXPECT_EQ(xml_tag_text("<friendlyName>\n  Living &amp; Dining \t</friendlyName>", "friendlyName"), "Living & Dining");
  // Entities are decoded in one pass: "&amp;lt;" becomes "&lt;" and is not decoded again into "<".
  // Numeric references stay as written.
  EXPECT_EQ(xml_tag_text("<t>&amp;lt; &lt;&gt;&quot;&apos;&#38;</t>", "t"), "&lt; <>\"'&#38;");
  // An empty element is found and gives "", which is not the same as a missing one. It also wins
  // over the later element, as the first match counts.
  EXPECT_EQ(xml_tag_text("<t></t><t>second</t>", "t"), "");
  EXPECT_EQ(xml_tag_text("<other>x</other>", "t"), std::nullopt);
  // A name that can't be a tag gives nothing instead of throwing.
  EXPECT_EQ(xml_tag_text("<t>x</t>", "bad("), std::nullopt);
}

TEST(Description, ReceiverItNames) {
  // Where the description came from. Its port differs from the one in the base URL, so a mix-up of
  // the two would show.
  WebUrl from = url("http://192.168.1.20:52323/dd.xml");
  auto r = receiver_from_description(description("system,audio"), from);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "STR-DN1080");
  EXPECT_EQ(r->model, "STR-DN1080");
  EXPECT_EQ(r->base_url, "http://192.168.1.20:10000/sony");

  // A device counts as a receiver only if it lists the "audio" service. The next two lines show
  // that the name is case-sensitive but trimmed.
  EXPECT_FALSE(receiver_from_description(description("system"), from));
  EXPECT_FALSE(receiver_from_description(description("Audio"), from));
  EXPECT_TRUE(receiver_from_description(description(" audio\n"), from));

  // A base URL with a trailing slash, and one that is missing.
  std::string slash =
      "<X_ScalarWebAPI_ServiceType>audio</X_ScalarWebAPI_ServiceType>"
      "<av:X_ScalarWebAPI_BaseURL>http://192.168.1.20:10000/sony/</av:X_ScalarWebAPI_BaseURL>";
  // The slash is dropped so that one receiver has one spelling, which discovery relies on to spot
  // duplicates.
  EXPECT_EQ(receiver_from_description(slash, from)->base_url, "http://192.168.1.20:10000/sony");
  std::string bare = "<X_ScalarWebAPI_ServiceType>audio</X_ScalarWebAPI_ServiceType>";
  auto guessed = receiver_from_description(bare, from);
  ASSERT_TRUE(guessed);
  // With no base URL given, it is built from the host the description came from, with port 10000
  // and path "/sony". The source port 52323 is not carried over.
  EXPECT_EQ(guessed->base_url, "http://192.168.1.20:10000/sony");
  EXPECT_EQ(guessed->name, "Sony receiver");
  EXPECT_EQ(guessed->model, "");
  // Only a missing name gets the default. One that is present but empty stays empty.
  EXPECT_EQ(receiver_from_description(bare + "<friendlyName></friendlyName>", from)->name, "");

  // A base URL that is not on the home network is refused.
  std::string public_base =
      "<X_ScalarWebAPI_ServiceType>audio</X_ScalarWebAPI_ServiceType>"
      "<X_ScalarWebAPI_BaseURL>http://203.0.113.7:10000/sony</X_ScalarWebAPI_BaseURL>";
  EXPECT_FALSE(receiver_from_description(public_base, from));
  std::string named_base =
      "<X_ScalarWebAPI_ServiceType>audio</X_ScalarWebAPI_ServiceType>"
      "<X_ScalarWebAPI_BaseURL>http://evil.example/sony</X_ScalarWebAPI_BaseURL>";
  // A host name is refused as well, since the base URL must be a home-network address in itself.
  EXPECT_FALSE(receiver_from_description(named_base, from));
}

TEST(Description, FetchIsOneCappedGet) {
  // One byte over the limit of 256 KiB: 262,145 against 262,144. The "/exact.xml" reply below is
  // exactly at the limit and must pass.
  const std::string big((256u << 10) + 1, 'x');
  FakeHttp server([&](const test::SeenRequest& r) {
    if (r.target == "/dd.xml") return CannedReply{200, "text/xml", description("audio")};
    if (r.target == "/exact.xml") return CannedReply{200, "text/xml", std::string(256u << 10, 'x')};
    // The redirect points at a page that would succeed, so following it would give a visibly
    // different body.
    if (r.target == "/moved.xml") {
      CannedReply m;
      m.raw = "HTTP/1.1 301 Moved\r\nLocation: /dd.xml\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved";
      return m;
    }
    // The byte fc is no valid UTF-8, and such a body is refused whole instead of being repaired as
    // in a datagram.
    if (r.target == "/latin1.xml") return CannedReply{200, "text/xml", "<friendlyName>M\xfcnchen</friendlyName>"};
    CannedReply huge;  // no length given: only the count of what arrives stops it
    huge.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big;
    return huge;
  });
  std::string base = server.base();
  EXPECT_EQ(fetch_description(url(base + "/dd.xml")), description("audio"));
  EXPECT_EQ(fetch_description(url(base + "/exact.xml"))->size(), 256u << 10);
  EXPECT_EQ(fetch_description(url(base + "/huge.xml")), std::nullopt);
  EXPECT_EQ(fetch_description(url(base + "/latin1.xml")), std::nullopt);
  EXPECT_EQ(fetch_description(url(base + "/moved.xml")), "moved");  // read as it stands, never followed

  auto seen = server.requests();
  // Five fetches, five requests: the redirect caused no sixth.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].body, "");
  EXPECT_FALSE(seen[0].has("User-Agent"));
}

}  // namespace
}  // namespace orvanta::receiver
