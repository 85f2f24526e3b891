/*
 * Tries the direct scheduling call first and turns to rtkit over D-Bus only when that is refused,
 * collecting the reason of each failure for the returned text. Inside, an empty string from
 * askRtkit means the request was granted. The CPU limit has to be in place before rtkit is asked,
 * so it is set just ahead of the request.
 */
#include "platform/audio/RealTimePriority.h"

#include <sched.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef TARN_HAS_DBUS
#include <dbus/dbus.h>
#endif

namespace tarn::audio {
namespace {

#ifdef TARN_HAS_DBUS
/// rtkit grants real-time scheduling only to processes that limit their real-time CPU time
/// (RLIMIT_RTTIME), so that a runaway thread cannot freeze the machine; 200 ms is its ceiling.
void limitRealTimeCpu() {
  constexpr rlim_t kLimit = 200000;  // microseconds of CPU without blocking
  rlimit limit{};
  if (getrlimit(RLIMIT_RTTIME, &limit) != 0) return;
  // A hard limit this low already meets the condition, and an unprivileged process could not raise
  // it again.
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= kLimit) return;
  limit.rlim_cur = limit.rlim_max = kLimit;
  setrlimit(RLIMIT_RTTIME, &limit);
}

std::string askRtkit(pid_t thread, int priority) {
  DBusError error;
  dbus_error_init(&error);
  // A private connection can be closed below without cutting off other users of a shared one in
  // this process.
  DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
  if (!bus) {
    std::string reason = error.message ? error.message : "no system bus";
    dbus_error_free(&error);
    return reason;
  }
  // libdbus ends the process by default when a bus connection drops.
  dbus_connection_set_exit_on_disconnect(bus, false);
  limitRealTimeCpu();
  DBusMessage* call = dbus_message_new_method_call("org.freedesktop.RealtimeKit1",
                                                   "/org/freedesktop/RealtimeKit1",
                                                   "org.freedesktop.RealtimeKit1", "MakeThreadRealtime");
  std::string reason;
  if (!call) {
    reason = "out of memory";
  } else {
    dbus_uint64_t id = static_cast<dbus_uint64_t>(thread);
    dbus_uint32_t level = static_cast<dbus_uint32_t>(priority);
    dbus_message_append_args(call, DBUS_TYPE_UINT64, &id, DBUS_TYPE_UINT32, &level, DBUS_TYPE_INVALID);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 1000, &error);
    if (reply) {
      dbus_message_unref(reply);
    } else {
      reason = error.message ? error.message : "no answer";
    }
    dbus_message_unref(call);
  }
  dbus_error_free(&error);
  // libdbus requires a private connection to be closed before its last reference goes.
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
  return reason;
}
#endif

}  // namespace

std::string makeThreadRealTime(pid_t thread, int priority) {
  if (thread <= 0) return "normal: no render thread";
  sched_param parameters{};
  parameters.sched_priority = priority;
  const std::string level = "SCHED_FIFO " + std::to_string(priority);
  // With the reset flag, children forked by the thread start with normal scheduling instead of
  // inheriting SCHED_FIFO.
  if (sched_setscheduler(thread, SCHED_FIFO | SCHED_RESET_ON_FORK, &parameters) == 0) return level;
  std::string reason = std::strerror(errno);
#ifdef TARN_HAS_DBUS
  const std::string rtkit = askRtkit(thread, priority);
  if (rtkit.empty()) return level + " through rtkit";
  reason += "; rtkit: " + rtkit;
#endif
  return "normal: " + reason;
}

}  // namespace tarn::audio
