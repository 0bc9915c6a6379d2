// The URL parser and the receiver address rule, each as one table of cases.
#include <gtest/gtest.h>

#include "lib/app_error.hpp"
#include "receiver/receiver_address.hpp"
#include "receiver/web_url.hpp"

namespace orvanta::receiver {
namespace {

struct UrlCase {
  const char* input;
  const char* href;  // nullptr: the parser fails
};

TEST(WebUrl, ParsesAsTheUrlStandardDoes) {
  const UrlCase cases[] = {
      // clean-up: C0 controls and spaces at both ends, tabs and newlines anywhere
      {" \x01\x1fhttp://192.168.1.20/a\x1f ", "http://192.168.1.20/a"},
      {"ht\ttp://192.1\n68.1.20/a\rb", "http://192.168.1.20/ab"},
      // schemes
      {"HTTP://Example.COM/", "http://example.com/"},
      {"http:192.168.1.20", "http://192.168.1.20/"},
      {"1http://x/", nullptr},
      {"://x/", nullptr},
      {"192.168.1.20", nullptr},
      {"mailto:a@b?c#d", "mailto:a@b?c#d"},
      {"foo://Host:12/p/../q", "foo://Host:12/q"},
      {"foo:/a/./b", "foo:/a/b"},
      // backslashes in special URLs
      {"http:\\\\192.168.1.20\\sony\\audio", "http://192.168.1.20/sony/audio"},
      {"http:/\\/192.168.1.20/x", "http://192.168.1.20/x"},
      // userinfo ends at the last @; the first colon splits it
      {"http://user:pa:ss@host@192.168.1.20/", "http://user:pa%3Ass%40host@192.168.1.20/"},
      {"http://@192.168.1.20/", "http://192.168.1.20/"},
      {"http://user@/", nullptr},
      // ports
      {"http://192.168.1.20:080/", "http://192.168.1.20/"},
      {"http://192.168.1.20:/x", "http://192.168.1.20/x"},
      {"http://192.168.1.20:65535/", "http://192.168.1.20:65535/"},
      {"http://192.168.1.20:65536/", nullptr},
      {"http://192.168.1.20:12a/", nullptr},
      {"http://192.168.1.20:8080:10000/sony", nullptr},
      {"https://192.168.1.20:443/", "https://192.168.1.20/"},
      // IPv4 in every notation
      {"http://0xC0A80114/", "http://192.168.1.20/"},
      {"http://0XC0.0xa8.0x1.0x14/", "http://192.168.1.20/"},
      {"http://0300.0250.01.024/", "http://192.168.1.20/"},
      {"http://3232235796/", "http://192.168.1.20/"},
      {"http://192.11010324/", "http://192.168.1.20/"},
      {"http://192.168.276/", "http://192.168.1.20/"},
      {"http://192.168.1.20./", "http://192.168.1.20/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://0x/", "http://0.0.0.0/"},
      {"http://192.168.1.256/", nullptr},
      {"http://256.1.1.1/", nullptr},
      {"http://4294967296/", nullptr},
      {"http://1.2.3.4.5/", nullptr},
      {"http://09.1.1.1/", nullptr},
      {"http://foo.0x10/", nullptr},
      {"http://1.2.3.09x/", "http://1.2.3.09x/"},
      // hosts
      {"http:///x", "http://x/"},
      {"http://?q", nullptr},
      {"http://ex ample/", nullptr},
      {"http://exa%20mple/", nullptr},
      {"http://%31%39%32.168.1.20/", "http://192.168.1.20/"},
      {"http://münchen.de/", "http://xn--mnchen-3ya.de/"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"http://[::1/", nullptr},
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
      {"http://[1:0::]/", "http://[1::]/"},
      {"http://[1:0:0:2:0:0:0:3]/", "http://[1:0:0:2::3]/"},
      {"http://[::FFFF:192.168.1.20]/", "http://[::ffff:c0a8:114]/"},
      {"http://[:::]/", nullptr},
      {"http://[1:2]/", nullptr},
      {"http://[1::2::3]/", nullptr},
      {"http://[::1.2.3]/", nullptr},
      {"http://[::01.2.3.4]/", nullptr},
      // dot segments, %2e included
      {"http://h/a/%2e%2E/b/./%2e/c", "http://h/b/c"},
      {"http://h/a/b/..", "http://h/a/"},
      {"http://h/a/.%2e", "http://h/"},
      {"http://h/../../x", "http://h/x"},
      {"http://h/a/./", "http://h/a/"},
      // percent-encoding of path, query and fragment
      {"http://h/b c?d e'#f g", "http://h/b%20c?d%20e%27#f%20g"},
      {"http://h/ü", "http://h/%C3%BC"},
      {"http://h?x#y?z", "http://h/?x#y?z"},
      // file
      {"file://localhost/etc/x", "file:///etc/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto url = parse_web_url(c.input);
    if (!c.href) {
      EXPECT_FALSE(url.has_value()) << url->href();
    } else {
      ASSERT_TRUE(url.has_value());
      EXPECT_EQ(url->href(), c.href);
    }
  }
}

TEST(WebUrl, TrimsNulAtTheEnds) {
  auto url = parse_web_url(std::string("\0http://h/a\0", 12));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "http://h/a");
}

TEST(WebUrl, KeepsTheParts) {
  auto url = parse_web_url("http://u:p@0xC0A80114:8080/a/b?q#f");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host_kind, WebUrl::HostKind::Ipv4);
  EXPECT_EQ(url->ipv4, 0xC0A80114u);
  EXPECT_EQ(url->port, 8080);
  EXPECT_EQ(url->username, "u");
  EXPECT_EQ(url->password, "p");
  EXPECT_EQ(url->path_text(), "/a/b");
  EXPECT_EQ(url->query, "q");
  EXPECT_EQ(url->fragment, "f");
}

TEST(ReceiverAddress, HomeNetworkRanges) {
  auto ip = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; };
  EXPECT_TRUE(is_home_network_address(ip(10, 0, 0, 1)));
  EXPECT_TRUE(is_home_network_address(ip(172, 16, 0, 1)));
  EXPECT_TRUE(is_home_network_address(ip(172, 31, 255, 255)));
  EXPECT_FALSE(is_home_network_address(ip(172, 15, 0, 1)));
  EXPECT_FALSE(is_home_network_address(ip(172, 32, 0, 1)));
  EXPECT_TRUE(is_home_network_address(ip(192, 168, 1, 20)));
  EXPECT_FALSE(is_home_network_address(ip(192, 169, 1, 20)));
  EXPECT_TRUE(is_home_network_address(ip(169, 254, 3, 4)));
  EXPECT_FALSE(is_home_network_address(ip(127, 0, 0, 1)));
  EXPECT_FALSE(is_home_network_address(ip(8, 8, 8, 8)));
  EXPECT_FALSE(is_home_network_address(ip(0, 0, 0, 0)));
}

constexpr const char* kInvalid = "That isn't a valid receiver address";
constexpr const char* kHome = "Use the receiver's address on your home network, like 192.168.1.20";

struct AddressCase {
  const char* input;
  const char* result;  // the base URL, or the failure's text
};

TEST(ReceiverAddress, Normalizes) {
  const AddressCase cases[] = {
      {"192.168.1.20", "http://192.168.1.20:10000/sony"},
      {" 192.168.1.20/ ", "http://192.168.1.20:10000/sony"},
      {"\u3000192.168.1.20//\u00a0", "http://192.168.1.20:10000/sony"},
      {"http://192.168.1.20", "http://192.168.1.20:80/sony"},
      {"http://192.168.1.20:80/sony", "http://192.168.1.20:80/sony"},
      {"http://10.0.0.5:8080/sony/", "http://10.0.0.5:8080/sony"},
      {"http://172.20.1.2:10000/sony/audio", "http://172.20.1.2:10000/sony/audio"},
      {"http://192.168.1.20:10000/sony?a=1#b", "http://192.168.1.20:10000/sony"},
      {"HTTP://0xC0A80114:10000/sony", "http://192.168.1.20:10000/sony"},
      {"http://3232235796:10000/sony", "http://192.168.1.20:10000/sony"},
      {"http://user:pw@192.168.1.20:10000/sony", "http://192.168.1.20:10000/sony"},
      {"http://192.168.1.20:10000/a/../sony/./", "http://192.168.1.20:10000/sony"},
      {"http://192.168.1.20:10000/so ny", "http://192.168.1.20:10000/so%20ny"},
      {"http://\\169.254.1.2\\sony", "http://169.254.1.2:80/sony"},
      {"http:\\\\169.254.1.2\\sony", kHome},  // no "://": read as a bare address
      {"https://192.168.1.20", kHome},
      {"ftp://192.168.1.20", kHome},
      {"http://8.8.8.8", kHome},
      {"http://127.0.0.1", kHome},
      {"http://0x7f000001:10000/sony", kHome},
      {"127.0.0.1", kHome},
      {"http://172.32.0.1", kHome},
      {"http://receiver.local", kHome},
      {"http://[fe80::1]:10000/sony", kHome},
      {"foo://192.168.1.20", kHome},
      {"192.168.1.20:8080", kInvalid},
      {"", kInvalid},
      {"   ", kInvalid},
      {"http://", kInvalid},
      {"http://192.168.1.256", kInvalid},
      {"http://192.168.1.20:99999/sony", kInvalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string got;
    try {
      got = normalize_receiver_address(c.input);
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), AppError::Kind::Msg);
      got = e.text();
    }
    EXPECT_EQ(got, c.result);
  }
}

}  // namespace
}  // namespace orvanta::receiver
