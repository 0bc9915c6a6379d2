// The cached read-only stream hands TagLib the same bytes as the file holds,
// whatever the order of seeks and reads: inside a window, across windows, at the
// tail, past the end, and in blocks larger than a window.
#include "tags/read_stream.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.hpp"

namespace orvanta::tags {
namespace {

using test::TempDir;

TEST(tags_read_stream, ReadsWhatTheFileHolds) {
  TempDir dir;
  std::string content;
  for (size_t i = 0; content.size() < 3 * ReadStream::kWindow + 777; ++i) content += std::to_string(i * 7919) + ",";
  const long size = static_cast<long>(content.size());
  test::write_file(dir / "f.bin", content);

  struct Step {
    long offset;
    TagLib::IOStream::Position from;
    unsigned long length;
  };
  using P = TagLib::IOStream::Position;
  const long W = static_cast<long>(ReadStream::kWindow);
  const Step steps[] = {
      {0, P::Beginning, 10},         {0, P::Current, 4000},
      {-128, P::End, 128},           {-160, P::End, 32},
      {W - 5, P::Beginning, 10},     {100, P::Beginning, 3 * W},
      {-10, P::Current, 20},         {size - 3, P::Beginning, 100},
      {size + 50, P::Beginning, 10}, {-(size + 1), P::Current, 4},
      {W / 2, P::Beginning, W - 1},  {-W - 4, P::End, W + 8},
      {5000, P::Beginning, 0},       {-1, P::End, 1},
  };
  ReadStream s((dir / "f.bin").string());
  ASSERT_TRUE(s.isOpen());
  EXPECT_TRUE(s.readOnly());
  EXPECT_EQ(s.length(), size);
  long pos = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE(std::to_string(st.offset) + " " + std::to_string(st.from) + " " + std::to_string(st.length));
    long base = st.from == P::Beginning ? 0 : st.from == P::Current ? pos : size;
    if (base + st.offset >= 0) pos = base + st.offset;  // a seek before the start is refused
    s.seek(st.offset, st.from);
    EXPECT_EQ(s.tell(), pos);
    TagLib::ByteVector got = s.readBlock(st.length);
    std::string want = pos < size ? content.substr(static_cast<size_t>(pos), st.length) : std::string();
    EXPECT_EQ(std::string(got.data(), got.size()), want);
    pos += static_cast<long>(want.size());
    EXPECT_EQ(s.tell(), pos);
  }
}

TEST(tags_read_stream, OpensOnlyRegularFiles) {
  TempDir dir;
  EXPECT_FALSE(ReadStream((dir / "missing").string()).isOpen());
  EXPECT_FALSE(ReadStream(dir.path().string()).isOpen());
  test::write_file(dir / "empty", "");
  ReadStream empty((dir / "empty").string());
  ASSERT_TRUE(empty.isOpen());
  EXPECT_EQ(empty.readBlock(10).size(), 0u);
}

}  // namespace
}  // namespace orvanta::tags
