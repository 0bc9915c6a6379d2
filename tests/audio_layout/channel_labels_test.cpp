/*
 * Checks the numbers given to PulseAudio channel positions, and what the output_channel_labels
 * command answers when no sound server can be reached. The mapping is a pure function run over a
 * table of layouts. The command tests steer the PulseAudio client through environment variables,
 * which belong to the whole process, so each test sets them before it builds the app and clears
 * them before its expectations.
 */
#include "audio_layout/channel_labels.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio_layout/output_channels.hpp"
#include "lib/commands.hpp"
#include "support/test_support.hpp"

using namespace orvanta;
using namespace orvanta::audio_layout;

namespace {

// labels[i] is the number expected for positions[i], so the two lists have equal lengths.
struct MapCase {
  const char* name;
  std::vector<pa_channel_position_t> positions;
  std::vector<uint32_t> labels;
};
// GoogleTest finds this overload by argument type and prints the case's name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class audio_layout_channel_labels : public ::testing::TestWithParam<MapCase> {};

TEST_P(audio_layout_channel_labels, MapsPositionsToTheUpmixNumbering) {
  EXPECT_EQ(core_audio_labels(GetParam().positions), GetParam().labels);
}

constexpr auto FL = PA_CHANNEL_POSITION_FRONT_LEFT, FR = PA_CHANNEL_POSITION_FRONT_RIGHT,
               FC = PA_CHANNEL_POSITION_FRONT_CENTER, LFE = PA_CHANNEL_POSITION_LFE, RL = PA_CHANNEL_POSITION_REAR_LEFT,
               RR = PA_CHANNEL_POSITION_REAR_RIGHT, SL = PA_CHANNEL_POSITION_SIDE_LEFT,
               SR = PA_CHANNEL_POSITION_SIDE_RIGHT, RC = PA_CHANNEL_POSITION_REAR_CENTER;

// Side and rear channels compete for 5 and 6. Rears get them when there are no sides
// (surround51_rear); with sides present, the sides take them and the rears become 33 and 34. One
// side is enough: in one_side_only, RL is 33. Labels keep the order of the input, as
// surround51_alsa_order shows. AUX channel n is 0x10000 + n, so AUX31 is 0x1001F. An invalid
// position still gets an entry, 0xFFFFFFFF, which keeps later channels in their places.
INSTANTIATE_TEST_SUITE_P(
    Table, audio_layout_channel_labels,
    ::testing::Values(MapCase{"empty", {}, {}}, MapCase{"mono", {PA_CHANNEL_POSITION_MONO}, {42}},
                      MapCase{"stereo", {FL, FR}, {1, 2}},
                      MapCase{"surround51_rear", {FL, FR, FC, LFE, RL, RR}, {1, 2, 3, 4, 5, 6}},
                      MapCase{"surround51_side", {FL, FR, FC, LFE, SL, SR}, {1, 2, 3, 4, 5, 6}},
                      MapCase{"surround51_alsa_order", {FL, FR, RL, RR, FC, LFE}, {1, 2, 5, 6, 3, 4}},
                      MapCase{"quad", {FL, FR, RL, RR}, {1, 2, 5, 6}},
                      MapCase{"surround71", {FL, FR, FC, LFE, RL, RR, SL, SR}, {1, 2, 3, 4, 33, 34, 5, 6}},
                      MapCase{"surround61", {FL, FR, FC, LFE, RC, SL, SR}, {1, 2, 3, 4, 9, 5, 6}},
                      MapCase{"one_side_only", {FL, FR, SL, RL}, {1, 2, 5, 33}},
                      MapCase{"wide_and_top",
                              {PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER, PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER,
                               PA_CHANNEL_POSITION_TOP_CENTER, PA_CHANNEL_POSITION_TOP_FRONT_LEFT,
                               PA_CHANNEL_POSITION_TOP_FRONT_CENTER, PA_CHANNEL_POSITION_TOP_FRONT_RIGHT,
                               PA_CHANNEL_POSITION_TOP_REAR_LEFT, PA_CHANNEL_POSITION_TOP_REAR_CENTER,
                               PA_CHANNEL_POSITION_TOP_REAR_RIGHT},
                              {7, 8, 12, 13, 14, 15, 16, 17, 18}},
                      MapCase{"aux",
                              {PA_CHANNEL_POSITION_AUX0, PA_CHANNEL_POSITION_AUX5, PA_CHANNEL_POSITION_AUX31},
                              {0x10000, 0x10005, 0x1001F}},
                      MapCase{"invalid", {PA_CHANNEL_POSITION_INVALID, FL}, {0xFFFFFFFFu, 1}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(audio_layout_output, NoSoundServerGivesAnEmptyArray) {
  // A server address where nothing listens: the query fails at once, nothing is started.
  test::TempDir dir;
  std::string server = "unix:" + (dir / "no-server").string();
  setenv("PULSE_SERVER", server.c_str(), 1);
  // The runtime folder and the cookie point into the temporary folder too, so the client does not
  // depend on the user's own PulseAudio files.
  setenv("PULSE_RUNTIME_PATH", dir.path().c_str(), 1);
  setenv("PULSE_COOKIE", (dir / "cookie").c_str(), 1);
  test::TestApp app;
  auto [ok, value] = app.call("output_channel_labels");
  unsetenv("PULSE_SERVER");
  unsetenv("PULSE_RUNTIME_PATH");
  unsetenv("PULSE_COOKIE");
  // A missing server is a normal answer, an empty list, and not a failed call.
  EXPECT_TRUE(ok);
  EXPECT_EQ(value, Json::array());
  // Still no socket at the address: the query did not bring up a server there.
  EXPECT_FALSE(std::filesystem::exists(dir / "no-server"));
}

TEST(audio_layout_output, ArgumentsAreIgnored) {
  test::TempDir dir;
  std::string server = "unix:" + (dir / "no-server").string();
  setenv("PULSE_SERVER", server.c_str(), 1);
  test::TestApp app;
  // The other test calls the command without arguments; here it gets one, and a number at that,
  // and must still succeed.
  auto [ok, value] = app.call("output_channel_labels", Json{{"device", 3}});
  unsetenv("PULSE_SERVER");
  EXPECT_TRUE(ok);
  // Just the shape is checked, as the contents are the matter of the test above.
  EXPECT_TRUE(value.is_array());
}

}  // namespace
