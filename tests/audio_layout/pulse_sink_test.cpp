// The query against a real sound server: a private PulseAudio daemon with one
// null sink, in a temporary folder. Skipped where pulseaudio is not installed.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/test_support.hpp"

using namespace orvanta;

namespace {

bool have_pulseaudio() { return std::system("command -v pulseaudio > /dev/null 2>&1") == 0; }

// A daemon of our own, ended when the object goes away.
class PrivateSoundServer {
 public:
  PrivateSoundServer(const test::TempDir& dir, const std::string& sink_args) : dir_(dir) {
    std::string env = "HOME='" + dir.path().string() + "' XDG_RUNTIME_DIR='" + dir.path().string() +
                      "' PULSE_RUNTIME_PATH='" + (dir / "pulse").string() + "' ";
    std::string cmd = env +
                      "pulseaudio -n --daemonize=yes --exit-idle-time=-1 --use-pid-file=yes --disable-shm=yes "
                      "-L 'module-native-protocol-unix socket=" +
                      socket().string() + " auth-anonymous=1' -L 'module-null-sink sink_name=probe " + sink_args +
                      "' > /dev/null 2>&1";
    started_ = std::system(cmd.c_str()) == 0;
    // The daemon reports success once it is set up; wait for its socket all the same.
    for (int i = 0; i < 100 && started_ && !std::filesystem::exists(socket()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Waits for the daemon to end: it removes its own files from the folder as it
  // goes, and the folder is removed only once nothing else works in it.
  ~PrivateSoundServer() {
    std::ifstream pid_file(dir_ / "pulse" / "pid");
    pid_t pid = 0;
    if (!(pid_file >> pid) || pid <= 0 || ::kill(pid, SIGTERM) != 0) return;
    for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  bool started() const { return started_ && std::filesystem::exists(socket()); }
  std::filesystem::path socket() const { return dir_ / "native"; }

 private:
  const test::TempDir& dir_;
  bool started_ = false;
};

struct SinkCase {
  const char* name;
  const char* sink_args;
  const char* labels;
};
void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.name; }

class audio_layout_sound_server : public ::testing::TestWithParam<SinkCase> {};

TEST_P(audio_layout_sound_server, ReportsTheDefaultSinksChannels) {
  if (!have_pulseaudio()) GTEST_SKIP() << "pulseaudio is not installed";
  test::TempDir dir;
  PrivateSoundServer server(dir, GetParam().sink_args);
  ASSERT_TRUE(server.started()) << "the private sound server did not start";
  setenv("PULSE_SERVER", ("unix:" + server.socket().string()).c_str(), 1);
  setenv("PULSE_COOKIE", (dir / "cookie").c_str(), 1);
  test::TestApp app;
  auto [ok, value] = app.call("output_channel_labels");
  unsetenv("PULSE_SERVER");
  unsetenv("PULSE_COOKIE");
  EXPECT_TRUE(ok);
  EXPECT_EQ(value.dump(), GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(
    Sinks, audio_layout_sound_server,
    ::testing::Values(SinkCase{"stereo", "channels=2", "[1,2]"},
                      SinkCase{"surround51",
                               "channels=6 channel_map=front-left,front-right,front-center,lfe,side-left,side-right",
                               "[1,2,3,4,5,6]"},
                      SinkCase{"surround71",
                               "channels=8 channel_map=front-left,front-right,front-center,lfe,rear-left,rear-right,"
                               "side-left,side-right",
                               "[1,2,3,4,33,34,5,6]"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
