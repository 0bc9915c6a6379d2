#include "lib/run.hpp"

int main(int argc, char** argv) {
  // The desktop backend arrives with the GTK shell; until then every run is headless.
  return orvanta::run(argc, argv, nullptr);
}
