#include "app/run.hpp"
#include "shell/gtk/gtk_shell.hpp"

int main(int argc, char** argv) {
  // The desktop when a display can be opened; headless with --headless or without one.
  return orvanta::run(argc, argv, orvanta::gtk::make_gtk_shell);
}
