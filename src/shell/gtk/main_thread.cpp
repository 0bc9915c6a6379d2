/*
 * Hands closures to GLib's main context and keeps what the waiting helpers ask about: which thread
 * is the main one and whether its loop has ended. post_to_main boxes a closure on the heap,
 * run_posted runs it once and free_posted deletes it.
 */
#include "shell/gtk/main_thread.hpp"

#include <glib.h>

#include <atomic>
#include <iostream>
#include <thread>

namespace orvanta::gtk {

namespace {
// Not atomic, so it must be set before other threads read it.
std::thread::id g_main_thread;
std::atomic<bool> g_loop_ended{false};

// Nothing may be thrown through GLib's C frames, so every exception stops here.
gboolean run_posted(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  try {
    (*work)();
  } catch (const std::exception& e) {
    std::cerr << "shell: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "shell: main-thread work failed" << std::endl;
  }
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }
}  // namespace

void mark_main_loop_ended() { g_loop_ended.store(true); }

bool main_loop_ended() { return g_loop_ended.load(); }

void mark_main_thread() { g_main_thread = std::this_thread::get_id(); }

bool on_main_thread() { return std::this_thread::get_id() == g_main_thread; }

void post_to_main(std::function<void()> work) {
  auto* boxed = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted, boxed, free_posted);
}

// TRUE makes each turn sleep until a source is ready, so `finished` must become true through work
// on this loop.
void turn_main_loop_until(const std::function<bool()>& finished) {
  while (!finished()) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace orvanta::gtk
